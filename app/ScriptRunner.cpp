#include "ScriptRunner.h"

#include "rtl/Exception.h"
#include "vcl/Components.h"
#include "vcl/MessagePresenter.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// The pause between actions: the posted events of one are delivered before the next.
constexpr int kPauseMs = 60;
constexpr int kPollMs = 100;
constexpr int kFileDialogGraceMs = 1000;

QWidget* componentWidget(const QString& name)
{
    auto* widget = qobject_cast<QWidget*>(vcl::FindGlobalComponent(name));
    if (!widget)
        throw rtl::Exception(QStringLiteral("não há o componente \"%1\"").arg(name));
    if (!widget->isVisible() || !widget->isEnabled())
        throw rtl::Exception(
            QStringLiteral("o componente \"%1\" não está visível e habilitado").arg(name));
    return widget;
}

QWidget* focusedWidget()
{
    // A dialog that has just opened over another takes the keys a person types at it, though the
    // window system may not have told it active yet (the focus still in the window below).
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == modal || modal->isAncestorOf(focus)))
            return focus;
        return modal->focusWidget() ? modal->focusWidget() : modal;
    }
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    QWidget* window = QApplication::activeWindow();
    if (window && window->focusWidget())
        return window->focusWidget();
    throw rtl::Exception(QStringLiteral("nenhum componente tem o foco"));
}

// Where a person clicks: the middle, or a radio button's or check box's mark (their middle may
// lie past the caption, where a click does nothing).
QPoint clickPoint(QWidget* widget)
{
    const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
    if (!radio && !qobject_cast<QCheckBox*>(widget))
        return widget->rect().center();
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = static_cast<QAbstractButton*>(widget)->text();
    const QStyle::SubElement mark =
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    return widget->style()->subElementRect(mark, &option, widget).center();
}

void clickAt(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, clickPoint(widget));
}

void pressKeys(QWidget* widget, const QString& keys)
{
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        throw rtl::Exception(QStringLiteral("tecla desconhecida \"%1\"").arg(keys));
    for (int i = 0; i < sequence.count(); ++i)
        QTest::keyClick(widget, sequence[i].key(), sequence[i].keyboardModifiers());
}

// The key a keyboard gives for a character: its capital's code for a letter (Qt's key codes
// follow Unicode there), the named key for a blank or a tab.
Qt::Key keyOfCharacter(char32_t character)
{
    if (character == U' ')
        return Qt::Key_Space;
    if (character == U'\t')
        return Qt::Key_Tab;
    if (character < U' ')
        return Qt::Key_unknown;
    const QList<uint> upper = QString::fromUcs4(&character, 1).toUpper().toUcs4();
    return static_cast<Qt::Key>(upper.size() == 1 ? upper.first() : character);
}

// Each character as a key press and release that carry it as their text, as a keyboard with
// that character sends it: any Unicode text, beyond what Qt Test's key map knows.
void typeText(QWidget* widget, const QString& text)
{
    const QPointer<QWidget> target(widget);
    for (const char32_t character : text.toUcs4()) {
        if (!target)
            throw rtl::Exception(QStringLiteral("o componente deixou de existir"));
        QTest::sendKeyEvent(QTest::Click, target, keyOfCharacter(character),
                            QString::fromUcs4(&character, 1), Qt::NoModifier);
    }
}

// The widget of "type COMPONENT TEXT" or "key COMPONENT KEYS", given the focus; else the focus.
QWidget* keyTarget(const ScriptAction& action)
{
    if (action.arguments.size() < 2)
        return focusedWidget();
    QWidget* widget = componentWidget(action.arguments.first());
    widget->setFocus(Qt::OtherFocusReason);
    return widget;
}

// A top-level window or an MDI child of the host's frame.
bool windowShown(const QString& title)
{
    for (const QWidget* widget : QApplication::allWidgets()) {
        const bool window = widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget);
        if (window && widget->isVisible() && widget->windowTitle() == title)
            return true;
    }
    return false;
}

// A message box, or a question, that waits for an answer: while one shows, nothing the script
// waits for can come, and it cannot answer while it waits. Its text; empty when none shows.
QString unansweredBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            return QStringLiteral(
                       "a janela \"%1\" espera uma resposta que o script não deu (\"%2\")")
                .arg(box->windowTitle(), box->text().simplified());
    }
    return {};
}

// A file dialog still open: the name it was given was not taken (a folder, which it opened), so
// the file waited for will not come. Its title; empty when none shows.
QString fileDialogLeftOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(widget) && widget->isVisible())
            return widget->windowTitle();
    return {};
}

// An action that may ask for a file: what it writes is what the wait-files after it wait for.
bool isStep(const QString& verb)
{
    return verb == u"open" || verb == u"click" || verb == u"type" || verb == u"key";
}

