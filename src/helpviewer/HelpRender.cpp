/*
 * Builds whole HTML pages as strings, from a topic's blocks or from a message's plain text, and
 * maps topic ids to URLs and back. Blocks pass through inlineHtml for their runs, and both kinds
 * of page end in page(). Nothing is kept between calls.
 */
#include "helpviewer/HelpRender.h"

#include <QCoreApplication>

namespace hv {

namespace {

constexpr auto TopicScheme = "topic";

// Each run is escaped before tags go round it, so a "<" in the help text shows as a character. A
// bold link has the link inside the bold.
QString inlineHtml(const Inline& runs)
{
    QString html;
    for (const Run& run : runs) {
        QString piece = run.text.toHtmlEscaped();
        if (!run.target.isEmpty())
            piece = QStringLiteral("<a href=\"%1\">%2</a>").arg(topicUrl(run.target).toString(QUrl::FullyEncoded).toHtmlEscaped(), piece);
        if (run.bold)
            piece = QStringLiteral("<b>%1</b>").arg(piece);
        html += piece;
    }
    return html;
}

QString page(const QString& title, const QString& body)
{
    // Title and body go in by one arg() call, so a "%2" within the title is not taken for a
    // placeholder.
    const QString t = title.toHtmlEscaped();
    return QStringLiteral("<html><head><title>%1</title></head><body><h2>%1</h2>\n%2</body></html>").arg(t, body);
}

} // namespace

QUrl topicUrl(const QString& id)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(TopicScheme));
    // setPath takes the id literally and path() gives it back decoded, so an id with "%" or "?"
    // survives the trip.
    url.setPath(id);
    return url;
}

QString topicIdOf(const QUrl& url)
{
    return url.scheme() == QLatin1String(TopicScheme) ? url.path() : QString();
}

QString topicHtml(const Topic& topic)
{
    QString body;
    for (const Block& block : topic.blocks) {
        switch (block.kind) {
        case Block::Heading:
            // value(0) gives an empty run list for a block without items, hence an empty heading.
            body += QStringLiteral("<h3>%1</h3>\n").arg(inlineHtml(block.items.value(0)));
            break;
        case Block::Paragraph:
            body += QStringLiteral("<p>%1</p>\n").arg(inlineHtml(block.items.value(0)));
            break;
        case Block::List:
            body += QStringLiteral("<ul>\n");
            for (const Inline& item : block.items)
                body += QStringLiteral("<li>%1</li>\n").arg(inlineHtml(item));
            body += QStringLiteral("</ul>\n");
            break;
        case Block::Verbatim: {
            QStringList lines;
            for (const Inline& item : block.items)
                lines.append(inlineHtml(item));
            body += QStringLiteral("<pre>%1</pre>\n").arg(lines.join(u'\n'));
            break;
        }
        }
    }
    return page(topic.title, body);
}

QString messageHtml(const QString& title, const QStringList& paragraphs, const QUrl& contentsLink)
{
    QString body;
    for (const QString& p : paragraphs)
        body += QStringLiteral("<p>%1</p>\n").arg(p.toHtmlEscaped());
    // A default QUrl is not valid, so callers without a contents page get no link.
    if (contentsLink.isValid())
        body += QStringLiteral("<p><a href=\"%1\">%2</a></p>\n")
                    .arg(contentsLink.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                         QCoreApplication::translate("hv::HelpWindow", "Go to the contents").toHtmlEscaped());
    return page(title, body);
}

} // namespace hv
