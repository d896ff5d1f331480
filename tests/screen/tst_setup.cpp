// The screen's set-up and its "Todas"/"Lista" choices, driven by real clicks on the real screen
// in the application's MDI frame, the operator's companies read from the test database; what a
// report run then gets tells the filter state the screen keeps.
#include "ScreenTestEnvironment.h"

#include "db/TParam.h"
#include "frm/HostReportDatabase.h"
#include "gul/Consiste.h"
#include "gul/Gulvira.h"
#include "gul/Pesqlista.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "rtl/Exception.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"
#include "vcl/TGroupBox.h"
#include "vcl/TRadioButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <dlfcn.h>

#include <optional>

using Cli_ksv71400::TfrmRatDespesa;
using Gulvira::SignedInState;
using rtl::AnsiString;

namespace {

const QStringList kParameters{"CDEMPRESA", "CDFILILANC", "CENTCUST", "STATUS"};
const QString kAnasCompanies = QStringLiteral("_01__02__03__04__05_");
const QString kJoaosCompanies = QStringLiteral("_02__04_");

SignedInState signedIn(const char* operador, const char* filial, bool restricted)
{
    return {AnsiString(operador), AnsiString(filial), restricted};
}

// What a run gave: the texts of the parameters, or the stop.
struct Outcome {
    bool stopped = false;
    QMap<QString, QString> values;
};

// One choice group of the screen.
struct Group {
    vcl::TRadioButton* todas = nullptr;
    vcl::TRadioButton* lista = nullptr;
    gul::TBtnPesquisa* lookup = nullptr;
    QString parameter;
};

// The texts the screen asks the host to test for emptiness: its code lists among them. The
// module's calls come here first (this executable exports the routine), then go on to _gul's.
QStringList testedForEmptiness;

} // namespace

bool Consiste::EmptyString(const rtl::AnsiString& text)
{
    using Host = bool (*)(const rtl::AnsiString&);
    static const auto host =
        reinterpret_cast<Host>(dlsym(RTLD_NEXT, "_ZN8Consiste11EmptyStringERKN3rtl10AnsiStringE"));
    if (!host)
        qFatal("the host does not define Consiste::EmptyString");
    testedForEmptiness.append(text.toUnicode());
    return host(text);
}

class SetupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void newScreenOutsideRestrictedMode();
    void activationOutsideRestrictedModeRereadsTheCompanies();
    void companyListaEmptiesTheListEachTime();
    void branchAndCostCentreListsComeBack_data();
    void branchAndCostCentreListsComeBack();
    void clickingACheckedListaEmptiesNothing();
    void restrictedModeLocksTheBranchGroup_data();
    void restrictedModeLocksTheBranchGroup();
    void eachActivationRereadsTheHost();

private:
    // The module loaded and its screen open for that signed-in state, the dates typed in.
    bool openAs(const SignedInState& state);
    Group group(const QString& name) const;
    Outcome run();
    void pick(const Group& choice, const QStringList& codes);
    // The codes the list held when its lookup button was pressed, as the lookup offers them.
    QList<AnsiString> heldByLookup(const Group& choice);
    // Another MDI child of the frame, to switch to and away from.
    vcl::TForm* otherChild();
    static void clickTitleBar(vcl::TForm* form);
    static void clickRadio(vcl::TRadioButton* button);
    void verifyBranchGroupLocked();

    ScreenTestEnvironment environment_;
    TfrmRatDespesa* screen_ = nullptr;
    QPointer<vcl::TForm> other_;
};

void SetupTest::cleanup()
{
    if (other_)
        vcl::Application()->FreeForm(other_);
    // Unloading frees the screen, and the module's filter state with it.
    environment_.stop();
    screen_ = nullptr;
}

bool SetupTest::openAs(const SignedInState& state)
{
    const QString fault = environment_.start(state);
    if (!fault.isEmpty()) {
        qWarning("%s", qPrintable(fault));
        return false;
    }
    environment_.writeReports({{QStringLiteral("Rateio"), kParameters}});
    screen_ = environment_.open();
    if (!screen_ || !screen_->ChosenReport())
        return false;
    // The dates the checks ask for, typed once: the runs below are about the lists.
    for (auto* edit : {screen_->depDtVenIni, screen_->depDtVenFim}) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QStringLiteral("01032026"));
    }
    return true;
}

