/*
 * Shows help topics and the viewer's own messages in one text browser, each page having a URL.
 * handle() reads the file into loaded_, picks a URL and passes it to go(); the browser then asks
 * loadResource, which calls pageHtml to build the HTML from loaded_. Links, Back and Forward reach
 * pageHtml the same way without go(). Since pages are built on request, loaded_ has to be up to
 * date before the browser is sent anywhere.
 */
#include "helpviewer/HelpWindow.h"

#include "helpviewer/HelpRender.h"
#include "helpviewer/HelpRequest.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QStyle>
#include <QToolBar>
#include <QUrlQuery>

namespace hv {

namespace {

constexpr auto MessageScheme = "message";

// The kind goes in the path and the argument in the query: "no-topic" with "42" gives
// message:no-topic?42. Both stay in the browser's history, so Back can build the message again.
QUrl messageUrl(const QString& kind, const QString& argument = {})
{
    QUrl url;
    url.setScheme(QString::fromLatin1(MessageScheme));
    url.setPath(kind);
    if (!argument.isEmpty())
        url.setQuery(argument);
    return url;
}

} // namespace

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Other types, such as images and style sheets, get an empty result instead of QTextBrowser's
    // own file lookup.
    if (type == QTextDocument::HtmlResource && pageFor)
        return pageFor(name);
    return {};
}

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent)
{
    browser_ = new HelpBrowser(this);
    // Has to be set before the first page is asked for; until then loadResource returns nothing.
    browser_->pageFor = [this](const QUrl& url) { return pageHtml(url); };
    browser_->setOpenExternalLinks(false);
    browser_->document()->setDocumentMargin(12);
    setCentralWidget(browser_);

    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Keeps the toolbar from being hidden through the window's context menu.
    bar->toggleViewAction()->setEnabled(false);

    contents_ = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Contents"));
    contents_->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_C), QKeySequence(Qt::ALT | Qt::Key_Home), QKeySequence(Qt::Key_F1)});
    contents_->setToolTip(tr("Contents (Alt+C, F1)"));
    back_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    back_->setShortcuts(QKeySequence::Back);
    back_->setToolTip(tr("Back (Alt+Left)"));
    forward_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    forward_->setShortcuts(QKeySequence::Forward);
    forward_->setToolTip(tr("Forward (Alt+Right)"));
    back_->setEnabled(false);
    forward_->setEnabled(false);

    auto* close = new QAction(tr("Close"), this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // This action is in no toolbar or menu, so its shortcuts work only once the window holds it.
    addAction(close);

    connect(contents_, &QAction::triggered, this, &HelpWindow::showContents);
    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    // Links, Back and Forward change the page without go(), so the caption follows the browser's
    // signal.
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::updateCaption);

    setWindowTitle(tr("Zintara Help"));
    resize(620, 520);
}

void HelpWindow::loadFile(const QString& path)
{
    loaded_ = loadHelpFile(path);
    // A disabled action ignores its shortcuts too, so Alt+C and F1 are off without a file.
    contents_->setEnabled(loaded_.file.has_value());
}

void HelpWindow::handle(const QString& path, int command, std::int32_t argument)
{
    // Comes first because showContents and showContext choose their page by loaded_.
    loadFile(path);
    switch (actionFor(command)) {
    case Action::Quit:
        close();
        return;
    case Action::Context:
        showContext(argument);
        return;
    case Action::Contents:
        showContents();
        return;
    }
}

void HelpWindow::showContents()
{
    if (!loaded_.file)
        go(fileMessageUrl());
    else
        go(topicUrl(loaded_.file->contents().id));
}

void HelpWindow::showContext(std::int32_t context)
{
    if (!loaded_.file)
        go(fileMessageUrl());
    else if (const Topic* topic = loaded_.file->byContext(context))
        go(topicUrl(topic->id));
    else
        go(messageUrl(QStringLiteral("no-topic"), QString::number(context)));
}

void HelpWindow::go(const QUrl& url)
{
    // The same page again is read afresh: the file may have been read again since.
    if (url == browser_->source())
        browser_->reload();
    else
        browser_->setSource(url, QTextDocument::HtmlResource);
    // A page read afresh can have a new title under the same URL.
    updateCaption();
}

QUrl HelpWindow::fileMessageUrl() const
{
    // Only the kind goes into the URL; pageHtml takes the path and reason from loaded_ when it
    // builds the page.
    switch (loaded_.status) {
    case LoadResult::Missing: return messageUrl(QStringLiteral("no-file"));
    case LoadResult::Unreadable: return messageUrl(QStringLiteral("unreadable-file"));
    case LoadResult::Damaged: return messageUrl(QStringLiteral("damaged-file"));
    case LoadResult::Loaded: break;
    }
    return topicUrl(loaded_.file->contents().id);
}

QString HelpWindow::pageHtml(const QUrl& url) const
{
    const QString file = loaded_.path.isEmpty() ? QString() : QFileInfo(loaded_.path).fileName();
    // Left invalid without a file, which makes messageHtml leave out the link.
    const QUrl contents = loaded_.file ? topicUrl(loaded_.file->contents().id) : QUrl();

    // topicIdOf is empty for other schemes and for a topic URL without an id; these fall through
    // to the messages below.
    if (const QString id = topicIdOf(url); !id.isEmpty()) {
        if (loaded_.file)
            if (const Topic* topic = loaded_.file->byId(id))
                return topicHtml(*topic);
        // Back can lead to a topic of an earlier file after a failed reading; the reason for the
        // failure is shown in its place.
        if (!loaded_.file)
            return pageHtml(fileMessageUrl());
        return messageHtml(tr("Help topic not found"),
                           {tr("The help file %1 has no topic \"%2\".").arg(file, id)}, contents);
    }

    const QString kind = url.scheme() == QLatin1String(MessageScheme) ? url.path() : QString();
    if (kind == u"no-topic")
        return messageHtml(tr("Help topic not found"),
                           {tr("The help file %1 has no topic with the number %2.").arg(file, url.query()),
                            tr("The help file may be older or newer than the program.")},
                           contents);
    // Has to stand before the general no-file case, which matches too and would show an empty name
    // and path.
    if (kind == u"no-file" && loaded_.path.isEmpty())
        return messageHtml(tr("No help file"),
                           {tr("No help file was named, so there is no help to show.")});
    if (kind == u"no-file")
        return messageHtml(tr("Help file not found"),
                           {tr("The help file %1 could not be found.").arg(file),
                            tr("It was looked for here: %1").arg(loaded_.path),
                            tr("The help file belongs in the same directory as the program. "
                               "Installing the program again puts it back.")});
    if (kind == u"unreadable-file")
        return messageHtml(tr("Help file cannot be read"),
                           {tr("The help file %1 could not be read: %2.").arg(loaded_.path, loaded_.reason),
                            tr("Check that you may read the file.")});
    if (kind == u"damaged-file")
        return messageHtml(tr("Help file is damaged"),
                           {tr("The help file %1 is damaged and cannot be shown.").arg(loaded_.path),
                            tr("What is wrong: %1.").arg(loaded_.reason),
                            tr("Installing the program again puts back a good copy.")});
    return messageHtml(tr("Page not found"), {tr("This link leads nowhere.")}, contents);
}

void HelpWindow::updateCaption()
{
    // Comes from the title that page() in HelpRender.cpp writes: a topic "Printing" gives
    // "Printing - Zintara Help" when untranslated.
    const QString title = browser_->documentTitle();
    const QString app = tr("Zintara Help");
    setWindowTitle(title.isEmpty() ? app : title + QStringLiteral(" - ") + app);
}

} // namespace hv
