// ksv-host run as a process on damaged, empty and missing files: settings files given to
// --config, and the module and its required packages in the package folder of an installation
// made for the test (the executable copied, the packages linked to the build's). A bad settings
// file, or a bad package of the host's own, stops the host with its message; a bad package file
// of the module is told when the module is opened, which ends a script with 1; once the file is
// good again, the host opens the screen. A script ends with 0 only when every step did.
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Builds one throwaway installation in a temporary folder, then runs its ksv-host as a child
// process and judges it from outside: the exit code, the lines on its output streams, the message
// log and the files it leaves. initTestCase has to succeed first, since it stores ANA's password
// and writes the good settings file that later tests share. The data functions hold texts with %1
// and %2, which the test bodies turn into real paths. A test that spoils a package notes its name
// in damaged_, and cleanup links the build's file back, so the next row starts from a whole
// installation.
const QString kModule = QStringLiteral("PKG_KSV71400");

// What a test does to a file of the installation.
enum class Damage { Remove, Truncate, RandomBytes, Empty };

// The bytes differ from run to run, so a caller that needs a certain property must add it: the
// settings row appends a byte that cannot occur in UTF-8. bounded(256) gives 0 to 255, the upper
// bound being left out.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The text with %1 and %2 put in place.
QString filled(QString text, const QString& first, const QString& second)
{
    // Unlike QString::arg, replace() accepts a text that lacks one marker or both, which many of
    // the expected messages do. The two replacements run one after the other, so a "%2" inside the
    // first value would be filled in as well.
    return text.replace(QStringLiteral("%1"), first).replace(QStringLiteral("%2"), second);
}

// Creates the file or overwrites it; empty bytes leave an empty file and still count as success,
// as 0 written equals size 0. Opening a symbolic link writes to the file it points at, so a linked
// package has to be removed before its path is written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// Lets a Damage value travel through addColumn<Damage> and QFETCH. The macro specialises a Qt
// template, so it has to stand outside any namespace, after the enum is known.
Q_DECLARE_METATYPE(Damage)

class BadHostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest finds these slots by name: initTestCase runs once before the tests, cleanup after each
    // data row, and a slot ending in _data fills the table for the test of the same name. Renaming
    // one of a pair without the other separates them.
    void initTestCase();
    void cleanup();

    void aBadSettingsFileStopsTheHost_data();
    void aBadSettingsFileStopsTheHost();
    void aMisspeltSettingsFileReachesNoDatabase_data();
    void aMisspeltSettingsFileReachesNoDatabase();
    void aSettingsFileAsEditorsWriteItIsTaken();
    void aBadPackageIsToldAndTheHostGoesOn_data();
    void aBadPackageIsToldAndTheHostGoesOn();
    void aScriptEndsWellOnlyWhenEveryStepDid_data();
    void aScriptEndsWellOnlyWhenEveryStepDid();
    void aBadFrameworkPackageStopsTheHost_data();
    void aBadFrameworkPackageStopsTheHost();
    void anInputThatNeverEndsIsRefused_data();
    void anInputThatNeverEndsIsRefused();
    void aScriptRunAsksNobodyForTheServerPassword();
    void codesTheHostCannotHoldAreToldOnce();

private:
    QString binFolder() const { return install_.filePath(QStringLiteral("bin")); }
    // The path inside the installation, not the build's. It is normally a symbolic link; after
    // spoil it is an ordinary file or nothing at all.
    QString packageFile(const QString& package) const
    {
        return QDir(binFolder()).filePath(package + QStringLiteral(".so"));
    }
    // The package as the build made it, linked into the installation.
    bool restore(const QString& package) const;
    // Replaces the package's link by a damaged file, or by nothing. The package must still be
    // linked when this is called, because the link is how the built file is found; a second call
    // without restore returns false.
    bool spoil(const QString& package, Damage how) const;
    // The variables for a host run with ANA's sign-in data; tests that need another value change
    // the returned copy.
    QProcessEnvironment environment() const;
    // The log's lines as "kind, tab, window title, tab, text". A log that does not exist gives an
    // empty list, the same as a run that logged no message.
    QStringList messagesLogged() const;
    // Runs the host signed in, with that settings file and that script, to its end: true when it
    // ended well and printed the script's "echo aberto".
    bool runsTheScript(const QString& config, const QString& script) const;

    // One database serves the whole test class, through goodConfig_ and the direct SQL of the last
    // test, so rows added to it must be taken out again.
    testsupport::SqliteTestDatabase sqlite_;
    QTemporaryDir install_;
    // Generated anew for each run of the program; the database gets its hash and the host gets the
    // text through KSV_PASSWORD.
    QString password_;
    QString goodConfig_;
    QString messageLog_;
    // The package that is spoiled at the moment, empty when none is. It is set before the damage
    // is done, so cleanup can repair the link even when a QVERIFY leaves the test half way.
    QString damaged_;
};

// A failure here makes QTest skip the tests, which could not run without the installation. The
// steps build on each other: the database and its password, the bin and reports folders, the
// program and packages, then the settings file that names the database and the reports.
void BadHostTest::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    QVERIFY(install_.isValid());
    password_ = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), password_));

    // Has to be an absolute path: the links made below store it as it is, and a relative one would
    // be resolved from the installation's bin folder instead of the test's working folder.
    const QDir build(qEnvironmentVariable("KSV_PACKAGE_DIR"));
    QVERIFY(QDir(install_.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(install_.path()).mkpath(QStringLiteral("reports")));
    // On Linux a process started through a symbolic link sees the link's target as its own
    // executable. A real copy makes the installation's bin the program's own folder, where the
    // packages are then damaged.
    QVERIFY(QFile::copy(build.filePath(QStringLiteral("ksv-host")),
                        QDir(binFolder()).filePath(QStringLiteral("ksv-host"))));
    // Linked, not copied: the host already runs the build's framework, and the same file opened
    // under a second name is the same library rather than a second copy of it.
    for (const QString& file : build.entryList({QStringLiteral("*.so")}, QDir::Files))
        QVERIFY(QFile::link(build.filePath(file), QDir(binFolder()).filePath(file)));
    // KSV_SOURCE_DIR has to be defined by the build as a string literal, since it is joined with
    // the rest of the path at compile time.
    QVERIFY(QFile::copy(QStringLiteral(KSV_SOURCE_DIR "/reports/KSV714.json"),
                        install_.filePath(QStringLiteral("reports/KSV714.json"))));

    goodConfig_ = install_.filePath(QStringLiteral("host.ini"));
    QVERIFY(writeFile(goodConfig_,
                      QStringLiteral("[database]\nkind=sqlite\npath=%1\n"
                                     "[reports]\ndirectory=%2\n")
                          .arg(sqlite_.filePath(), install_.filePath(QStringLiteral("reports")))
                          .toUtf8()));
    messageLog_ = install_.filePath(QStringLiteral("messages.log"));
}

