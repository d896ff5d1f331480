#pragma once

#include "rtl/AnsiString.h"

#include <QList>

#include <initializer_list>

namespace testsupport {

// The codes as a lookup gives and takes them, one text each.
inline QList<rtl::AnsiString> codesOf(std::initializer_list<const char*> codes)
{
    QList<rtl::AnsiString> list;
    for (const char* code : codes)
        list.append(rtl::AnsiString(code));
    return list;
}

} // namespace testsupport
