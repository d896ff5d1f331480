// The action script's driver on the real screen of the real module: any Unicode text typed as
// key events that carry it, each edit keeping what its own rules let in; a wait that lasts as
// long as what it waits for, or as long as "timeout" says; an error message shown while a wait
// lasts fails the script with that message.
#include "ScreenTestEnvironment.h"

#include "ActionScript.h"
#include "ScriptRunner.h"

#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

private:
    // Runs the script's lines on the open screen to its end; gives the runner's exit code.
    int run(const QString& lines, QString* failure = nullptr);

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

int tst_ScriptRunner::run(const QString& lines, QString* failure)
{
    const QString path = folder_.filePath(QStringLiteral("script.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines.toUtf8()) < 0)
        return -1;
    file.close();
    ScriptRunner runner(ReadActionScript(path), [](const QString&) {});
    QSignalSpy finished(&runner, &ScriptRunner::finished);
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
             QStringLiteral("Script, linha 2 (wait-file): Data de vencimento deve ser informada."));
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
    progress.hide();
    QCOMPARE(run(QStringLiteral("timeout 1\nwait-rows 1\n"), &failure), 1);
    QCOMPARE(run(QStringLiteral("wait-rows 0\n"), &failure), 1);
    QCOMPARE(failure, QStringLiteral("Script, linha 1 (wait-rows): \"0\" não é um número de "
                                     "registros maior que zero"));
}

QTEST_MAIN(tst_ScriptRunner)
#include "tst_scriptrunner.moc"
