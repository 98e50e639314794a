#pragma once
// Private to the platform layer: the top-level widget of a form.
#include "platform/forms/SurfaceWidget.h"

namespace rt {

class Form;

// The top-level window of a form.
class FormWidget : public SurfaceWidget {
public:
    explicit FormWidget(Form* form);
    bool blocksInput() const;
    bool formEnabled() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The first local file of a drag that the form takes, or an empty string.
    QString droppedFileOf(const QDropEvent* event) const;
    bool acceptDrag(QDropEvent* event) const;
    Form* form_;
    bool windowFilterInstalled_ = false;
};

} // namespace rt
