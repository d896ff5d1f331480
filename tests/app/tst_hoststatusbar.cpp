// The frame's status bar: how it names a database (never a secret), where an export went and the
// action that opens its folder, asking nothing of anyone.
#include "HostStatusBar.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The cases drive a HostStatusBar through its public calls and read back Message(), Session() and
// Chosen(). Opening a folder is replaced by a function that records the address, so no file
// manager starts during a run.
class HostStatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void namesTheDatabaseWithoutSecrets_data();
    void namesTheDatabaseWithoutSecrets();
    void tellsWhereTheFileWentAndOpensItsFolder();
    void showsWhoWorksWhereAndTheChosenCodes();
    void aCancelOrANewRunLeavesNothingStale_data();
    void aCancelOrANewRunLeavesNothingStale();
};

// The dialect travels as an int and is cast back in the test function. In these rows a port of -1
// stands for none given.
void HostStatusBarTest::namesTheDatabaseWithoutSecrets_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("named");

    QTest::newRow("a SQLite file") << int(gul::SqlDialect::Sqlite) << "/srv/ksv/Gestão.sqlite"
                                   << "" << -1 << "SQLite /srv/ksv/Gestão.sqlite";
    // Host, port and file are joined as host/port:file. The next row has no port, and the slash
    // goes with it: "db1:ksv".
    QTest::newRow("Firebird on a server")
        << int(gul::SqlDialect::InterBase) << "/srv/ksv.fdb"
        << "127.0.0.1" << 3050 << "Firebird 127.0.0.1/3050:/srv/ksv.fdb";
    QTest::newRow("Firebird by alias, no port") << int(gul::SqlDialect::InterBase) << "ksv"
                                                << "db1" << -1 << "Firebird db1:ksv";
    QTest::newRow("an ODBC data source") << int(gul::SqlDialect::SqlServer) << "KSV_MSSQL"
                                         << "" << -1 << "SQL Server KSV_MSSQL";
    // Here the database field is a whole connection string with user and password, so nothing of
    // it may be shown and the name shrinks to the kind. The data source name in the row above
    // holds no secret and is shown.
    QTest::newRow("a connection string with its password")
        << int(gul::SqlDialect::Generic) << "DRIVER={X};SERVER=s;UID=sa;PWD=S3gredo"
        << "" << -1 << "ODBC";
}

void HostStatusBarTest::namesTheDatabaseWithoutSecrets()
{
    QFETCH(int, dialect);
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, named);
    gul::DatabaseSettings settings;
    settings.dialect = static_cast<gul::SqlDialect>(dialect);
    settings.database = database;
    settings.hostName = host;
    settings.port = port;
    // Set for every row so that the last check has something to find: the user name must not
    // appear in any description.
    settings.userName = QStringLiteral("SYSDBA");
    const QString described = HostStatusBar::DescribeDatabase(settings);
    QCOMPARE(described, named);
    QVERIFY(!described.contains(QStringLiteral("SYSDBA")));
}

void HostStatusBarTest::tellsWhereTheFileWentAndOpensItsFolder()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Relatório ŁÓDŹ.pdf"));
    HostStatusBar bar;
    QList<QUrl> opened;
    bar.SetFolderOpener([&opened](const QUrl& url) { opened.append(url); });
    // isVisible() is false for a child of a window not shown, so without this the later check that
    // the button appears could not pass.
    bar.show();
    auto* open = bar.findChild<QToolButton*>(QStringLiteral("btnAbrirPasta"));
    QVERIFY(open);
    QCOMPARE(bar.Message(), QStringLiteral("Pronto"));
    QVERIFY(!open->isVisible());

    bar.ShowFileWritten(path);
    QCOMPARE(bar.Message(), QStringLiteral("Arquivo gravado em %1").arg(path));
    QVERIFY(open->isVisible());
    QCOMPARE(open->text(), QStringLiteral("Abrir pasta"));
    QTest::mouseClick(open, Qt::LeftButton);
    // The address is that of the folder holding the file, not of the file, and one click gives
    // exactly one entry.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    // Telling about the file must not put up a dialog that someone would have to answer.
    QVERIFY(!QApplication::activeModalWidget());
}

void HostStatusBarTest::showsWhoWorksWhereAndTheChosenCodes()
{
    HostStatusBar bar;
    gul::DatabaseSettings sample;
    // The dialect is left as the settings are constructed, and the session text below shows it as
    // SQLite.
    sample.database = QStringLiteral("/tmp/sample.sqlite");
    bar.ShowSession(QStringLiteral("ANA"), QStringLiteral("0001"), sample);
    QCOMPARE(bar.Session(),
             QStringLiteral("Operador: ANA · Filial: 0001 · Banco: SQLite /tmp/sample.sqlite"));
    bar.ShowChosen(QStringLiteral("Empresa: 01, 03"));
    QCOMPARE(bar.Chosen(), QStringLiteral("Empresa: 01, 03"));
    bar.ShowFileWritten(QStringLiteral("/tmp/x.csv"));
    // Writing a file changes the message alone; the chosen codes have a place of their own.
    QCOMPARE(bar.Chosen(), QStringLiteral("Empresa: 01, 03"));
    // A notice shown the plain way takes the message's place and hides nothing.
    bar.showMessage(QStringLiteral("Aviso ŁÓDŹ"));
    QCOMPARE(bar.Message(), QStringLiteral("Aviso ŁÓDŹ"));
    // QStatusBar's own temporary message would cover the ordinary widgets while it lasts. The text
    // must therefore be taken over into Message() and leave currentMessage() empty.
    QCOMPARE(bar.currentMessage(), QString());
    QCOMPARE(bar.Chosen(), QStringLiteral("Empresa: 01, 03"));
}

// Both earlier states are crossed with both ways on. The text expected depends on cancelled alone:
// whatever stood before, a cancel gives "Exportação cancelada" and a new run gives "Pronto".
void HostStatusBarTest::aCancelOrANewRunLeavesNothingStale_data()
{
    QTest::addColumn<bool>("fileBefore");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a file, then a cancelled export") << true << true << "Exportação cancelada";
    QTest::newRow("an error, then a cancelled export") << false << true << "Exportação cancelada";
    QTest::newRow("a file, then a new run") << true << false << "Pronto";
    QTest::newRow("an error, then a new run") << false << false << "Pronto";
}

// What an earlier export or run left (its file and "Abrir pasta", its error) goes.
void HostStatusBarTest::aCancelOrANewRunLeavesNothingStale()
{
    QFETCH(bool, fileBefore);
    QFETCH(bool, cancelled);
    QFETCH(QString, shown);
    HostStatusBar bar;
    QList<QUrl> opened;
    bar.SetFolderOpener([&opened](const QUrl& url) { opened.append(url); });
    bar.show();
    auto* open = bar.findChild<QToolButton*>(QStringLiteral("btnAbrirPasta"));
    // Leaves either a written file, with its button showing, or an error text with no button.
    if (fileBefore)
        bar.ShowFileWritten(QStringLiteral("/tmp/anterior.pdf"));
    else
        bar.showMessage(QStringLiteral("O relatório parou: conexão perdida."));

    if (cancelled)
        bar.ShowExportCancelled();
    else
        bar.ShowReady();
    QCOMPARE(bar.Message(), shown);
    QVERIFY(!open->isVisible());
    // Clicked although hidden: even then the folder of the earlier file must not open.
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(opened.isEmpty());
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(HostStatusBarTest)
#include "tst_hoststatusbar.moc"
