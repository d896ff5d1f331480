#pragma once

#include "ActionScript.h"

#include "ScriptFileWait.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class QWidget;

namespace vcl {
class MessagePresenter;
}

// Performs an action script in the running host: each action from the event loop, so one that
// opens a modal dialog lets the next ones drive it. Clicks and keys reach the widgets as input
// from the window system does (Qt Test's events, which move the focus as a person's do). A wait
// lasts as long as what it waits for takes, up to the limit a "timeout" action or the command
// line gives; a wait-file waits for the file written after the step that asked for it
// (ScriptFileWait), told complete by the export that wrote it. The script succeeds only when every
// step did: any error message shown while it runs (a run the screen refused, a report that
// failed, a module that cannot be opened) fails it at once with that message, whatever comes
// next; so does a wait that can never end (a folder to wait for as a file, a message box or
// question that nobody answers while the script waits), and a script that ends with such a box
// unanswered. A failing action prints its line and ends the script with 1.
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

    // Why a wait can never end; empty while it may.
    using Hopeless = std::function<QString()>;

    void next();
    void perform(const ScriptAction& action);
    void stepBegins();
    void waitForFile(const QString& path);
    void waitUntil(std::function<bool()> done, const QString& what, Hopeless hopeless = {});
    void fileWritten(const QString& path);
    void messageShown(bool error, const QString& text);
    void failAt(const ScriptAction* action, const QString& message);
    void fail(const QString& message);
    void end();
    void finish(int code);

    QList<ScriptAction> actions_;
    ModuleOpener openModule_;
    int waitLimitMs_;
    qsizetype current_ = 0;
    // The action under way while a wait lasts, else null.
    const ScriptAction* waiting_ = nullptr;
    // The last action started.
    const ScriptAction* started_ = nullptr;
    // Each file a wait-file of the script names (ScriptFileWait::canonical), as it was when the
    // last step that may ask for it (open, click, type, key) began, and whether the host's export
    // has written it since.
    QHash<QString, ScriptFileWait::Stamp> stampsAtStep_;
    QSet<QString> writtenSinceStep_;
    std::shared_ptr<ScriptFileWait> fileWait_; // the wait-file under way, else null
    WatchingPresenter* presenter_ = nullptr;   // the application's while the runner lives
    bool failed_ = false;
    QString failure_;
    bool finished_ = false;
};
