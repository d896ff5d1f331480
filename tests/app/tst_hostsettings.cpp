// The settings file read strictly and written whole: a section or a key the host does not know,
// in another case, misspelt or outside any section, is refused with its line and the name meant;
// --write-config's text holds every known key under its comment, nothing else, and reads back as
// the settings it was written from, whatever their paths hold.
#include "HostSettings.h"
#include "SettingsKeys.h"

#include "rtl/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Each case writes its settings into one temporary folder and works on real files. The strict half
// feeds hand-written bytes to HostSettings::read and compares the text of the exception. The
// written half starts from HostSettings::defaults(), looks at fileText() line by line, and sends
// awkward paths through writeNew() and read().
class tst_HostSettings : public QObject {
    Q_OBJECT

private slots:
    // When this check fails Qt Test runs none of the cases, so the others can use folder_ without
    // asking again.
    void initTestCase() { QVERIFY(folder_.isValid()); }

    void aFileIsReadStrictly_data();
    void aFileIsReadStrictly();
    void theWrittenFileHoldsTheKnownKeysOnly();
    void theWrittenFileReadsBackWhole_data();
    void theWrittenFileReadsBackWhole();

private:
    QString write(const QByteArray& content) const;
    // What reading the file says: its message, or "" when it is taken.
    static QString readProblem(const QString& fileName);

    // Removed with its files when the test object goes, so nothing a case writes has to be cleaned
    // up by hand.
    QTemporaryDir folder_;
};