void BadHostTest::cleanup()
{
    // Comes before the QVERIFY, which returns from cleanup when it fails: the next test must not
    // read this one's messages in any case.
    QFile::remove(messageLog_);
    if (!damaged_.isEmpty())
        QVERIFY(restore(damaged_));
    // Reached only after a successful restore, so a package that could not be linked back stays
    // noted and the next cleanup tries again.
    damaged_.clear();
}

bool BadHostTest::restore(const QString& package) const
{
    // A link cannot be made over an existing name, so whatever spoil left goes first. The result
    // is not looked at, because after Damage::Remove there is nothing to delete.
    QFile::remove(packageFile(package));
    const QDir build(qEnvironmentVariable("KSV_PACKAGE_DIR"));
    return QFile::link(build.filePath(package + QStringLiteral(".so")), packageFile(package));
}

bool BadHostTest::spoil(const QString& package, Damage how) const
{
    const QString path = packageFile(package);
    // Found through the link and opened before the link is removed, since afterwards nothing in
    // the installation leads to the built file. For a path that is not a link the target is empty,
    // the opening fails and nothing is deleted. Removing the link is also what protects the build:
    // writeFile on the link itself would overwrite the library that other tests use.
    QFile built(QFileInfo(path).symLinkTarget());
    if (!built.open(QIODevice::ReadOnly) || !QFile::remove(path))
        return false;
    // The truncated file keeps 3 per cent of the library, so one of 1,000,000 bytes leaves 30,000.
    // The library must have at least 2,134 bytes for the cut to keep the 64 bytes of a 64-bit ELF
    // header, without which the file would no longer pass for a shared library and the expected
    // message would be another.
    switch (how) {
    case Damage::Remove:
        return true;
    case Damage::Truncate:
        // Cut inside the code the dynamic linker maps: the header stays, the segments do not.
        return writeFile(path, built.read(built.size() * 3 / 100));
    case Damage::RandomBytes:
        return writeFile(path, randomBytes(64 * 1024));
    case Damage::Empty:
        return writeFile(path, {});
    }
    return false;
}

QProcessEnvironment BadHostTest::environment() const
{
    // Starts from the test's own variables, so what the system needs to run a program stays in
    // place, and then takes out or sets those that would change the outcome.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // The test reads KSV_PACKAGE_DIR for itself, but the expected messages name the installation's
    // bin as the one folder searched. A KSV_DB_PASSWORD left over from the developer's shell would
    // answer the very question that aScriptRunAsksNobodyForTheServerPassword expects to go
    // unanswered.
    for (const char* name : {"KSV_DB_PASSWORD", "KSV_NEW_PASSWORD", "KSV_PACKAGE_DIR"})
        variables.remove(QString::fromLatin1(name));
    // Qt's offscreen platform draws windows in memory, so the host can open its screens on a
    // machine without a display.
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Points per-user configuration at a folder of the installation, so settings in the home of
    // whoever runs the tests play no part.
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), install_.filePath(QStringLiteral("xdg")));
    variables.insert(QStringLiteral("KSV_OPERATOR"), QStringLiteral("ANA"));
    variables.insert(QStringLiteral("KSV_PASSWORD"), password_);
    variables.insert(QStringLiteral("KSV_MESSAGE_LOG"), messageLog_);
    return variables;
}

