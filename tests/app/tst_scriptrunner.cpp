// The action script's driver on the real screen of the real module: any Unicode text typed as
// key events that carry it, each edit keeping what its own rules let in; a wait that lasts as
// long as what it waits for, or as long as "timeout" says; an error message shown at any step
// fails the script with that message; a wait-file waits for a file written after the step that
// asked for it, and a folder is never one.
#include "ScreenTestEnvironment.h"

#include "ActionScript.h"
#include "ScriptRunner.h"

#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class tst_ScriptRunner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anyTextIsTypedAsKeys_data();
    void anyTextIsTypedAsKeys();
    void aWaitEndsAtItsTimeout();
    void anErrorWhileWaitingFailsTheScript();
    void aWaitForRowsReadsWhatTheRunTells();
    void anErrorFailsTheScriptWhateverFollows_data();
    void anErrorFailsTheScriptWhateverFollows();
    void aWaitedFileIsOneWrittenAfterTheStep_data();
    void aWaitedFileIsOneWrittenAfterTheStep();
    void keysAfterALookupReachTheScreen();

private:
    // Runs the script's lines on the open screen to its end; gives the runner's exit code.
    // `meanwhile` runs during the script's click on depDtVenFim, as the focus reaches it.
    int run(const QString& lines, QString* failure = nullptr,
            const std::function<void()>& meanwhile = {});

    ScreenTestEnvironment environment_;
    Cli_ksv71400::TfrmRatDespesa* screen_ = nullptr;
    QTemporaryDir folder_;
};

void tst_ScriptRunner::init()
{
    QVERIFY(folder_.isValid());
    QCOMPARE(environment_.start(), QString());
    environment_.writeReports({{QStringLiteral("Datas"), {"DATVENIN", "DATVENFIN"}}});
    screen_ = environment_.open();
    QVERIFY(screen_);
}

void tst_ScriptRunner::cleanup()
{
    environment_.stop();
    screen_ = nullptr;
}

int tst_ScriptRunner::run(const QString& lines, QString* failure,
                          const std::function<void()>& meanwhile)
{
    const QString path = folder_.filePath(QStringLiteral("script.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines.toUtf8()) < 0)
        return -1;
    file.close();
    ScriptRunner runner(ReadActionScript(path), [](const QString&) {});
    QSignalSpy finished(&runner, &ScriptRunner::finished);
    if (meanwhile)
        connect(qApp, &QApplication::focusChanged, &runner, [meanwhile](QWidget*, QWidget* now) {
            if (now && now->objectName() == u"depDtVenFim")
                meanwhile();
        });
    runner.start();
    if (!finished.wait(30000))
        return -1;
    if (failure)
        *failure = runner.failure();
    return finished.first().first().toInt();
}

void tst_ScriptRunner::anyTextIsTypedAsKeys_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    const QString portuguese = QStringLiteral("Ação São João ç € 😀");
    QTest::newRow("value edit, letters only") << "nedValorIni" << portuguese << "";
    QTest::newRow("value edit, digits among them") << "nedValorIni"
                                                   << "1ç2"
                                                   << "12";
    QTest::newRow("value edit, CJK, euro, emoji") << "nedValorIni"
                                                  << "名5€,😀5"
                                                  << "5,5";
    QTest::newRow("date edit, letters only") << "depDtVenIni" << portuguese << "__/__/____";
    QTest::newRow("date edit, digits among them") << "depDtVenIni"
                                                  << "0é1ç0€2😀2名0ã2Ç4"
                                                  << "01/02/2024";
}

void tst_ScriptRunner::anyTextIsTypedAsKeys()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    QCOMPARE(run(QStringLiteral("click frmRatDespesa.%1\nkey Home\ntype frmRatDespesa.%1 %2\n")
                     .arg(edit, typed)),
             0);
    if (auto* value = screen_->findChild<gul::TNumberEdit*>(edit))
        QCOMPARE(value->Text().toUnicode(), kept);
    else
        QCOMPARE(screen_->findChild<gul::TDateEditPlus*>(edit)->EditText().toUnicode(), kept);
    QCOMPARE(environment_.messages().texts(), QStringList());
}

