// The screen as its definition makes it: window, layout, fonts, start states, images, messages.
#include "ScreenTestEnvironment.h"

#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TMessages.h"
#include "gul/TNumberEdit.h"
#include "vcl/FormReader.h"
#include "vcl/TApplication.h"
#include "vcl/TBitmap.h"
#include "vcl/TComboBox.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TRadioButton.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMetaProperty>
#include <QTest>

using Cli_ksv71400::TfrmRatDespesa;
using rtl::AnsiString;

// Most checks share one open screen, which screen() opens on first use, so a test that changes a
// control has to undo it. Qt Test runs the slots in the order they are declared, and the first two
// depend on that.
class ScreenDefinitionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(environment_.start(), QString()); }
    void cleanupTestCase() { environment_.stop(); }

    void newScreenBeforeItsSetUp();
    // Has to stay ahead of the slots that call screen(): it checks what happens on opening and
    // begins by requiring that no screen is open yet. The slot before it uses a form of its own.
    void firstDateHasTheFocusWhenTheScreenOpens();
    void groupBoxesStandInTheirGrid_data();
    void groupBoxesStandInTheirGrid();
    void publishedComponentsAndHandlersInDeclarationOrder();
    void messageTableHoldsExactlyItsEighteenEntries_data();
    void messageTableHoldsExactlyItsEighteenEntries();
    void labelsRadiosAndStatusShowBoldEditsPlain();
    void lookupButtonsStandOverTheirListaButtons();
    void tabGoesThroughTheEightStops();
    void everyControlIsNamedForScreenReaders();

private:
    TfrmRatDespesa* screen();
    ScreenTestEnvironment environment_;
};

// Gives the open screen, or opens one when the global pointer is null or the flag says that none
// has been created. Show() is called in either case, so callers get a visible form, which focus
// and hit tests need.
TfrmRatDespesa* ScreenDefinitionTest::screen()
{
    auto* form = Cli_ksv71400::frmRatDespesa;
    if (!form || !Cli_ksv71400::boIdCriado)
        form = environment_.open();
    form->Show();
    return form;
}

