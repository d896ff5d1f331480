/*
 * Counts the events delivered across the application between two timeouts of a zero-interval
 * timer, and reports idle after a round that counted none with the windows exposed.
 */
#include "EventLoopIdle.h"

#include <QGuiApplication>
#include <QWindow>

EventLoopIdle::EventLoopIdle(QObject* parent) : QObject(parent)
{
    probe_.setSingleShot(true);
    probe_.setInterval(0);
    connect(&probe_, &QTimer::timeout, this, &EventLoopIdle::probed);
}

EventLoopIdle::~EventLoopIdle()
{
    stop();
}

void EventLoopIdle::start()
{
    if (watching_)
        return;
    watching_ = true;
    delivered_ = 0;
    QCoreApplication::instance()->installEventFilter(this);
    probe_.start();
}

bool EventLoopIdle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &probe_)
        ++delivered_;
    return QObject::eventFilter(watched, event);
}

void EventLoopIdle::probed()
{
    if (delivered_ > 0 || !windowsExposed()) {
        delivered_ = 0;
        probe_.start();
        return;
    }
    // Watching ends before the signal goes out, so a slot connected to idle() may call start()
    // again.
    stop();
    emit idle();
}

bool EventLoopIdle::windowsExposed()
{
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !window->isExposed())
            return false;
    return true;
}

void EventLoopIdle::stop()
{
    if (!watching_)
        return;
    watching_ = false;
    probe_.stop();
    // The destructor also comes here, possibly after the application object is gone.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}