QStringList BadHostTest::messagesLogged() const
{
    QFile file(messageLog_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool BadHostTest::runsTheScript(const QString& config, const QString& script) const
{
    // Named after the script's hash, so different scripts get different files. The same script run
    // again overwrites its own, which does no harm since the call waits for the host to end.
    const QString file = install_.filePath(QStringLiteral("script-%1.txt").arg(qHash(script)));
    if (!writeFile(file, script.toUtf8()))
        return false;
    QProcess host;
    host.setProcessEnvironment(environment());
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
               {QStringLiteral("--config"), config, QStringLiteral("--branch"),
                QStringLiteral("0001"), QStringLiteral("--script"), file});
    // The exit status is asked before the exit code because the code means something only after a
    // normal end. A host still running after 60 seconds counts as a failure, and QProcess kills it
    // when the object goes out of scope.
    if (!host.waitForFinished(60000) || host.exitStatus() != QProcess::NormalExit ||
        host.exitCode() != 0) {
        qWarning("%s", host.readAllStandardError().constData());
        return false;
    }
    // Exit code 0 alone would not show how far the script came. The callers put the echo after
    // their wait-window, so the word is printed only once the screen has shown.
    return QString::fromUtf8(host.readAllStandardOutput()).contains(QStringLiteral("aberto"));
}

void BadHostTest::aBadSettingsFileStopsTheHost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "(nada)": no file of that name
    QTest::addColumn<QString>("message");    // %1: the file's path; %2: the installation's

    // The %1 stays in the text on purpose: the file's path is put in by the test body, which knows
    // the name of the row's file.
    const QString damaged = QStringLiteral("O arquivo de configuração '%1' está danificado: ");
    QTest::newRow("missing") << "nao-existe.ini" << QByteArray("(nada)")
                             << "O arquivo de configuração '%1' não foi encontrado.";
    QTest::newRow("a folder") << "pasta.ini" << QByteArray("(pasta)")
                              << "O arquivo de configuração '%1' não pôde ser lido.";
    // Empty, it asks for nothing: the defaults stand, and the sample database beside the
    // executable is not there.
    QTest::newRow("empty") << "vazio.ini" << QByteArray()
                           << "Não foi possível conectar ao banco de dados %2/sample.sqlite: o "
                              "arquivo não existe.";
    // QSettings reads an unquoted comma as a list: the path is one text all the same.
    QTest::newRow("a path with a comma")
        << "virgula.ini" << QByteArray("[database]\nkind=sqlite\npath=%2/a,b, c.sqlite\n")
        << "Não foi possível conectar ao banco de dados %2/a,b, c.sqlite: o arquivo não existe.";
    // The byte 0xFF occurs nowhere in valid UTF-8, so with it at the end the content is no UTF-8
    // text whatever the 4096 random bytes turn out to be.
    QTest::newRow("random bytes") << "aleatorio.ini" << randomBytes(4096) + QByteArray(1, '\xff')
                                  << damaged + QStringLiteral("não é um texto em UTF-8.");
    QTest::newRow("text of another kind")
        << "texto.ini" << QByteArray("Isto não é uma configuração.\n")
        << damaged + QStringLiteral("a linha 1 não é uma seção ([nome]), um valor (nome=valor) "
                                    "nem um comentário.");
    QTest::newRow("cut in a section name")
        << "cortado.ini" << QByteArray("[database]\nkind=sqlite\n[repo")
        << damaged + QStringLiteral("a linha 3 não é uma seção ([nome]), um valor (nome=valor) "
                                    "nem um comentário.");
    // 2 * 1024 * 1024 bytes, each of them a blank line, which a settings file may hold. There is
    // nothing wrong with the content but its size, so no other check can answer in place of the
    // size limit.
    QTest::newRow("2 MiB of blank lines")
        << "enorme.ini" << QByteArray(2 * 1024 * 1024, '\n')
        << "O arquivo de configuração '%1' é grande demais (mais de 1 MB).";
    QTest::newRow("an unknown database")
        << "tipo.ini" << QByteArray("[database]\nkind=42\n")
        << "Configuração inválida em '%1': banco de dados '42' desconhecido (use sqlite, "
           "firebird, mssql, oracle ou odbc).";
    // 0 and 65536 lie one step outside the range 1 to 65535; the other two are a word and a
    // negative number. The multi-argument arg() fills both markers in one pass, so the "%1" it is
    // given as first value survives in the message for filled() to replace later.
    for (const char* port : {"abc", "-1", "0", "65536"})
        QTest::addRow("port=%s", port)
            << "porta.ini"
            << QByteArray("[database]\nkind=firebird\nhost=127.0.0.1\nport=") + port + '\n'
            << QStringLiteral("Configuração inválida em '%1': a porta '%2' do banco de dados não "
                              "é um número de 1 a 65535 (sem porta, a padrão do servidor: deixe "
                              "port= vazia).")
                   .arg(QStringLiteral("%1"), QString::fromLatin1(port));
    const QString file = QStringLiteral("O arquivo de configuração '%1' ");
    QTest::newRow("[databse]")
        << "secao.ini" << QByteArray("[databse]\nkind=sqlite\npath=%2/outro.sqlite\n")
        << file + "tem na linha 1 a seção [databse], que não existe: quis dizer [database]?";
    QTest::newRow("pth=") << "chave.ini" << QByteArray("[database]\nkind=sqlite\npth=/x.sqlite\n")
                          << file + "tem na linha 3 a chave pth em [database], que não existe: "
                                    "quis dizer path?";
    // 0 and 601 are the nearest whole numbers outside 1 to 600; "dez" and "2.5" show that a word
    // and a fraction are refused with the same message.
    for (const char* seconds : {"0", "601", "dez", "2.5"})
        QTest::addRow("a connect timeout of %s", seconds)
            << "espera.ini"
            << QByteArray("[database]\nkind=firebird\nconnect-timeout=") + seconds + '\n'
            << QStringLiteral("Configuração inválida em '%1': o tempo de espera pela conexão "
                              "'%2' não é um número de segundos de 1 a 600.")
                   .arg(QStringLiteral("%1"), QString::fromLatin1(seconds));
}

void BadHostTest::aBadSettingsFileStopsTheHost()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = install_.filePath(name);
    // Bracketed contents are instructions, not text to write: "(pasta)" makes a folder of that
    // name and "(nada)" falls through every branch, so no file is made. Contents with %2 go
    // through filled() to get the installation's real path; the others, among them the random
    // bytes, are written untouched, as a trip through QString would change them.
    if (content == "(pasta)")
        QVERIFY(QDir(install_.path()).mkpath(name));
    else if (content.contains("%2"))
        QVERIFY(
            writeFile(path, filled(QString::fromUtf8(content), path, install_.path()).toUtf8()));
    else if (content != "(nada)")
        QVERIFY(writeFile(path, content));

    QProcess host;
    host.setProcessEnvironment(environment());
    // No script is given, so nothing tells the host to quit: a host that accepted the file would
    // stay open and fail the wait.
    host.start(
        QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
        {QStringLiteral("--config"), path, QStringLiteral("--branch"), QStringLiteral("0001")});
    QVERIFY(host.waitForFinished(60000));

    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(host.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // QStringList::contains compares whole elements, so the message has to be a complete line,
    // from its first letter to its full stop. Other lines may stand beside it, and a failure
    // prints them all.
    QVERIFY2(lines.contains(filled(message, path, install_.path())), qPrintable(lines.join(u'\n')));
}

