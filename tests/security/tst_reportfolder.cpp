// Report codes and titles never reach a file outside the report folder: a code that is no plain
// name names no file, a definition file that is a symbolic link out of the folder is neither read
// nor written through, a new report's title ("Novo" on the real screen) stays text inside the
// code's file whatever it holds, and the export offered for any title is one plain file name the
// file system takes. The folders around are compared whole before and after.
#include "ScreenTestEnvironment.h"

#include "DialogAnswerer.h"

#include "gul/TDateEditPlus.h"
#include "qr/DefinitionFileError.h"
#include "qr/ExportFileName.h"
#include "qr/ReportDefinitionFile.h"
#include "vcl/TSpeedButton.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Cli_ksv71400::TfrmRatDespesa;
using Reason = qr::DefinitionFileError::Reason;

namespace {

const QString kCode = QStringLiteral("KSV714");
const QString kDefinitions = QStringLiteral(KSV_SOURCE_DIR "/reports/KSV714.json");

// Every file and folder under the folder, with the contents of each file.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString entry = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            entry += QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isFile()) {
            QFile file(info.filePath());
            entry += QStringLiteral(" = ") + QString::fromLatin1(file.open(QIODevice::ReadOnly)
                                                                     ? file.readAll().toHex()
                                                                     : "unreadable");
        }
        entries.append(entry);
    }
    entries.sort();
    return entries;
}

qr::ReportCatalog realCatalog()
{
    return qr::ReportDefinitionFile(QFileInfo(kDefinitions).absolutePath()).load(kCode);
}

} // namespace

class ReportFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void aCodeWithANulNamesNoFile_data();
    void aCodeWithANulNamesNoFile();
    void aLinkOutOfTheFolderIsNeitherReadNorWritten_data();
    void aLinkOutOfTheFolderIsNeitherReadNorWritten();
    void aLinkInsideTheFolderServes();
    void theScreenRefusesADefinitionLinkedOutOfTheFolder();
    void novoKeepsAnyTitleInsideTheCodesFile_data();
    void novoKeepsAnyTitleInsideTheCodesFile();

private:
    // The report folder and a folder beside it, inside one sandbox, each with a definition of
    // KSV714; `outside` is what any escape would touch.
    QString folder() const { return sandbox_->filePath(QStringLiteral("reports")); }
    QString outside() const { return sandbox_->filePath(QStringLiteral("outside")); }
    void linkDefinition(const QString& target);

    QTemporaryDir home_;
    std::unique_ptr<QTemporaryDir> sandbox_;
    QStringList outsideBefore_;
};

// A home of the test's own, with its documents folder, where the export dialogs open.
void ReportFolderTest::initTestCase()
{
    QVERIFY(home_.isValid());
    QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("Documents"))));
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral(".config"))));
}

void ReportFolderTest::init()
{
    sandbox_ = std::make_unique<QTemporaryDir>();
    QVERIFY(sandbox_->isValid());
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(QDir().mkpath(outside() + QStringLiteral("/sub")));
    QVERIFY(QFile::copy(kDefinitions, outside() + QStringLiteral("/KSV714.json")));
    outsideBefore_ = snapshot(outside());
}

void ReportFolderTest::cleanup()
{
    QCOMPARE(snapshot(outside()), outsideBefore_);
    sandbox_.reset();
}

void ReportFolderTest::linkDefinition(const QString& target)
{
    const QString link = folder() + QStringLiteral("/KSV714.json");
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));
}

void ReportFolderTest::aCodeWithANulNamesNoFile_data()
{
    QTest::addColumn<QString>("code");

    QTest::newRow("a NUL after the code") << QStringLiteral("KSV714") + QChar(0);
    QTest::newRow("a NUL before a way out")
        << QStringLiteral("KSV714") + QChar(0) + QStringLiteral("/../../outside/KSV714");
    QTest::newRow("a NUL alone") << QString(QChar(0));
}

