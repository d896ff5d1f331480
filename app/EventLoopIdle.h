#pragma once

#include <QObject>
#include <QTimer>

// Tells once that the event loop has nothing left to do: a zero-time probe goes round the loop
// until one round passes in which no event but the probe's own was delivered (whatever the event
// dispatcher; GLib's announces every round as about to block, so that signal alone tells nothing).
class EventLoopIdle : public QObject {
    Q_OBJECT

public:
    explicit EventLoopIdle(QObject* parent = nullptr);
    ~EventLoopIdle() override;

    // Starts watching from the running (or next) event loop; idle() follows once.
    void start();

signals:
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void probed();
    void stop();

    QTimer probe_;
    qsizetype delivered_ = 0;
    bool watching_ = false;
};
