// Feeds the bytes (Windows-1252) to a real date edit as its text, set by code and pasted as if
// typed, and reads the date back: a text that holds a date must give that date, written back the
// way the edit writes dates; the validity check must end quietly or with the silent abort. The
// same bytes then serve as the edit mask of a plain edit with that text, since the date edit's
// text goes through its mask. Bytes that read as a number of days (as a definition gives a Date)
// are also set as the edit's date, which must show that day when the mask can hold its year.

#include "FuzzCheck.h"
#include "FuzzHost.h"

#include "gul/TDateEditPlus.h"
#include "rtl/Exception.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TCustomMaskEdit.h"

#include <QLocale>

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
constexpr int kLastYearTheMaskHolds = 9999;

struct Edits {
    gul::TDateEditPlus date;
    vcl::TCustomMaskEdit masked;
    vcl::RecordingPresenter* messages = nullptr;
};

Edits& edits()
{
    static Edits* made = new Edits; // lives, reachable, until the process ends
    return *made;
}

void checkTypedDate(gul::TDateEditPlus& edit)
{
    const rtl::TDateTime date = edit.GetDate();
    if (date.value() == 0.0)
        return;
    const QString written = date.toDate().toString(kDateFormat);
    edit.SetDate(date);
    fuzz::Require(edit.GetDate() == date, "a date set back into the edit reads as another date");
    fuzz::Require(edit.Text().toUnicode() == written, "a date is not written as dd/mm/yyyy");
}

void checkValidity(gul::TDateEditPlus& edit)
{
    try {
        edit.CheckValidDate();
    } catch (const rtl::EAbort&) {
        // a text that is no date: the message was shown and the operation ends
    }
}

void checkDateSetByCode(gul::TDateEditPlus& edit, const rtl::AnsiString& bytes)
{
    bool isNumber = false;
    const double days = QLocale::c().toDouble(bytes.toUnicode().trimmed(), &isNumber);
    if (!isNumber)
        return;
    edit.SetDate(rtl::TDateTime(days));
    const QDate day = rtl::TDateTime(days).toDate();
    if (!day.isValid() || day.year() < 1 || day.year() > kLastYearTheMaskHolds)
        return;
    fuzz::Require(edit.GetDate() == rtl::TDateTime::fromDate(day),
                  "a date set by code reads back as another day");
}

void checkMask(vcl::TCustomMaskEdit& edit, const rtl::AnsiString& bytes)
{
    edit.SetEditMask(bytes);
    edit.SetText(bytes);
    if (edit.IsMasked())
        fuzz::Require(edit.Text().size() <= edit.EditText().size(),
                      "a masked text is longer than what the edit shows");
    edit.SetText(rtl::AnsiString());
    edit.PasteText(bytes.toUnicode());
    if (edit.IsMasked())
        fuzz::Require(edit.Text().size() <= edit.EditText().size(),
                      "a masked pasted text is longer than what the edit shows");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartWidgetApplication(argc, argv);
    vcl::RecordingPresenter& messages = fuzz::LoadPackage(QStringLiteral("_gul"));
    edits().messages = &messages;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const rtl::AnsiString bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    Edits& all = edits();
    gul::TDateEditPlus& date = all.date;

    date.SetText(bytes);
    checkTypedDate(date);
    checkValidity(date);

    date.SetText(rtl::AnsiString());
    date.PasteText(bytes.toUnicode());
    checkTypedDate(date);
    checkValidity(date);

    checkDateSetByCode(date, bytes);
    checkMask(all.masked, bytes);
    all.messages->clear();
    return 0;
}
