// Forms made from their definitions: a base form and a form derived from it, each with its own
// definition, and definitions read straight from text.
#include "BmpWriter.h"
#include "TTestBaseForm.h"
#include "TTestDerivedForm.h"
#include "TTestFaultyForms.h"
#include "VclTestEnvironment.h"

#include "rtl/Exception.h"
#include "vcl/Components.h"
#include "vcl/FormReader.h"
#include "vcl/TComboBox.h"
#include "vcl/TSpeedButton.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QtTest>

#include <memory>

using vcl::Application;

class FormDefinitionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void cleanup();

    void baseFormStandsAsItsDefinitionSays();
    void derivedListReplacesBaseListWhole();
    void derivedHandlerWinsAndCanCallTheBaseOne();
    void checkedRadioButtonInDefinitionRunsNoClick();
    void creationRunsBeforeActivation();
    void accentedCaptionShowsExactly();
    void groupBoxFontReachesControlsWithoutTheirOwn();
    void referencesResolveWhateverTheOrder_data();
    void referencesResolveWhateverTheOrder();
    void valuesAreReadAsTheirTypes_data();
    void valuesAreReadAsTheirTypes();
    void itemIndexGivenBeforeItemsIsKept();
    void comboStyleOfDefinitionDecidesItsEdit_data();
    void comboStyleOfDefinitionDecidesItsEdit();
    void labelTakesTheSizeOfItsTextOnlyWithAutoSize();
    void bitmapsOfBothKindsDecodeWithTransparentBackground();
    void badDefinitionFailsWithItsNameAndLine_data();
    void badDefinitionFailsWithItsNameAndLine();
    void failedDefinitionLeavesReferenceAndFreesTheForm();
    void failedCreationHandlerReachesTheCaller();

private:
    // Shared by all the tests, so what one of them leaves in it would be seen by the next;
    // cleanup() clears the messages between them.
    VclTestEnvironment environment_;
};

namespace {

QByteArray definition(const char* body, const char* rootClass = "TTestBaseForm")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition class=\"") +
           rootClass + "\">\n" + body + "</definition>\n";
}

// Olive background (the bottom-left pixel), a yellow mark on the left half, a grey one on the
// right.
QImage twoStateGlyph()
{
    // Two glyphs of 16 by 16 side by side. The marks cover x 4 to 11 and x 20 to 27, so the point
    // (8, 8) of either half falls inside its mark, while the corners stay background.
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 0));
    QPainter painter(&image);
    painter.fillRect(4, 4, 8, 8, QColor(255, 255, 0));
    painter.fillRect(20, 4, 8, 8, QColor(128, 128, 128));
    return image;
}

} // namespace

void FormDefinitionsTest::cleanup()
{
    // Forms made through CreateForm belong to the application and outlive the test function.
    // Freeing them here lets the next test count forms and look up names without finding old ones.
    for (vcl::TForm* form : Application()->Forms())
        Application()->FreeForm(form);
    environment_.messages().clear();
}

