// The lookup button as a definition sets it: its settings by name, the half of its glyph it
// shows, and its place above the radio button it stands over.
#include "GulControlsEnvironment.h"

#include "vcl/ClassRegistry.h"

#include <QtTest>

using rtl::AnsiString;

namespace {

constexpr int kGlyphSide = 16;

// Where the glyph's opaque pixels stand in the button's picture, if they all show there as they
// are in the glyph; a transparent pixel must show the button's face, not the glyph's colour.
std::optional<QPoint> placeOfGlyph(const QImage& picture, const QImage& glyph,
                                   QRgb transparentColour)
{
    for (int top = 0; top + glyph.height() <= picture.height(); ++top) {
        for (int left = 0; left + glyph.width() <= picture.width(); ++left) {
            bool matches = true;
            for (int y = 0; matches && y < glyph.height(); ++y) {
                for (int x = 0; matches && x < glyph.width(); ++x) {
                    const QRgb shown = picture.pixel(left + x, top + y) | 0xFF000000u;
                    const QRgb drawn = glyph.pixel(x, y);
                    matches = qAlpha(drawn) == 0 ? shown != (transparentColour | 0xFF000000u)
                                                 : shown == (drawn | 0xFF000000u);
                }
            }
            if (matches)
                return QPoint(left, top);
        }
    }
    return std::nullopt;
}

} // namespace

class BtnPesquisaTest : public GulControlsTest {
    Q_OBJECT

private slots:
    void definitionSetsTheLookupSettingsByName();
    void showsTheGlyphHalfOfItsState_data();
    void showsTheGlyphHalfOfItsState();
    void standsAboveTheRadioButtonItOverlaps();
    void keysOnItsAssociateClickIt_data();
    void keysOnItsAssociateClickIt();
    void spaceStillChecksItsAssociate();
    void tellsTheChosenCodesOnItsAssociate();
};

void BtnPesquisaTest::definitionSetsTheLookupSettingsByName()
{
    for (const char* name : {"TNumberEdit", "TDateEditPlus", "TBtnPesquisa", "TDataSource"})
        QVERIFY2(vcl::FindClass(name), name);
    const gul::TBtnPesquisa* button = form_->btnLista;
    QCOMPARE(button->Associate(), form_->rbtLista);
    QCOMPARE(button->DataSource(), form_->dtsLista);
    QCOMPARE(button->Title(), AnsiString("Pesquisa empresa"));
    QCOMPARE(button->EmptyError(), AnsiString::fromUtf8("Não há empresa cadastrada"));
    QCOMPARE(button->Hint(), AnsiString("Pesquisar"));
    // The hint names the key that stands for a click, on the radio button it belongs to.
    QCOMPARE(button->toolTip(), QStringLiteral("Pesquisar (F4)"));
    QVERIFY(!button->ParentShowHint());
    QVERIFY(!button->Enabled());
    QCOMPARE(button->NumGlyphs(), 2);
    QCOMPARE(button->Glyph().width(), 2 * kGlyphSide);
    QCOMPARE(button->size(), QSize(21, 21));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void BtnPesquisaTest::showsTheGlyphHalfOfItsState_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("half");

    QTest::newRow("disabled: right half") << false << 1;
    QTest::newRow("enabled: left half") << true << 0;
}

void BtnPesquisaTest::showsTheGlyphHalfOfItsState()
{
    QFETCH(bool, enabled);
    QFETCH(int, half);
    gul::TBtnPesquisa* button = form_->btnLista;
    button->SetEnabled(enabled);
    const QImage glyph = button->Glyph().transparentImage();
    const QImage shownHalf = glyph.copy(half * kGlyphSide, 0, kGlyphSide, kGlyphSide);
    const QImage otherHalf = glyph.copy((1 - half) * kGlyphSide, 0, kGlyphSide, kGlyphSide);
    const QRgb olive = button->Glyph().image().pixel(0, kGlyphSide - 1);
    QCOMPARE(QColor(olive), QColor(128, 128, 0));

    const QImage picture = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(placeOfGlyph(picture, shownHalf, olive));
    QVERIFY(!placeOfGlyph(picture, otherHalf, olive));
}

