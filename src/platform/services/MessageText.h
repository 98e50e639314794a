#pragma once
#include <QString>
#include <QWidget>

class QTextLayout;

namespace rt {

// The text of a message box: plain text, every character as given, wrapped at word
// boundaries where it can and anywhere where it must, so a long file name is shown whole.
// (Qt's own message box wraps at word boundaries only, and a name longer than the box runs
// out of it.)
class MessageText : public QWidget {
public:
    MessageText(const QString& text, QWidget* parent);
    QString text() const { return text_; }
    // The widest line the text may take before it wraps, in pixels.
    int wrapWidth() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The lines as laid out for `width`: where each begins in the text and how wide it is.
    struct Line {
        int start = 0, length = 0;
        qreal width = 0;
    };
    std::vector<Line> linesFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal layOut(QTextLayout& layout, int width) const;
    QString text_;
};

} // namespace rt