// The C library would stop a name at its NUL: a code holding one is refused before it is a path.
void ReportFolderTest::aCodeWithANulNamesNoFile()
{
    QFETCH(QString, code);
    QVERIFY(QFile::copy(kDefinitions, folder() + QStringLiteral("/KSV714.json")));
    const QStringList before = snapshot(folder());
    const qr::ReportDefinitionFile files(folder());
    qr::ReportCatalog catalog = realCatalog();
    catalog.code = code;
    for (const auto& attempt : {std::function<void()>([&] { files.load(code); }),
                                std::function<void()>([&] { files.save(catalog); })}) {
        try {
            attempt();
            QFAIL("a code with a NUL was taken");
        } catch (const qr::DefinitionFileError& error) {
            QCOMPARE(error.reason(), Reason::InvalidCode);
            QVERIFY2(error.message().contains(QStringLiteral("é inválido: use apenas letras")),
                     qPrintable(error.message()));
        }
    }
    QCOMPARE(snapshot(folder()), before);
}

void ReportFolderTest::aLinkOutOfTheFolderIsNeitherReadNorWritten_data()
{
    QTest::addColumn<QString>("target"); // relative to the sandbox
    QTest::addColumn<bool>("exists");

    QTest::newRow("to a definition outside") << "outside/KSV714.json" << true;
    QTest::newRow("to a file outside not yet there") << "outside/sub/new.json" << false;
    QTest::newRow("through a link inside that leads outside") << "reports/hop.json" << true;
}

void ReportFolderTest::aLinkOutOfTheFolderIsNeitherReadNorWritten()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QVERIFY(QFile::link(outside() + QStringLiteral("/KSV714.json"),
                        folder() + QStringLiteral("/hop.json")));
    linkDefinition(sandbox_->filePath(target));
    const qr::ReportDefinitionFile files(folder());

    try {
        files.load(kCode);
        QFAIL("a definition was read through a link out of the folder");
    } catch (const qr::DefinitionFileError& error) {
        QCOMPARE(error.reason(), exists ? Reason::Unreadable : Reason::Missing);
        if (exists)
            QVERIFY2(error.message().contains(
                         QStringLiteral("é um link simbólico para fora da pasta dos relatórios")),
                     qPrintable(error.message()));
    }
    try {
        files.save(realCatalog());
        QFAIL("a definition was written through a link out of the folder");
    } catch (const qr::DefinitionFileError& error) {
        QCOMPARE(error.reason(), Reason::Unwritable);
        QVERIFY2(error.message().contains(QStringLiteral("link simbólico para fora da pasta dos "
                                                         "relatórios (%1) e não será gravado")
                                              .arg(folder())),
                 qPrintable(error.message()));
    }
    QVERIFY(QFileInfo(folder() + QStringLiteral("/KSV714.json")).isSymLink());
}

// A link that stays in the folder, to a file in a subfolder, is read and written as ever.
void ReportFolderTest::aLinkInsideTheFolderServes()
{
    const QString kept = folder() + QStringLiteral("/versions/KSV714-2.json");
    QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
    QVERIFY(QFile::copy(kDefinitions, kept));
    linkDefinition(QStringLiteral("versions/KSV714-2.json"));
    const qr::ReportDefinitionFile files(folder());

    qr::ReportCatalog catalog = files.load(kCode);
    QCOMPARE(catalog, realCatalog());
    catalog.addCopy(catalog.reports.first().title, QStringLiteral("Cópia"));
    files.save(catalog);
    QVERIFY(QFileInfo(folder() + QStringLiteral("/KSV714.json")).isSymLink());
    QCOMPARE(files.load(kCode), catalog);
}

