// A password in an ODBC connection string is never shown, however the string spells it: the
// database's name in a message keeps every attribute but the password's value, and so does the
// driver's text after it.
#include "db/ConnectionFailure.h"

#include <QTest>

// Checks the text a failed connection puts before the user, by comparing it with what each
// spelling of a password should become. A table gives pairs of database name and shown name, and
// each pair is held against the masking itself, the test for a password and the finished message.
// A separate case feeds a driver's error through the same message builder, because the driver may
// quote the connection string back. No database is opened.
class tst_ConnectionFailure : public QObject {
    Q_OBJECT

private slots:
    void aPasswordIsMaskedHoweverItIsSpelt_data();
    void aPasswordIsMaskedHoweverItIsSpelt();
    void theDriversWordsLoseThePasswordToo();
};

void tst_ConnectionFailure::aPasswordIsMaskedHoweverItIsSpelt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // The braced driver name has a blank in it, so a row that begins with this also shows that an
    // attribute in braces before the password comes through unchanged.
    const QString start = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db;");
    QTest::newRow("PWD=") << start + "UID=ksv;PWD=s3gredo;PORT=5432"
                          << start + "UID=ksv;PWD=***;PORT=5432";
    QTest::newRow("Password=") << start + "Password=s3gredo;UID=ksv"
                               << start + "Password=***;UID=ksv";
    QTest::newRow("password= in small letters")
        << start + "password=s3gredo" << start + "password=***";
    QTest::newRow("PaSsWoRd=") << start + "PaSsWoRd=s3gredo;X=1" << start + "PaSsWoRd=***;X=1";
    QTest::newRow("pwd= in small letters, first") << "pwd=s3gredo;" + start << "pwd=***;" + start;
    QTest::newRow("Passwd=") << start + "Passwd=s3gredo" << start + "Passwd=***";
    // Blanks after the = stay, while the one before the semicolon goes with the value.
    QTest::newRow("blanks around the name and the =")
        << start + " PWD  =  s3gredo ;UID=ksv" << start + " PWD  =  ***;UID=ksv";
    QTest::newRow("Password with blanks")
        << start + "UID=ksv; Password = s3 gre do" << start + "UID=ksv; Password = ***";
    // Inside braces a semicolon does not end the value and }} stands for one brace. Stopping at
    // the first semicolon would leave gr}}edo} in sight.
    QTest::newRow("a braced value with ; and }}")
        << start + "PWD={s3;gr}}edo};UID=ksv" << start + "PWD=***;UID=ksv";
    QTest::newRow("Password braced") << start + "Password={s3;gredo}" << start + "Password=***";
    // With no closing brace, everything to the end of the string counts as the password.
    QTest::newRow("a braced value cut short") << start + "PWD={s3;gre" << start + "PWD=***";
    QTest::newRow("text after the closing brace")
        << start + "PWD={s3}gredo;UID=ksv" << start + "PWD=***;UID=ksv";
    QTest::newRow("the name in braces")
        << start + "{PWD}=s3gredo;UID=ksv" << start + "{PWD}=***;UID=ksv";
    QTest::newRow("the name in braces with blanks")
        << start + "{ Password }=s3gredo" << start + "{ Password }=***";
    QTest::newRow("two passwords") << "PWD=um;Password=dois;UID=x"
                                   << "PWD=***;Password=***;UID=x";
    // An empty value is masked too, so this row also expects HoldsPassword to be true.
    QTest::newRow("an empty password") << start + "PWD=;UID=ksv" << start + "PWD=***;UID=ksv";
    QTest::newRow("a password beyond Windows-1252")
        << start + "Password=名前😀;UID=ksv" << start + "Password=***;UID=ksv";
    QTest::newRow("a data source's name") << "ksv"
                                          << "ksv";
    QTest::newRow("a file") << "/dados/password.sqlite"
                            << "/dados/password.sqlite";
    // The whole attribute name must match, not just its ending.
    QTest::newRow("a name ending like one") << start + "MYPWD=visivel;SQL_PASSWORD=visivel"
                                            << start + "MYPWD=visivel;SQL_PASSWORD=visivel";
    QTest::newRow("the word as a value")
        << start + "UID=password;APP=pwd" << start + "UID=password;APP=pwd";
}

void tst_ConnectionFailure::aPasswordIsMaskedHoweverItIsSpelt()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);

    QCOMPARE(db::ShownDatabaseName(name), shown);
    // Rows whose two columns are equal expect false here.
    QCOMPARE(db::HoldsPassword(name), shown != name);
    const QString message = db::ConnectionFailureMessage(name, QStringLiteral("motivo."));
    QCOMPARE(message,
             QStringLiteral("Não foi possível conectar ao banco de dados %1: motivo.").arg(shown));
    // Pieces of the passwords rather than whole ones, so a partly masked value fails too: "edo"
    // catches the tail of {s3;gr}}edo}, where "gredo" is never spelt in one run.
    for (const char* secret : {"s3", "gredo", "edo", "um", "dois", "名前"})
        if (name != shown)
            QVERIFY2(!message.contains(QString::fromUtf8(secret)), qPrintable(message));
}

void tst_ConnectionFailure::theDriversWordsLoseThePasswordToo()
{
    const QSqlError error(QStringLiteral("QODBC: Unable to connect"),
                          QStringLiteral("[unixODBC]could not connect using "
                                         "\"SERVER=db;Password={s3;gredo};UID=ksv\": password "
                                         "authentication failed for user \"ksv\""),
                          QSqlError::ConnectionError);
    // The name passed here holds no password, so a leak could come only from the error's text.
    const QString message = db::ConnectionFailureMessage(QStringLiteral("ksv"), error);
    QVERIFY2(!message.contains(QStringLiteral("s3")) && !message.contains(QStringLiteral("gredo")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("o servidor recusou o usuário ou a senha.")),
             qPrintable(message));
    // The driver's text must stay as detail with its value masked; dropping it whole would pass
    // the first check but fail here.
    QVERIFY2(message.contains(QStringLiteral("Password=***")), qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_ConnectionFailure)
#include "tst_connectionfailure.moc"
