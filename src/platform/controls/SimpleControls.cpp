/*
 * Wraps a Qt label, push button and scroll bar as controls. Each constructor creates its widget
 * inside the container's, sets it up and attaches it; each destructor detaches it before deleting
 * it. The label keeps its caption as given and derives the shown and the spoken text from it. The
 * scroll bar keeps its own value beside Qt's, and a flag that tells the program's changes from the
 * user's.
 */
#include "platform/controls/SimpleControls.h"

#include "platform/base/Units.h"
#include "platform/files/FileNames.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace rt {

Label::Label(Canvas* container, QString name)
    : Control(container, std::move(name)), label_(new QLabel(widgetParentIn(container)))
{
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setMargin(0);
    label_->setIndent(0);
    // Markup in a caption is shown as written, not interpreted.
    label_->setTextFormat(Qt::PlainText);
    applyPalette();
    attach(label_);
}

Label::~Label()
{
    detach();
    delete label_;
}
QWidget* Label::widget() const { return label_; }

void Label::setCaption(const QString& caption)
{
    // Stored first, since the description below is made from caption_ and not from the label's
    // text.
    caption_ = caption;
    label_->setText(shownText(caption));
    applyCaptionAsDescription();
}

int Label::captionWidth() const
{
    return pxToTwips(label_->sizeHint().width());
}

void Label::setForeColor(const QColor& color) { fore_ = color; applyPalette(); }
void Label::setBackColor(const QColor& color) { back_ = color; applyPalette(); }
void Label::setTransparent(bool on) { transparent_ = on; applyPalette(); }

void Label::setCentered(bool on)
{
    label_->setAlignment((on ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
}

void Label::setFont(const QFont& font) { label_->setFont(font); }

bool Label::hasAccessKey() const { return caption_.contains('&'); }
void Label::setAccessKeyTarget(QWidget* target) { label_->setBuddy(target); }

QString Label::readableCaption() const
{
    // For example, "&Save && E&xit" becomes "Save & Exit". An "&" at the very end has nothing to
    // mark and is kept.
    QString text;
    for (qsizetype i = 0; i < caption_.size(); ++i) {
        if (caption_[i] == '&' && i + 1 < caption_.size())
            ++i;  // "&&" stands for one "&"; "&x" marks x
        text += caption_[i];
    }
    return text;
}

void Label::applyAccessibleText(bool name)
{
    // The base class goes first; the caption then fills in only where no description was given.
    Control::applyAccessibleText(name);
    applyCaptionAsDescription();
}

void Label::applyCaptionAsDescription()
{
    // Without a name of its own the label needs no description from its caption, and a description
    // given explicitly is left alone.
    if (accessibleName().isEmpty() || !accessibleDescription().isEmpty())
        return;
    label_->setAccessibleDescription(shownText(readableCaption()));
}

void Label::applyPalette()
{
    // Starts from the label's present palette, so the roles not set here keep their colours.
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, fore_);
    pal.setColor(QPalette::Window, back_);
    label_->setPalette(pal);
    label_->setAutoFillBackground(!transparent_);
    label_->setAttribute(Qt::WA_TranslucentBackground, transparent_);
}

namespace {
// A push button that answers Enter when it has the focus, as it answers Space. (Qt's
// "auto default" would do it, but outside a dialog it takes the default flag from the
// window's default button when the focus leaves, so Enter elsewhere would find none.)
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The keypad's Enter carries the keypad modifier, which is therefore ignored. With Shift,
        // Ctrl or Alt held, the key goes on to Qt's own handling.
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};
} // namespace

CommandButton::CommandButton(Canvas* container, QString name)
    : Control(container, std::move(name)), button_(new PushButton(widgetParentIn(container)))
{
    button_->setAutoDefault(false);
    // onClick is looked up at each click, so it may be set or replaced after construction.
    QObject::connect(button_, &QPushButton::clicked, [this] { if (onClick) onClick(); });
    attach(button_);
}

CommandButton::~CommandButton()
{
    detach();
    delete button_;
}
QWidget* CommandButton::widget() const { return button_; }
QString CommandButton::caption() const { return button_->text(); }
void CommandButton::setCaption(const QString& caption) { button_->setText(caption); }
void CommandButton::setDefault(bool on) { button_->setDefault(on); }

void CommandButton::click()
{
    // Goes through Qt's click, so onClick is reached by the same signal as for a mouse click, and
    // a disabled button does nothing.
    button_->click();
}

HScrollBar::HScrollBar(Canvas* container, QString name)
    : Control(container, std::move(name)), bar_(new QScrollBar(Qt::Horizontal, widgetParentIn(container)))
{
    // Only a completed move counts: dragging the thumb reports when it is let go.
    bar_->setTracking(false);
    // Set before the signal is connected, so the starting range cannot reach userMoved().
    bar_->setRange(min_, max_);
    QObject::connect(bar_, &QScrollBar::valueChanged, [this](int v) { userMoved(v); });
    attach(bar_);
}

HScrollBar::~HScrollBar()
{
    detach();
    delete bar_;
}
QWidget* HScrollBar::widget() const { return bar_; }
int HScrollBar::smallChange() const { return bar_->singleStep(); }
int HScrollBar::largeChange() const { return bar_->pageStep(); }
void HScrollBar::setSmallChange(int v) { bar_->setSingleStep(v); }
void HScrollBar::setLargeChange(int v) { bar_->setPageStep(v); }

void HScrollBar::syncRange()
{
    // Qt moves a value that falls outside the new range, and would report it as a move. With the
    // value at 50, setMax(20) brings the bar to 20; the flag keeps userMoved() out, and value_ is
    // read back without raising onChange.
    syncing_ = true;
    bar_->setRange(min_, max_);
    value_ = bar_->value();
    syncing_ = false;
}

void HScrollBar::setMin(int v) { min_ = v; syncRange(); }
void HScrollBar::setMax(int v) { max_ = v; syncRange(); }

void HScrollBar::setValue(int v)
{
    // std::clamp needs its low bound not above its high one, hence the ordering of min_ and max_.
    // In the starting range, 40000 becomes 32767.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_)
        return;
    // The bar signals during this call; without the flag, userMoved() would raise onChange as well
    // and the handler would run twice.
    syncing_ = true;
    bar_->setValue(v);
    syncing_ = false;
    value_ = v;
    if (onChange)
        onChange();
}

void HScrollBar::userMoved(int v)
{
    if (syncing_ || v == value_)
        return;
    // Stored before the handler runs, so it reads the new value from value().
    value_ = v;
    if (onChange)
        onChange();
}

} // namespace rt
