/*
 * Turns termination signals into an orderly closing of the windows: the handler calls notify,
 * whose byte wakes a socket notifier in the event loop, which drains the pipe, raises the flag and
 * closes the windows; until install has created the pipe, notify and reclaim do nothing.
 */
#include "ShutdownSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quill::shutdown {

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};

extern "C" void onSignal(int)
{
    notify();
}

void setHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void closeEverything()
{
    g_requested = true;
    // A window that is not shown yet checks requested() when it would be.
    QApplication::closeAllWindows();
}

} // namespace

void notify()
{
    if (g_pipe[1] < 0)
        return;
    // A signal can land between a failed system call and the interrupted code's look at errno, so
    // the write must not change it.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1); // a full pipe already holds a request
    errno = saved;
}

bool requested()
{
    return g_requested;
}

void install()
{
    if (!QCoreApplication::instance())
        return;
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char buffer[64];
            // The pipe is non-blocking, so the loop ends once it is empty; several queued bytes
            // lead to one closing.
            while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
            }
            closeEverything();
        });
    }
    setHandlers();
}

void reclaim()
{
    if (g_pipe[0] >= 0)
        setHandlers();
}

} // namespace quill::shutdown