// A misspelt section or key, or keys before any section, would leave the database at its default:
// the sample beside the executable, which is there and where ANA's password is the same. The host
// stops at the file's line instead: a password set through it is written nowhere, an export
// through it ends with 1 and leaves no file.
void BadHostTest::aMisspeltSettingsFileReachesNoDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // %1: the intended database
    QTest::addColumn<QString>("command");    // set-password or export
    QTest::addColumn<QString>("message");    // after "O arquivo de configuração '<file>' "

    // Matched with the messages below by position: both lists must keep the same length and order.
    // Each of the four files is tried with both commands, which makes eight rows.
    const QList<std::pair<const char*, QByteArray>> files{
        {"[databse]", "[databse]\nkind=sqlite\npath=%1\n"},
        {"[Database]", "[Database]\nkind=sqlite\npath=%1\n"},
        {"pth=", "[database]\nkind=sqlite\npth=%1\n"},
        {"keys before any section", "kind=sqlite\npath=%1\n[reports]\ndirectory=/r\n"},
    };
    const QStringList messages{
        QStringLiteral("tem na linha 1 a seção [databse], que não existe: quis dizer [database]?"),
        QStringLiteral("tem na linha 1 a seção [Database], que não existe: quis dizer [database]?"),
        QStringLiteral(
            "tem na linha 3 a chave pth em [database], que não existe: quis dizer path?"),
        QStringLiteral("tem na linha 1 a chave kind antes de qualquer seção: quis dizer [database] "
                       "antes dela?"),
    };
    for (qsizetype i = 0; i < files.size(); ++i)
        for (const char* command : {"set-password", "export"})
            QTest::addRow("%s, %s", files.at(i).first, command)
                << files.at(i).second << QString::fromLatin1(command) << messages.at(i);
}

void BadHostTest::aMisspeltSettingsFileReachesNoDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, command);
    QFETCH(QString, message);

    // This is the path the host falls back to when the settings name no database, as the "empty"
    // row of the settings test shows. Putting a working copy of the test database there gives a
    // wrongly chosen default something real to open, so it would be noticed.
    const QString sample = install_.filePath(QStringLiteral("sample.sqlite"));
    // QFile::copy refuses to overwrite, so a copy left by an earlier run would make the next line
    // fail.
    QFile::remove(sample);
    QVERIFY(QFile::copy(sqlite_.filePath(), sample));
    // Runs on every way out, a failed QVERIFY included. The sample must not outlive the test,
    // because the "empty" settings row expects no file there.
    const auto removed = qScopeGuard([&] { QFile::remove(sample); });
    const QByteArray before = [&] {
        QFile file(sample);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // An unreadable file gives empty bytes above; without this check the comparison at the end
    // could be made against nothing.
    QVERIFY(!before.isEmpty());
    const QString config = install_.filePath(QStringLiteral("errado.ini"));
    QVERIFY(writeFile(config, QString::fromUtf8(content).arg(sqlite_.filePath()).toUtf8()));
    const QString csv = install_.filePath(QStringLiteral("errado.csv"));
    // A file left by an earlier row would be taken for an export of this one.
    QFile::remove(csv);
    const QString script = install_.filePath(QStringLiteral("exporta.txt"));
    // The whole export, down to waiting for the file, so a host that got past the settings would
    // really write the CSV. arg() puts the path in both places where %2 stands. The script is
    // written for both commands, but only the export is given it.
    QVERIFY(writeFile(script, QStringLiteral("open %1\nwait-window Rateio de Despesas/Receitas\n"
                                             "click frmRatDespesa.btnCsv\n"
                                             "wait-window Exportar o relatório para CSV\n"
                                             "key Ctrl+A\ntype %2\nkey Return\nwait-file %2\n"
                                             "quit\n")
                                  .arg(kModule, csv)
                                  .toUtf8()));
    QProcessEnvironment variables = environment();
    // environment() has taken this variable out, so the value is put back here. It is a fresh
    // password: setting it would change the stored hash and so the bytes of the sample.
    variables.insert(QStringLiteral("KSV_NEW_PASSWORD"), testpasswords::generate());
    QStringList arguments{QStringLiteral("--config"), config};
    if (command == u"set-password")
        arguments << QStringLiteral("--set-password") << QStringLiteral("ANA");
    else
        arguments << QStringLiteral("--branch") << QStringLiteral("0001")
                  << QStringLiteral("--wait-timeout") << QStringLiteral("30")
                  << QStringLiteral("--script") << script;
    QProcess host;
    host.setProcessEnvironment(variables);
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")), arguments);
    QVERIFY(host.waitForFinished(60000));

    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(host.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    const QString expected =
        QStringLiteral("O arquivo de configuração '%1' ").arg(config) + message;
    QVERIFY2(lines.contains(expected), qPrintable(lines.join(u'\n')));
    QFile file(sample);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so any write to the default database shows, not just a changed
    // password.
    QVERIFY(file.readAll() == before);
    QVERIFY(!QFileInfo::exists(csv));
}

// A byte-order mark, Windows line ends, comments, blank lines and a value continued on the next
// line are all a settings file may hold: the host takes it and opens the screen.
void BadHostTest::aSettingsFileAsEditorsWriteItIsTaken()
{
    // The text mixes the habits of several editors: the byte-order mark directly before a comment,
    // blanks around one equals sign and none around the others, and a backslash that carries the
    // operator's value over to the next line.
    const QString path = install_.filePath(QStringLiteral("editado.ini"));
    QVERIFY(
        writeFile(path, QStringLiteral("\uFEFF; configuração do KSV\r\n\r\n[database]\r\n"
                                       "# o banco de teste\r\nkind = sqlite\r\npath=%1\r\n"
                                       "[reports]\r\ndirectory=%2\r\n[session]\r\n"
                                       "operator=AN\\\r\n  A\r\n")
                            .arg(sqlite_.filePath(), install_.filePath(QStringLiteral("reports")))
                            .toUtf8()));
    QVERIFY(runsTheScript(path, QStringLiteral("open %1\nwait-window Rateio de Despesas/Receitas\n"
                                               "echo aberto\nquit\n")
                                    .arg(kModule)));
    // The script's success shows that the screen opened; the empty log adds that no message was
    // raised on the way, not even a warning.
    QCOMPARE(messagesLogged(), QStringList());
}

void BadHostTest::aBadPackageIsToldAndTheHostGoesOn_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("cause"); // %1: the package file's path; %2: the package folder

    // The causes are built from shared pieces that keep their markers. In the "_ksv" row the %1
    // therefore becomes the path of _ksv.so, the file that was spoiled, although the module is
    // what the script opens.
    const QString cannotOpen = QStringLiteral("o arquivo \"%1\" não pôde ser aberto: ");
    const QString notAPackage =
        cannotOpen + QStringLiteral("não é um pacote (não é uma biblioteca compartilhada)");
    QTest::newRow("module cut short")
        << kModule << Damage::Truncate
        << cannotOpen + QStringLiteral("está incompleto ou danificado");
    QTest::newRow("module of random bytes") << kModule << Damage::RandomBytes << notAPackage;
    QTest::newRow("module empty") << kModule << Damage::Empty << notAPackage;
    QTest::newRow("module missing")
        << kModule << Damage::Remove
        << QStringLiteral("o arquivo \"PKG_KSV71400.so\" não foi encontrado nas pastas "
                          "procuradas: \"%2\"");
    // A failure in a required package is told from the module's side: the package that could not
    // be loaded, who requires it, then the cause itself.
    QTest::newRow("_lib missing")
        << "_lib" << Damage::Remove
        << QStringLiteral("o pacote requerido \"_lib\" não pôde ser carregado (\"PKG_KSV71400\" "
                          "requer \"_lib\"): o arquivo \"_lib.so\" não foi encontrado nas pastas "
                          "procuradas: \"%2\"");
    QTest::newRow("_ksv of random bytes")
        << "_ksv" << Damage::RandomBytes
        << QStringLiteral("o pacote requerido \"_ksv\" não pôde ser carregado (\"PKG_KSV71400\" "
                          "requer \"_ksv\"): ") +
               notAPackage;
}