// The button comes after its radio button in the definition, and again on top once it is
// applied; a click where the two overlap reaches the button and leaves the radio alone.
void BtnPesquisaTest::standsAboveTheRadioButtonItOverlaps()
{
    gul::TBtnPesquisa* button = form_->btnLista;
    const QPoint overlap = button->geometry().center();
    QVERIFY(form_->rbtLista->geometry().contains(overlap));
    QCOMPARE(form_->grbLista->childAt(overlap), button);
    form_->rbtLista->raise(); // as a control made later would stand
    button->SetAssociate(form_->rbtLista);
    QCOMPARE(form_->grbLista->childAt(overlap), button);
    button->SetEnabled(true);

    form_->clearEvents();
    QTest::mouseClick(form_->grbLista->childAt(overlap), Qt::LeftButton);
    QCOMPARE(form_->events(), QStringList{QStringLiteral("click btnLista")});
    QVERIFY(!form_->rbtLista->Checked());
}

void BtnPesquisaTest::keysOnItsAssociateClickIt_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("clicks");

    QTest::newRow("F4") << true << int(Qt::Key_F4) << int(Qt::NoModifier) << true;
    QTest::newRow("Alt+Down") << true << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
    QTest::newRow("F4, the button disabled")
        << false << int(Qt::Key_F4) << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+Down, the button disabled")
        << false << int(Qt::Key_Down) << int(Qt::AltModifier) << false;
    QTest::newRow("Down alone") << true << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+F4") << true << int(Qt::Key_F4) << int(Qt::ControlModifier) << false;
    QTest::newRow("Return") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
}

// F4 and Alt+Down on "Lista" are a click of its lookup button, which runs the button's OnClick,
// only while the button is enabled.
void BtnPesquisaTest::keysOnItsAssociateClickIt()
{
    QFETCH(bool, enabled);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, clicks);
    form_->rbtLista->SetChecked(true);
    form_->btnLista->SetEnabled(enabled);
    form_->rbtLista->setFocus();
    QTRY_VERIFY(form_->rbtLista->hasFocus());
    form_->clearEvents();
    QTest::keyClick(form_->rbtLista, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form_->events(),
             clicks ? QStringList{QStringLiteral("click btnLista")} : QStringList{});
}

void BtnPesquisaTest::spaceStillChecksItsAssociate()
{
    form_->btnLista->SetEnabled(true);
    form_->rbtLista->setFocus();
    QTRY_VERIFY(form_->rbtLista->hasFocus());
    form_->clearEvents();
    QTest::keyClick(form_->rbtLista, Qt::Key_Space);
    QVERIFY(form_->rbtLista->Checked());
    QVERIFY(!form_->rbtTodas->Checked());
    QCOMPARE(form_->events(), QStringList{});
}

// The codes of the list show on "Lista" and, while it is checked, in the summary for the frame.
void BtnPesquisaTest::tellsTheChosenCodesOnItsAssociate()
{
    gul::TBtnPesquisa* button = form_->btnLista;
    QSignalSpy changes(button, &gul::TBtnPesquisa::ChosenChanged);
    QCOMPARE(form_->rbtLista->toolTip(), QStringLiteral("Nenhum código escolhido"));
    button->ShowList(AnsiString("_01__03_"));
    QCOMPARE(form_->rbtLista->toolTip(), QStringLiteral("Códigos escolhidos: 01, 03"));
    QCOMPARE(form_->rbtLista->accessibleDescription(), form_->rbtLista->toolTip());
    QCOMPARE(button->ChosenSummary(), QString()); // "Todas" is checked
    form_->rbtLista->SetChecked(true);
    QCOMPARE(button->ChosenSummary(), QStringLiteral("Empresa: 01, 03"));
    QVERIFY(changes.count() >= 2);
    button->ShowList(AnsiString());
    QCOMPARE(button->ChosenSummary(), QString());
    QCOMPARE(form_->rbtLista->toolTip(), QStringLiteral("Nenhum código escolhido"));
}

QTEST_MAIN(BtnPesquisaTest)
#include "tst_btnpesquisa.moc"
