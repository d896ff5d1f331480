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

class BtnPesquisaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void init() { QVERIFY((form_ = environment_.openForm())); }
    void cleanup() { environment_.closeForm(); }

    void definitionSetsTheLookupSettingsByName();
    void showsTheGlyphHalfOfItsState_data();
    void showsTheGlyphHalfOfItsState();
    void standsAboveTheRadioButtonItOverlaps();

private:
    GulControlsEnvironment environment_;
    TGulControlsForm* form_ = nullptr;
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
    QCOMPARE(button->toolTip(), QStringLiteral("Pesquisar"));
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

QTEST_MAIN(BtnPesquisaTest)
#include "tst_btnpesquisa.moc"