void ScreenDefinitionTest::newScreenBeforeItsSetUp()
{
    // The definitions alone, without the creation handler that selects the status.
    TfrmRatDespesa form;
    // The component members are used right after this call, so it has to come first.
    vcl::ReadComponentDefinitions(&form);
    QCOMPARE(form.Caption(), AnsiString::fromUtf8("Rateio de Despesas/Receitas"));
    QCOMPARE(form.ClientWidth(), 448);
    QCOMPARE(form.ClientHeight(), 217);
    QCOMPARE(form.Left(), 248);
    QCOMPARE(form.Top(), 225);
    QCOMPARE(form.BorderStyle(), vcl::bsSingle);
    QCOMPARE(form.FormStyle(), vcl::fsMDIChild);
    QCOMPARE(form.lblCodTela->Caption(), AnsiString("KSV71400"));
    QCOMPARE(form.lblCodRel->Caption(), AnsiString("KSV714"));

    // Todas is the starting choice in the three groups, which is why the lookup buttons are
    // expected to be disabled further down.
    for (auto* todas : {form.rbtTodasEmp, form.rbtTodasFilialRat, form.rbtTodasCCusto})
        QVERIFY2(todas->Checked(), qPrintable(todas->objectName()));
    for (auto* lista : {form.rbtListaEmp, form.rbtListaFilialRat, form.rbtListaCCusto})
        QVERIFY2(!lista->Checked(), qPrintable(lista->objectName()));

    QFile lookupFile(QString::fromUtf8(KSV_SOURCE_DIR "/screen/images/lookup.bmp"));
    QVERIFY(lookupFile.open(QIODevice::ReadOnly));
    // The bitmap holds two pictures of 16 by 16 side by side. The copy that starts at x = 16 takes
    // the right one, the grey glyph a disabled button shows.
    const QImage lookup = vcl::TBitmap::fromBmp(lookupFile.readAll()).transparentImage();
    const QImage greyHalf = lookup.copy(16, 0, 16, 16);
    for (auto* button : {form.btnEmpresa, form.btnFilialRat, form.btnCCusto}) {
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        // QImage compares the pixel format as well as the pixels, so the glyph is converted before
        // it is held against the picture from the file.
        QCOMPARE(button->CurrentGlyph().convertToFormat(QImage::Format_ARGB32), greyHalf);
        QCOMPARE(button->Hint(), AnsiString("Pesquisar"));
    }
    QCOMPARE(form.btnEmpresa->Title(), AnsiString("Pesquisa empresa"));
    QCOMPARE(form.btnEmpresa->EmptyError(), AnsiString::fromUtf8("Não há empresa cadastrada"));
    QCOMPARE(form.btnFilialRat->EmptyError(), AnsiString::fromUtf8("Não há filial cadastrada"));
    QCOMPARE(form.btnCCusto->EmptyError(),
             AnsiString::fromUtf8("Não há centro de custo cadastrado"));

    QCOMPARE(form.cbbStatus->ItemIndex(), -1);
    // The order is part of the expectation, because a status is chosen by its index: 0 is Todas
    // and 4 is Planejadas.
    const rtl::AnsiStringList statuses{AnsiString("Todas"), AnsiString("Baixadas"),
                                       AnsiString("Descontadas"), AnsiString("Em aberto"),
                                       AnsiString("Planejadas")};
    QCOMPARE(form.cbbStatus->Items(), statuses);
    // A fixed list: the user can pick an entry but not type one.
    QVERIFY(!form.cbbStatus->isEditable());

    for (auto* edit : {form.depDtVenIni, form.depDtVenFim}) {
        QCOMPARE(edit->ValidDateColor(), vcl::clBlue);
        QCOMPARE(edit->SaveTime(), false);
        QCOMPARE(edit->NomeSemana().size(), 7);
        // Seven names counted from 0, so Saturday at index 6 closes the week.
        QCOMPARE(edit->NomeSemana().at(6), AnsiString::fromUtf8("Sábado"));
        QCOMPARE(edit->ButtonBitmap().width(), 16);
        // An edit without a date reports the value 0.
        QCOMPARE(edit->GetDate().value(), 0.0);
    }
    for (auto* edit : {form.nedValorIni, form.nedValorFim}) {
        QCOMPARE(edit->Decimals(), 2);
        QVERIFY(!edit->Currency());
        QVERIFY(!edit->Thousands());
        QCOMPARE(edit->GetNumber(), 0.0);
    }
}

// Three columns at x = 9, 155 and 302, and two rows at y = 44 and 115. Each box is 135 by 70, so
// the first row ends at 44 + 70 = 114 and one pixel separates it from the second.
void ScreenDefinitionTest::groupBoxesStandInTheirGrid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Vencimento") << "grbDtVen"
                                << "Vencimento" << QRect(9, 44, 135, 70);
    QTest::newRow("Valor") << "grbVrLiqido"
                           << "Valor Liquído" << QRect(155, 44, 135, 70);
    QTest::newRow("Empresa") << "grbEmpresa"
                             << "Empresa" << QRect(302, 44, 135, 70);
    QTest::newRow("Status") << "grbStatus"
                            << "Status" << QRect(9, 115, 135, 70);
    QTest::newRow("Filial") << "grbFilialRat"
                            << "Filial Rateio" << QRect(155, 115, 135, 70);
    QTest::newRow("Centro") << "grbCCusto"
                            << "Centro de Custo" << QRect(302, 115, 135, 70);
}

void ScreenDefinitionTest::groupBoxesStandInTheirGrid()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    auto* form = screen();
    auto* box = form->findChild<vcl::TGroupBox*>(name);
    QVERIFY(box);
    // A widget's geometry is relative to its parent, so the rectangle below means something only
    // once the parent is known to be the right one.
    QCOMPARE(box->parentWidget(), static_cast<QWidget*>(form->grbDadosRel));
    QCOMPARE(box->Caption().toUnicode(), caption);
    QCOMPARE(box->geometry(), geometry);
}

