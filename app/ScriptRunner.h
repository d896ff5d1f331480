#pragma once

#include "ActionScript.h"

#include <QObject>

#include <functional>

class QWidget;

namespace vcl {
class MessagePresenter;
}

// Performs an action script in the running host: each action from the event loop, so one that
// opens a modal dialog lets the next ones drive it. Clicks and keys reach the widgets as input
// from the window system does (Qt Test's events, which move the focus as a person's do). A wait
// lasts as long as what it waits for takes, up to the limit a "timeout" action or the command
// line gives. An error message shown while a wait is under way (a report run that failed), or
// by the click or keys just before it (a run the screen refused), fails the script with that
// message; a module that cannot be opened is told and the script goes on. A failing action
// prints its line and ends the script with 1.
class ScriptRunner : public QObject {
    Q_OBJECT

public:
    using ModuleOpener = std::function<void(const QString& module)>;

    // `waitLimitMs` bounds every wait until a "timeout" action sets another; 0: no limit.
    ScriptRunner(QList<ScriptAction> actions, ModuleOpener openModule, int waitLimitMs = 0,
                 QObject* parent = nullptr);
    ~ScriptRunner() override;

    void start();
    bool failed() const { return failed_; }
    // What made the script fail, as it was printed; empty while it has not.
    const QString& failure() const { return failure_; }

signals:
    // Once, from the event loop, when the script ended (0) or failed (1). The host then closes.
    void finished(int code);

private:
    class WatchingPresenter;

    void next();
    void perform(const ScriptAction& action);
    void waitUntil(std::function<bool()> done, const QString& what);
    void messageShown(bool error, const QString& text);
    void failWaiting(const QString& message);
    void fail(const QString& message);
    void finish(int code);

    QList<ScriptAction> actions_;
    ModuleOpener openModule_;
    int waitLimitMs_;
    qsizetype current_ = 0;
    // The action under way while a wait lasts, else null.
    const ScriptAction* waiting_ = nullptr;
    // The last action started, and an error its input brought that no wait has met yet.
    const ScriptAction* started_ = nullptr;
    QString pendingError_;
    WatchingPresenter* presenter_ = nullptr; // the application's while the runner lives
    bool failed_ = false;
    QString failure_;
    bool finished_ = false;
};
