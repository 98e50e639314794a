#pragma once
#include "platform/base/Colors.h"
#include "platform/forms/Control.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QScrollBar;

namespace rt {

// Static text. An "&" in the caption marks an access key that moves the focus to the next
// control in the tab order that takes it.
class Label : public Control {
public:
    Label(Canvas* container, QString name);
    ~Label() override;
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    void setTransparent(bool on);
    void setCentered(bool on);
    void setFont(const QFont& font);
    // The width in twips that the caption takes in the label's font.
    int captionWidth() const;
    bool takesFocus() const override { return false; }
    bool hasAccessKey() const override;
    void setAccessKeyTarget(QWidget* target) override;
    QString readableCaption() const override;
    QWidget* widget() const override;
    QLabel* label() const { return label_; }

protected:
    // A label named otherwise than its caption (the selected file's name) reads its
    // caption as its description.
    void applyAccessibleText(bool name) override;

private:
    void applyPalette();
    void applyCaptionAsDescription();
    QLabel* label_;
    QString caption_;
    QColor fore_ = Qt::black, back_ = colors::LightGrey;
    bool transparent_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Canvas* container, QString name);
    ~CommandButton() override;
    QString caption() const;
    void setCaption(const QString& caption);
    // The default button answers Enter.
    void setDefault(bool on);
    // Presses the button as a click would.
    void click();
    QWidget* widget() const override;
    std::function<void()> onClick;

private:
    QPushButton* button_;
};

// Horizontal scroll bar. Change is raised for a completed move by the user and for every
// assignment of a new value; dragging the thumb raises nothing until it is let go, and
// changing the range raises nothing.
class HScrollBar : public Control {
public:
    HScrollBar(Canvas* container, QString name);
    ~HScrollBar() override;
    int min() const { return min_; }
    int max() const { return max_; }
    int value() const { return value_; }
    int smallChange() const;
    int largeChange() const;
    void setMin(int v);
    void setMax(int v);
    void setSmallChange(int v);
    void setLargeChange(int v);
    void setValue(int v);
    QWidget* widget() const override;
    QScrollBar* scrollBar() const { return bar_; }
    std::function<void()> onChange;

private:
    void syncRange();
    void userMoved(int v);
    QScrollBar* bar_;
    int min_ = 0, max_ = 32767, value_ = 0;
    bool syncing_ = false;
};

} // namespace rt
