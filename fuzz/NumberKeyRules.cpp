/*
 * Checks each character offered to a mask edit against fixed digit limits.
 */
#include "NumberKeyRules.h"

#include "gul/Consiste.h"
#include "vcl/TCustomMaskEdit.h"

#include <string>

namespace fuzz {

void NumberKeyRules::edtKeyPress(QObject* Sender, char& Key)
{
    const auto* edit = qobject_cast<vcl::TCustomMaskEdit*>(Sender);
    if (!edit)
        return;
    // The sign is erased before the check, so MaxNumber gets a NUL in its place.
    if (Key == '-')
        Key = '\0';
    const rtl::AnsiString key(std::string(1, Key));
    Consiste::MaxNumber(edit->Text(), IntegerDigits, DecimalDigits, key, edit->SelStart(),
                        edit->SelLength());
}

} // namespace fuzz
