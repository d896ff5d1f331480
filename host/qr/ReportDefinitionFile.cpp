/*
 * Loads and saves a catalog of reports as one JSON file, named by its code, in the report folder.
 * Both ways start at pathFor(), which refuses an invalid code before a path exists. load() takes
 * the bytes from readBytes(), parses them, has ReportDefinitionJson build the catalog and compares
 * the code it declares; save() writes through a QSaveFile, so the old file stays until the commit.
 * Failures found on the way go through fail(), which throws and does not return, so the code after
 * a call to it relies on the check having passed.
 */
#include "qr/ReportDefinitionFile.h"

#include "qr/FileWriteError.h"
#include "qr/ReportDefinitionJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace qr {

namespace {

using Reason = DefinitionFileError::Reason;

// The switch has no default label, so a compiler can warn of an enumerator without a case; a value
// without a text of its own gets the general one at the end.
QString parseErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("um objeto não foi fechado");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("falta \":\" depois de um nome");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("uma lista não foi fechada");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("falta \",\" entre dois valores");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("há um valor inválido");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("o texto termina no meio de um número");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("há um número inválido");
    case QJsonParseError::IllegalEscapeSequence:
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("há um caractere inválido (o arquivo deve estar em UTF-8)");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("um texto não foi fechado");
    case QJsonParseError::MissingObject:
        return QStringLiteral("o conteúdo deveria ser um objeto JSON");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("há níveis aninhados demais");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("o documento é grande demais");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("há conteúdo depois do fim do objeto");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("erro de sintaxe");
}

// Line and column (both from 1) of a byte offset, for a message a person can act on.
std::pair<int, int> lineAndColumn(const QByteArray& bytes, qsizetype offset)
{
    int line = 1;
    int column = 1;
    // The second bound covers an offset past the end of the text.
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Whether the file, a symbolic link, leads to a file inside the folder (or one of its
// subfolders) once every link is followed. A link that leads nowhere leads to no file there.
bool linkStaysInside(const QFileInfo& link, const QString& folder)
{
    // Empty when the link's target does not exist, which the test below turns into a refusal.
    const QString target = link.canonicalFilePath();
    // The folder is resolved too, since it may itself be reached through a link and the two paths
    // would then not share a prefix.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty() || root.isEmpty())
        return false;
    // The added "/" keeps out a sibling folder whose name only begins alike: with root /dados/rel,
    // the file /dados/rel2/a.json does not pass.
    return target.startsWith(root + QLatin1Char('/'));
}

} // namespace

ReportDefinitionFile::ReportDefinitionFile(QString reportDirectory)
    : directory_(std::move(reportDirectory))
{
}

QString ReportDefinitionFile::pathFor(const QString& code) const
{
    if (!ReportCatalog::isValidCode(code)) {
        throw DefinitionFileError(
            Reason::InvalidCode,
            QStringLiteral("O código de relatório \"%1\" é inválido: use apenas letras, "
                           "algarismos e \"_\".")
                .arg(code));
    }
    return QDir(directory_).filePath(code + QStringLiteral(".json"));
}

bool ReportDefinitionFile::exists(const QString& code) const
{
    // Throws for an invalid code rather than returning false. True says only that a file, or a
    // link to one, is there; load() may still refuse it.
    return QFileInfo(pathFor(code)).isFile();
}

ReportCatalog ReportDefinitionFile::load(const QString& code) const
{
    const QByteArray bytes = readBytes(code);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const auto [line, column] = lineAndColumn(bytes, parseError.offset);
        fail(Reason::Damaged, code,
             QStringLiteral("está danificado (linha %1, coluna %2: %3)")
                 .arg(line)
                 .arg(column)
                 .arg(parseErrorText(parseError.error)));
    }
    // An array at the top level is valid JSON and parses without error, so the object is tested
    // for separately.
    if (!document.isObject())
        fail(Reason::Damaged, code,
             QStringLiteral("está danificado (%1)")
                 .arg(parseErrorText(QJsonParseError::MissingObject)));
    try {
        ReportCatalog catalog = ReportDefinitionJson::read(document.object());
        // Compared with regard to case: where the file system ignores case, "ksv714" can open
        // KSV714.json, and the difference is caught here.
        if (catalog.code != code)
            fail(Reason::Invalid, code,
                 QStringLiteral("é inválido: declara o código \"%1\"").arg(catalog.code));
        return catalog;
    } catch (const DefinitionFileError&) {
        // Passed on unchanged, ahead of the handler for ReportError: the code mismatch above
        // already carries its reason and its full message.
        throw;
    } catch (const ReportError& error) {
        // Errors from reading the definition do not name the file, so the text is wrapped in a
        // message that does.
        fail(Reason::Invalid, code, QStringLiteral("é inválido (%1)").arg(error.message()));
    }
}

