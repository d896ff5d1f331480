#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// SIGTERM and SIGINT, whatever the window's thread is doing. A handler may do next to nothing, so
// it writes the signal's number into a pipe; a thread of its own reads it, says so on stderr,
// tells the window's thread (`received`, for the host to end as its quit does) and gives that
// orderly end `grace`. When the host is still there by then (its window's thread held by a
// server that does not answer, a package whose start never returns, no event loop yet), the
// thread ends the process itself with 128 + the signal's number. While one lives it holds both
// signals; its end, the orderly end of the host, gives them back to their default.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::chrono::milliseconds grace, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Takes both signals again: a library that put handlers of its own (a database client
    // does) gives them back to this one.
    void install();
    // The signal received, 0 while none was.
    int receivedSignal() const;
    // The process's exit code: 128 + the signal's number once one was received, else `code`.
    int exitCode(int code) const;

signals:
    // On the window's thread, from its event loop.
    void received(int signalNumber);

private:
    static void handle(int signalNumber);
    void watch();
    void endAfterGrace(int signalNumber);

    // The handler's only way out, so it lives outside any object: one instance at a time.
    static int pipe_[2];
    const std::chrono::milliseconds grace_;
    mutable std::mutex mutex_;
    std::condition_variable ending_;
    bool leaving_ = false; // the orderly end reached this object's end
    int received_ = 0;
    std::thread watcher_;
};
