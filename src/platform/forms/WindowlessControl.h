#pragma once
#include "platform/forms/Control.h"

#include <QRect>
#include <QString>

class QPainter;

namespace rt {

// A control without a widget of its own: its container draws it above the drawing layer
// and hands it the clicks on its place.
class WindowlessControl : public Control {
public:
    WindowlessControl(Canvas* container, QString name);
    ~WindowlessControl() override;
    bool takesFocus() const override { return false; }
    // Its place in pixels of its container, kept from the last move (paints look it up
    // for every windowless child, so it is not worked out from twips each time).
    QRect rectPx() const { return rectPx_; }
    virtual void paint(QPainter& painter) const = 0;
    // A left press and release both on it.
    virtual void clicked() = 0;
    // The file that dragging it carries to other programs; none when empty (a press and
    // a move then do nothing).
    virtual QString dragFile() const { return dragFile_; }
    void setDragFile(const QString& path) { dragFile_ = path; }

    // For a control that makes its name and description when asked: what assistive
    // technology would read of it now, taken only while something listens to it. Handed
    // to accessibleTextsChanged once what the texts are made of has changed, it tells of
    // those that differ, as setting them does.
    struct HeardTexts {
        bool heard = false;
        QString name, description;
    };
    HeardTexts heardTexts() const;
    void accessibleTextsChanged(const HeardTexts& before);

protected:
    void applyAccessibleText(bool name) override;
    void applyGeometry() override;
    void applyVisible() override;

private:
    friend class WindowlessIndex;
    QRect rectPx_;
    QString dragFile_;
    quint64 windowlessOrder_ = 0;  // its place in its container's creation order
};

} // namespace rt