void FormDefinitionsTest::baseFormStandsAsItsDefinitionSays()
{
    TTestBaseForm* form = nullptr;
    Application()->CreateForm(form);
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("frmTestBase"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Formulário base"));
    QCOMPARE(form->FormStyle(), vcl::fsMDIChild);
    QVERIFY(form->MdiChildWindow());
    QCOMPARE(form->size(), QSize(300, 200));
    QCOMPARE(form->Left(), 10);
    QCOMPARE(form->Top(), 20);
    QVERIFY(form->Visible());
    QVERIFY(form->isVisible());
    // The test assigns none of these fields: creating the form must have tied each to the
    // component of its definition.
    QVERIFY(form->grbValor && form->lblValor && form->rbtTodas && form->rbtLista &&
            form->cbbStatus);
    QCOMPARE(form->grbValor->geometry(), QRect(9, 44, 135, 70));
    // A component nested in the group box must become its child widget, not a child of the form.
    QCOMPARE(form->rbtTodas->parentWidget(), form->grbValor);
    QVERIFY(form->rbtTodas->Checked());
    QVERIFY(!form->rbtLista->Checked());
    QCOMPARE(form->cbbStatus->Items(),
             (rtl::AnsiStringList{rtl::AnsiString("Todas"), rtl::AnsiString("Baixadas"),
                                  rtl::AnsiString("Em aberto")}));
    // A plain Qt combo that is not editable selects its first item when items are added to an
    // empty list. Here nothing may be selected unless the definition says so.
    QCOMPARE(form->cbbStatus->ItemIndex(), -1);
    QVERIFY(!form->cbbStatus->isEditable());
    QVERIFY(Application()->Forms().contains(form));
    // The dotted name is resolved from the form's object name to the component in it, so a form
    // must be findable by name once it is created.
    QCOMPARE(vcl::FindGlobalComponent(QStringLiteral("frmTestBase.rbtLista")), form->rbtLista);
}

void FormDefinitionsTest::derivedListReplacesBaseListWhole()
{
    TTestDerivedForm* form = nullptr;
    Application()->CreateForm(form);
    // The base gives three items and the derived definition two. Two must remain; adding the lists
    // together would give five.
    QCOMPARE(form->cbbStatus->Items(),
             (rtl::AnsiStringList{rtl::AnsiString("Descontadas"), rtl::AnsiString("Planejadas")}));
    // Qt's own count is checked as well, so that the list kept by Items() and the one the widget
    // shows cannot drift apart.
    QCOMPARE(form->cbbStatus->count(), 2);
    // what the derived definition leaves alone stays as the base has it
    QCOMPARE(form->cbbStatus->Style(), vcl::csDropDownList);
    QCOMPARE(form->windowTitle(), QStringLiteral("Formulário derivado"));
    QCOMPARE(form->size(), QSize(300, 200));
}

void FormDefinitionsTest::derivedHandlerWinsAndCanCallTheBaseOne()
{
    TTestDerivedForm* derived = nullptr;
    Application()->CreateForm(derived);
    // The base handler is recorded first and the derived one second, both from one creation. Only
    // the first two events are compared, because activation may add more after them.
    QCOMPARE(derived->events().mid(0, 2), (QStringList{QStringLiteral("base FormCreate, hidden"),
                                                       QStringLiteral("derived FormCreate")}));
    // The creation events are dropped so that the click is compared alone.
    derived->clearEvents();
    derived->rbtLista->SetChecked(true);
    // No base event appears here: a handler of the same name in the derived class replaces the
    // base one, which runs only if the derived one calls it.
    QCOMPARE(derived->events(), QStringList{QStringLiteral("derived rbtListaClick rbtLista")});

    // A base form made after the derived one must still use its own handler.
    TTestBaseForm* base = nullptr;
    Application()->CreateForm(base);
    base->clearEvents();
    base->rbtLista->SetChecked(true);
    QCOMPARE(base->events(), QStringList{QStringLiteral("base rbtListaClick rbtLista")});
}

void FormDefinitionsTest::checkedRadioButtonInDefinitionRunsNoClick()
{
    TTestBaseForm* form = nullptr;
    Application()->CreateForm(form);
    QVERIFY(form->rbtTodas->Checked());
    // rbtTodas is checked by the definition itself. If setting that value ran the click handler,
    // form code would run before the form was complete.
    for (const QString& event : form->events())
        QVERIFY2(!event.contains(QLatin1String("Click")), qPrintable(event));
    // the handler is bound all the same
    form->rbtLista->SetChecked(true);
    // The other button was checked first because rbtTodas is already checked, and checking it
    // again would change nothing. The events of that step are cleared so that only the second
    // click remains.
    form->clearEvents();
    form->rbtTodas->SetChecked(true);
    QCOMPARE(form->events(), QStringList{QStringLiteral("base rbtTodasClick rbtTodas")});
}

void FormDefinitionsTest::creationRunsBeforeActivation()
{
    TTestBaseForm* form = nullptr;
    Application()->CreateForm(form);
    // The whole list is compared, so a second activation or an activation before FormCreate fails.
    // The word "hidden" records that the form was not yet visible when its creation handler ran.
    QCOMPARE(form->events(), (QStringList{QStringLiteral("base FormCreate, hidden"),
                                          QStringLiteral("FormActivate frmTestBase")}));
    QCOMPARE(Application()->MdiArea()->activeSubWindow(), form->MdiChildWindow());
}

void FormDefinitionsTest::accentedCaptionShowsExactly()
{
    TTestBaseForm* form = nullptr;
    Application()->CreateForm(form);
    QCOMPARE(form->lblValor->text(), QStringLiteral("Valor Liquído"));
    // The caption holds one byte for the accented letter, 0xED. The literal is split after it
    // because a hexadecimal escape takes in every hexadecimal digit that follows, and the "d" of
    // "do" would become part of the number.
    QCOMPARE(form->lblValor->Caption().bytes(), std::string("Valor Liqu\xED"
                                                            "do"));
    QCOMPARE(form->grbValor->title(), QStringLiteral("Valor Liquído"));
}

void FormDefinitionsTest::groupBoxFontReachesControlsWithoutTheirOwn()
{
    TTestDerivedForm* form = nullptr;
    Application()->CreateForm(form);
    const QFont groupFont = form->grbValor->font();
    QVERIFY(groupFont.bold());
    // The size of 8 points checked below corresponds to 11 pixels: at 96 dots per inch, 8 * 96 /
    // 72 is 10.67, rounded to 11.
    QCOMPARE(groupFont.pixelSize(), 11);
    QCOMPARE(groupFont.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->grbValor->Font()->Size(), 8);
    // A font of its own ends the inheritance from the form, while the controls inside the group go
    // on inheriting from the group.
    QVERIFY(!form->grbValor->ParentFont());
    // The casts give the list one element type; pointers to different classes would not form a
    // list for the loop.
    for (QWidget* inheriting :
         {static_cast<QWidget*>(form->lblValor), static_cast<QWidget*>(form->rbtTodas),
          static_cast<QWidget*>(form->lblReferencia)}) {
        QVERIFY2(inheriting->font().bold(), qPrintable(inheriting->objectName()));
        QCOMPARE(inheriting->font().pixelSize(), 11);
    }
    // An inheriting control must report the inherited style through its own Font() too, not only
    // through the Qt font.
    QVERIFY(form->lblValor->ParentFont());
    QVERIFY(form->lblValor->Font()->Style().testFlag(vcl::fsBold));
    // The counterpart: edtDepois sits outside the rule and must not turn bold, though its size is
    // the same 11 pixels.
    QVERIFY(!form->edtDepois->font().bold());
    QCOMPARE(form->edtDepois->font().pixelSize(), 11);
}

void FormDefinitionsTest::referencesResolveWhateverTheOrder_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("referenced");

    // When the label is read, edtAlvo does not exist yet, so the name must be kept and resolved
    // after the components are made.
    QTest::newRow("defined later") << QByteArray(R"(
  <component class="TLabel" name="lblRotulo"><property name="FocusControl">edtAlvo</property></component>
  <component class="TCustomMaskEdit" name="edtAlvo"/>
)") << QStringLiteral("edtAlvo");
    QTest::newRow("defined earlier") << QByteArray(R"(
  <component class="TCustomMaskEdit" name="edtAlvo"/>
  <component class="TLabel" name="lblRotulo"><property name="FocusControl">edtAlvo</property></component>
)") << QStringLiteral("edtAlvo");
    // The name before the dot is that of the root being read, so the lookup has to stay within it
    // although it is written like a reference to another root.
    QTest::newRow("own root named") << QByteArray(R"(
  <component class="TLabel" name="lblRotulo"><property name="FocusControl">frmRaiz.edtAlvo</property></component>
  <component class="TCustomMaskEdit" name="edtAlvo"/>
)") << QStringLiteral("edtAlvo");
    // Here the target belongs to another root, which can be found only because the test registers
    // it under its name.
    QTest::newRow("global root") << QByteArray(R"(
  <component class="TLabel" name="lblRotulo"><property name="FocusControl">dtmTeste.edtCompartilhado</property></component>
)") << QStringLiteral("edtCompartilhado");
}