Group SetupTest::group(const QString& name) const
{
    if (name == u"companies")
        return {screen_->rbtTodasEmp, screen_->rbtListaEmp, screen_->btnEmpresa, "CDEMPRESA"};
    if (name == u"branches")
        return {screen_->rbtTodasFilialRat, screen_->rbtListaFilialRat, screen_->btnFilialRat,
                "CDFILILANC"};
    return {screen_->rbtTodasCCusto, screen_->rbtListaCCusto, screen_->btnCCusto, "CENTCUST"};
}

Outcome SetupTest::run()
{
    Outcome outcome;
    testedForEmptiness.clear();
    frm::UseHostDatabase(*screen_->rpddPadrao);
    std::optional<qr::ReportRequest> request;
    try {
        request = screen_->rpddPadrao->Prepare(*screen_->ChosenReport());
    } catch (const rtl::EAbort&) {
        outcome.stopped = true;
        return outcome;
    }
    if (request) {
        for (const db::TParam& param : request->params)
            outcome.values.insert(param.Name().toUnicode(), param.AsString().toUnicode());
    }
    return outcome;
}

void SetupTest::clickRadio(vcl::TRadioButton* button)
{
    // On the round mark: the lookup button stands over the caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void SetupTest::pick(const Group& choice, const QStringList& codes)
{
    const Pesqlista::ScopedChooser chooser([codes](const Pesqlista::Lookup&) {
        QList<AnsiString> picked;
        for (const QString& code : codes)
            picked.append(AnsiString::fromUnicode(code));
        return std::optional<QList<AnsiString>>(picked);
    });
    QTest::mouseClick(choice.lookup, Qt::LeftButton);
}

QList<AnsiString> SetupTest::heldByLookup(const Group& choice)
{
    QList<AnsiString> held;
    bool asked = false;
    const Pesqlista::ScopedChooser chooser([&](const Pesqlista::Lookup& lookup) {
        held = lookup.chosen;
        asked = true;
        return std::optional<QList<AnsiString>>(); // cancelled: the list stays
    });
    QTest::mouseClick(choice.lookup, Qt::LeftButton);
    if (!asked)
        qWarning("the lookup of %s offered nothing", qPrintable(choice.parameter));
    return held;
}

vcl::TForm* SetupTest::otherChild()
{
    if (!other_) {
        vcl::TForm* form = nullptr;
        vcl::Application()->CreateForm(form);
        form->SetFormStyle(vcl::fsMDIChild);
        form->SetCaption(AnsiString("Outra tela"));
        new QLineEdit(form);
        form->Show();
        form->MdiChildWindow()->move(screen_->MdiChildWindow()->geometry().bottomRight());
        other_ = form;
    }
    return other_;
}

void SetupTest::clickTitleBar(vcl::TForm* form)
{
    QMdiSubWindow* window = form->MdiChildWindow();
    QStyleOptionTitleBar option;
    option.initFrom(window);
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 3, height / 2));
}

void SetupTest::verifyBranchGroupLocked()
{
    QVERIFY(screen_->rbtListaFilialRat->Checked());
    QVERIFY(!screen_->rbtTodasFilialRat->Checked());
    // Each control disabled in its own right, not only through its disabled group box.
    QVERIFY(!screen_->rbtListaFilialRat->Enabled());
    QVERIFY(!screen_->rbtTodasFilialRat->Enabled());
    QVERIFY(!screen_->btnFilialRat->Enabled());
    QVERIFY(!screen_->grbFilialRat->Enabled());
    // Locked for the user too: a click on either button changes nothing.
    clickRadio(screen_->rbtTodasFilialRat);
    QVERIFY(screen_->rbtListaFilialRat->Checked());
}

