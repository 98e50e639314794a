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
    Callback<void()> onClick;

private:
    Picture picture_;
};

// The texts an element of an image array has: its tip, and its name and description for
// assistive technology.
enum class ImageText { ToolTip, AccessibleName, AccessibleDescription };

// An image control array: element 0 is part of the layout, further elements are created at
// run time as hidden copies of it.
class ImageArray {
public:
    ImageArray(Canvas* container, QString name);
    ~ImageArray();
    Image& operator[](int index) { return *elements_.at(static_cast<size_t>(index)); }
    const Image& operator[](int index) const { return *elements_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(elements_.size()); }
    // Creates element `index` (the next one) as a hidden copy of element 0.
    void load(int index);
    std::function<void(int index)> onClick;

    // Where the elements' texts come from once set: each is made when it is asked for (a
    // tip about to show, a screen reader reading), from what the element shows then,
    // instead of being kept for each of a thousand elements. A text given to an element
    // itself is not read while a source is set.
    using TextSource = std::function<QString(const Image& element, int index, ImageText text)>;
    void setTextSource(TextSource source) { textSource_ = std::move(source); }
    // The same for the file dragging an element carries, by its index: one given to an
    // element itself is not read while a source is set.
    using DragSource = std::function<QString(int index)>;
    void setDragSource(DragSource source) { dragSource_ = std::move(source); }

private:
    class Element;
    Canvas* container_;
    QString name_;
    TextSource textSource_;
    DragSource dragSource_;
    std::vector<std::unique_ptr<Image>> elements_;
};

} // namespace rt
