#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Tells when the event loop, whichever loop is running (a modal dialog's too), has nothing more
// to do: the event dispatcher is about to wait for new events with no posted event left, and no
// short timer of the watched widget, its children or its window is running (the views lay out
// and the window repaints from timers of zero to a few milliseconds; a cursor's blink or a
// tooltip's wait is no work). That takes Qt's UNIX event dispatcher (QT_NO_GLIB=1): the GLib one
// announces every turn of the loop as about to block.
class IdleWatch : public QObject {
    Q_OBJECT

public:
    explicit IdleWatch(QObject* parent = nullptr);

    // False, with the reason, when the running dispatcher cannot tell an idle loop.
    static bool dispatcherTellsIdle(QString& why);

    // `onIdle` runs once, at the first idle moment at which `ready` holds (it may give the widget
    // to watch through `watch`).
    void arm(std::function<bool()> ready, std::function<void()> onIdle);
    void watch(QWidget* widget) { widget_ = widget; }

private:
    void aboutToBlock();
    bool workWaiting() const;

    std::function<bool()> ready_;
    std::function<void()> onIdle_;
    QPointer<QWidget> widget_;
};
