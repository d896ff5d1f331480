// The folder each operator last saved an export in, and the zoom he last had a preview in, kept
// from one run of the host to the next.
#include "ExportFolderSettings.h"
#include "OperatorSetting.h"

#include <QTemporaryDir>
#include <QtTest>

// Values are written through one settings object and, except in the failing case, read back
// through a new one on the same file.
class ExportFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void eachOperatorFindsHisOwnFolderAgain();
    void aFileThatCannotBeWrittenCostsOnlyTheMemory();
    void theZoomIsKeptBesideTheFolder();
};

void ExportFoldersTest::eachOperatorFindsHisOwnFolderAgain()
{
    QTemporaryDir config;
    // The test does not create the pastas folder, so the value comes back only if saving it makes
    // the folder too.
    const QString file = config.filePath(QStringLiteral("pastas/operadores.ini"));
    // Accented letters, a space and a comma have to survive the trip through the file.
    const QString ana = QStringLiteral("/srv/relatórios/ŁÓDŹ, 2024");
    {
        ExportFolderSettings first(QStringLiteral("ANA"), file);
        QCOMPARE(first.Last(), QString());
        first.Remember(ana);
        // A slash and an accented letter in the operator's code must still lead to an entry of his
        // own.
        ExportFolderSettings other(QStringLiteral("JOÃO/1"), file);
        other.Remember(QStringLiteral("/tmp"));
    }
    QCOMPARE(ExportFolderSettings(QStringLiteral("ANA"), file).Last(), ana);
    QCOMPARE(ExportFolderSettings(QStringLiteral("JOÃO/1"), file).Last(), QStringLiteral("/tmp"));
    QCOMPARE(ExportFolderSettings(QStringLiteral("BIA"), file).Last(), QString());
}

void ExportFoldersTest::aFileThatCannotBeWrittenCostsOnlyTheMemory()
{
    QTemporaryDir config;
    // A folder where the file should be: nothing can be written there.
    const QString file = config.filePath(QStringLiteral("operadores.ini"));
    QVERIFY(QDir().mkpath(file));
    ExportFolderSettings settings(QStringLiteral("ANA"), file);
    // Has to come before Remember(), because it applies to messages still to come; the test also
    // fails if the warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot keep")));
    settings.Remember(QStringLiteral("/tmp"));
    // Even the object that was told the folder does not report it once the write has failed.
    QCOMPARE(settings.Last(), QString());
}

void ExportFoldersTest::theZoomIsKeptBesideTheFolder()
{
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("operadores.ini"));
    {
        ExportFolderSettings folder(QStringLiteral("ANA"), file);
        folder.Remember(QStringLiteral("/srv"));
        // Same operator and same file as the folder above, so only the setting's name keeps the
        // two values from overwriting each other.
        OperatorSetting zoom(QStringLiteral("ANA"), QStringLiteral("zoom-visualizacao"), file);
        zoom.Remember(QStringLiteral("pagina"));
        OperatorSetting other(QStringLiteral("JOÃO/1"), QStringLiteral("zoom-visualizacao"), file);
        other.Remember(QStringLiteral("1.5625"));
    }
    QCOMPARE(ExportFolderSettings(QStringLiteral("ANA"), file).Last(), QStringLiteral("/srv"));
    QCOMPARE(
        OperatorSetting(QStringLiteral("ANA"), QStringLiteral("zoom-visualizacao"), file).Last(),
        QStringLiteral("pagina"));
    QCOMPARE(
        OperatorSetting(QStringLiteral("JOÃO/1"), QStringLiteral("zoom-visualizacao"), file).Last(),
        QStringLiteral("1.5625"));
}

QTEST_MAIN(ExportFoldersTest)
#include "tst_exportfolders.moc"