void ScreenDefinitionTest::publishedComponentsAndHandlersInDeclarationOrder()
{
    // Order counts as well as names: the list is compared as a whole with the properties in the
    // order the class declares them. A new published component has to be entered here at its
    // place.
    const QStringList components{"grbDtVen",
                                 "Label1",
                                 "Label2",
                                 "depDtVenIni",
                                 "depDtVenFim",
                                 "grbVrLiqido",
                                 "Label3",
                                 "Label4",
                                 "grbEmpresa",
                                 "grbStatus",
                                 "grbFilialRat",
                                 "grbCCusto",
                                 "rbtTodasEmp",
                                 "rbtListaEmp",
                                 "cbbStatus",
                                 "rbtListaFilialRat",
                                 "rbtTodasFilialRat",
                                 "rbtListaCCusto",
                                 "rbtTodasCCusto",
                                 "btnEmpresa",
                                 "btnFilialRat",
                                 "btnCCusto",
                                 "netRatDespesa",
                                 "qryEmpresa",
                                 "dtsEmpresa",
                                 "dtsFilialRat",
                                 "dtsCCusto",
                                 "qryFilialRat",
                                 "qryCCusto",
                                 "qryEmpresaCDEMPRESA",
                                 "qryEmpresaNMEMPRESA",
                                 "qryFilialRatCDFILIAL",
                                 "qryFilialRatNMFILIAL",
                                 "qryCCustoCDCENTCUST",
                                 "qryCCustoNMCENTCUST",
                                 "nedValorIni",
                                 "nedValorFim"};
    const QMetaObject& meta = TfrmRatDespesa::staticMetaObject;
    QStringList declared;
    // Starting at propertyOffset() leaves out the properties inherited from the base classes.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        declared.append(QString::fromLatin1(meta.property(i).name()));
    QCOMPARE(declared, components);

    auto* form = screen();
    // A declared property may still hold null. This checks that the definition has supplied an
    // object for each name.
    for (const QString& name : components)
        QVERIFY2(form->property(name.toLatin1()).value<QObject*>(), qPrintable(name));

    const QStringList handlers{"FormCreate",
                               "rbtListaEmpClick",
                               "rbtTodasEmpClick",
                               "rbtTodasFilialRatClick",
                               "rbtListaFilialRatClick",
                               "rbtTodasCCustoClick",
                               "rbtListaCCustoClick",
                               "btnEmpresaClick",
                               "btnFilialRatClick",
                               "btnCCustoClick",
                               "rpddPadraoBeforeGetQueryParams",
                               "depDtVenIniExit",
                               "depDtVenFimExit",
                               "nedValorFimKeyPress",
                               "nedValorIniKeyPress",
                               "FormActivate"};
    QStringList published;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        // Signals, slots and constructors have other method types. What remains are the invokable
        // methods of this class, and methodOffset() has already left out the inherited ones.
        if (meta.method(i).methodType() == QMetaMethod::Method)
            published.append(QString::fromLatin1(meta.method(i).name()));
    }
    QCOMPARE(published, handlers);
}

void ScreenDefinitionTest::messageTableHoldsExactlyItsEighteenEntries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The %s marks belong to the stored text and are compared as they stand. The keys are plain
    // ASCII, but the texts have accents and must be read as UTF-8.
    const QList<std::pair<const char*, const char*>> table{
        {"Arq_Rel_Err", "O arquivo contendo a definição do relatório de código '%s' não foi "
                        "encontrado no diretório '%s'."},
        {"NovoCaption", "Título do relatório"},
        {"NovoPrompt", "Informe o título do relatório:"},
        {"VD_TRAD", "Validando tradução de relatórios"},
        {"Empresa", "Empresa"},
        {"CentroDeCusto", "Centro de custo"},
        {"Filial", "Filial"},
        {"Empr_Ncad", "Empresa não cadastrada"},
        {"Filial_Ncad", "Filial não cadastrada"},
        {"CCusto_Ncad", "Centro de custo não cadastrado"},
        {"emp_ninf", "Empresa deve ser informada"},
        {"fili_ninf", "Filial deve ser informada"},
        {"ccusto_ninf", "Centro de custo deve ser informado"},
        {"DATAINI_NINF", "Data de vencimento inicial deve ser informada."},
        {"DATAFIM_NINF", "Data de vencimento final deve ser informada."},
        {"VALOR_INV", "Valor liquído inicial deve ser menor que o valor liquído final."},
        {"DTVEN_INV", "Data de vencimento inicial deve ser menor que a data de vencimento final."},
        {"DATA_NINF", "Data de vencimento deve ser informada."},
    };
    for (const auto& [key, text] : table)
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf8(text);
}