void FormDefinitionsTest::referencesResolveWhateverTheOrder()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, referenced);
    // Declared before the form, so it is destroyed after it and the label never points to a
    // deleted control while it lives.
    QWidget sharedModule;
    sharedModule.setObjectName(QStringLiteral("dtmTeste"));
    auto* shared = new vcl::TCustomMaskEdit(&sharedModule);
    shared->setObjectName(QStringLiteral("edtCompartilhado"));
    // Must come before the reading, which is when the global names are looked up.
    vcl::RegisterGlobalRoot(&sharedModule);

    TTestBaseForm root;
    // The definition text gives the root no name, so it is set by hand for the "frmRaiz.edtAlvo"
    // row to resolve.
    root.setObjectName(QStringLiteral("frmRaiz"));
    vcl::ReadDefinition(&root, definition(body.constData()), QStringLiteral("teste.xml"));
    // The module is a local object and must leave the registry before it is destroyed. The checks
    // below also show that the references were resolved during the reading and no longer need the
    // registration.
    vcl::UnregisterGlobalRoot(&sharedModule);

    auto* label = root.findChild<vcl::TLabel*>(QStringLiteral("lblRotulo"));
    QVERIFY(label && label->FocusControl());
    QCOMPARE(label->FocusControl()->objectName(), referenced);
    // FocusControl must also be the buddy of the Qt label, since that is what moves the focus when
    // the label's shortcut is pressed.
    QCOMPARE(label->buddy(), label->FocusControl());
}

