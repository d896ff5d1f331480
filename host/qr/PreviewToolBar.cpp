/*
 * Builds the preview's tools once, in the constructor, and publishes them as pointers for the
 * preview to connect and update. The order of the calls there is the order on screen. Outputs,
 * zoom and pages go into the tool bar, while the cancel and close buttons go into the row beside
 * it. Both kinds of button come from makeButton, so they share one focus rule.
 */
#include "qr/PreviewToolBar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

namespace qr {

PreviewToolBar::PreviewToolBar(QWidget& owner) : owner_(owner)
{
    bar_ = new QToolBar(&owner_);
    bar_->setObjectName(QStringLiteral("tbrVisualizar"));
    bar_->setAccessibleName(QStringLiteral("Ferramentas da visualização"));
    // Made without a parent: the layout or widget the row is put into takes it over.
    row_ = new QHBoxLayout;
    // The stretch gives the bar the spare width; the buttons addEnds puts after it have none and
    // keep their own size.
    row_->addWidget(bar_, 1);
    addOutputs();
    addSection();
    addZoom();
    addSection();
    addPages();
    addEnds();
}

QPushButton* PreviewToolBar::addButton(const QString& name, const QString& text, const QString& tip)
{
    QPushButton* made = makeButton(name, text, tip);
    bar_->addWidget(made);
    return made;
}

void PreviewToolBar::addWidget(QWidget* widget)
{
    bar_->addWidget(widget);
}

void PreviewToolBar::addSection()
{
    bar_->addSeparator();
}

void PreviewToolBar::addOutputs()
{
    print = addButton(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"),
                      QStringLiteral("Imprimir as páginas (Ctrl+P)"));
    pdf = addButton(QStringLiteral("btnPdf"), QStringLiteral("PDF"),
                    QStringLiteral("Gravar as páginas num arquivo PDF"));
    csv = addButton(QStringLiteral("btnCsv"), QStringLiteral("CSV"),
                    QStringLiteral("Gravar as linhas num arquivo CSV"));
    xlsx = addButton(QStringLiteral("btnXlsx"), QStringLiteral("XLSX"),
                     QStringLiteral("Gravar as linhas, os subtotais e o total numa planilha XLSX"));
}

void PreviewToolBar::addZoom()
{
    smaller = addButton(QStringLiteral("btnMenosZoom"), QStringLiteral("−"),
                        QStringLiteral("Diminuir (Ctrl+-)"));
    // The button's text is a bare sign, which a screen reader could not tell the purpose of.
    smaller->setAccessibleName(QStringLiteral("Diminuir o zoom"));
    zoomLabel = new QLabel(&owner_);
    zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    addWidget(zoomLabel);
    larger = addButton(QStringLiteral("btnMaisZoom"), QStringLiteral("+"),
                       QStringLiteral("Aumentar (Ctrl++)"));
    larger->setAccessibleName(QStringLiteral("Aumentar o zoom"));
    fitWidth = addButton(QStringLiteral("btnAjustarLargura"), QStringLiteral("Ajustar à largura"),
                         QStringLiteral("A página na largura da janela (Ctrl+0)"));
    fitPage = addButton(QStringLiteral("btnPaginaInteira"), QStringLiteral("Página inteira"),
                        QStringLiteral("A página inteira na janela (Ctrl+9)"));
    fitWidth->setAccessibleName(fitWidth->text());
    fitPage->setAccessibleName(fitPage->text());
}

void PreviewToolBar::addPages()
{
    pageBox = new QSpinBox(&owner_);
    pageBox->setObjectName(QStringLiteral("spnPagina"));
    pageBox->setAccessibleName(QStringLiteral("Página"));
    pageBox->setPrefix(QStringLiteral("Página "));
    // The page under way grouped as its count beside it ("Página 1.234", "de 25.001").
    pageBox->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    pageBox->setGroupSeparatorShown(true);
    // The box can hold nothing but 0 until the range is widened, as no page is known yet.
    pageBox->setRange(0, 0);
    // Without tracking, valueChanged waits until the typing is finished: entering 125 does not
    // pass through pages 1 and 12 on the way.
    pageBox->setKeyboardTracking(false);
    addWidget(pageBox);
    pageTotal = new QLabel(&owner_);
    addWidget(pageTotal);
}

void PreviewToolBar::addEnds()
{
    // Uses makeButton and not addButton, which would put the button in the tool bar, where a
    // narrow window could move it into the extension's menu.
    cancel = makeButton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"),
                        QStringLiteral("Parar o relatório e manter as páginas feitas (Esc)"));
    row_->addWidget(cancel);
    close = makeButton(QStringLiteral("btnFechar"), QStringLiteral("Fechar"),
                       QStringLiteral("Fechar a visualização (Esc, Ctrl+F4)"));
    row_->addWidget(close);
}

QPushButton* PreviewToolBar::makeButton(const QString& name, const QString& text,
                                        const QString& tip)
{
    auto* made = new QPushButton(text, &owner_);
    made->setObjectName(name);
    made->setToolTip(tip);
    // A push button takes the focus on a click by default. With Tab focus alone, a click leaves
    // the focus where it was, so the keys go on working there.
    made->setFocusPolicy(Qt::TabFocus);
    return made;
}

} // namespace qr