void ScreenDefinitionTest::messageTableHoldsExactlyItsEighteenEntries()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    auto* messages = screen()->msgPadrao;
    // The size and the rows work together: eighteen different keys are each found with their text,
    // and a table of eighteen entries then has no room for another.
    QCOMPARE(messages->Messages().size(), 18);
    QCOMPARE(messages->Msg(AnsiString::fromUnicode(key)).toUnicode(), text);
}

void ScreenDefinitionTest::labelsRadiosAndStatusShowBoldEditsPlain()
{
    auto* form = screen();
    // The group box of the due dates is the one group box in the list; the rest are the labels,
    // the radio buttons and the status list.
    const QList<QWidget*> bold{form->grbDtVen,
                               form->Label1,
                               form->Label2,
                               form->Label3,
                               form->Label4,
                               form->rbtTodasEmp,
                               form->rbtListaEmp,
                               form->rbtTodasFilialRat,
                               form->rbtListaFilialRat,
                               form->rbtTodasCCusto,
                               form->rbtListaCCusto,
                               form->cbbStatus};
    for (QWidget* widget : bold)
        QVERIFY2(widget->font().bold(), qPrintable(widget->objectName()));
    const QList<QWidget*> plain{form->depDtVenIni, form->depDtVenFim, form->nedValorIni,
                                form->nedValorFim};
    for (QWidget* widget : plain) {
        QVERIFY2(!widget->font().bold(), qPrintable(widget->objectName()));
        // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
        QCOMPARE(widget->font().pixelSize(), 11); // height -11: 8 points at 96 dpi
    }
    QCOMPARE(form->Label2->Caption(), AnsiString::fromUtf8("até"));
}

void ScreenDefinitionTest::lookupButtonsStandOverTheirListaButtons()
{
    auto* form = screen();
    const QList<std::pair<gul::TBtnPesquisa*, vcl::TRadioButton*>> pairs{
        {form->btnEmpresa, form->rbtListaEmp},
        {form->btnFilialRat, form->rbtListaFilialRat},
        {form->btnCCusto, form->rbtListaCCusto}};
    for (const auto& [button, lista] : pairs) {
        // The same rectangle fits the three buttons because each is measured inside its own group
        // box.
        QCOMPARE(button->geometry(), QRect(71, 36, 21, 21));
        QCOMPARE(button->Associate(), static_cast<QObject*>(lista));
        // QRect::bottom() is the last row inside the rectangle: 36 + 21 - 1 = 56 for the button,
        // and the radio button has to end on the same row.
        QCOMPARE(button->geometry().bottom(), lista->geometry().bottom());
        // Enabled, the button takes a click made where it overlaps the radio button.
        button->SetEnabled(true);
        const QPoint inside = button->geometry().center();
        // childAt() gives the topmost visible child at a point, here the button's centre at (81,
        // 46). If the radio button were stacked above, it would be returned instead.
        QCOMPARE(button->parentWidget()->childAt(inside), static_cast<QWidget*>(button));
        // Disabled again, because the other tests use the same screen and Todas is still the
        // choice.
        button->SetEnabled(false);
    }
}

// The first typed date reaches its edit, not the report choice that comes first in tab order.
void ScreenDefinitionTest::firstDateHasTheFocusWhenTheScreenOpens()
{
    // Fails when an earlier test has already opened the screen, since the focus would then no
    // longer be the one given on opening.
    QVERIFY(!Cli_ksv71400::boIdCriado);
    auto* form = screen();
    // The focus may arrive only after pending events have been handled, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->depDtVenIni));
    // The keys go to whichever widget has the focus, not to the edit by name, so the test shows
    // where a user's typing would land. Eight digits are enough, because the edit puts in the
    // slashes.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01022026"));
    QCOMPARE(form->depDtVenIni->Text(), AnsiString("01/02/2026"));
    // Emptied for the tests that follow on the same screen.
    form->depDtVenIni->SetText(AnsiString());
}

void ScreenDefinitionTest::tabGoesThroughTheEightStops()
{
    auto* form = screen();
    // The walk needs a known start. This edit is the first of the eight stops, so seven names are
    // left to expect.
    form->depDtVenIni->SetFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->depDtVenIni));
    // Each radio group is a single stop, at its checked button. That is Todas here, so the Lista
    // buttons are absent, and so are the lookup buttons.
    const QStringList expected{"depDtVenFim", "nedValorIni",       "nedValorFim",   "rbtTodasEmp",
                               "cbbStatus",   "rbtTodasFilialRat", "rbtTodasCCusto"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to the widget that has the focus at that moment, so each round goes on from
        // where the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                   : QStringLiteral("(nada)"));
    }
    QCOMPARE(visited, expected);
}

