#pragma once

#include <QObject>
#include <QTimer>

// Tells once that the event loop has nothing left to do and every visible window is on screen: a
// zero-time probe goes round the loop until one round passes in which no event but the probe's
// own was delivered, with each visible top-level window exposed by the window system (on X11 the
// exposure comes back from the server a while after the window is shown). That holds whatever the
// event dispatcher: GLib's announces every round as about to block, so that signal tells nothing.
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
    static bool windowsExposed();
    void stop();

    QTimer probe_;
    qsizetype delivered_ = 0;
    bool watching_ = false;
};
