#pragma once
// Qt widgets behind the runtime's controls; private to the platform layer.
#include <QListWidget>
#include <QObject>
#include <QWidget>

namespace rt {

class Canvas;
class Control;
class Form;

// Delivers a widget's key presses and focus changes to its control's notifications.
class ControlEvents : public QObject {
public:
    explicit ControlEvents(Control* control) : QObject(nullptr), control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Control* control_;
};

// The drawing surface of a canvas: background, retained layer, windowless children.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(Canvas* canvas, QWidget* parent);
    Canvas* canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Canvas* canvas_;
    Control* pressed_ = nullptr;
};

// The top-level window of a form.
class FormWidget : public SurfaceWidget {
public:
    explicit FormWidget(Form* form);
    Form* form() const { return form_; }
    bool blocksInput() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form* form_;
    bool windowFilterInstalled_ = false;
};

// The directory list: each entry is indented by its depth in the tree, folder icon included.
class DirListWidget : public QListWidget {
public:
    explicit DirListWidget(QWidget* parent);
    static constexpr int DepthRole = Qt::UserRole + 1;
    static constexpr int IndentPx = 8;
};

} // namespace rt