void ReportDefinitionFile::save(const ReportCatalog& catalog) const
{
    const QString path = pathFor(catalog.code);
    // Saving follows a link to its target: one leading out of the folder would write there.
    if (const QFileInfo info(path); info.isSymLink() && !linkStaysInside(info, directory_))
        fail(Reason::Unwritable, catalog.code, outsideFolderText(QStringLiteral("gravado")));
    // Writes to a temporary file that replaces the target at commit(). If fail() throws before
    // that, the destructor discards it and the old definition stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(Reason::Unwritable, catalog.code,
             QStringLiteral("não pôde ser gravado (%1)").arg(file.errorString()));
    const QByteArray bytes = QJsonDocument(ReportDefinitionJson::write(catalog)).toJson();
    // The order matters: a short write ends the test before commit(), so an incomplete file does
    // not replace the old one.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Read at once, before the calls that build the message can change errno.
        const int systemError = errno;
        fail(Reason::Unwritable, catalog.code,
             QStringLiteral("não pôde ser gravado (%1)").arg(FileWriteReason(file, systemError)));
    }
}

void ReportDefinitionFile::fail(Reason reason, const QString& code, const QString& what) const
{
    // One arg() call fills the three places in a single pass, so a "%1" inside a path or a reason
    // is left as it is. The code has passed pathFor() before any call to this method, so calling
    // it again here does not throw.
    throw DefinitionFileError(reason,
                              QStringLiteral("O arquivo de definição dos relatórios %1 (%2) %3.")
                                  .arg(code, QDir::toNativeSeparators(pathFor(code)), what));
}

QString ReportDefinitionFile::outsideFolderText(const QString& done) const
{
    // `done` is the participle that ends the sentence, "gravado" from save() and "lido" from
    // readBytes().
    return QStringLiteral(
               "é um link simbólico para fora da pasta dos relatórios (%1) e não será %2")
        .arg(QDir::toNativeSeparators(QDir(directory_).absolutePath()), done);
}

QByteArray ReportDefinitionFile::readBytes(const QString& code) const
{
    const QString path = pathFor(code);
    const QFileInfo info(path);
    // Tested before isFile(), which is false for a missing file as well and would hide that
    // reason. exists() follows links, so a link that leads nowhere counts as missing.
    if (!info.exists())
        fail(Reason::Missing, code, QStringLiteral("não foi encontrado"));
    if (!info.isFile())
        fail(Reason::Unreadable, code, QStringLiteral("não é um arquivo"));
    // Must come before the file is opened, so that nothing outside the folder is read.
    if (info.isSymLink() && !linkStaysInside(info, directory_))
        fail(Reason::Unreadable, code, outsideFolderText(QStringLiteral("lido")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(Reason::Unreadable, code,
             QStringLiteral("não pôde ser lido (%1)").arg(file.errorString()));
    // Reads one byte past the limit, so a file that grows while it is read is still caught; the
    // first read asks for what the file holds, so a small file needs no buffer of the limit's size.
    const qint64 expected = std::min<qint64>(file.size(), kMaxFileSize);
    // For a file of 500 bytes this asks for 501 and gets 500, which shows that the end was
    // reached.
    QByteArray bytes = file.read(expected + 1);
    // The extra byte arrived, so the file holds more than its size said: the rest is read, up to
    // one byte past the limit in all.
    if (bytes.size() > expected && bytes.size() <= kMaxFileSize)
        bytes += file.read(kMaxFileSize + 1 - bytes.size());
    // A file of exactly kMaxFileSize bytes still passes.
    if (bytes.size() > kMaxFileSize)
        fail(Reason::TooLarge, code,
             QStringLiteral("é grande demais (mais de %1 MB)").arg(kMaxFileSize / (1024 * 1024)));
    // A file of nothing but white space counts as empty, and is reported so before the parser
    // would call it damaged.
    if (bytes.trimmed().isEmpty())
        fail(Reason::Empty, code, QStringLiteral("está vazio"));
    return bytes;
}

} // namespace qr
