#include "IdleWatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <utility>

IdleWatch::IdleWatch(QObject* parent) : QObject(parent)
{
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &IdleWatch::aboutToBlock, Qt::DirectConnection);
}

bool IdleWatch::dispatcherTellsIdle(QString& why)
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QString name = QString::fromLatin1(dispatcher->metaObject()->className());
    if (name.contains(QLatin1String("Glib"), Qt::CaseInsensitive)) {
        why =
            QStringLiteral("%1 announces every turn of the loop; run with QT_NO_GLIB=1").arg(name);
        return false;
    }
    return true;
}

void IdleWatch::arm(std::function<bool()> ready, std::function<void()> onIdle)
{
    ready_ = std::move(ready);
    onIdle_ = std::move(onIdle);
}

// A window asks for its repaint through a short timer of its own (QWindow::requestUpdate):
// while one runs, the loop only waits for the paint.
bool IdleWatch::repaintWaiting() const
{
    return window_ && !QAbstractEventDispatcher::instance()->registeredTimers(window_).isEmpty();
}

void IdleWatch::aboutToBlock()
{
    if (!onIdle_ || !ready_() || repaintWaiting())
        return;
    ready_ = nullptr;
    std::exchange(onIdle_, nullptr)();
}
