#include "PdfText.h"

#include "qr/ShapedTextCache.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Face = qr::ShapedTextCache::Face;

// One text in one box, as a report page draws it.
struct Drawn {
    QString text;
    QRectF box;
    Qt::Alignment alignment;
    Face face = Face::Body;
};

QFont faceFont(Face face)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(face == Face::Title ? 12.0 : 8.0);
    font.setBold(face != Face::Body);
    return font;
}

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Boxes of the sizes of a report line at 300 dpi, one under the other.
QList<Drawn> cases()
{
    QList<Drawn> drawn;
    const auto add = [&](const QString& text, qreal width, Qt::Alignment alignment,
                         Face face = Face::Body) {
        const qreal top = 80.0 * static_cast<qreal>(drawn.size());
        const qreal height = face == Face::Title ? 72.75390625 : 48.0078125;
        drawn.append({text, QRectF(35.5, top, width, height), alignment, face});
    };
    add(QStringLiteral("Manutenção de máquinas"), 700.0, kLeft);
    add(QStringLiteral("1.234.567,89"), 330.25, kRight);
    add(QStringLiteral("Subtotal Centro de Custo: 0100 - Administração"), 1200.0, kLeft,
        Face::Bold);
    add(QStringLiteral("Rateio de Despesas/Receitas por Centro de Custo"), 2400.0, kLeft,
        Face::Title);
    add(QStringLiteral("0001   "), 140.0, kRight); // a CHAR column, padded
    add(QStringLiteral("   0001"), 140.0, kLeft);
    add(QStringLiteral("Ωμέγα ł ☃ € “aspas”"), 700.0, kLeft);  // not in Windows-1252
    add(QStringLiteral("مرحبا 123"), 700.0, kRight);           // right to left in a line
    add(QStringLiteral("Linha um\nLinha dois"), 700.0, kLeft); // drawText breaks it
    add(QStringLiteral("Um texto largo demais para a caixa"), 90.0, kLeft); // clipped
    add(QStringLiteral("Centrado"), 400.0, Qt::AlignHCenter | Qt::AlignVCenter);
    add(QStringLiteral("Embaixo"), 400.0, Qt::AlignLeft | Qt::AlignBottom);
    return drawn;
}

// A PDF of one page at 300 dpi, painted by `paint`.
bool writePdf(const QString& path, const std::function<void(QPainter&)>& paint)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paint(painter);
    return painter.end();
}

} // namespace

class TestShapedTextCache : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    // The kept shapes put every glyph where QPainter::drawText puts it, to the last fraction of
    // a point; the texts they cannot draw alike are left to drawText.
    void shapesLandWhereDrawTextPutsThem()
    {
        const QList<Drawn> drawn = cases();
        const QString byDrawText = folder_.filePath(QStringLiteral("drawtext.pdf"));
        QVERIFY(writePdf(byDrawText, [&](QPainter& painter) {
            for (const Drawn& one : drawn) {
                painter.setFont(faceFont(one.face));
                painter.drawText(one.box, one.alignment, one.text);
            }
        }));
        QStringList leftToDrawText;
        const QString byShapes = folder_.filePath(QStringLiteral("shapes.pdf"));
        qr::ShapedTextCache cache;
        QVERIFY(writePdf(byShapes, [&](QPainter& painter) {
            // Shaped once, then drawn from what was kept, the pen as a rule leaves it.
            for (int pass = 0; pass < 2; ++pass) {
                for (const Drawn& one : drawn) {
                    painter.setFont(faceFont(one.face));
                    const qr::ShapedTextCache::Shaped& shaped =
                        cache.shaped(one.face, one.text, painter.font(), painter.layoutDirection());
                    if (pass == 0)
                        continue;
                    if (!shaped.drawIn(painter, one.box, one.alignment)) {
                        leftToDrawText << one.text;
                        painter.drawText(one.box, one.alignment, one.text);
                    }
                    painter.setPen(QPen(Qt::black, 2.36));
                }
            }
        }));
        QCOMPARE(leftToDrawText, QStringList({QStringLiteral("Linha um\nLinha dois"),
                                              QStringLiteral("Um texto largo demais para a caixa"),
                                              QStringLiteral("Centrado")}));
        const QStringList expected = qrtest::pdfWordBoxes(byDrawText);
        QVERIFY2(expected.size() > drawn.size(), qPrintable(expected.join('\n')));
        QCOMPARE(qrtest::pdfWordBoxes(byShapes), expected);
    }

    // A face holds a bounded number of texts: past it, what was kept goes and shaping goes on.
    void keepsABoundedNumberOfTexts()
    {
        qr::ShapedTextCache cache;
        const QFont font = faceFont(Face::Body);
        const qreal first =
            cache.shaped(Face::Body, QStringLiteral("0"), font, Qt::LeftToRight).width;
        for (qsizetype n = 1; n <= qr::ShapedTextCache::kKept + 10; ++n)
            QVERIFY(cache.shaped(Face::Body, QString::number(n), font, Qt::LeftToRight).plain);
        QCOMPARE(cache.shaped(Face::Body, QStringLiteral("0"), font, Qt::LeftToRight).width, first);
        QVERIFY(first > 0.0);
    }

private:
    QTemporaryDir folder_;
};

QTEST_MAIN(TestShapedTextCache)
#include "tst_shapedtextcache.moc"
