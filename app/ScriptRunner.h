#pragma once

#include "ActionScript.h"

#include <QDeadlineTimer>
#include <QObject>

#include <functional>

class QWidget;

// Performs an action script in the running host: each action from the event loop, so one that
// opens a modal dialog lets the next ones drive it. Clicks and keys reach the widgets as input
// from the window system does (Qt Test's events, which move the focus as a person's do). A
// failing action prints its line and ends the host with 1.
class ScriptRunner : public QObject {
    Q_OBJECT

public:
    using ModuleOpener = std::function<void(const QString& module)>;

    ScriptRunner(QList<ScriptAction> actions, ModuleOpener openModule, QObject* parent = nullptr);

    void start();
    bool failed() const { return failed_; }

private:
    void next();
    void perform(const ScriptAction& action);
    void waitUntil(std::function<bool()> done, const QString& what);
    void fail(const QString& message);
    void finish(int code);

    QList<ScriptAction> actions_;
    ModuleOpener openModule_;
    qsizetype current_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};