// Puts the bytes in host.ini exactly as given: without QIODevice::Text no line end is translated,
// which the row with Windows line ends and a byte-order mark relies on. Truncating keeps the
// previous row's text out. The QFile closes on return, so the content is on disk before anyone
// reads the path; an empty path means the file could not be written.
QString tst_HostSettings::write(const QByteArray& content) const
{
    const QString path = folder_.filePath(QStringLiteral("host.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        return {};
    return path;
}

// The settings read are dropped, since the strict cases care for the refusal alone. Only
// rtl::Exception becomes text; another exception type would leave this function and fail the case.
QString tst_HostSettings::readProblem(const QString& fileName)
{
    try {
        HostSettings::read(fileName);
        return {};
    } catch (const rtl::Exception& e) {
        return e.message();
    }
}

void tst_HostSettings::aFileIsReadStrictly_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // %1: the file; "": taken

    // The %1 stays in every expected message built from this and is filled in by the test
    // function, once the file's path is known.
    const QString file = QStringLiteral("O arquivo de configuração '%1' ");

    QTest::newRow("[databse]")
        << QByteArray("[databse]\nkind=sqlite\npath=/x.sqlite\n")
        << file + "tem na linha 1 a seção [databse], que não existe: quis dizer "
                  "[database]?";
    QTest::newRow("[Database]") << QByteArray("[Database]\npath=/x.sqlite\n")
                                << file + "tem na linha 1 a seção [Database], que não existe: quis "
                                          "dizer [database]?";
    // General is too far from the known sections for a suggestion, so the message lists them all
    // instead.
    QTest::newRow("[General], as QSettings calls no section")
        << QByteArray("[General]\npath=/x.sqlite\n")
        << file + "tem na linha 1 a seção [General], que não existe (as seções são [database], "
                  "[reports], [packages] e [session]).";
    QTest::newRow("[report]") << QByteArray("[database]\npath=/x.sqlite\n\n[report]\n")
                              << file +
                                     "tem na linha 4 a seção [report], que não existe: quis dizer "
                                     "[reports]?";
    QTest::newRow("pth=") << QByteArray("[database]\nkind=sqlite\npth=/x.sqlite\n")
                          << file +
                                 "tem na linha 3 a chave pth em [database], que não existe: quis "
                                 "dizer path?";
    QTest::newRow("Path=") << QByteArray("; a nota\n[database]\nPath = /x.sqlite\n")
                           << file +
                                  "tem na linha 3 a chave Path em [database], que não existe: quis "
                                  "dizer path?";
    // A suggestion need not be a few letters away: timeout is the tail of connect-timeout, and
    // that is enough to name it.
    QTest::newRow("timeout=")
        << QByteArray("[database]\ntimeout=5\n")
        << file + "tem na linha 2 a chave timeout em [database], que não existe: "
                  "quis dizer connect-timeout?";
    // directory belongs to two sections, [reports] and [packages], so no single place can be
    // suggested and the keys of [database] are listed. The next row's path lives in [database]
    // alone, and there the message names it.
    QTest::newRow("directory= under [database]")
        << QByteArray("[database]\ndirectory=/r\n")
        << file + "tem na linha 2 a chave directory em [database], que não existe (as chaves de "
                  "[database] são kind, path, host, port, user, connect-timeout e "
                  "free-connection-wait).";
    QTest::newRow("path= under [reports]")
        << QByteArray("[reports]\npath=/r\n")
        << file + "tem na linha 2 a chave path em [reports], que não existe: quis dizer path em "
                  "[database]?";
    // The message names the key and leaves out the value, so a password typed into the file does
    // not turn up in an error text.
    QTest::newRow("password=")
        << QByteArray("[database]\npassword=segredo\n")
        << file + "tem na linha 2 a chave password em [database], que não existe "
                  "(as chaves de [database] são kind, path, host, port, user, "
                  "connect-timeout e free-connection-wait).";
    QTest::newRow("keys before any section")
        << QByteArray("kind=sqlite\npath=/x.sqlite\n[reports]\ndirectory=/r\n")
        << file +
               "tem na linha 1 a chave kind antes de qualquer seção: quis dizer [database] antes "
               "dela?";
    QTest::newRow("a misspelt key before any section")
        << QByteArray("# notas\npth=/x.sqlite\n")
        << file + "tem na linha 2 a chave pth antes de qualquer seção: quis dizer path, sob "
                  "[database]?";
    QTest::newRow("a key of two sections before any section")
        << QByteArray("directory=/r\n")
        << file + "tem na linha 1 a chave directory antes de qualquer seção: quis dizer [reports] "
                  "ou [packages] antes dela?";
    QTest::newRow("an unknown key before any section")
        << QByteArray("senha=x\n")
        << file + "tem na linha 1 a chave senha antes de qualquer seção (toda chave vai sob a sua "
                  "seção: [database], [reports], [packages] e [session]).";
    QTest::newRow("a key given twice")
        << QByteArray("[database]\npath=/a.sqlite\n[reports]\ndirectory=/r\n[database]\n"
                      "path=/b.sqlite\n")
        << file +
               "tem na linha 6 a chave path de [database] outra vez (já dada na linha 2): deixe só "
               "uma.";
    // The backslash ends the first line, so the second belongs to the value of operator. Read as a
    // line of its own, pth would be refused as an unknown key.
    QTest::newRow("a continued value's rest is no key")
        << QByteArray("[session]\noperator=AN\\\n  pth=A\n") << QString();
    // The three bytes at the start are the UTF-8 byte-order mark. They must not become part of the
    // first line, or "[ database ]" would not be seen as a section.
    QTest::newRow("blanks around names, a byte-order mark, Windows line ends")
        << QByteArray("\xEF\xBB\xBF[ database ]\r\n  path = /x.sqlite\r\n") << QString();
    QTest::newRow("a section given twice") << QByteArray("[database]\nkind=sqlite\n[reports]\n"
                                                         "directory=/r\n[database]\npath=/x\n")
                                           << QString();
    // The kind is compared whole: odbc2 begins with a known kind and is still refused. This
    // message and the next come from checking values, so they carry no line number.
    QTest::newRow("kind=odbc2, a kind that only starts as one")
        << QByteArray("[database]\nkind=odbc2\n")
        << QStringLiteral("Configuração inválida em '%1': banco de dados 'odbc2' desconhecido "
                          "(use sqlite, firebird, mssql, oracle ou odbc).");
    QTest::newRow("port=-1")
        << QByteArray("[database]\nkind=firebird\nport=-1\n")
        << QStringLiteral("Configuração inválida em '%1': a porta '-1' do banco de dados "
                          "não é um número de 1 a 65535 (sem porta, a padrão do servidor: "
                          "deixe port= vazia).");
}

void tst_HostSettings::aFileIsReadStrictly()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    // An empty message has no %1, and calling arg() on it would make Qt print a warning, hence the
    // separate branch for a file that is taken.
    QCOMPARE(readProblem(path), message.isEmpty() ? QString() : message.arg(path));
}

