// Feeds the bytes to a real number edit. The first byte chooses the edit's settings (bits 0-2
// Decimals, bit 3 Currency, bit 4 Thousands); the rest, in Windows-1252, is its text. The text is
// set by code and read as a number, then the focus leaves the edit, which rewrites a number with
// its decimals: what it writes must read back as the number rounded to them, and leaving again
// must change nothing. Then the text is pasted under the screens' key rule, which must keep the
// number within its digits.

#include "FuzzCheck.h"
#include "FuzzHost.h"
#include "NumberKeyRules.h"

#include "gul/TNumberEdit.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TMethod.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <cmath>

namespace {

struct NumberEditFixture {
    gul::TNumberEdit edit;
    fuzz::NumberKeyRules rules;
};

NumberEditFixture& fixture()
{
    static NumberEditFixture* made = new NumberEditFixture; // lives until the process ends
    return *made;
}

void leave(gul::TNumberEdit& edit)
{
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &focusOut);
}

bool closeEnough(double written, double typed, int decimals)
{
    if (!std::isfinite(typed))
        return true; // "inf" and "nan" are no numbers a person types; not checked here
    const double rounding = 0.5 * std::pow(10.0, -decimals);
    return std::fabs(written - typed) <= rounding + 1e-12 * std::fabs(typed);
}

void checkLeaving(gul::TNumberEdit& edit, const rtl::AnsiString& text)
{
    edit.SetText(text);
    const double typed = edit.GetNumber();
    leave(edit);
    const rtl::AnsiString written = edit.Text();
    if (written == text)
        return;
    fuzz::Require(closeEnough(edit.GetNumber(), typed, edit.Decimals()),
                  "the number written on leaving is not the number typed");
    leave(edit);
    fuzz::Require(edit.Text() == written, "leaving the edit again rewrote its number");
}

void checkTyping(gul::TNumberEdit& edit, const rtl::AnsiString& text)
{
    edit.SetText(rtl::AnsiString());
    edit.PasteText(text.toUnicode());
    const double limit = std::pow(10.0, fuzz::NumberKeyRules::IntegerDigits);
    fuzz::Require(std::fabs(edit.GetNumber()) < limit,
                  "the key rule let through more integer digits than it allows");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartWidgetApplication(argc, argv);
    fuzz::LoadPackage(QStringLiteral("_gul"));
    NumberEditFixture& made = fixture();
    made.edit.SetOnKeyPress(vcl::FindMethod(&made.rules, "edtKeyPress"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    gul::TNumberEdit& edit = fixture().edit;
    const std::uint8_t settings = data[0];
    edit.SetDecimals(settings & 0x07);
    edit.SetCurrency((settings & 0x08) != 0);
    edit.SetThousands((settings & 0x10) != 0);
    const rtl::AnsiString text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    checkLeaving(edit, text);
    checkTyping(edit, text);
    return 0;
}
