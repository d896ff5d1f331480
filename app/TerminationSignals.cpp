/*
 * Carries a signal from its handler to a watching thread through a pipe, and from there to the
 * window's thread as a queued call. The watching thread then waits on a condition for this
 * object's destructor, and ends the process if the grace runs out first. mutex_ guards leaving_
 * and received_, which both threads use.
 */
#include "TerminationSignals.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

int TerminationSignals::pipe_[2] = {-1, -1};

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// What the watching thread reads to leave: no signal has that number.
constexpr unsigned char kLeave = 0;

void tell(const QString& text)
{
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
}

} // namespace

TerminationSignals::TerminationSignals(std::chrono::milliseconds grace, QObject* parent)
    : QObject(parent), grace_(grace)
{
    // The handler must never block: its end of the pipe does not wait.
    if (pipe_[0] >= 0 || ::pipe2(pipe_, O_CLOEXEC) != 0 ||
        ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK) != 0) {
        // With no watcher started, install() and the destructor do nothing, so a second instance
        // leaves the first one's pipe alone.
        qWarning("ksv-host: the termination signals cannot be watched");
        return;
    }
    // Started before install(), which does nothing without a watcher.
    watcher_ = std::thread([this] { watch(); });
    install();
}

TerminationSignals::~TerminationSignals()
{
    if (!watcher_.joinable())
        return;
    // The handlers go first: one running later would write to a closed pipe.
    for (const int signalNumber : kSignals)
        ::signal(signalNumber, SIG_DFL);
    {
        const std::lock_guard lock(mutex_);
        leaving_ = true;
    }
    ending_.notify_all();
    // The watcher may be in either of two waits: the notice ends the grace, this byte ends the
    // read.
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &kLeave, 1);
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    pipe_[0] = pipe_[1] = -1;
}

void TerminationSignals::install()
{
    if (!watcher_.joinable())
        return;
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

int TerminationSignals::receivedSignal() const
{
    const std::lock_guard lock(mutex_);
    return received_;
}

int TerminationSignals::exitCode(int code) const
{
    const int signalNumber = receivedSignal();
    // SIGTERM (15) gives 143, SIGINT (2) gives 130.
    return signalNumber == 0 ? code : 128 + signalNumber;
}

void TerminationSignals::handle(int signalNumber)
{
    // The signal may land between a failed call and the reading of its errno.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &number, 1);
    errno = saved;
}

void TerminationSignals::watch()
{
    unsigned char number = kLeave;
    for (;;) {
        const ssize_t got = ::read(pipe_[0], &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || number == kLeave)
            return;
        // The first signal decides: later ones stay unread in the pipe and do not restart the
        // grace.
        endAfterGrace(number);
        return;
    }
}

void TerminationSignals::endAfterGrace(int signalNumber)
{
    {
        const std::lock_guard lock(mutex_);
        if (leaving_)
            return;
        received_ = signalNumber;
    }
    tell(QStringLiteral("ksv-host: sinal %1 recebido; encerrando.").arg(signalNumber));
    // Dropped by Qt if this object is gone before the window's thread comes to it.
    QMetaObject::invokeMethod(
        this, [this, signalNumber] { emit received(signalNumber); }, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    if (ending_.wait_for(lock, grace_, [this] { return leaving_; }))
        return;
    // _exit runs no destructors or exit handlers, which could wait for the very thread that is
    // stuck.
    lock.unlock();
    tell(QStringLiteral("ksv-host: o encerramento não terminou em %1 ms; o processo termina "
                        "agora.")
             .arg(grace_.count()));
    ::_exit(128 + signalNumber);
}