void FormDefinitionsTest::valuesAreReadAsTheirTypes_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("colour by name") << "Color"
                                    << "clInfoBk" << QVariant::fromValue(vcl::clInfoBk);
    // The bytes run blue, green, red from the high end, so $00FF0000 is blue and not red. The
    // decimal 255 further down fills the lowest byte and gives red.
    QTest::newRow("colour by hex") << "Color"
                                   << "$00FF0000" << QVariant::fromValue(vcl::clBlue);
    // Read as a positive number, $FF000008 is 4278190088 and does not fit a signed 32-bit int, so
    // the reader must accept the full 32 bits for a colour.
    QTest::newRow("system colour by hex") << "Color"
                                          << "$FF000008" << QVariant::fromValue(vcl::clWindowText);
    QTest::newRow("colour by number") << "Color"
                                      << "255" << QVariant::fromValue(vcl::clRed);
    QTest::newRow("flags in brackets")
        << "Font.Style"
        << "[fsBold, fsItalic]"
        << QVariant::fromValue(vcl::TFontStyles(vcl::fsBold | vcl::fsItalic));
    // The flags are given in another order than in the expected value, which makes no difference
    // to a set.
    QTest::newRow("flags with bars")
        << "Font.Style"
        << "fsUnderline|fsBold"
        << QVariant::fromValue(vcl::TFontStyles(vcl::fsBold | vcl::fsUnderline));
    // Empty brackets are a valid value meaning no flags, not a missing one.
    QTest::newRow("no flags") << "Font.Style"
                              << "[]" << QVariant::fromValue(vcl::TFontStyles());
    QTest::newRow("enumeration") << "Alignment"
                                 << "taCenter" << QVariant::fromValue(vcl::taCenter);
    QTest::newRow("negative integer") << "Font.Height"
                                      << "-13" << QVariant(-13);
    // Other definitions here write "False", so the case of the letters must not matter.
    QTest::newRow("boolean any case") << "AutoSize"
                                      << "false" << QVariant(false);
    QTest::newRow("text with accents")
        << "Caption"
        << "Não há" << QVariant::fromValue(rtl::AnsiString::fromUtf8("Não há"));
}

void FormDefinitionsTest::valuesAreReadAsTheirTypes()
{
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    TTestBaseForm root;
    const QByteArray body =
        QStringLiteral("  <component class=\"TLabel\" name=\"lblValor\">\n"
                       "    <property name=\"%1\">%2</property>\n  </component>\n")
            .arg(property, text)
            .toUtf8();
    vcl::ReadDefinition(&root, definition(body.constData()), QStringLiteral("valores.xml"));
    // The component is named lblValor like the form's field, so reading it fills the field and the
    // test can use it directly.
    QObject* target = root.lblValor;
    QString name = property;
    // A dotted property lives on the font object and not on the label: "Font.Style" is read back
    // as "Style" from Font(), the first five characters being cut off.
    if (property.startsWith(QLatin1String("Font."))) {
        target = root.lblValor->Font();
        name = property.mid(5);
    }
    const QVariant actual = target->property(name.toLatin1());
    // The types are compared first because QVariant can convert numbers when it compares them, and
    // a plain int could then pass for an enumeration or a colour.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
}

void FormDefinitionsTest::itemIndexGivenBeforeItemsIsKept()
{
    TTestBaseForm root;
    // ItemIndex comes while the list is still empty and 1 is out of range. The value has to be
    // held until the items are there; applied at once and forgotten, it would leave -1. Indexes
    // count from zero, so 1 is "Dois".
    vcl::ReadDefinition(&root, definition(R"(
  <component class="TComboBox" name="cbbStatus">
    <property name="Style">csDropDownList</property>
    <property name="ItemIndex">1</property>
    <property name="Items"><item>Um</item><item>Dois</item></property>
  </component>
)"),
                        QStringLiteral("ordem.xml"));
    QCOMPARE(root.cbbStatus->ItemIndex(), 1);
    QCOMPARE(root.cbbStatus->Text(), rtl::AnsiString("Dois"));
}