void BadHostTest::aBadPackageIsToldAndTheHostGoesOn()
{
    QFETCH(QString, package);
    QFETCH(Damage, damage);
    QFETCH(QString, cause);

    // Noted before the damage, because a QVERIFY that fails on the next line or later leaves the
    // function and relies on cleanup to put the link back.
    damaged_ = package;
    QVERIFY(spoil(package, damage));
    // The module is opened and fails: the script ends there with the message.
    const QString script = install_.filePath(QStringLiteral("script.txt"));
    QVERIFY(writeFile(
        script, QStringLiteral("open %1\necho não chega aqui\nquit\n").arg(kModule).toUtf8()));
    QProcess host;
    host.setProcessEnvironment(environment());
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
               {QStringLiteral("--config"), goodConfig_, QStringLiteral("--branch"),
                QStringLiteral("0001"), QStringLiteral("--script"), script});
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    // The message always names the module, as that is what the script opened, even when the
    // spoiled file is one of the packages it requires. The causes are stored without their full
    // stop, which is added here.
    const QString message =
        QStringLiteral("Não foi possível carregar o pacote \"PKG_KSV71400\": ") +
        filled(cause, packageFile(package), binFolder()) + u'.';
    const QStringList lines =
        QString::fromUtf8(host.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QStringLiteral("Script, linha 1 (open): ") + message),
             qPrintable(lines.join(u'\n')));
    // Looks for one plain ASCII word of the echo text, so the check does not depend on how the
    // accented letters were encoded.
    QVERIFY(!host.readAllStandardOutput().contains("chega"));
    // The list must hold exactly this entry: a message logged twice, or a second one about the
    // same failure, would fail the comparison.
    QCOMPARE(messagesLogged(),
             QStringList{QStringLiteral("error\tKSV — Gestão Empresarial\t") + message});

    // Once the file is good again, the host opens the screen.
    QVERIFY(restore(package));
    // The link is good again, so cleanup has nothing to repair, whatever the run below gives.
    damaged_.clear();
    QVERIFY(runsTheScript(goodConfig_, QStringLiteral("open %1\nwait-window Rateio de "
                                                      "Despesas/Receitas\necho aberto\nquit\n")
                                           .arg(kModule)));
}

