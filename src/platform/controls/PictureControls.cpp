/*
 * Implements a picture box with a surface widget of its own, a windowless image drawn by its
 * container, and an array of such images. The array's elements hold a reference back to it and
 * pass their clicks, texts and drag file through its handlers, so those are set once for the whole
 * array.
 */
#include "platform/controls/PictureControls.h"

#include "platform/base/Colors.h"
#include "platform/base/Error.h"
#include "platform/forms/SurfaceWidget.h"

#include <QPainter>

namespace rt {

PictureBox::PictureBox(Canvas* container, QString name)
    : Control(container, std::move(name)), surface_(new SurfaceWidget(this, widgetParentIn(container)))
{
    setBackColor(colors::LightGrey);
    attach(surface_);
}

PictureBox::~PictureBox()
{
    detach();
    delete surface_;
}
QWidget* PictureBox::widget() const { return surface_; }
QWidget* PictureBox::surfaceWidget() const { return surface_; }

void PictureBox::setBorder(bool single)
{
    border_ = single;
    // The border changes clientInset() between 0 and 1 pixel, and children are placed relative to
    // it, so each is given its own position again.
    for (Control* child : children())
        child->move(child->left(), child->top());
    surfaceResized();
    surface_->update();
}

void PictureBox::surfaceClicked()
{
    if (onClick)
        onClick();
}

Image::Image(Canvas* container, QString name) : WindowlessControl(container, std::move(name)) {}

Image::~Image() = default;

void Image::setPicture(const Picture& picture)
{
    picture_ = picture;
    // A hidden image, or one without a container, has nothing on screen to repaint.
    if (visible() && container())
        container()->invalidatePx(rectPx());
}

void Image::paint(QPainter& painter) const
{
    // Drawn from the top left corner at the picture's own size; the control's width and height do
    // not scale it.
    if (!picture_.isNull())
        painter.drawImage(rectPx().topLeft(), picture_.image());
}

void Image::clicked()
{
    if (onClick)
        onClick();
}

// An element knows its array and its index: its clicks and texts go to the array's.
class ImageArray::Element : public Image {
public:
    Element(ImageArray& array, int index) : Image(array.container_, array.name_), array_(array), index_(index) {}
    // Replaces Image's handling, so an onClick set on the element itself is not called.
    void clicked() override
    {
        if (array_.onClick)
            array_.onClick(index_);
    }
    QString toolTip() const override { return text(ImageText::ToolTip, Image::toolTip()); }
    QString accessibleName() const override { return text(ImageText::AccessibleName, Image::accessibleName()); }
    QString accessibleDescription() const override
    {
        return text(ImageText::AccessibleDescription, Image::accessibleDescription());
    }
    QString dragFile() const override { return array_.dragSource_ ? array_.dragSource_(index_) : Image::dragFile(); }

private:
    // The array's source's text while it has one, else the element's own.
    QString text(ImageText which, const QString& own) const
    {
        return array_.textSource_ ? array_.textSource_(*this, index_, which) : own;
    }

    ImageArray& array_;
    const int index_;
};

ImageArray::ImageArray(Canvas* container, QString name) : container_(container), name_(std::move(name))
{
    // Element 0 exists from the start: load() copies it, and the element takes its container and
    // name from the members initialised above.
    elements_.push_back(std::make_unique<Element>(*this, 0));
}

ImageArray::~ImageArray() = default;

void ImageArray::load(int index)
{
    // Elements are added strictly in order: with three present, only load(3) is accepted, while 2
    // and 4 both throw.
    if (index != count())
        throw Error(QStringLiteral("Control array element %1 cannot be loaded").arg(index));
    const Image& first = *elements_[0];
    auto element = std::make_unique<Element>(*this, index);
    // Hidden before it gets its place and picture, so setPicture() asks for no repaint. It joins
    // the array last, complete.
    element->setVisible(false);
    element->move(first.left(), first.top(), first.width(), first.height());
    element->setPicture(first.picture());
    elements_.push_back(std::move(element));
}

} // namespace rt