void SetupTest::newScreenOutsideRestrictedMode()
{
    QVERIFY(openAs(signedIn("ANA", "0001", false)));

    QCOMPARE(screen_->cbbStatus->ItemIndex(), 0);
    QCOMPARE(screen_->cbbStatus->Text(), AnsiString("Todas"));
    for (const char* name : {"companies", "branches", "cost centres"}) {
        const Group choice = group(QString::fromLatin1(name));
        QVERIFY2(choice.todas->Checked(), name);
        QVERIFY2(!choice.lista->Checked(), name);
        QVERIFY2(choice.lista->isEnabled(), name);
        QVERIFY2(!choice.lookup->isEnabled(), name);
    }
    QVERIFY(screen_->grbFilialRat->isEnabled());

    const Outcome outcome = run();
    QVERIFY(!outcome.stopped);
    QCOMPARE(outcome.values.value("CDEMPRESA"), kAnasCompanies);
    QCOMPARE(outcome.values.value("CDFILILANC"), QStringLiteral("T"));
    QCOMPARE(outcome.values.value("CENTCUST"), QStringLiteral("T"));
    QCOMPARE(outcome.values.value("STATUS"), QStringLiteral("T"));
}

void SetupTest::activationOutsideRestrictedModeRereadsTheCompanies()
{
    QVERIFY(openAs(signedIn("ANA", "0001", false)));
    clickTitleBar(otherChild());
    QCOMPARE(vcl::Application()->MdiArea()->activeSubWindow(), other_->MdiChildWindow());
    Gulvira::SetSignedIn(signedIn("JOAO", "0002", false));

    clickTitleBar(screen_);

    QCOMPARE(vcl::Application()->MdiArea()->activeSubWindow(), screen_->MdiChildWindow());
    const Outcome outcome = run();
    QCOMPARE(outcome.values.value("CDEMPRESA"), kJoaosCompanies);
    // Outside the restricted mode the branch group is the user's.
    QVERIFY(screen_->rbtTodasFilialRat->Checked());
    QVERIFY(screen_->grbFilialRat->isEnabled());
    QCOMPARE(outcome.values.value("CDFILILANC"), QStringLiteral("T"));
}

void SetupTest::companyListaEmptiesTheListEachTime()
{
    QVERIFY(openAs(signedIn("ANA", "0001", false)));
    const Group companies = group(QStringLiteral("companies"));

    clickRadio(companies.lista);
    QVERIFY(companies.lookup->isEnabled());
    pick(companies, {"02", "04"});
    QCOMPARE(run().values.value("CDEMPRESA"), QStringLiteral("_02__04_"));

    // "Todas" gives the operator's companies, whatever list was picked.
    clickRadio(companies.todas);
    QVERIFY(companies.todas->Checked());
    QVERIFY(!companies.lookup->isEnabled());
    QCOMPARE(run().values.value("CDEMPRESA"), kAnasCompanies);

    clickRadio(companies.lista);
    QVERIFY(companies.lookup->isEnabled());
    const Outcome outcome = run();
    QVERIFY(outcome.stopped);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Empresa deve ser informada")});
    QCOMPARE(heldByLookup(companies), QList<AnsiString>());
}

void SetupTest::branchAndCostCentreListsComeBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("list");
    QTest::newRow("branches") << "branches" << QStringList{"0001", "0003"} << "_0001__0003_";
    QTest::newRow("cost centres") << "cost centres" << QStringList{"0200"} << "_0200_";
}

void SetupTest::branchAndCostCentreListsComeBack()
{
    QFETCH(QString, name);
    QFETCH(QStringList, codes);
    QFETCH(QString, list);
    QVERIFY(openAs(signedIn("ANA", "0001", false)));
    const Group choice = group(name);

    clickRadio(choice.lista);
    QVERIFY(choice.lookup->isEnabled());
    pick(choice, codes);
    QCOMPARE(run().values.value(choice.parameter), list);

    clickRadio(choice.todas);
    QVERIFY(!choice.lookup->isEnabled());
    QCOMPARE(run().values.value(choice.parameter), QStringLiteral("T"));

    clickRadio(choice.lista);
    QVERIFY(choice.lookup->isEnabled());
    const Outcome outcome = run();
    QVERIFY(!outcome.stopped);
    QCOMPARE(outcome.values.value(choice.parameter), list);
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(heldByLookup(choice).size(), codes.size());
}

