#pragma once
#include "helpviewer/HelpFile.h"

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>
#include <cstdint>
#include <functional>

class QAction;

namespace hv {

// A QTextBrowser whose pages come from the help file rather than from disk, so that its own
// history, Back and Forward work on topics.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    std::function<QString(const QUrl&)> pageFor;
    QVariant loadResource(int type, const QUrl& name) override;
};

// The help window. Problems (no file, a damaged file, no such topic) are shown as message
// pages in the window itself, so the viewer never blocks on a box of its own.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the help file at `path` (again) and carries out the engine's `command` with its `argument`.
    void handle(const QString& path, int command, std::int32_t argument);

    void showContents();
    void showContext(std::int32_t context);

    HelpBrowser* browser() const { return browser_; }
    QAction* backAction() const { return back_; }
    QAction* forwardAction() const { return forward_; }
    QAction* contentsAction() const { return contents_; }
    // The page shown: "topic:<id>" for a topic, "message:..." for a message of the viewer.
    QUrl page() const { return browser_->source(); }
    // The title of the page shown.
    QString pageTitle() const { return browser_->documentTitle(); }
    const LoadResult& loaded() const { return loaded_; }

private:
    void loadFile(const QString& path);
    void go(const QUrl& url);
    QString pageHtml(const QUrl& url) const;
    QUrl fileMessageUrl() const;
    void updateCaption();

    HelpBrowser* browser_ = nullptr;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    QAction* contents_ = nullptr;
    LoadResult loaded_;
};

} // namespace hv
