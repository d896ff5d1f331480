/*
 * Runs the host program inside one folder tree of its own, then searches what it left there for a
 * secret. The constructor creates the folders, and both run() and start() take their variables
 * from environmentWith(), so either way of launching writes to the same redirected places. Once
 * the program has written its files, filesHolding() reads the tree and tests each file against the
 * encodings that secretForms() gives.
 */
#include "HostSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// The folders of the user's own that programs write into, inside the sandbox.
const QList<std::pair<const char*, const char*>> kUserFolders{
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_STATE_HOME", "home/.local/state"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_RUNTIME_DIR", "runtime"},
    {"TMPDIR", "tmp"},
};

// A file that cannot be opened reads as empty, so a search for a non-empty secret passes over it.
QByteArray contentsOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HostSandbox::HostSandbox()
{
    for (const auto& [variable, folder] : kUserFolders)
        QDir().mkpath(folder_.filePath(QString::fromLatin1(folder)));
    // The XDG rules want the runtime folder open to its owner alone (0700), whereas mkpath()
    // leaves the mode to the umask.
    QFile::setPermissions(folder_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment HostSandbox::environmentWith(const QMap<QString, QString>& environment) const
{
    QProcessEnvironment variables = testsupport::environmentWithoutSecrets();
    for (const auto& [variable, folder] : kUserFolders)
        variables.insert(QString::fromLatin1(variable),
                         folder_.filePath(QString::fromLatin1(folder)));
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The caller's entries go in last because insert() replaces: a test can override even HOME or
    // the offscreen platform.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    return variables;
}

HostSandbox::Run HostSandbox::run(const QStringList& arguments,
                                  const QMap<QString, QString>& environment,
                                  const QByteArray& input, std::optional<unsigned> umask) const
{
    return testsupport::runHost(arguments, environmentWith(environment), input,
                                folder_.filePath(QStringLiteral("home")), umask);
}

bool HostSandbox::start(QProcess& process, const QStringList& arguments,
                        const QMap<QString, QString>& environment) const
{
    process.setProcessEnvironment(environmentWith(environment));
    process.setWorkingDirectory(folder_.filePath(QStringLiteral("home")));
    // The absolute path keeps a relative KSV_PACKAGE_DIR tied to this process's directory, not to
    // the child's working directory set above.
    process.start(
        QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).absoluteFilePath(QStringLiteral("ksv-host")),
        arguments);
    return process.waitForStarted();
}

QStringList HostSandbox::filesHolding(const QString& secret, const QStringList& others) const
{
    QStringList files = others;
    // Without Hidden the walk would miss home/.config, home/.local and home/.cache.
    QDirIterator it(folder_.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    QStringList holding;
    for (const QString& file : files) {
        if (holdsSecret(contentsOf(file), secret))
            holding.append(file);
    }
    return holding;
}

QList<QByteArray> secretForms(const QString& secret)
{
    const QByteArray utf8 = secret.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()),
                           secret.size() * qsizetype(sizeof(char16_t)));
    // Padding is left off so that a form matches padded and unpadded text alike: "ab" gives "YWI",
    // which is also found in "YWI=".
    return {utf8,
            utf16,
            utf8.toBase64(QByteArray::OmitTrailingEquals),
            utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            utf8.toHex(),
            utf8.toHex().toUpper()};
}

bool holdsSecret(const QByteArray& bytes, const QString& secret)
{
    for (const QByteArray& form : secretForms(secret)) {
        if (bytes.contains(form))
            return true;
    }
    return false;
}

QString randomPassword()
{
    QRandomGenerator* random = QRandomGenerator::system();
    // The accented letters and the euro sign take several bytes in UTF-8, so passwords beyond
    // ASCII are exercised too.
    return QStringLiteral("s%1-ção€%2")
        .arg(random->generate64(), 0, 36)
        .arg(random->generate(), 0, 36);
}
