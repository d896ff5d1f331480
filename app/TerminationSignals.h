#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT, told to the event loop: a handler may do next to nothing, so it writes the
// signal's number into a pipe whose reading end the event loop watches, and `received` comes from
// there. While one lives, it holds both signals; its end gives them back to their default.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPipe();

    // The handler's only way out, so it lives outside any object: one instance at a time.
    static int pipe_[2];
    QSocketNotifier* notifier_ = nullptr;
};