void ReportFolderTest::theScreenRefusesADefinitionLinkedOutOfTheFolder()
{
    ScreenTestEnvironment environment;
    QCOMPARE(environment.start(), QString());
    const QString link = environment.reportDirectory() + QStringLiteral("/KSV714.json");
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(outside() + QStringLiteral("/KSV714.json"), link));

    TfrmRatDespesa* screen = environment.open();
    QVERIFY(screen);
    QVERIFY(!screen->ChosenReport());
    QVERIFY(!screen->btnNovo->Enabled());
    const QStringList messages = environment.messages().texts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(
                 QStringLiteral("é um link simbólico para fora da pasta dos relatórios (%1) e não "
                                "será lido")
                     .arg(QDir(environment.reportDirectory()).absolutePath())),
             qPrintable(messages.first()));
}

void ReportFolderTest::novoKeepsAnyTitleInsideTheCodesFile_data()
{
    QTest::addColumn<QString>("title");

    QTest::newRow("the parent folder") << QStringLiteral("../../outside/KSV714");
    QTest::newRow("an absolute path") << QStringLiteral("/tmp/outside/novo.json");
    QTest::newRow("Windows separators") << QStringLiteral("..\\..\\outside\\novo");
    QTest::newRow("a NUL") << QStringLiteral("novo") + QChar(0) + QStringLiteral("/../x");
    QTest::newRow("very long, with accents")
        << QString(400, QChar(0x00E7)) + QStringLiteral("/") + QString(400, u'x');
}

// Whatever the new title holds, it is a title inside KSV714.json: no file appears anywhere, and
// the export the screen then offers is one file name, in the documents folder, that fits.
void ReportFolderTest::novoKeepsAnyTitleInsideTheCodesFile()
{
    QFETCH(QString, title);
    ScreenTestEnvironment environment;
    QCOMPARE(environment.start(), QString());
    const QString definitions = environment.reportDirectory() + QStringLiteral("/KSV714.json");
    QVERIFY(QFile::remove(definitions));
    QVERIFY(QFile::copy(kDefinitions, definitions));
    QVERIFY(QFile::setPermissions(definitions, QFile::ReadOwner | QFile::WriteOwner));
    const QStringList sandboxBefore = snapshot(sandbox_->path());
    TfrmRatDespesa* screen = environment.open();
    QVERIFY(screen);

    DialogAnswerer answerer;
    answerer.setInputText(title);
    QTest::mouseClick(screen->btnNovo, Qt::LeftButton);
    QCOMPARE(environment.messages().texts(), QStringList());
    QCOMPARE(QDir(environment.reportDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("KSV714.json")});
    const qr::ReportCatalog saved =
        qr::ReportDefinitionFile(environment.reportDirectory()).load(kCode);
    QCOMPARE(saved.reports.size(), realCatalog().reports.size() + 1);
    QCOMPARE(saved.reports.last().title, title.trimmed());
    QCOMPARE(screen->ChosenReport()->title, title.trimmed());
    QCOMPARE(snapshot(sandbox_->path()), sandboxBefore);

    // The export of the new report: its dialog is cancelled once it has offered its file.
    for (auto [edit, digits] :
         {std::pair{screen->depDtVenIni, "01032026"}, {screen->depDtVenFim, "31032026"}}) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QString::fromLatin1(digits));
    }
    answerer.setFileName({});
    QTest::mouseClick(screen->btnCsv, Qt::LeftButton);
    QCOMPARE(environment.messages().texts(), QStringList());
    QCOMPARE(answerer.kinds(), (QStringList{QStringLiteral("input"), QStringLiteral("file")}));
    const QFileInfo offered(answerer.seen().last().offeredFile);
    QCOMPARE(offered.absolutePath(), QFileInfo(qr::DefaultExportPath(title, "csv")).absolutePath());
    QVERIFY2(offered.fileName().endsWith(QStringLiteral(".csv")), qPrintable(offered.fileName()));
    QVERIFY2(QFile::encodeName(offered.fileName()).size() <= 255, qPrintable(offered.fileName()));
    QFile made(sandbox_->filePath(offered.fileName()));
    QVERIFY2(made.open(QIODevice::WriteOnly | QIODevice::NewOnly), qPrintable(made.errorString()));
}

QTEST_MAIN(ReportFolderTest)
#include "tst_reportfolder.moc"