// What a screen reader reads through Qt's accessibility interfaces: each input named by its group
// and its label, each label linked to its edit, every button named; the captions shown unchanged.
void ScreenDefinitionTest::everyControlIsNamedForScreenReaders()
{
    auto* form = screen();
    // Asks the interface a screen reader would use, not the widget's own property, so names that
    // Qt derives by itself are covered too.
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("(nenhum)");
    };
    // On Linux Qt reads a combo box's choice as its name and its label through the relation.
    QCOMPARE(form->cbbReportNames->accessibleName(), QStringLiteral("Relatório"));
    QCOMPARE(form->cbbStatus->accessibleName(), QStringLiteral("Status"));
    // An input's name is its group's caption followed by its own label: "Vencimento" and "de" make
    // "Vencimento de". Calendar and lookup buttons put their purpose in front, which tells apart
    // buttons that look alike.
    const QList<QPair<QWidget*, QString>> expected{
        {form->depDtVenIni, QStringLiteral("Vencimento de")},
        {form->depDtVenFim, QStringLiteral("Vencimento até")},
        {form->depDtVenIni->CalendarButton(), QStringLiteral("Calendário: Vencimento de")},
        {form->depDtVenFim->CalendarButton(), QStringLiteral("Calendário: Vencimento até")},
        {form->nedValorIni, QStringLiteral("Valor Liquído de")},
        {form->nedValorFim, QStringLiteral("Valor Liquído até")},
        {form->rbtTodasEmp, QStringLiteral("Empresa Todas")},
        {form->rbtListaEmp, QStringLiteral("Empresa Lista")},
        {form->btnEmpresa, QStringLiteral("Pesquisar: Empresa")},
        {form->rbtListaFilialRat, QStringLiteral("Filial Rateio Lista")},
        {form->btnFilialRat, QStringLiteral("Pesquisar: Filial Rateio")},
        {form->rbtTodasCCusto, QStringLiteral("Centro de Custo Todas")},
        {form->btnCCusto, QStringLiteral("Pesquisar: Centro de Custo")},
        {form->btnPdf, QStringLiteral("PDF")},
    };
    for (const auto& [widget, name] : expected)
        QCOMPARE(nameOf(widget), name);
    // Goes through the buttons at any depth of the form, so one added later without a name fails
    // here even if the list above does not mention it.
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
        QVERIFY2(!nameOf(button).isEmpty(), qPrintable(button->objectName()));

    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(form->Label1);
    const auto labelled = label->relations(QAccessible::Labelled);
    // Exactly one relation is required before first() is used: the label names one edit and
    // nothing else.
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->text(QAccessible::Name), QStringLiteral("Vencimento de"));
    // Qt builds the relation from the label's buddy, so checking the buddies covers the other
    // three labels as well.
    QCOMPARE(form->Label1->buddy(), static_cast<QWidget*>(form->depDtVenIni));
    QCOMPARE(form->Label2->buddy(), static_cast<QWidget*>(form->depDtVenFim));
    QCOMPARE(form->Label3->buddy(), static_cast<QWidget*>(form->nedValorIni));
    QCOMPARE(form->Label4->buddy(), static_cast<QWidget*>(form->nedValorFim));
    // The longer names are for screen readers alone. What stands on the screen keeps its short
    // form: the label still shows "de" where the reader says "Vencimento de".
    QCOMPARE(form->Label1->Caption(), AnsiString("de"));
    QCOMPARE(form->Label2->Caption(), AnsiString::fromUtf8("até"));
    QCOMPARE(form->grbVrLiqido->Caption(), AnsiString::fromUtf8("Valor Liquído"));
    QCOMPARE(form->rbtListaEmp->Caption(), AnsiString("Lista"));
    QCOMPARE(form->btnEmpresa->Hint(), AnsiString("Pesquisar"));
}

QTEST_MAIN(ScreenDefinitionTest)
#include "tst_screendefinition.moc"