// The end of a CSV export's script, after the screen is open with the dates of the sample typed
// and the CSV dialog holds the name typed (%1: the test's folder). velho.csv is there before
// each run, holding "antigo".
void BadHostTest::aScriptEndsWellOnlyWhenEveryStepDid_data()
{
    // Scripts that start with "name " are shortened: their first line gives only the file name to
    // type, and the test puts the steps that lead to the dialog in front. The others are run
    // exactly as written, without filling markers.
    QTest::addColumn<QString>("script"); // whole, when it does not start with "name "
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told"); // the line on the standard error; %1, %2: folder, bin
    // The test compares this only with "antigo", which means that velho.csv must be unchanged. Any
    // other value, such as "Código", asks for a CSV report in its place and is not itself searched
    // for.
    QTest::addColumn<QString>("file"); // velho.csv afterwards: antigo, or a report

    const QString notThere = QStringLiteral("o arquivo \"PKG_NAOHA.so\" não foi encontrado nas "
                                            "pastas procuradas: \"%2\"");
    QTest::newRow("open PKG_NAOHA, then quit")
        << "open PKG_NAOHA\nquit\n"
        << 1
        << "Script, linha 1 (open): Não foi possível carregar o pacote \"PKG_NAOHA\": " + notThere +
               "."
        << "antigo";
    QTest::newRow("open ../bin/PKG_KSV71400, then quit")
        << "open ../bin/PKG_KSV71400\nquit\n"
        << 1
        << "Script, linha 1 (open): Não foi possível carregar o pacote \"../bin/PKG_KSV71400\": o "
           "nome não é o de um pacote (um nome simples, procurado nas pastas de pacotes: sem "
           "pastas, sem \"..\" e sem caminho absoluto)."
        << "antigo";
    QTest::newRow("a filter error, then echo")
        << "open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\n"
           "click frmRatDespesa.btnCsv\necho não chega aqui\n"
        << 1 << "Script, linha 3 (click): Data de vencimento deve ser informada."
        << "antigo";
    // Shared by two rows that leave the overwrite question open: one script goes on to wait for
    // the file, the other to quit. Both must end with 1, and the old file must keep its content.
    const QString question = QStringLiteral(
        "a janela \"Exportar o relatório para CSV\" espera uma resposta que o script não deu "
        "(\"velho.csv já existe. Deseja substituí-la?\")");
    QTest::newRow("over a file, the question unanswered, then its wait")
        << "name %1/velho.csv\nwait-file %1/velho.csv\nquit\n"
        << 1 << "Script, linha 15 (wait-file): o arquivo %1/velho.csv não foi gravado: " + question
        << "antigo";
    QTest::newRow("over a file, the question unanswered, then quit")
        << "name %1/velho.csv\nquit\n"
        << 1 << "Script, linha 15 (quit): " + question << "antigo";
    // The S answers the question, so this is a row where velho.csv is really replaced. Its empty
    // told means that the error output is not compared.
    QTest::newRow("over a file, the question answered")
        << "name %1/velho.csv\nkey S\nwait-file %1/velho.csv\nquit\n"
        << 0 << ""
        << "Código";
    // The host runs in the export folder: Qt's dialog, as the path is typed key by key through
    // that folder, kept it selected and opened it instead of taking the name.
    QTest::newRow("a new file in the host's working folder")
        << "name %1/novo.csv\nwait-file %1/novo.csv\nquit\n"
        << 0 << ""
        << "antigo";
    QTest::newRow("a folder's name given to the dialog")
        << "name %1/pasta\nwait-file %1/pasta/novo.csv\nquit\n"
        << 1
        << "Script, linha 15 (wait-file): o arquivo %1/pasta/novo.csv não foi gravado: a janela "
           "\"Exportar o relatório para CSV\" continua aberta: o nome que ela recebeu não foi "
           "aceito"
        << "antigo";
    QTest::newRow("a name of 300 bytes")
        << "name %1/" + QString(296, u'a') + ".csv\nwait-file %1/" + QString(296, u'a') +
               ".csv\nquit\n"
        << 1
        << "Script, linha 14 (key): O nome do arquivo \"" + QString(296, u'a') +
               ".csv\" é longo demais: tem 300 bytes, e o sistema aceita até 255. Escolha um nome "
               "mais curto."
        << "antigo";
    QTest::newRow("a folder as the target") << "name %1/pasta/\nwait-file %1/pasta/\nquit\n"
                                            << 1
                                            << "Script, linha 15 (wait-file): %1/pasta/ é o nome "
                                               "de uma pasta, não de um arquivo"
                                            << "antigo";
    // The slash makes x.csv a folder, which does not exist, and leaves the file's own name empty;
    // the path in the message shows the extension added after the slash.
    QTest::newRow("x.csv/ as the target")
        << "name %1/x.csv/\nwait-file %1/x.csv/\nquit\n"
        << 1
        << "Script, linha 14 (key): Não foi possível gravar o arquivo %1/x.csv/.csv (Não existe o "
           "arquivo ou pasta)."
        << "antigo";
}

void BadHostTest::aScriptEndsWellOnlyWhenEveryStepDid()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    QFETCH(QString, file);

    const QString folder = install_.filePath(QStringLiteral("exportar"));
    // Makes the export folder and, inside it, the folder that some rows give to the dialog in
    // place of a file name. It also succeeds when both are already there.
    QVERIFY(QDir(folder).mkpath(QStringLiteral("pasta")));
    const QString old = QDir(folder).filePath(QStringLiteral("velho.csv"));
    // Written anew for each row, because a row that answers the question replaces the file.
    QVERIFY(writeFile(old, "antigo"));
    if (script.startsWith(u"name ")) {
        // Takes the first line and drops the five characters of "name ", so "name %1/velho.csv"
        // gives "%1/velho.csv", still with its marker.
        const QString name = script.section(u'\n', 0, 0).mid(5);
        script = QStringLiteral("open %1\nwait-window Rateio de Despesas/Receitas\n"
                                "click frmRatDespesa.depDtVenIni\nkey Home\ntype 01012000\n"
                                "click frmRatDespesa.depDtVenFim\nkey Home\ntype 31122099\n"
                                "key Tab\nclick frmRatDespesa.btnCsv\n"
                                "wait-window Exportar o relatório para CSV\nkey Ctrl+A\n"
                                "type %2\nkey Return\n")
                     .arg(kModule, name) +
                 script.section(u'\n', 1);
        // Only now does %1 mean the export folder, both in the typed name and in the wait-file
        // lines.
        script = filled(script, folder, binFolder());
    }
    const QString scriptFile = install_.filePath(QStringLiteral("exporta.txt"));
    QVERIFY(writeFile(scriptFile, script.toUtf8()));
    // With a file left from an earlier row, wait-file could succeed although this run wrote
    // nothing.
    QFile::remove(QDir(folder).filePath(QStringLiteral("novo.csv")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("pasta/novo.csv")));
    QProcess host;
    host.setProcessEnvironment(environment());
    host.setWorkingDirectory(folder);
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
               {QStringLiteral("--config"), goodConfig_, QStringLiteral("--branch"),
                QStringLiteral("0001"), QStringLiteral("--wait-timeout"), QStringLiteral("30"),
                QStringLiteral("--script"), scriptFile});
    QVERIFY(host.waitForFinished(90000));

    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // A plain comparison of the codes would hide the reason; this way a failure prints what the
    // host said.
    QVERIFY2(host.exitCode() == exitCode, qPrintable(err));
    if (!told.isEmpty())
        QVERIFY2(err.split(u'\n').contains(filled(told, folder, binFolder())), qPrintable(err));
    QFile written(old);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // Tied to the row by the start of its name, so renaming that row would silently drop the
    // check. QFileInfo gives size 0 for a missing file, so this one test covers both existence and
    // content.
    if (QByteArray(QTest::currentDataTag()).startsWith("a new file"))
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("novo.csv"))).size() > 0);
    // An export starts with the UTF-8 byte-order mark, EF BB BF, and separates its columns with
    // semicolons. These two signs are enough to tell it from the old text without depending on the
    // data.
    if (file == u"antigo")
        QCOMPARE(content, QByteArray("antigo"));
    else
        QVERIFY2(content.startsWith("\xEF\xBB\xBF") && content.contains(';'),
                 content.left(200).constData());
    QVERIFY(!host.readAllStandardOutput().contains("chega"));
}