// Every line is a comment, a section or a known key of that section, each known key once, and no
// port -1 (nor any other value the reading refuses).
void tst_HostSettings::theWrittenFileHoldsTheKnownKeysOnly()
{
    HostSettings settings = HostSettings::defaults();
    // Without this the checks on "-1" and on the empty port would prove nothing, since they are
    // about a default that stands for no port.
    QVERIFY(settings.database.port <= 0);
    const QString text = settings.fileText();
    QVERIFY2(!text.contains(QStringLiteral("-1")), qPrintable(text));
    QString section;
    QStringList written;
    QString previous;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u'[')) {
            // Takes the brackets off: "[database]" has 10 characters, and mid(1, 8) leaves
            // "database". A blank after the bracket would end up in the name and fail the lookup
            // below.
            section = line.mid(1, line.size() - 2);
        } else if (!line.isEmpty() && !line.startsWith(u';')) {
            // The name is what stands before the first '=', so a value with an equals sign of its
            // own does no harm.
            const QString name = line.section(u'=', 0, 0);
            QVERIFY2(SettingsKeys::knows(section, name), qPrintable(line));
            QVERIFY2(previous.startsWith(QStringLiteral("; ")), qPrintable(line)); // its comment
            written.append(section + u'/' + name);
        }
        // Set for blank lines and sections too, so a key passes only when its comment is on the
        // line directly above.
        previous = line;
    }
    QStringList known;
    for (const SettingsKeys::Key& key : SettingsKeys::all())
        known.append(key.section + u'/' + key.name);
    // Comparing the lists in order proves three things at once: no known key is missing, none is
    // written twice, and the file follows the order of SettingsKeys::all().
    QCOMPARE(written, known);
    // The line breaks on both sides make this the whole line, an empty port, which is how the
    // refusal of port=-1 tells the user to ask for the server's default.
    QVERIFY(text.contains(QStringLiteral("\nport=\n")));
}

// Paths whose characters mean something in an INI file: commas, semicolons, quotes, backslashes,
// blanks that trimming would lose, and a line end that would cut the value in two. "@Invalid()" is
// how QSettings writes an invalid QVariant, so taken literally it has to be escaped.
void tst_HostSettings::theWrittenFileReadsBackWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("/dados/ksv.sqlite");
    QTest::newRow("commas and semicolons") << QStringLiteral("/dados/a,b; c=d.sqlite");
    QTest::newRow("quotes and backslashes") << QStringLiteral("/dados/\"x\"\\y.sqlite");
    QTest::newRow("blanks at the ends") << QStringLiteral("  /dados/x.sqlite ");
    QTest::newRow("an at sign first") << QStringLiteral("@Invalid()");
    QTest::newRow("accents and beyond Windows-1252")
        << QStringLiteral("/dados/São João/名前 \U0001F600.sqlite");
    QTest::newRow("an ODBC connection string")
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db;PORT=5432;DATABASE=ksv");
    QTest::newRow("a line end") << QStringLiteral("/dados/a\nb\tc");
}

void tst_HostSettings::theWrittenFileReadsBackWhole()
{
    QFETCH(QString, path);

    HostSettings settings = HostSettings::defaults();
    settings.database.dialect = gul::SqlDialect::InterBase;
    settings.database.database = path;
    settings.database.hostName = QStringLiteral("servidor");
    settings.database.port = 3051;
    settings.database.connectTimeoutSeconds = 7;
    // The awkward path goes into a second key as well, here with an accented tail, so two values
    // of one file must survive together.
    settings.reportDirectory = path + QStringLiteral("/relatórios");
    settings.proposedOperator = QStringLiteral("ANA");
    // The path itself may hold characters no file name can, so its hash names the file and each
    // row gets its own.
    const QString fileName = folder_.filePath(QStringLiteral("escrito-%1.ini").arg(qHash(path)));
    QFile::remove(fileName);
    settings.writeNew(fileName);

    const HostSettings read = HostSettings::read(fileName);
    QCOMPARE(read.database.dialect, gul::SqlDialect::InterBase);
    QCOMPARE(read.database.database, path);
    QCOMPARE(read.database.hostName, QStringLiteral("servidor"));
    QCOMPARE(read.database.port, 3051);
    QCOMPARE(read.database.connectTimeoutSeconds, 7);
    QCOMPARE(read.reportDirectory, settings.reportDirectory);
    // Package directory and branch were left as defaults() gave them, so these two lines check
    // that untouched values come back unchanged too.
    QCOMPARE(read.packageDirectory, settings.packageDirectory);
    QCOMPARE(read.proposedOperator, QStringLiteral("ANA"));
    QCOMPARE(read.proposedBranch, QString());
}

QTEST_GUILESS_MAIN(tst_HostSettings)
#include "tst_hostsettings.moc"