void FormDefinitionsTest::comboStyleOfDefinitionDecidesItsEdit_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("itemIndex");

    // A combo made by a definition gets the edit of its final style, whatever came before.
    QTest::newRow("no style: typed text")
        << QByteArray("<property name=\"Text\">Livre</property>") << true << "Livre" << -1;
    // Without a style the combo is editable, and choosing item 1 also puts its text, "Dois", in
    // the edit.
    QTest::newRow("no style: item index")
        << QByteArray("<property name=\"ItemIndex\">1</property>") << true << "Dois" << 1;
    // With the list style already set, giving a text selects the item that matches it, here index
    // 1.
    QTest::newRow("list, then text of an item")
        << QByteArray("<property name=\"Style\">csDropDownList</property>"
                      "<property name=\"Text\">Dois</property>")
        << false << "Dois" << 1;
    // The same two settings the other way round. The text arrives while the combo can still be
    // typed in, so it selects no item, and the change to the list style drops it: empty text and
    // -1.
    QTest::newRow("text while typed, then list")
        << QByteArray("<property name=\"Text\">Dois</property>"
                      "<property name=\"Style\">csDropDownList</property>")
        << false << "" << -1;
    QTest::newRow("simple") << QByteArray("<property name=\"Style\">csSimple</property>"
                                          "<property name=\"Text\">Livre</property>")
                            << true << "Livre" << -1;
}

void FormDefinitionsTest::comboStyleOfDefinitionDecidesItsEdit()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, editable);
    QFETCH(QString, text);
    QFETCH(int, itemIndex);
    TTestBaseForm root;
    // The items come before the settings of each row, so ItemIndex and Text already have a list to
    // work on.
    const QByteArray body = "<component class=\"TComboBox\" name=\"cbbStatus\">"
                            "<property name=\"Items\"><item>Um</item><item>Dois</item></property>" +
                            settings + "</component>\n";
    vcl::ReadDefinition(&root, definition(body.constData()), QStringLiteral("estilo.xml"));
    QCOMPARE(root.cbbStatus->isEditable(), editable);
    // The presence of the edit is checked apart from the flag, because code that uses lineEdit()
    // depends on getting null for a list combo.
    QCOMPARE(root.cbbStatus->lineEdit() != nullptr, editable);
    QCOMPARE(root.cbbStatus->Text().toUnicode(), text);
    QCOMPARE(root.cbbStatus->ItemIndex(), itemIndex);

    // one made by code has the edit of the default style at once
    vcl::TComboBox byCode;
    QVERIFY(byCode.isEditable());
    QCOMPARE(byCode.Style(), vcl::csDropDown);
}

void FormDefinitionsTest::labelTakesTheSizeOfItsTextOnlyWithAutoSize()
{
    TTestBaseForm root;
    // In lblFixo, AutoSize is turned off after the caption is given, yet the width and height must
    // survive. lblAjustado leaves AutoSize alone, so its width of 23 gives way to the width of the
    // text.
    vcl::ReadDefinition(&root, definition(R"(
  <component class="TLabel" name="lblFixo">
    <property name="Width">23</property>
    <property name="Height">13</property>
    <property name="Caption">um texto bem mais largo que o rótulo</property>
    <property name="AutoSize">False</property>
  </component>
  <component class="TLabel" name="lblAjustado">
    <property name="Width">23</property>
    <property name="Caption">um texto bem mais largo que o rótulo</property>
  </component>
)"),
                        QStringLiteral("rotulos.xml"));
    auto* fixed = root.findChild<vcl::TLabel*>(QStringLiteral("lblFixo"));
    auto* fitted = root.findChild<vcl::TLabel*>(QStringLiteral("lblAjustado"));
    QCOMPARE(fixed->size(), QSize(23, 13));
    QCOMPARE(fitted->size(), fitted->sizeHint());
    // Shows that the text really needs more than 23 pixels; otherwise the comparison with the size
    // hint could pass without any resizing.
    QVERIFY(fitted->width() > 23);
}

