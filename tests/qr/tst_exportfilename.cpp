/*
 * Checks how a report title becomes a file name and which folder that name is offered in. The
 * first test feeds titles straight to FileNameOfTitle, while the others go through
 * DefaultExportPath and ExportPathIn, which join folder, cleaned title and extension. Folder tests
 * work in temporary directories, and the documents test also points the environment at one, so its
 * result does not depend on the user's real folders. ExportPathIn is expected to give the same
 * path as DefaultExportPath whenever its folder cannot be used.
 */
#include "qr/ExportFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The file an export offers first: a report's title comes from a definition file, so it must
// never reach another folder.
class TestExportFileName : public QObject {
    Q_OBJECT

private slots:
    void titleBecomesAPlainFileName_data();
    void titleBecomesAPlainFileName();
    void offeredInTheDocumentsFolder_data();
    void offeredInTheDocumentsFolder();
    void offeredInTheFolderLastSavedInWhileItExists();
};

namespace {

// Sets an environment variable for one scope.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body overwrites it. Only the
    // pointer to the name is kept, so the name must outlive the object, as a string literal does.
    ScopedVariable(const char* name, const QString& value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // separate flag decides whether to restore or to remove.
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after a later change, so copying
    // is ruled out.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

} // namespace

void TestExportFileName::titleBecomesAPlainFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain, accents kept") << "Despesas por situação"
                                         << "Despesas por situação";
    QTest::newRow("the screen's own title") << "Rateio de Despesas/Receitas"
                                            << "Rateio de Despesas_Receitas";
    // Slashes turn into underscores, giving ".._.._etc_passwd", and then the leading dots go,
    // which leaves "_.._etc_passwd". The inner dots are harmless to the path because no separator
    // remains beside them.
    QTest::newRow("parent folder") << "../../etc/passwd"
                                   << "_.._etc_passwd";
    QTest::newRow("absolute path") << "/tmp/x"
                                   << "_tmp_x";
    // The colon and the backslash after it are replaced one by one, hence the two underscores
    // after C.
    QTest::newRow("Windows separators and drive") << "C:\\Temp\\x"
                                                  << "C__Temp_x";
    QTest::newRow("characters file systems refuse") << "a*b?c\"d<e>f|g"
                                                    << "a_b_c_d_e_f_g";
    QTest::newRow("control character") << QString("a\nb") << "a_b";
    QTest::newRow("hidden file") << ".oculto"
                                 << "oculto";
    // Dropping the leading dots leaves nothing, so a fixed name takes over; a blank title ends the
    // same way.
    QTest::newRow("only dots") << ".."
                               << "relatorio";
    QTest::newRow("blank") << "   "
                           << "relatorio";

    // Names are cut to 240 bytes of the file system's encoding, at a whole character.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units, four bytes
    // The limit counts encoded bytes, not UTF-16 units; for plain ASCII the two agree, so 300
    // letters become 240.
    QTest::newRow("cut at 240 bytes") << QString(300, u'a') << QString(240, u'a');
    // 239 letters plus the four-byte character make 243 bytes, so that character goes whole. The
    // "b" after it would fit in the free byte but goes too, since the name is cut and not picked
    // over.
    QTest::newRow("cut inside a surrogate pair")
        << QString(239, u'a') + face + QStringLiteral("b") << QString(239, u'a');
    // 61 characters take 244 bytes and 60 take exactly 240; in the next row 130 two-byte letters
    // take 260 and 120 fill the limit.
    QTest::newRow("cut inside a four-byte character") << face.repeated(61) << face.repeated(60);
    QTest::newRow("cut inside a two-byte character")
        << QString::fromUtf8("ç").repeated(130) << QString::fromUtf8("ç").repeated(120);
}

void TestExportFileName::titleBecomesAPlainFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QCOMPARE(qr::FileNameOfTitle(title), fileName);
}

void TestExportFileName::offeredInTheDocumentsFolder_data()
{
    QTest::addColumn<bool>("documentsExist");
    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder: home") << false;
}

void TestExportFileName::offeredInTheDocumentsFolder()
{
    QFETCH(bool, documentsExist);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Declared after the temporary directory, the variables are destroyed before it, so the
    // environment is restored before the folder it names is deleted.
    const ScopedVariable homeVariable("HOME", home.path());
    // The user's folder list (user-dirs.dirs) is read from the configuration folder.
    const ScopedVariable configuration("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
    // With no folder list in the temporary home, Qt on Linux names Documents under HOME even if it
    // does not exist, so the second row needs a check for existence to end up in the home folder.
    if (documentsExist)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // The slash in the title matters here: left in place, QFileInfo would take the text before it
    // as a folder.
    const QFileInfo offered(qr::DefaultExportPath("Rateio de Despesas/Receitas", "pdf"));
    QCOMPARE(offered.fileName(), QStringLiteral("Rateio de Despesas_Receitas.pdf"));
    QCOMPARE(offered.absolutePath(),
             documentsExist ? QDir(home.filePath(QStringLiteral("Documents"))).absolutePath()
                            : QDir(home.path()).absolutePath());
}

// The folder last saved in, while it is a folder; once gone (a removed drive, a deleted folder),
// the documents folder again.
void TestExportFileName::offeredInTheFolderLastSavedInWhileItExists()
{
    QTemporaryDir last;
    QVERIFY(last.isValid());
    // The name mixes a space, accents and letters outside Latin-1, so a lossy conversion of the
    // path would show in the comparison.
    const QString folder = last.filePath(QStringLiteral("relatórios ŁÓDŹ"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(QFileInfo(qr::ExportPathIn(folder, "Rateio", "csv")).absoluteFilePath(),
             QDir(folder).absoluteFilePath(QStringLiteral("Rateio.csv")));
    // Only the inner folder is removed, so the same path that was just accepted must now give the
    // default.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(qr::ExportPathIn(folder, "Rateio", "csv"), qr::DefaultExportPath("Rateio", "csv"));
    // An empty folder means none is remembered; QDir would read an empty path as the current
    // directory, so it needs its own handling.
    QCOMPARE(qr::ExportPathIn({}, "Rateio", "csv"), qr::DefaultExportPath("Rateio", "csv"));
}

// No application object is created, so tests added here must not rely on one.
QTEST_APPLESS_MAIN(TestExportFileName)
#include "tst_exportfilename.moc"
