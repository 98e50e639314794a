#pragma once
#include "helpviewer/HelpFile.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Turns topics and the viewer's own messages into the HTML that QTextBrowser shows.
namespace hv {

// Where a link to topic `id` points, and the topic a link points to (empty when it is none).
QUrl topicUrl(const QString& id);
QString topicIdOf(const QUrl& url);

QString topicHtml(const Topic& topic);

// A page of the viewer's own: a title, plain-text paragraphs and, when `contentsLink` is
// set, a link back to the contents.
QString messageHtml(const QString& title, const QStringList& paragraphs, const QUrl& contentsLink = {});

} // namespace hv
