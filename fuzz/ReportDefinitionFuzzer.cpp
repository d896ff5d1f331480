// Feeds the bytes as a report code's definition file (KSV714.json in a report directory of its
// own) to the reader the report screen uses. A file it refuses must be refused with a
// DefinitionFileError; a file it accepts must be saved and read back as the same reports.

#include "FuzzCheck.h"
#include "FuzzHost.h"

#include "qr/ReportDefinitionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kCode = QStringLiteral("KSV714");

// The directories the input is written to and its accepted form saved to, for the process.
struct ReportDirectories {
    QTemporaryDir input;
    QTemporaryDir saved;
};

ReportDirectories& directories()
{
    static ReportDirectories made;
    return made;
}

void writeInput(const QByteArray& bytes)
{
    QFile file(QDir(directories().input.path()).filePath(kCode + QStringLiteral(".json")));
    fuzz::Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      file.write(bytes) == bytes.size(),
                  "the input could not be written to the report directory");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Require(directories().input.isValid() && directories().saved.isValid(),
                  "no temporary report directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(fuzz::BytesOf(data, size));
    qr::ReportCatalog catalog;
    try {
        catalog = qr::ReportDefinitionFile(directories().input.path()).load(kCode);
    } catch (const qr::DefinitionFileError& refusal) {
        fuzz::TellRefusal(refusal.message());
        return 0;
    }
    const qr::ReportDefinitionFile saved(directories().saved.path());
    saved.save(catalog);
    fuzz::Require(saved.load(kCode) == catalog,
                  "an accepted definition does not read back as it was saved");
    return 0;
}
