#include "ScriptRunner.h"

#include "rtl/Exception.h"
#include "vcl/Components.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// The pause between actions: the posted events of one are delivered before the next.
constexpr int kPauseMs = 60;
constexpr int kPollMs = 100;
constexpr int kWaitMs = 20000;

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
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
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

// There, not empty, and of the same size for a while: written to the end.
bool fileWritten(const QString& path, qint64& lastSize)
{
    const QFileInfo file(path);
    const qint64 size = file.exists() ? file.size() : 0;
    const bool steady = size > 0 && size == lastSize;
    lastSize = size;
    return steady;
}

} // namespace

ScriptRunner::ScriptRunner(QList<ScriptAction> actions, ModuleOpener openModule, QObject* parent)
    : QObject(parent), actions_(std::move(actions)), openModule_(std::move(openModule))
{
}

void ScriptRunner::start()
{
    QTimer::singleShot(kPauseMs, this, &ScriptRunner::next);
}

void ScriptRunner::next()
{
    if (finished_)
        return;
    if (current_ >= actions_.size()) {
        finish(0);
        return;
    }
    const ScriptAction& action = actions_.at(current_++);
    try {
        perform(action);
    } catch (const rtl::Exception& e) {
        fail(QStringLiteral("Script, linha %1 (%2): %3")
                 .arg(action.line)
                 .arg(action.verb, e.message()));
    }
}

void ScriptRunner::perform(const ScriptAction& action)
{
    const QString& verb = action.verb;
    const QString last = action.arguments.value(action.arguments.size() - 1);
    if (verb == u"wait-window") {
        waitUntil([last] { return windowShown(last); },
                  QStringLiteral("a janela \"%1\" não apareceu").arg(last));
        return;
    }
    if (verb == u"wait-file") {
        auto lastSize = std::make_shared<qint64>(-1);
        waitUntil([last, lastSize] { return fileWritten(last, *lastSize); },
                  QStringLiteral("o arquivo %1 não foi gravado").arg(last));
        return;
    }
    if (verb == u"quit") {
        finish(0);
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
        QTest::keyClicks(keyTarget(action), last);
    else if (verb == u"key")
        pressKeys(keyTarget(action), last);
    else if (verb == u"echo")
        QTextStream(stdout) << last << Qt::endl;
}

void ScriptRunner::waitUntil(std::function<bool()> done, const QString& what)
{
    const QDeadlineTimer deadline(kWaitMs);
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, done = std::move(done), what, deadline] {
        if (done()) {
            poll->deleteLater();
            next();
        } else if (deadline.hasExpired()) {
            poll->deleteLater();
            fail(what);
        }
    });
    poll->start(kPollMs);
}

void ScriptRunner::fail(const QString& message)
{
    QTextStream(stderr) << message << Qt::endl;
    failed_ = true;
    finish(1);
}

// Closes every window (the host's closing unloads the modules), then leaves the loop.
void ScriptRunner::finish(int code)
{
    if (finished_)
        return;
    finished_ = true;
    QTimer::singleShot(0, qApp, [code] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(code);
    });
}
