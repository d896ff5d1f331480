#include "PdfFloor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>

namespace bench {

namespace {

QFont floorFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Texts of the lengths a detail line of the report holds.
const std::array<QString, 10> kCells = {
    QStringLiteral("01"),         QStringLiteral("000495/1"),
    QStringLiteral("01/01/2024"), QStringLiteral("Manutenção de máquinas"),
    QStringLiteral("0004"),       QStringLiteral("Baixada"),
    QStringLiteral("3.313,20"),   QStringLiteral("100,00"),
    QStringLiteral("3.313,20"),   QString(),
};

} // namespace

qint64 paintFloorPdf(int pages, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QElapsedTimer clock;
    clock.start();
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter(&writer);
        const QFont title = floorFont(12.0, true);
        const QFont body = floorFont(8.0, false);
        const qreal titleLine = QFontMetricsF(title, &writer).height() * 1.25;
        const qreal line = QFontMetricsF(body, &writer).height() * 1.25;
        const qreal width = writer.width();
        const qreal cellWidth = width / static_cast<qreal>(kCells.size());
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.setFont(title);
            painter.drawText(QRectF(0, 0, width, titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Rateio de Despesas/Receitas por Centro de Custo"));
            painter.setFont(body);
            for (qreal y = titleLine; y + line <= writer.height(); y += line) {
                for (std::size_t cell = 0; cell < kCells.size(); ++cell)
                    painter.drawText(
                        QRectF(cellWidth * static_cast<qreal>(cell), y, cellWidth, line),
                        Qt::AlignLeft | Qt::AlignVCenter, kCells[cell]);
            }
        }
    }
    return file.error() == QFileDevice::NoError ? clock.elapsed() : -1;
}

} // namespace bench