void SetupTest::clickingACheckedListaEmptiesNothing()
{
    QVERIFY(openAs(signedIn("ANA", "0001", false)));
    const Group companies = group(QStringLiteral("companies"));
    clickRadio(companies.lista);
    pick(companies, {"03"});

    clickRadio(companies.lista);

    QVERIFY(companies.lista->Checked());
    QVERIFY(companies.lookup->isEnabled());
    QCOMPARE(run().values.value("CDEMPRESA"), QStringLiteral("_03_"));
}

void SetupTest::restrictedModeLocksTheBranchGroup_data()
{
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    QTest::newRow("branch 0002") << "0002"
                                 << "_0002_"
                                 << "";
    // The list of an empty code is not an empty list: the run goes on with the two "_" (the
    // user could not change a locked branch group to mend it).
    QTest::newRow("no branch code") << ""
                                    << "__"
                                    << "";
}

void SetupTest::restrictedModeLocksTheBranchGroup()
{
    QFETCH(QString, branch);
    QFETCH(QString, list);
    QFETCH(QString, message);
    QVERIFY(openAs({AnsiString("JOAO"), AnsiString::fromUnicode(branch), true}));

    verifyBranchGroupLocked();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(screen_->cbbStatus->ItemIndex(), 0);
    // The other two groups are the user's as ever.
    QVERIFY(screen_->rbtTodasEmp->isEnabled());
    QVERIFY(screen_->rbtTodasCCusto->isEnabled());

    const Outcome outcome = run();
    // The branch check saw the list the activation wrote: the code between two "_".
    QVERIFY2(testedForEmptiness.contains(list), qPrintable(testedForEmptiness.join(u'|')));
    QCOMPARE(list.size(), branch.size() + 2);
    QCOMPARE(outcome.stopped, !message.isEmpty());
    QCOMPARE(environment_.messages().texts(),
             message.isEmpty() ? QStringList() : QStringList{message});
    if (outcome.stopped)
        return;
    QCOMPARE(outcome.values.value("CDFILILANC"), list);
    QCOMPARE(outcome.values.value("CDEMPRESA"), kJoaosCompanies);
}

void SetupTest::eachActivationRereadsTheHost()
{
    QVERIFY(openAs(signedIn("JOAO", "0002", true)));
    screen_->cbbStatus->SetItemIndex(3);

    // Away and back, the host now signed in for another operator and branch.
    clickTitleBar(otherChild());
    QCOMPARE(vcl::Application()->MdiArea()->activeSubWindow(), other_->MdiChildWindow());
    Gulvira::SetSignedIn(signedIn("ANA", "0003", true));
    clickTitleBar(screen_);
    QCOMPARE(vcl::Application()->MdiArea()->activeSubWindow(), screen_->MdiChildWindow());

    verifyBranchGroupLocked();
    if (QTest::currentTestFailed())
        return;
    Outcome outcome = run();
    QCOMPARE(outcome.values.value("CDFILILANC"), QStringLiteral("_0003_"));
    QCOMPARE(outcome.values.value("CDEMPRESA"), kAnasCompanies);
    // The status is the user's: an activation keeps it.
    QCOMPARE(screen_->cbbStatus->ItemIndex(), 3);
    QCOMPARE(outcome.values.value("STATUS"), QStringLiteral("A"));

    // The host leaves the restricted mode while the screen is open.
    clickTitleBar(other_);
    Gulvira::SetSignedIn(signedIn("JOAO", "0001", false));
    clickTitleBar(screen_);
    QCOMPARE(vcl::Application()->MdiArea()->activeSubWindow(), screen_->MdiChildWindow());

    verifyBranchGroupLocked();
    if (QTest::currentTestFailed())
        return;
    outcome = run();
    QVERIFY(!outcome.stopped);
    QCOMPARE(outcome.values.value("CDFILILANC"), QStringLiteral("_0003_"));
    QCOMPARE(outcome.values.value("CDEMPRESA"), kJoaosCompanies);
}

QTEST_MAIN(SetupTest)
#include "tst_setup.moc"