// The host's own packages load before anyone signs in: a bad one stops the host with its message.
void BadHostTest::aBadFrameworkPackageStopsTheHost_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("cause"); // %1: the package file's path

    // The host asks for "_frm", which requires "_gul", so the expected line opens with "_frm" in
    // both rows, even when the damaged file is the other one.
    QTest::newRow("_gul cut short")
        << "_gul" << Damage::Truncate
        << QStringLiteral("o pacote requerido \"_gul\" não pôde ser carregado (\"_frm\" requer "
                          "\"_gul\"): o arquivo \"%1\" não pôde ser aberto: está incompleto ou "
                          "danificado");
    QTest::newRow("_frm of random bytes")
        << "_frm" << Damage::RandomBytes
        << QStringLiteral("o arquivo \"%1\" não pôde ser aberto: não é um pacote (não é uma "
                          "biblioteca compartilhada)");
}

void BadHostTest::aBadFrameworkPackageStopsTheHost()
{
    QFETCH(QString, package);
    QFETCH(Damage, damage);
    QFETCH(QString, cause);

    damaged_ = package;
    QVERIFY(spoil(package, damage));
    QProcess host;
    host.setProcessEnvironment(environment());
    // The settings and the sign-in data are good and no script is given, which leaves the spoiled
    // package as the reason for the host to end.
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
               {QStringLiteral("--config"), goodConfig_, QStringLiteral("--branch"),
                QStringLiteral("0001")});
    QVERIFY(host.waitForFinished(60000));

    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(host.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    const QString expected = QStringLiteral("Não foi possível carregar o pacote \"_frm\": ") +
                             filled(cause, packageFile(package), binFolder()) + u'.';
    QVERIFY2(lines.contains(expected), qPrintable(lines.join(u'\n')));
}

// A FIFO holds whoever opens it until someone writes to it, and /dev/zero never ends: each is
// refused at once, by name, with the host's exit code 1.
void BadHostTest::anInputThatNeverEndsIsRefused_data()
{
    // One row spoils one input: the test gives the path to the option or variable named here and
    // good files to the others.
    QTest::addColumn<QString>("given"); // config, script or log
    QTest::addColumn<QString>("path");  // "(fifo)": a FIFO the test makes
    QTest::addColumn<QString>("message");

    const QString notRegular =
        QStringLiteral("não é um arquivo comum (é um FIFO, um dispositivo ou um soquete).");
    QTest::newRow("--config FIFO") << "config"
                                   << "(fifo)"
                                   << "O arquivo de configuração '%1' " + notRegular;
    QTest::newRow("--script FIFO") << "script"
                                   << "(fifo)"
                                   << "O script %1 " + notRegular;
    QTest::newRow("--script /dev/zero") << "script"
                                        << "/dev/zero"
                                        << "O script %1 " + notRegular;
    QTest::newRow("KSV_MESSAGE_LOG FIFO")
        << "log"
        << "(fifo)"
        << "O registro de mensagens %1 (KSV_MESSAGE_LOG) " + notRegular;
    // /dev/full opens like a file but fails each write for want of space. The message is the one
    // for devices, so it is the kind of the file that is refused, not a failed write.
    QTest::newRow("KSV_MESSAGE_LOG /dev/full")
        << "log"
        << "/dev/full"
        << "O registro de mensagens %1 (KSV_MESSAGE_LOG) " + notRegular;
    // A log that cannot be written at all is told before anything else, in Portuguese.
    QTest::newRow("KSV_MESSAGE_LOG a folder")
        << "log"
        << "(folder)"
        << "O registro de mensagens %1 (KSV_MESSAGE_LOG) não pode ser gravado: é uma pasta.";
    QTest::newRow("KSV_MESSAGE_LOG in a folder that is not there")
        << "log"
        << "(missing)"
        << "O registro de mensagens %1 (KSV_MESSAGE_LOG) não pode ser gravado: a pasta %2 não "
           "existe.";
}

void BadHostTest::anInputThatNeverEndsIsRefused()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QFETCH(QString, message);

    // mkfifo fails on an existing name, so the FIFO of an earlier row goes first. Real paths such
    // as /dev/zero match none of the bracketed words and are used as they stand.
    if (path == u"(fifo)") {
        path = install_.filePath(QStringLiteral("fifo"));
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // Stays empty except in the "(missing)" row, whose message is the one that names the folder
    // through %2. That folder is never created.
    QString folder;
    if (path == u"(folder)") {
        path = install_.filePath(QStringLiteral("pasta-do-registro"));
        QVERIFY(QDir().mkpath(path));
    } else if (path == u"(missing)") {
        folder = install_.filePath(QStringLiteral("nao-ha"));
        path = folder + QStringLiteral("/registro.log");
    }
    const QString script = install_.filePath(QStringLiteral("quit.txt"));
    // A host that accepted the input would run this script and leave with 0, so the exit code 1
    // expected below cannot come from a normal run.
    QVERIFY(writeFile(script, "quit\n"));
    QProcessEnvironment variables = environment();
    if (given == u"log")
        variables.insert(QStringLiteral("KSV_MESSAGE_LOG"), path);
    QProcess host;
    host.setProcessEnvironment(variables);
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
               {QStringLiteral("--config"), given == u"config" ? path : goodConfig_,
                QStringLiteral("--branch"), QStringLiteral("0001"), QStringLiteral("--script"),
                given == u"script" ? path : script});
    // A host that opened the FIFO would wait for ever. After 20 seconds it is killed, and the FIFO
    // is removed before the check that may leave the function.
    const bool ended = host.waitForFinished(20000);
    if (!ended)
        host.kill();
    QFile::remove(install_.filePath(QStringLiteral("fifo")));
    QVERIFY2(ended, "ksv-host is held by the file");

    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(host.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(filled(message, path, folder)), qPrintable(lines.join(u'\n')));
}

