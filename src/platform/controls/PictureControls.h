#pragma once
#include "platform/forms/Canvas.h"
#include "platform/forms/Control.h"
#include "platform/pictures/Picture.h"
#include "platform/forms/WindowlessControl.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

class SurfaceWidget;

// A child window with its own drawing surface that can hold controls and take the focus.
class PictureBox : public Control, public Canvas {
public:
    PictureBox(Canvas* container, QString name);
    ~PictureBox() override;
    void setBorder(bool single);
    bool border() const { return border_; }
    int clientInset() const override { return border_ ? 1 : 0; }
    QWidget* widget() const override;
    QWidget* surfaceWidget() const override;
    Form* owningForm() override { return form(); }
    Canvas* innerCanvas() override { return this; }
    void surfaceClicked() override;
    std::function<void()> onClick;

private:
    SurfaceWidget* surface_;
    bool border_ = false;
};

// A windowless control that shows a picture and can be clicked.
class Image : public WindowlessControl {
public:
    Image(Canvas* container, QString name);
    ~Image() override;
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& picture);
    void paint(QPainter& painter) const override;
    void clicked() override;
    std::function<void()> onClick;

private:
    Picture picture_;
};

// An image control array: element 0 is part of the layout, further elements are created at
// run time as hidden copies of it.
class ImageArray {
public:
    ImageArray(Canvas* container, QString name);
    Image& operator[](int index) { return *elements_.at(static_cast<size_t>(index)); }
    const Image& operator[](int index) const { return *elements_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(elements_.size()); }
    // Creates element `index` (the next one) as a hidden copy of element 0.
    void load(int index);
    std::function<void(int index)> onClick;

private:
    Canvas* container_;
    QString name_;
    std::vector<std::unique_ptr<Image>> elements_;
};

} // namespace rt
