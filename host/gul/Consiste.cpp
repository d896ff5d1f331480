#include "gul/Consiste.h"

#include "rtl/Exception.h"
#include "vcl/TApplication.h"

#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace Consiste {

namespace {

constexpr char kDecimalSeparator = ',';
constexpr char kThousandsSeparator = '.';
constexpr char kMinusSign = '-';

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isCommand(const rtl::AnsiString& key)
{
    return key.size() == 1 && static_cast<unsigned char>(key[0]) < 0x20;
}

bool canBePartOfNumber(const rtl::AnsiString& key)
{
    return std::ranges::all_of(key.bytes(),
                               [](char c) { return isDigit(c) || c == kDecimalSeparator; });
}

std::string withoutGrouping(std::string_view text)
{
    std::string digits;
    std::ranges::copy_if(text, std::back_inserter(digits),
                         [](char c) { return c != kThousandsSeparator; });
    return digits;
}

// The number the edit would hold, the selection [start, end) replaced by the key, without the
// sign and the grouping that the edit's own text may carry.
std::string resultingNumber(std::string_view text, std::size_t start, std::size_t end,
                            std::string_view key)
{
    std::string_view head = text.substr(0, start);
    if (head.starts_with(kMinusSign))
        head.remove_prefix(1);
    return withoutGrouping(head) + std::string(key) + withoutGrouping(text.substr(end));
}

bool fitsLimits(std::string_view number, int intDigits, int decDigits)
{
    int before = 0;
    int after = 0;
    int leadingZeros = 0;
    bool separated = false;
    for (const char c : number) {
        if (c == kDecimalSeparator) {
            if (separated || decDigits <= 0)
                return false;
            separated = true;
        } else if (!isDigit(c)) {
            return false;
        } else if (separated) {
            ++after;
        } else if (before > 0 || c != '0') {
            ++before;
        } else {
            ++leadingZeros;
        }
    }
    // Zeros before the first other digit add nothing to the number ("00000000100" is 100): they
    // do not count among its digits, but are held to as many again.
    return before <= intDigits && leadingZeros <= intDigits && after <= decDigits;
}

void showError(const rtl::AnsiString& text)
{
    vcl::TApplication* application = vcl::Application();
    if (!application) {
        // No application to show it: at least it is not lost.
        qCritical("%s", qUtf8Printable(text.toUnicode()));
        return;
    }
    application->Presenter().show(vcl::MessagePresenter::Kind::Error,
                                  application->Title().toUnicode(), text.toUnicode());
}

} // namespace

void MensErro(const rtl::AnsiString& text, bool abort)
{
    showError(text);
    if (abort)
        rtl::Abort();
}

bool EmptyString(const rtl::AnsiString& text)
{
    const std::string_view bytes = text.bytes();
    if (std::ranges::all_of(bytes, [](char c) { return c == ' '; }))
        return true;
    // The date mask's shape, dd/mm/yyyy, with nothing typed in its places. '_' counts as blank
    // only there: "__" is a code list holding an empty code, which is not nothing.
    constexpr std::string_view dateShape = "99/99/9999";
    if (bytes.size() != dateShape.size())
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool literal = dateShape[i] == '/';
        if (literal ? bytes[i] != '/' : bytes[i] != ' ' && bytes[i] != '_')
            return false;
    }
    return true;
}

void MaxNumber(const rtl::AnsiString& text, int intDigits, int decDigits,
               const rtl::AnsiString& key, int selStart, int selLength)
{
    if (key.isEmpty() || isCommand(key))
        return;
    if (!canBePartOfNumber(key))
        rtl::Abort();
    const std::string_view current = text.bytes();
    const std::size_t start = std::clamp<std::size_t>(std::max(selStart, 0), 0, current.size());
    const std::size_t end =
        std::clamp<std::size_t>(start + std::max(selLength, 0), start, current.size());
    if (!fitsLimits(resultingNumber(current, start, end, key.bytes()), intDigits, decDigits))
        rtl::Abort();
}

void SetChildEnabled(QWidget* container, bool enabled)
{
    if (!container)
        return;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            child->setEnabled(enabled);
    }
}

} // namespace Consiste