void tst_ScriptRunner::aWaitEndsAtItsTimeout()
{
    const QString never = folder_.filePath(QStringLiteral("nunca.csv"));
    QString failure;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(
        run(QStringLiteral("timeout 1\nwait-file %1\necho não chega aqui\n").arg(never), &failure),
        1);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failure, QStringLiteral("Script, linha 2 (wait-file): o arquivo %1 não foi gravado "
                                     "em 1 s")
                          .arg(never));

    QCOMPARE(run(QStringLiteral("timeout muito\n"), &failure), 1);
    QCOMPARE(failure, QStringLiteral("Script, linha 1 (timeout): o tempo \"muito\" não é um "
                                     "número de segundos de 0 a 86400"));
}

// A run asked for with no dates: the screen's message comes while the script waits for the
// export, which will never come; the script ends at once with that message.
void tst_ScriptRunner::anErrorWhileWaitingFailsTheScript()
{
    const QString csv = folder_.filePath(QStringLiteral("rateio.csv"));
    QString failure;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(
        run(QStringLiteral("click frmRatDespesa.btnVisualizar\nwait-file %1\n").arg(csv), &failure),
        1);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failure,
             QStringLiteral("Script, linha 1 (click): Data de vencimento deve ser informada."));
}

// The screen's message for a run asked for with no dates, whatever line comes after the click.
void tst_ScriptRunner::anErrorFailsTheScriptWhateverFollows_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("echo") << "echo não chega aqui\n";
    QTest::newRow("quit") << "quit\n";
    QTest::newRow("the end of the script") << "";
    QTest::newRow("another click") << "click frmRatDespesa.depDtVenFim\n";
    QTest::newRow("keys") << "key Escape\n";
}

void tst_ScriptRunner::anErrorFailsTheScriptWhateverFollows()
{
    QFETCH(QString, after);
    QString failure;
    QCOMPARE(run(QStringLiteral("click frmRatDespesa.btnVisualizar\n") + after, &failure), 1);
    QCOMPARE(failure,
             QStringLiteral("Script, linha 1 (click): Data de vencimento deve ser informada."));
}

// %1: the test's folder. "velho.csv" is there before the script starts; "novo.csv" is not, and
// what the test does to a file it does during the step (the click, as the focus moves).
void tst_ScriptRunner::aWaitedFileIsOneWrittenAfterTheStep_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("change");  // none, write novo.csv, touch or replace velho.csv
    QTest::addColumn<QString>("failure"); // empty: the script ends well

    const QString step = QStringLiteral("timeout 2\nclick frmRatDespesa.depDtVenFim\n");
    QTest::newRow("a file there before the step")
        << step + "wait-file %1/velho.csv\n"
        << "none"
        << "Script, linha 3 (wait-file): o arquivo %1/velho.csv não foi gravado em 2 s";
    QTest::newRow("a file that never comes")
        << step + "wait-file %1/novo.csv\n"
        << "none"
        << "Script, linha 3 (wait-file): o arquivo %1/novo.csv não foi gravado em 2 s";
    QTest::newRow("a new file written after the step") << step + "wait-file %1/novo.csv\n"
                                                       << "write novo.csv"
                                                       << "";
    QTest::newRow("the old file written again after the step") << step + "wait-file %1/velho.csv\n"
                                                               << "touch velho.csv"
                                                               << "";
    QTest::newRow("the old file replaced after the step") << step + "wait-file %1/velho.csv\n"
                                                          << "replace velho.csv"
                                                          << "";
    QTest::newRow("a folder")
        << step + "wait-file %1/pasta\n"
        << "none"
        << "Script, linha 3 (wait-file): %1/pasta é uma pasta, não um arquivo";
    QTest::newRow("a name ending in a slash")
        << step + "wait-file %1/novo.csv/\n"
        << "none"
        << "Script, linha 3 (wait-file): %1/novo.csv/ é o nome de uma pasta, não de um arquivo";
}

