/*
 * Works the report screen as a person would, with mouse clicks, keys and the clipboard, and reads
 * back what came of it. The input functions fill in the criteria, clickRunButton presses the run
 * button, and prepare builds the request for the chosen report directly, without a click.
 */
#include "ScreenInput.h"

#include "frm/HostReportDatabase.h"
#include "gul/Pesqlista.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TMessages.h"
#include "rtl/Exception.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace screeninput {

void enter(QLineEdit* edit, const QString& text, Entry entry)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    // Text goes in from the first position, wherever the click put the cursor.
    QTest::keyClick(edit, Qt::Key_Home);
    if (entry == Entry::Typed) {
        QTest::keyClicks(edit, text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(edit, QKeySequence::Paste);
}

void clickRadio(vcl::TRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void pickCodes(vcl::TRadioButton* lista, gul::TBtnPesquisa* lookup, const QStringList& codes)
{
    clickRadio(lista);
    // Has to exist before the click and outlive it, since it answers the lookup with the codes in
    // place of a person.
    const Pesqlista::ScopedChooser chooser([codes](const Pesqlista::Lookup&) {
        QList<rtl::AnsiString> picked;
        for (const QString& code : codes)
            picked.append(rtl::AnsiString::fromUnicode(code));
        return std::optional<QList<rtl::AnsiString>>(picked);
    });
    QTest::mouseClick(lookup, Qt::LeftButton);
}

void clickRunButton(vcl::TSpeedButton* button)
{
    QTimer watchdog;
    // A modal dialog would hold up the click below. The timer still fires in that dialog's event
    // loop and closes it, and repeats every 50 ms for any that follow.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(50);
    QTest::mouseClick(button, Qt::LeftButton);
}

std::optional<qr::ReportRequest> prepare(Cli_ksv71400::TfrmRatDespesa& screen)
{
    if (!screen.ChosenReport())
        return std::nullopt;
    frm::UseHostDatabase(*screen.rpddPadrao);
    try {
        return screen.rpddPadrao->Prepare(*screen.ChosenReport());
    } catch (const rtl::EAbort&) {
        // An abort means that no request was made; any other exception goes on to the caller.
        return std::nullopt;
    }
}

QString focusedName()
{
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

const QStringList kMessageKeys{
    "Arq_Rel_Err", "NovoCaption",  "NovoPrompt",   "VD_TRAD",     "Empresa",   "CentroDeCusto",
    "Filial",      "Empr_Ncad",    "Filial_Ncad",  "CCusto_Ncad", "emp_ninf",  "fili_ninf",
    "ccusto_ninf", "DATAINI_NINF", "DATAFIM_NINF", "VALOR_INV",   "DTVEN_INV", "DATA_NINF"};

QStringList messageKeys(const Cli_ksv71400::TfrmRatDespesa& screen)
{
    QStringList keys;
    // Keeps what stands before the first bar: "VALOR_INV|text" gives "VALOR_INV", and a line
    // without a bar is kept whole.
    for (const rtl::AnsiString& line : screen.msgPadrao->Messages())
        keys.append(line.toUnicode().section(u'|', 0, 0));
    return keys;
}

} // namespace screeninput
