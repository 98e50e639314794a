#include "platform/services/SessionSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace rt {
namespace {

constexpr std::array<int, 3> Signals = {SIGTERM, SIGHUP, SIGINT};

// The pipe outlives everything: a signal may come at any moment until the process is gone.
int pipeFds[2] = {-1, -1};
std::function<void()> onEnd;
// Goes with the application object.
QPointer<QSocketNotifier> notifier;

extern "C" void noteSignal(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void readSignals()
{
    unsigned char bytes[16];
    bool any = false;
    for (ssize_t n; (n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0;)
        any = true;
    if (any && onEnd) {
        const std::function<void()> end = onEnd;
        end();
    }
}

} // namespace

void endOnSessionSignals(std::function<void()> end)
{
    onEnd = std::move(end);
    if (!onEnd) {
        for (int s : Signals)
            std::signal(s, SIG_DFL);
        delete notifier.data();
        return;
    }
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (!notifier) {
        notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier.data(), &QSocketNotifier::activated, [] { readSignals(); });
    }
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on; the next signal of the kind ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int s : Signals)
        ::sigaction(s, &action, nullptr);
}

} // namespace rt