void FormDefinitionsTest::bitmapsOfBothKindsDecodeWithTransparentBackground()
{
    // One dark red pixel on grey makes a shift, a flip or a wrong row order in the decoded image
    // show up at (10, 3).
    QImage calendar(16, 16, QImage::Format_RGB32);
    calendar.fill(QColor(192, 192, 192));
    calendar.setPixelColor(10, 3, QColor(128, 0, 0));
    const QByteArray lookup32 = bmp::write(twoStateGlyph(), 32).toBase64();
    const QByteArray calendar16 = bmp::write(calendar, 16).toBase64();
    TTestBaseForm root;
    // Enabled and NumGlyphs are given before the picture, so the button must choose its half from
    // the final state and not from the order of the settings.
    const QByteArray body = "  <component class=\"TSpeedButton\" name=\"btnPesquisa\">\n"
                            "    <property name=\"Enabled\">False</property>\n"
                            "    <property name=\"NumGlyphs\">2</property>\n"
                            "    <property name=\"Glyph\">" +
                            lookup32 +
                            "</property>\n  </component>\n"
                            "  <component class=\"TSpeedButton\" name=\"btnData\">\n"
                            "    <property name=\"Glyph\">" +
                            calendar16 + "</property>\n  </component>\n";
    vcl::ReadDefinition(&root, definition(body.constData()), QStringLiteral("imagens.xml"));

    auto* lookup = root.findChild<vcl::TSpeedButton*>(QStringLiteral("btnPesquisa"));
    // Glyph() keeps the whole strip of 32 pixels, while CurrentGlyph() gives the 16-pixel half for
    // the button's present state.
    QCOMPARE(lookup->Glyph().width(), 32);
    QImage shown = lookup->CurrentGlyph();
    QCOMPARE(shown.size(), QSize(16, 16));
    // The bottom-left pixel sets the transparent colour, so it must be transparent itself. The
    // check at (15, 0) below covers the opposite corner, to show that the colour is cleared
    // everywhere and not at that one pixel.
    QCOMPARE(shown.pixelColor(0, 15).alpha(), 0);
    // Point (8, 8) of the second half is x 24 of the strip, inside the grey mark.
    QCOMPARE(shown.pixelColor(8, 8), QColor(128, 128, 128)); // the disabled half
    // Enabling the button must switch to the first half at once, where the same point is yellow.
    lookup->SetEnabled(true);
    shown = lookup->CurrentGlyph();
    QCOMPARE(shown.pixelColor(8, 8), QColor(255, 255, 0));
    QCOMPARE(shown.pixelColor(15, 0).alpha(), 0);

    auto* date = root.findChild<vcl::TSpeedButton*>(QStringLiteral("btnData"));
    const QImage sixteen = date->Glyph().image();
    QCOMPARE(sixteen.size(), QSize(16, 16));
    // A 16-bit picture keeps five bits of red and blue, so the lowest three bits may change on the
    // way. Shifting them out compares 128 as 16 and, below, 192 as 24.
    QCOMPARE(sixteen.pixelColor(10, 3).red() >> 3, 128 >> 3);
    QCOMPARE(sixteen.pixelColor(10, 3).green(), 0);
    QCOMPARE(sixteen.pixelColor(0, 0).blue() >> 3, 192 >> 3);
}

void FormDefinitionsTest::badDefinitionFailsWithItsNameAndLine_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("named");

    // Each row gives the line at which the fault must be reported: 3 for the first line of a body,
    // 4 for the second.
    QTest::newRow("unknown class")
        << definition("  <component class=\"TFoo\" name=\"x\"/>\n") << 3 << "TFoo";
    QTest::newRow("unknown property")
        << definition("  <component class=\"TLabel\" name=\"lbl\">\n"
                      "    <property name=\"Colour\">clRed</property>\n  </component>\n")
        << 4 << "Colour";
    // Font exists but has no Weight, so the message must give the whole dotted name and not just
    // its first part.
    QTest::newRow("unknown sub-property")
        << definition("  <property name=\"Font.Weight\">9</property>\n") << 3 << "Font.Weight";
    QTest::newRow("unknown handler")
        << definition("  <property name=\"OnCreate\">NaoExiste</property>\n") << 3 << "NaoExiste";
    // The missing name is known only when references are resolved at the end, yet the line must be
    // that of the property, 4, so the line has to be kept with the pending reference.
    QTest::newRow("unknown referenced component")
        << definition("  <component class=\"TLabel\" name=\"lbl\">\n"
                      "    <property name=\"FocusControl\">edtNenhum</property>\n"
                      "  </component>\n")
        << 4 << "edtNenhum";
    QTest::newRow("unknown inherited component")
        << definition("  <inherited name=\"grbNada\"/>\n") << 3 << "grbNada";
    QTest::newRow("invalid value")
        << definition("  <property name=\"ClientWidth\">largo</property>\n") << 3 << "largo";
    QTest::newRow("unknown enumeration key")
        << definition("  <property name=\"FormStyle\">fsMDIFilho</property>\n") << 3
        << "fsMDIFilho";
    QTest::newRow("duplicate component")
        << definition("  <component class=\"TLabel\" name=\"lblDois\"/>\n"
                      "  <component class=\"TLabel\" name=\"lblDois\"/>\n")
        << 4 << "lblDois";
    // The closing tag does not match, so the XML parser itself stops. Its error must come out as a
    // definition error with the same name and line.
    QTest::newRow("malformed XML")
        << definition("  <property name=\"Caption\">x</propriedade>\n") << 3 << "XML";
    QTest::newRow("another class's definition")
        << definition("", "TOutroFormulario") << 2 << "TOutroFormulario";
}

