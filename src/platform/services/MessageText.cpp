/*
 * Lays out plain text with QTextLayout, measures it and paints it. Sizing, line queries and
 * painting all go through layOut, which rebuilds the layout from the text and the current font on
 * each call. Nothing is cached, so the reported height and the painted lines agree for the same
 * width and font.
 */
#include "platform/services/MessageText.h"

#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace rt {

MessageText::MessageText(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

int MessageText::wrapWidth() const
{
    // As wide as a message box usually grows: half the screen, at most 500 pixels.
    const QScreen* s = screen();
    return s ? std::min(500, s->availableGeometry().width() / 2) : 500;
}

qreal MessageText::layOut(QTextLayout& layout, int width) const
{
    // A line break in the text starts a new line, as in any message box.
    QString shown = text_;
    // QTextLayout breaks at a line separator, not at '\n'. The swap is one character for one, so
    // the positions linesFor reports still index text_.
    shown.replace(u'\n', QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

int MessageText::heightForWidth(int width) const
{
    QTextLayout layout;
    // Rounded up so that the last line is not clipped: 50.2 gives 51.
    return static_cast<int>(std::ceil(layOut(layout, width)));
}

QSize MessageText::sizeHint() const
{
    // One line when the text fits, else the widest a message box grows.
    QTextLayout layout;
    // At this width practically only the text's own line breaks end a line.
    layOut(layout, QWIDGETSIZE_MAX);
    qreal natural = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        natural = std::max(natural, layout.lineAt(i).naturalTextWidth());
    // The spare pixel keeps rounding from wrapping the widest line: 120.4 gives 122, if wrapWidth
    // allows it.
    const int width = std::min(static_cast<int>(std::ceil(natural)) + 1, wrapWidth());
    return {width, heightForWidth(width)};
}

QSize MessageText::minimumSizeHint() const
{
    return sizeHint();
}

std::vector<MessageText::Line> MessageText::linesFor(int width) const
{
    QTextLayout layout;
    layOut(layout, width);
    std::vector<Line> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    return lines;
}

void MessageText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout;
    // Uses the actual width, which may differ from the hint.
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace rt
