/*
 * Keeps one viewer per user and help file by way of a local socket named after both. runViewer
 * first offers its request to a viewer listening on that name and ends if it is accepted;
 * otherwise it opens a window and listens itself. The offer must come before listening, because
 * HelpServer::listen removes a name that is in its way. A request is one line of text, answered
 * with "ok" before it is carried out.
 */
#include "helpviewer/HelpInstance.h"

#include "helpviewer/HelpRequest.h"
#include "helpviewer/HelpWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace hv {

namespace {

// Two 32-bit numbers make a message of at most 30 bytes, so this leaves room to spare.
constexpr qsizetype MaxMessage = 64;
constexpr int ConnectMs = 2000, AnswerMs = 5000;
const QByteArray Magic = QByteArrayLiteral("ZHLP1");
const QByteArray Answer = QByteArrayLiteral("ok\n");

} // namespace

QString serverNameFor(const QString& helpPath)
{
    // Hashing gives a short name without slashes whatever the path. cleanPath lets "/a/../b" and
    // "/b" share a viewer; symbolic links are not resolved.
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(helpPath).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString name = QStringLiteral("zintara-help-%1-%2").arg(::getuid()).arg(QString::fromLatin1(key));
    // The user's runtime directory is private to the user; without one, Qt's default
    // (the temporary directory) with the user id in the name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The name has at most 40 characters, so with a directory of 59 and a slash the path comes to
    // 100, within the 108 bytes Linux allows for a socket address.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && runtime.size() < 60)
        return QDir(runtime).filePath(name);
    return name;
}

QByteArray encodeMessage(const Message& message)
{
    return Magic + ' ' + QByteArray::number(message.command) + ' ' + QByteArray::number(message.data) + '\n';
}

std::optional<Message> decodeMessage(const QByteArray& line)
{
    if (line.size() > MaxMessage || !line.endsWith('\n'))
        return std::nullopt;
    // A doubled space yields an empty part and so a wrong count, which is refused.
    const QList<QByteArray> parts = line.chopped(1).split(' ');
    if (parts.size() != 3 || parts[0] != Magic)
        return std::nullopt;
    bool okCommand = false, okData = false;
    const int command = parts[1].toInt(&okCommand);
    const int data = parts[2].toInt(&okData);
    // A negative command is refused; negative data is let through.
    if (!okCommand || !okData || command < 0)
        return std::nullopt;
    return Message{command, data};
}

bool passToRunningViewer(const QString& serverName, const Message& message)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(ConnectMs))
        return false;
    socket.write(encodeMessage(message));
    if (!socket.waitForBytesWritten(ConnectMs))
        return false;
    // Only an answer says the viewer took the request; a viewer that hangs gets none.
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on until three bytes are there or a wait
    // fails.
    while (answer.size() < Answer.size() && socket.waitForReadyRead(AnswerMs))
        answer += socket.read(Answer.size() - answer.size());
    return answer == Answer;
}

HelpServer::HelpServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    // Has to be set before listen(), which creates the socket with these permissions.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HelpServer::accept);
}

bool HelpServer::listen(const QString& serverName)
{
    if (server_->listen(serverName))
        return true;
    // Reached when the name is taken; runViewer has by then had no answer from it.
    QLocalServer::removeServer(serverName);
    return server_->listen(serverName);
}

void HelpServer::accept()
{
    // One signal may stand for several waiting connections.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Part of a line stays in the socket's buffer until more arrives, unless it is already
            // too long.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > MaxMessage)
                    socket->abort();
                return;
            }
            // The extra byte lets an overlong line arrive with 65 bytes, which decodeMessage
            // refuses.
            const auto message = decodeMessage(socket->readLine(MaxMessage + 1));
            if (!message) {
                socket->abort();
                return;
            }
            // Answered before onRequest runs, so the sender does not wait while the page is shown.
            socket->write(Answer);
            socket->flush();
            socket->disconnectFromServer();
            if (onRequest)
                onRequest(*message);
        });
    }
}

int runViewer(const QStringList& arguments, const QString& ownDir)
{
    const Request request = parseArguments(arguments);
    const QString path = resolveHelpPath(request.file, ownDir);
    // An empty path gives no name, and then nothing is passed on or listened for.
    const QString serverName = path.isEmpty() ? QString() : serverNameFor(path);
    const Message message{request.command, request.data};

    if (!serverName.isEmpty() && passToRunningViewer(serverName, message))
        return 0;
    if (actionFor(request.command) == Action::Quit)
        return 0; // no viewer of that file is open: nothing to close

    HelpWindow window;
    HelpServer server;
    if (!serverName.isEmpty()) {
        // The references stay valid because exec() below runs inside this function, and `server`
        // is destroyed before `window`.
        server.onRequest = [&window, &path](const Message& m) {
            window.handle(path, m.command, m.data);
            if (actionFor(m.command) == Action::Quit)
                return;
            // Clears the minimized bit alone, so a maximized window stays maximized.
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.show();
            window.raise();
            window.activateWindow();
        };
        // Without the socket the window still works; later requests open windows of their own.
        server.listen(serverName);
    }
    window.handle(path, request.command, request.data);
    window.show();
    return QApplication::exec();
}

} // namespace hv
