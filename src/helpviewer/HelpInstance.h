#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QLocalServer;

// One help window per user and help file: a later request is handed to the viewer that
// already shows that file, over a local socket, and that viewer shows the new page.
namespace hv {

// The socket name for `helpPath` (an absolute path) and the current user.
QString serverNameFor(const QString& helpPath);

struct Message {
    int command = 0;
    std::int32_t data = 0;
};
// One request on the socket: "ZHLP1 <command> <data>\n".
QByteArray encodeMessage(const Message& message);
std::optional<Message> decodeMessage(const QByteArray& line);

// Hands the request to the viewer listening on `serverName`; true when it took it.
bool passToRunningViewer(const QString& serverName, const Message& message);

class HelpServer : public QObject {
    Q_OBJECT
public:
    explicit HelpServer(QObject* parent = nullptr);
    // Listens on `serverName`, taking over a name left behind by a viewer that died.
    bool listen(const QString& serverName);
    std::function<void(const Message&)> onRequest;

private:
    void accept();
    QLocalServer* server_;
};

// The viewer program: `arguments` without the program name, `ownDir` its directory.
int runViewer(const QStringList& arguments, const QString& ownDir);

} // namespace hv
