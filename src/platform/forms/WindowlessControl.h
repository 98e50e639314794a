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
    QString dragFile() const { return dragFile_; }
    void setDragFile(const QString& path) { dragFile_ = path; }

protected:
    void applyAccessibleText(bool name) override;
    void applyGeometry() override;
    void applyVisible() override;

private:
    QRect rectPx_;
    QString dragFile_;
};

} // namespace rt