// The most rows a run under way tells read ("1.000 registros lidos"), in its progress dialog or
// its preview's status line; -1 while none tells any.
qint64 rowsToldRead()
{
    static const QRegularExpression rowsRead(QStringLiteral("(\\d[\\d.]*) registros? lidos?"));
    qint64 most = -1;
    for (const QWidget* widget : QApplication::allWidgets()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (!label || !label->isVisible())
            continue;
        for (const QRegularExpressionMatch& match : rowsRead.globalMatch(label->text())) {
            bool ok = false;
            const qint64 rows = match.captured(1).remove(u'.').toLongLong(&ok);
            if (ok)
                most = std::max(most, rows);
        }
    }
    return most;
}

// "wait-rows COUNT": a whole number of rows, at least 1.
qint64 rowCountOf(const QString& count)
{
    bool ok = false;
    const qint64 value = count.toLongLong(&ok);
    if (!ok || value < 1)
        throw rtl::Exception(
            QStringLiteral("\"%1\" não é um número de registros maior que zero").arg(count));
    return value;
}

// "timeout SECONDS": whole seconds, 0 for none.
int waitLimitOf(const QString& seconds)
{
    bool ok = false;
    const int value = seconds.toInt(&ok);
    constexpr int kMaxSeconds = 24 * 60 * 60;
    if (!ok || value < 0 || value > kMaxSeconds)
        throw rtl::Exception(QStringLiteral("o tempo \"%1\" não é um número de segundos de 0 a %2")
                                 .arg(seconds)
                                 .arg(kMaxSeconds));
    return value * 1000;
}

} // namespace

// Hears every message the application shows before passing it on to the presenter it replaced.
class ScriptRunner::WatchingPresenter : public vcl::MessagePresenter {
public:
    WatchingPresenter(ScriptRunner* runner, std::unique_ptr<vcl::MessagePresenter> shown)
        : runner_(runner), shown_(std::move(shown))
    {
    }

    void show(Kind kind, const QString& title, const QString& text) override
    {
        runner_->messageShown(kind == Kind::Error, text);
        if (shown_)
            shown_->show(kind, title, text);
    }

    // A notice waits for no answer; one of kind error (a preview's run that failed) is a step
    // that failed all the same.
    void notify(Kind kind, const QString& title, const QString& text) override
    {
        runner_->messageShown(kind == Kind::Error, text);
        if (shown_)
            shown_->notify(kind, title, text);
    }

    std::unique_ptr<vcl::MessagePresenter> release() { return std::move(shown_); }

private:
    ScriptRunner* runner_;
    std::unique_ptr<vcl::MessagePresenter> shown_;
};

ScriptRunner::ScriptRunner(QList<ScriptAction> actions, ModuleOpener openModule, int waitLimitMs,
                           QObject* parent)
    : QObject(parent), actions_(std::move(actions)), openModule_(std::move(openModule)),
      waitLimitMs_(waitLimitMs)
{
}

ScriptRunner::~ScriptRunner()
{
    vcl::TApplication* application = vcl::Application();
    if (!presenter_ || !application)
        return;
    std::unique_ptr<vcl::MessagePresenter> watching = application->SetPresenter(nullptr);
    application->SetPresenter(presenter_->release());
}

void ScriptRunner::start()
{
    if (vcl::TApplication* application = vcl::Application(); application && !presenter_) {
        auto watching =
            std::make_unique<WatchingPresenter>(this, application->SetPresenter(nullptr));
        presenter_ = watching.get();
        application->SetPresenter(std::move(watching));
        connect(application, &vcl::TApplication::FileWritten, this, &ScriptRunner::fileWritten);
    }
    for (const ScriptAction& action : std::as_const(actions_))
        if (action.verb == u"wait-file" && !action.arguments.isEmpty())
            stampsAtStep_.insert(ScriptFileWait::canonical(action.arguments.last()), {});
    stepBegins();
    QTimer::singleShot(kPauseMs, this, &ScriptRunner::next);
}

// The files the script waits for, as they are before a step that may write them.
void ScriptRunner::stepBegins()
{
    for (auto it = stampsAtStep_.begin(); it != stampsAtStep_.end(); ++it)
        it.value() = ScriptFileWait::Stamp::of(it.key());
    writtenSinceStep_.clear();
}

void ScriptRunner::fileWritten(const QString& path)
{
    const QString file = ScriptFileWait::canonical(path);
    writtenSinceStep_.insert(file);
    if (fileWait_ && ScriptFileWait::canonical(fileWait_->path()) == file)
        fileWait_->tellWritten();
}

void ScriptRunner::next()
{
    if (finished_)
        return;
    if (current_ >= actions_.size()) {
        end();
        return;
    }
    const ScriptAction& action = actions_.at(current_++);
    started_ = &action;
    try {
        perform(action);
    } catch (const rtl::Exception& e) {
        failAt(&action, e.message());
    }
}