void tst_ScriptRunner::aWaitedFileIsOneWrittenAfterTheStep()
{
    QFETCH(QString, script);
    QFETCH(QString, change);
    QFETCH(QString, failure);

    const QDir folder(folder_.path());
    for (const char* name : {"velho.csv", "novo.csv"}) {
        QFile::remove(folder.filePath(QString::fromLatin1(name)));
        folder.rmdir(QString::fromLatin1(name));
    }
    QVERIFY(folder.mkpath(QStringLiteral("pasta")));
    const QString old = folder.filePath(QStringLiteral("velho.csv"));
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("antigo\n");
    }
    const QDateTime before = QFileInfo(old).lastModified();
    const auto changeFiles = [&] {
        const QString target = folder.filePath(change.section(u' ', 1));
        if (change.startsWith(u"write") || change.startsWith(u"replace")) {
            QFile::remove(target);
            QFile file(target);
            if (file.open(QIODevice::WriteOnly))
                file.write("novo\n");
        } else if (change.startsWith(u"touch")) {
            QFile file(target);
            if (file.open(QIODevice::Append))
                file.write("mais\n");
            file.close();
            // A time of its own, past the old one whatever the file system's clock step.
            if (file.open(QIODevice::Append))
                file.setFileTime(before.addSecs(5), QFileDevice::FileModificationTime);
        }
    };
    QString got;
    QCOMPARE(run(script.arg(folder_.path()), &got, std::function<void()>(changeFiles)),
             failure.isEmpty() ? 0 : 1);
    QCOMPARE(got, failure.arg(folder_.path()));
}

// "wait-rows" goes on once a run's progress tells that many rows read, whatever window tells it,
// and ends at its timeout while fewer are told.
void tst_ScriptRunner::aWaitForRowsReadsWhatTheRunTells()
{
    QLabel progress(QStringLiteral("Gerando o relatório... 2.500 registros lidos, 3 páginas."));
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    QString failure;
    QCOMPARE(run(QStringLiteral("timeout 5\nwait-rows 2500\n"), &failure), 0);
    QCOMPARE(failure, QString());

    QCOMPARE(run(QStringLiteral("timeout 1\nwait-rows 2501\n"), &failure), 1);
    QCOMPARE(
        failure,
        QStringLiteral("Script, linha 2 (wait-rows): nenhum relatório leu 2501 registros em 1 s"));
    progress.setText(QStringLiteral("Gerando o relatório... 1 registro lido, 1 página."));
    QCOMPARE(run(QStringLiteral("timeout 5\nwait-rows 1\n"), &failure), 0);
    progress.hide();
    QCOMPARE(run(QStringLiteral("timeout 1\nwait-rows 1\n"), &failure), 1);
    QCOMPARE(run(QStringLiteral("wait-rows 0\n"), &failure), 1);
    QCOMPARE(failure, QStringLiteral("Script, linha 1 (wait-rows): \"0\" não é um número de "
                                     "registros maior que zero"));
}

// Once the lookup is closed by its keys, the screen has the keyboard again: the next keys need
// no click to find it, on a platform without a window manager as under one.
void tst_ScriptRunner::keysAfterALookupReachTheScreen()
{
    QString failure;
    QCOMPARE(run(QStringLiteral("click frmRatDespesa.rbtListaEmp\n"
                                "click frmRatDespesa.btnEmpresa\n"
                                "wait-window Empresa\n"
                                "key Down\n"
                                "key Space\n"
                                "key Return\n"
                                "key Shift+Tab\n"
                                "type ação 1,5\n"),
                 &failure),
             0);
    QCOMPARE(failure, QString());
    QCOMPARE(screen_->btnEmpresa->ChosenSummary(), QStringLiteral("Empresa: 01"));
    QCOMPARE(screen_->nedValorFim->Text().toUnicode(), QStringLiteral("1,5"));
    QCOMPARE(environment_.messages().texts(), QStringList());
}

QTEST_MAIN(tst_ScriptRunner)
#include "tst_scriptrunner.moc"
