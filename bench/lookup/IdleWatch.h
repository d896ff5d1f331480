#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

// Tells when the event loop, whichever loop is running (a modal dialog's too), has nothing more
// to do: the event dispatcher is about to wait for new events with no posted event left, and the
// watched window has no repaint waiting on its update timer. That takes Qt's UNIX event
// dispatcher (QT_NO_GLIB=1): the GLib one announces every turn of the loop as about to block.
class IdleWatch : public QObject {
    Q_OBJECT

public:
    explicit IdleWatch(QObject* parent = nullptr);

    // False, with the reason, when the running dispatcher cannot tell an idle loop.
    static bool dispatcherTellsIdle(QString& why);

    // `onIdle` runs once, at the first idle moment at which `ready` holds (it may watch another
    // window, given later through `watch`).
    void arm(std::function<bool()> ready, std::function<void()> onIdle);
    void watch(QWindow* window) { window_ = window; }

private:
    void aboutToBlock();
    bool repaintWaiting() const;

    std::function<bool()> ready_;
    std::function<void()> onIdle_;
    QPointer<QWindow> window_;
};
