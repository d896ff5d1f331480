// Going back from a preview to the report screen makes the screen the active window again, so
// its activation reads the operator's companies afresh: the real module, a preview in between two
// runs, the operator's companies changed while the preview was in front.
#include "ScreenDriver.h"
#include "ScreenTestEnvironment.h"

#include "qr/ReportPreview.h"
#include "vcl/TApplication.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Cli_ksv71400::TfrmRatDespesa;

class PreviewActivationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(files_.isValid());
        QCOMPARE(environment_.start(), QString());
        // One report that prints the companies the screen's hook hands it.
        QFile definition(environment_.reportDirectory() + "/KSV714.json");
        QVERIFY(definition.open(QIODevice::WriteOnly));
        definition.write(R"({"format": 1, "code": "KSV714", "reports": [
            {"title": "Empresas do operador",
             "query": {"sqlite": "SELECT :CDEMPRESA AS LISTA"},
             "columns": [{"field": "LISTA", "label": "Empresas"}]}]})");
    }

    void cleanupTestCase() { environment_.stop(); }

    void theScreenReadsTheCompaniesAgainAfterAPreview()
    {
        TfrmRatDespesa* screen = environment_.open();
        QVERIFY(screen);
        ScreenDriver(*screen).typeDates();
        // While the first preview is in front, ANA keeps company 02 alone.
        const auto change = [this] {
            QSqlQuery query(environment_.hostDatabase());
            QVERIFY(query.exec("DELETE FROM OPERADOR_EMPRESA WHERE CDOPERADOR = 'ANA' AND "
                               "CDEMPRESA <> '02'"));
        };
        QCOMPARE(companiesOfAPreview(*screen, change), QStringLiteral("_01__02__03__04__05_"));
        QCOMPARE(companiesOfAPreview(*screen, [] {}), QStringLiteral("_02_"));
        QCOMPARE(environment_.messages().texts(), QStringList());
    }

private:
    // Visualizar, the companies the preview's run was given, `inFront` done while the preview is
    // in front, then the preview closed.
    QString companiesOfAPreview(TfrmRatDespesa& screen, const std::function<void()>& inFront)
    {
        QMdiArea* area = vcl::Application()->MdiArea();
        QTest::mouseClick(screen.btnVisualizar, Qt::LeftButton);
        QMdiSubWindow* window = area->activeSubWindow();
        auto* preview = window ? qobject_cast<qr::ReportPreview*>(window->widget()) : nullptr;
        if (!preview)
            return QStringLiteral("no preview in front");
        if (!QTest::qWaitFor([&] { return !preview->isRunning(); }, 10000))
            return QStringLiteral("the run did not end");
        const QString csv = files_.filePath(QStringLiteral("empresas-%1.csv").arg(++runs_));
        if (!preview->exportCsv(csv))
            return QStringLiteral("no CSV");
        QFile file(csv);
        file.open(QIODevice::ReadOnly);
        const QString companies = QString::fromUtf8(file.readAll()).split("\r\n").value(1);

        inFront();
        QPointer<qr::ReportPreview> closing = preview;
        window->close();
        const auto screenInFront = [&] {
            return !closing && area->activeSubWindow() &&
                   area->activeSubWindow()->widget() == &screen;
        };
        if (!QTest::qWaitFor(screenInFront, 5000))
            return QStringLiteral("the screen did not come to the front");
        return companies;
    }

    ScreenTestEnvironment environment_;
    QTemporaryDir files_;
    int runs_ = 0;
};

QTEST_MAIN(PreviewActivationTest)
#include "tst_previewactivation.moc"
