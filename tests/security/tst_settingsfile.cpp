// The settings file is its owner's alone: --write-config makes it with mode 0600 whatever the
// umask, leaving nothing else behind, and never replaces a file that is there. A file that names
// a server user and that group or others may read (made by hand, copied, unpacked) is taken back
// to its owner when ksv-host reads it; one that names no server user is left as it is.
#include "HostSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

// The file's permission bits, as stat gives them, in octal.
QString modeOf(const QString& fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return QStringLiteral("no file");
    return QString::number(status.st_mode & 07777, 8);
}

QString octal(int mode)
{
    return QString::number(mode, 8);
}

QByteArray contentsOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A server on loopback where nothing listens: the host reads its settings, then fails to connect.
const QByteArray kServerSettings = "[database]\nkind=firebird\nhost=127.0.0.1\nport=1\n"
                                   "path=/nowhere/ksv.fdb\nuser=ksvuser\n";
const QByteArray kSqliteSettings = "[database]\nkind=sqlite\npath=/nowhere/ksv.sqlite\n";

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWrittenConfigIsTheOwnersAloneUnderAnyUmask_data();
    void aWrittenConfigIsTheOwnersAloneUnderAnyUmask();
    void aLinkWhereTheFileGoesIsRefused();
    void aLooseFileNamingAServerUserIsTakenBackToItsOwner_data();
    void aLooseFileNamingAServerUserIsTakenBackToItsOwner();
};

void SettingsFileTest::aWrittenConfigIsTheOwnersAloneUnderAnyUmask_data()
{
    QTest::addColumn<unsigned>("umask");
    QTest::addColumn<QByteArray>("existing"); // what the file held before; empty: no file
    QTest::addColumn<int>("existingMode");

    QTest::newRow("umask 000") << 0000u << QByteArray() << 0;
    QTest::newRow("umask 022") << 0022u << QByteArray() << 0;
    QTest::newRow("umask 077") << 0077u << QByteArray() << 0;
    QTest::newRow("a file there, readable by all") << 0000u << kServerSettings << 0644;
    QTest::newRow("a file there, writable by all") << 0000u << kServerSettings << 0666;
}

void SettingsFileTest::aWrittenConfigIsTheOwnersAloneUnderAnyUmask()
{
    QFETCH(unsigned, umask);
    QFETCH(QByteArray, existing);
    QFETCH(int, existingMode);
    HostSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString folder = sandbox.filePath(QStringLiteral("home/.config/ksv"));
    QVERIFY(QDir().mkpath(folder));
    const QString fileName = folder + QStringLiteral("/ksv-host.ini");
    if (!existing.isEmpty()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(fileName).constData(), mode_t(existingMode)), 0);
    }

    const HostSandbox::Run run =
        sandbox.run({QStringLiteral("--write-config"), fileName}, {}, {}, umask);

    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("ksv-host.ini")});
    if (existing.isEmpty()) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(modeOf(fileName), octal(0600));
        QVERIFY(contentsOf(fileName).contains("[database]"));
        return;
    }
    // Refused, the file as it was: the person who made it decides what becomes of it.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("já existe; ele não será "
                                                                "substituído")),
             run.err.constData());
    QCOMPARE(contentsOf(fileName), existing);
    QCOMPARE(modeOf(fileName), octal(existingMode));
}

// A link left where the new file goes, leading to a file not yet there, makes no file there.
void SettingsFileTest::aLinkWhereTheFileGoesIsRefused()
{
    HostSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString fileName = sandbox.filePath(QStringLiteral("home/ksv-host.ini"));
    const QString target = sandbox.filePath(QStringLiteral("tmp/elsewhere.ini"));
    QVERIFY(QFile::link(target, fileName));

    const HostSandbox::Run run =
        sandbox.run({QStringLiteral("--write-config"), fileName}, {}, {}, 0000u);

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        QString::fromUtf8(run.err).contains(QStringLiteral("já existe; ele não será substituído")),
        run.err.constData());
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QFileInfo(fileName).symLinkTarget(), target);
}

void SettingsFileTest::aLooseFileNamingAServerUserIsTakenBackToItsOwner_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modeAfter");

    QTest::newRow("a server user, readable by all") << kServerSettings << 0644 << 0600;
    QTest::newRow("a server user, writable by all") << kServerSettings << 0666 << 0600;
    QTest::newRow("a server user, readable by the group") << kServerSettings << 0640 << 0600;
    QTest::newRow("a server user, the owner's alone") << kServerSettings << 0600 << 0600;
    QTest::newRow("a server user, read-only for its owner") << kServerSettings << 0444 << 0400;
    QTest::newRow("no server user, readable by all") << kSqliteSettings << 0644 << 0644;
    // No user of its own, but a password in the connection string, however it is spelt.
    for (const char* password : {"PWD=x", "Password = x", "pwd={x;y}"})
        QTest::addRow("a connection string with %s, readable by all", password)
            << QByteArray("[database]\nkind=odbc\npath=\"DRIVER={Nada};SERVER=127.0.0.1;PORT=1;") +
                   password + "\"\n"
            << 0644 << 0600;
}

void SettingsFileTest::aLooseFileNamingAServerUserIsTakenBackToItsOwner()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, mode);
    QFETCH(int, modeAfter);
    HostSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString fileName = sandbox.filePath(QStringLiteral("home/host.ini"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(fileName).constData(), mode_t(mode)), 0);

    const HostSandbox::Run run =
        sandbox.run({QStringLiteral("--config"), fileName, QStringLiteral("--set-password"),
                     QStringLiteral("NINGUEM")},
                    {{QStringLiteral("KSV_DB_PASSWORD"), randomPassword()},
                     {QStringLiteral("KSV_NEW_PASSWORD"), randomPassword()}},
                    {}, 0000u);

    QCOMPARE(run.exitCode, 1); // nothing there to connect to
    QCOMPARE(modeOf(fileName), octal(modeAfter));
    QCOMPARE(contentsOf(fileName), settings);
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
