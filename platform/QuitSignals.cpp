/*
 * The signal handler writes the signal number to one end of a socket pair, and a QSocketNotifier
 * on the other end reports it in the event loop. The destructor restores default handlers and
 * closes both ends.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};
constexpr int cSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int ASignal)
{
    // write may change errno under the interrupted code, so it is put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(ASignal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

TQuitSignals::TQuitSignals(QObject *AParent) : QObject(AParent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    ::fcntl(gSignalPipe[0], F_SETFL, O_NONBLOCK);
    FNotifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Later signals are read and discarded after the first.
        if (::read(gSignalPipe[1], &byte, 1) != 1 || FReceived != 0)
            return;
        FReceived = byte;
        emit QuitRequested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : cSignals)
        ::sigaction(signal, &action, nullptr);
}

TQuitSignals::~TQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : cSignals)
        ::sigaction(signal, &action, nullptr);
    if (gSignalPipe[0] >= 0) {
        ::close(gSignalPipe[0]);
        ::close(gSignalPipe[1]);
        gSignalPipe[0] = gSignalPipe[1] = -1;
    }
}