// Nobody answers a window in a script run: a server password the environment does not give
// stops the host with the message, before any connection is tried.
void BadHostTest::aScriptRunAsksNobodyForTheServerPassword()
{
    const QString config = install_.filePath(QStringLiteral("firebird.ini"));
    // No server is needed at this address: the password is asked about first, so an attempt to
    // connect would show as a different message. environment() has already removed
    // KSV_DB_PASSWORD.
    QVERIFY(writeFile(config, "[database]\nkind=firebird\nhost=127.0.0.1\nport=1\n"
                              "path=/nada.fdb\nuser=SYSDBA\n"));
    const QString script = install_.filePath(QStringLiteral("quit.txt"));
    QVERIFY(writeFile(script, "quit\n"));
    QProcess host;
    host.setProcessEnvironment(environment());
    host.start(QDir(binFolder()).filePath(QStringLiteral("ksv-host")),
               {QStringLiteral("--config"), config, QStringLiteral("--branch"),
                QStringLiteral("0001"), QStringLiteral("--script"), script});
    const bool ended = host.waitForFinished(20000);
    if (!ended)
        host.kill();
    // Checked before the exit code, since a killed host has none that means anything.
    QVERIFY2(ended, "ksv-host waits for a password nobody types");

    QCOMPARE(host.exitCode(), 1);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("A senha do usuário 'SYSDBA' no servidor de banco de "
                                         "dados não foi dada: com --script, ninguém a digita; "
                                         "informe-a em KSV_DB_PASSWORD.")),
             qPrintable(err));
}

// Codes of the database with characters the host's Windows-1252 text cannot hold (名, 字, Ł, an
// emoji) cannot be chosen or reported: the operator is told once, by a notice the script need not
// answer, and the screen works with the other codes (the company lookup offers the operator's
// companies, so their list was written at the activation).
void BadHostTest::codesTheHostCannotHoldAreToldOnce()
{
    // In SQL the || joins the emoji and the 1 into one code. The expected message writes it as
    // \U0001F6001, which is the same text: \U takes exactly eight digits, so the last 1 is a
    // character of its own.
    const QStringList added{
        QStringLiteral(
            "INSERT INTO EMPRESA VALUES ('名4', 'Empresa Nome'), ('字4', 'Empresa Letra')"),
        QStringLiteral("INSERT INTO OPERADOR_EMPRESA VALUES ('ANA', '名4'), ('ANA', '字4')"),
        QStringLiteral("INSERT INTO FILIAL VALUES ('Ł001', 'Filial Łódź')"),
        QStringLiteral("INSERT INTO CENTCUST VALUES ('\U0001F600' || '1', 'Centro Sorriso')")};
    // The operator's links to the companies go before the companies themselves, the reverse of how
    // they were added, so no link is left pointing at a deleted company.
    const QStringList removed{
        QStringLiteral("DELETE FROM OPERADOR_EMPRESA WHERE CDEMPRESA IN ('名4', '字4')"),
        QStringLiteral("DELETE FROM EMPRESA WHERE CDEMPRESA IN ('名4', '字4')"),
        QStringLiteral("DELETE FROM FILIAL WHERE CDFILIAL = 'Ł001'"),
        QStringLiteral("DELETE FROM CENTCUST WHERE CDCENTCUST = '\U0001F600' || '1'")};
    // Set up before the first insert, so a statement that fails half way is cleaned up as well;
    // deleting rows that were never added does nothing. Codes left behind would bring the warning
    // into later runs on the shared database and upset tests that compare the whole log.
    const auto restored = qScopeGuard([&] {
        for (const QString& statement : removed)
            QSqlQuery(sqlite_.database()).exec(statement);
    });
    for (const QString& statement : added)
        QVERIFY2(QSqlQuery(sqlite_.database()).exec(statement), qPrintable(statement));
    // Opened twice: each opening activates the screen, which reads the operator's companies.
    QVERIFY(runsTheScript(goodConfig_,
                          QStringLiteral("open %1\nwait-window Rateio de Despesas/Receitas\n"
                                         "click frmRatDespesa.rbtListaEmp\n"
                                         "click frmRatDespesa.btnEmpresa\n"
                                         "wait-window Empresa\nkey Escape\nopen %1\n"
                                         "echo aberto\nquit\n")
                              .arg(kModule)));
    // The screen was opened twice in one run, yet the log must hold a single entry. It lists the
    // codes by kind and gives both companies in one notice.
    QCOMPARE(
        messagesLogged(),
        QStringList{QStringLiteral(
            "warning\tKSV — Gestão Empresarial\tHá códigos no banco de dados com caracteres que o "
            "sistema "
            "não guarda (fora do conjunto Windows-1252); eles ficam fora das listas e dos "
            "relatórios: empresas 名4, 字4; filiais Ł001; centros de custo \U0001F6001. Peça ao "
            "administrador que os troque.")});
}

// The test process itself shows no window, so it needs no GUI application; the screens belong to
// the child process, which runs on the offscreen platform.
QTEST_GUILESS_MAIN(BadHostTest)
#include "tst_badhost.moc"
