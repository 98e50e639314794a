#include "platform/forms/FormWidget.h"

#include "platform/forms/Form.h"
#include "platform/forms/HeldInput.h"
#include "platform/threads/Workers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace rt {

FormWidget::FormWidget(Form* form) : SurfaceWidget(form, nullptr), form_(form)
{
    qApp->installEventFilter(this);
}

bool FormWidget::blocksInput() const
{
    // While the runtime waits for the file system, every window takes input as a disabled
    // one does: none (it still repaints, and closing it still ends the program).
    return !form_->enabled() || work::waiting();
}

bool FormWidget::formEnabled() const
{
    return form_->enabled();
}

bool FormWidget::event(QEvent* e)
{
    if (e->type() == QEvent::WinIdChange || e->type() == QEvent::Show) {
        if (!windowFilterInstalled_ && windowHandle()) {
            windowHandle()->installEventFilter(this);
            windowFilterInstalled_ = true;
        }
    }
    return SurfaceWidget::event(e);
}

bool FormWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == windowHandle() && e->type() == QEvent::Expose) {
        if (windowHandle()->isExposed())
            QTimer::singleShot(0, this, [f = form_] { f->windowExposed(); });
        return false;
    }
    // Input that comes while work the user did not ask for runs waits for it to end.
    if (watched == windowHandle() && input::keep(windowHandle(), e))
        return true;
    if (!blocksInput())
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this)
            return true;
        if (watched == windowHandle())
            return true;
        return false;
    }
    default:
        return false;
    }
}

void FormWidget::closeEvent(QCloseEvent* e)
{
    if (form_->closeRequested())
        e->accept();
    else
        e->ignore();
}

void FormWidget::keyPressEvent(QKeyEvent* e)
{
    // Enter that no control of the window used presses the window's default button, as
    // it does in a dialog (a plain top-level widget has no default button of its own).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->isDefault() && b->isVisibleTo(this) && b->isEnabled()) {
                b->click();
                e->accept();
                return;
            }
    }
    SurfaceWidget::keyPressEvent(e);
}

QString FormWidget::droppedFileOf(const QDropEvent* e) const
{
    if (blocksInput() || !e->mimeData()->hasUrls())
        return {};
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile() && form_->takesDroppedFile(url.toLocalFile()))
            return url.toLocalFile();
    return {};
}

// Opening a dropped file never takes it away from where it came from: the drop is a copy
// or a link, never a move.
bool FormWidget::acceptDrag(QDropEvent* e) const
{
    if (droppedFileOf(e).isEmpty())
        return false;
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    else if (e->possibleActions() & Qt::LinkAction)
        e->setDropAction(Qt::LinkAction);
    else
        return false;
    e->accept();
    return true;
}

void FormWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (!acceptDrag(e))
        e->ignore();
}

void FormWidget::dragMoveEvent(QDragMoveEvent* e)
{
    if (!acceptDrag(e))
        e->ignore();
}

void FormWidget::dropEvent(QDropEvent* e)
{
    const QString path = droppedFileOf(e);
    if (path.isEmpty() || !acceptDrag(e)) {
        e->ignore();
        return;
    }
    // The other program waits for the drop to finish; opening the file may load a page
    // and ask questions, so it runs once the drop is over.
    work::whenDoneWaiting(this, [f = form_, path] { f->onFileDropped(path); });
}

void FormWidget::resizeEvent(QResizeEvent* e)
{
    SurfaceWidget::resizeEvent(e);
    form_->windowResized();
}

void FormWidget::changeEvent(QEvent* e)
{
    SurfaceWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        form_->windowStateChanged();
}

} // namespace rt
