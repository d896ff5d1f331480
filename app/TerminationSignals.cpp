/*
 * Carries signals from the handler to the event loop through a non-blocking pipe, one byte per
 * signal.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

int TerminationSignals::pipe_[2] = {-1, -1};

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // An open pipe means another instance lives; this one then stays without a notifier, and its
    // destructor leaves the other's pipe and handlers alone.
    if (pipe_[0] >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("ksv-host: the termination signals cannot be watched");
        return;
    }
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // The handlers go before the pipe closes, since they write to it.
    for (const int signalNumber : kSignals)
        ::signal(signalNumber, SIG_DFL);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    pipe_[0] = pipe_[1] = -1;
}

void TerminationSignals::handle(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &number, 1);
    errno = saved;
}

void TerminationSignals::readPipe()
{
    unsigned char number = 0;
    // Empties the pipe; once nothing is left, the non-blocking read fails instead of waiting.
    while (::read(pipe_[0], &number, 1) == 1)
        emit received(number);
}