void FormDefinitionsTest::badDefinitionFailsWithItsNameAndLine()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, line);
    QFETCH(QString, named);
    TTestBaseForm root;
    try {
        vcl::ReadDefinition(&root, xml, QStringLiteral("ruim.xml"));
        QFAIL("the definition was applied");
    } catch (const vcl::EDefinitionError& error) {
        const QString message = error.message();
        QVERIFY2(message.contains(QLatin1String("\"ruim.xml\"")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("linha %1:").arg(line)), qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
    }
    // A failed reading must also end the loading state of the root, or the form would go on being
    // treated as half read.
    QVERIFY(!vcl::IsLoading(&root));
}

void FormDefinitionsTest::failedDefinitionLeavesReferenceAndFreesTheForm()
{
    // Made by its constructor alone, without its definition, so that the reference starts with a
    // real form and a change to it can be seen.
    const auto previous = std::make_unique<TTestBrokenForm>();
    TTestBrokenForm* reference = previous.get();
    const qsizetype formsBefore = Application()->Forms().size();
    try {
        Application()->CreateForm(reference);
        QFAIL("the broken form was created");
    } catch (const vcl::EDefinitionError& error) {
        QVERIFY2(error.message().contains(QLatin1String(":/forms/TTestBrokenForm.xml")),
                 qPrintable(error.message()));
        // These are the line and the property in the form's own definition resource, so the
        // message leads to the faulty setting even though the caller gave no file name.
        QVERIFY2(error.message().contains(QLatin1String("linha 6")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("TabOrder")), qPrintable(error.message()));
    }
    QCOMPARE(reference, previous.get());
    // The one left alive is the form made above; the one CreateForm began must have been destroyed
    // before the error reached the caller.
    QCOMPARE(TTestBrokenForm::living(), 1);
    QCOMPARE(Application()->Forms().size(), formsBefore);
}

void FormDefinitionsTest::failedCreationHandlerReachesTheCaller()
{
    TTestFailingForm* reference = nullptr;
    // The form's class comes from the pointer type here. The call below passes the class
    // explicitly, so both ways of creating a form must let the handler's exception through.
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, Application()->CreateForm(reference));
    try {
        Application()->CreateForm(TTestFailingForm::staticMetaObject, reference);
    } catch (const rtl::Exception& error) {
        QCOMPARE(error.message(), QStringLiteral("Falha ao criar o formulário de teste."));
    }
    QCOMPARE(reference, nullptr);
    // Counts after both attempts, so neither may leave a half-created form behind.
    QCOMPARE(TTestFailingForm::living(), 0);
    // The error goes to the caller alone: showing it in a message as well would report it twice.
    QVERIFY(environment_.messages().messages().isEmpty());

    // A TTestBaseForm is not a TTestDerivedForm, so it cannot be stored in this pointer. The call
    // must raise and leave the reference null, not hand back an object of the wrong class.
    TTestDerivedForm* wrongClass = nullptr;
    QVERIFY_THROWS_EXCEPTION(
        rtl::Exception, Application()->CreateForm(TTestBaseForm::staticMetaObject, wrongClass));
    QCOMPARE(wrongClass, nullptr);
}

// The moc file below is needed because the test class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(FormDefinitionsTest)
#include "tst_formdefinitions.moc"