void ScriptRunner::perform(const ScriptAction& action)
{
    const QString& verb = action.verb;
    const QString last = action.arguments.value(action.arguments.size() - 1);
    if (isStep(verb))
        stepBegins();
    if (verb == u"wait-window") {
        waitUntil([last] { return windowShown(last); },
                  QStringLiteral("a janela \"%1\" não apareceu").arg(last), unansweredBox);
        return;
    }
    if (verb == u"wait-file") {
        waitForFile(last);
        return;
    }
    if (verb == u"wait-rows") {
        const qint64 rows = rowCountOf(last);
        waitUntil([rows] { return rowsToldRead() >= rows; },
                  QStringLiteral("nenhum relatório leu %1 registros").arg(last), unansweredBox);
        return;
    }
    if (verb == u"timeout") {
        waitLimitMs_ = waitLimitOf(last);
        QTimer::singleShot(0, this, &ScriptRunner::next);
        return;
    }
    if (verb == u"quit") {
        end();
        return;
    }
    // The next action is due before this one runs: a click or key that opens a modal dialog
    // returns only when the dialog closes, and the next actions are the ones that drive it.
    QTimer::singleShot(kPauseMs, this, &ScriptRunner::next);
    if (verb == u"open")
        openModule_(last);
    else if (verb == u"click")
        clickAt(componentWidget(last));
    else if (verb == u"type")
        typeText(keyTarget(action), last);
    else if (verb == u"key")
        pressKeys(keyTarget(action), last);
    else if (verb == u"echo")
        QTextStream(stdout) << last << Qt::endl;
}

void ScriptRunner::waitForFile(const QString& path)
{
    const QString file = ScriptFileWait::canonical(path);
    auto wait = std::make_shared<ScriptFileWait>(path, stampsAtStep_.value(file));
    if (writtenSinceStep_.contains(file))
        wait->tellWritten();
    if (const std::optional<QString> problem = wait->problem())
        throw rtl::Exception(*problem);
    fileWait_ = wait;
    // A file dialog closes on the step that gives it its name; one seen open for a whole second
    // of the wait did not take it.
    auto dialogSeen = std::make_shared<std::optional<QDeadlineTimer>>();
    waitUntil([wait] { return wait->done(); },
              QStringLiteral("o arquivo %1 não foi gravado").arg(path),
              [wait, dialogSeen] {
                  if (const std::optional<QString> problem = wait->problem())
                      return *problem;
                  if (const QString box = unansweredBox(); !box.isEmpty())
                      return box;
                  const QString dialog = fileDialogLeftOpen();
                  if (dialog.isEmpty())
                      dialogSeen->reset();
                  else if (!*dialogSeen)
                      *dialogSeen = QDeadlineTimer(kFileDialogGraceMs);
                  else if ((*dialogSeen)->hasExpired())
                      return QStringLiteral("a janela \"%1\" continua aberta: o nome que ela "
                                            "recebeu não foi aceito")
                          .arg(dialog);
                  return QString();
              });
}

void ScriptRunner::waitUntil(std::function<bool()> done, const QString& what, Hopeless hopeless)
{
    const QDeadlineTimer deadline =
        waitLimitMs_ > 0 ? QDeadlineTimer(waitLimitMs_) : QDeadlineTimer(QDeadlineTimer::Forever);
    const QString limit =
        waitLimitMs_ > 0 ? QStringLiteral(" em %1 s").arg(waitLimitMs_ / 1000) : QString();
    waiting_ = &actions_.at(current_ - 1);
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this,
            [this, poll, done = std::move(done), hopeless = std::move(hopeless), what, limit,
             deadline] {
                if (finished_) {
                    poll->deleteLater();
                    return;
                }
                QString never;
                if (done()) {
                    poll->deleteLater();
                    waiting_ = nullptr;
                    fileWait_.reset();
                    next();
                } else if (hopeless && !(never = hopeless()).isEmpty()) {
                    poll->deleteLater();
                    failAt(waiting_, what + QStringLiteral(": ") + never);
                } else if (deadline.hasExpired()) {
                    poll->deleteLater();
                    failAt(waiting_, what + limit);
                }
            });
    poll->start(kPollMs);
}

// Any error shown while the script runs is a step that failed: the script ends with it, at the
// action under way (the wait, or the step whose input brought it).
void ScriptRunner::messageShown(bool error, const QString& text)
{
    if (!error || finished_)
        return;
    failAt(waiting_ ? waiting_ : started_, text);
}

void ScriptRunner::failAt(const ScriptAction* action, const QString& message)
{
    if (!action) {
        fail(QStringLiteral("Script: %1").arg(message));
        return;
    }
    fail(QStringLiteral("Script, linha %1 (%2): %3").arg(action->line).arg(action->verb, message));
}

// The last line, or quit: a success only when nothing is left waiting for an answer the script
// never gave (a question, such as whether to replace a file, left open).
void ScriptRunner::end()
{
    if (const QString box = unansweredBox(); !box.isEmpty()) {
        failAt(started_, box);
        return;
    }
    finish(0);
}

void ScriptRunner::fail(const QString& message)
{
    if (finished_)
        return;
    QTextStream(stderr) << message << Qt::endl;
    failed_ = true;
    failure_ = message;
    finish(1);
}

void ScriptRunner::finish(int code)
{
    if (finished_)
        return;
    finished_ = true;
    waiting_ = nullptr;
    QTimer::singleShot(0, this, [this, code] { emit finished(code); });
}
