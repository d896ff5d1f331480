#pragma once

#include "ScreenDefinitionFile.h"
#include "rtl/AnsiString.h"

#include <initializer_list>

// The texts of the screen's company query, read from the screen's own definition (the file the
// module ships), and a way to write other texts.
namespace companyquery {

inline rtl::AnsiStringList linesOf(std::initializer_list<const char*> lines)
{
    rtl::AnsiStringList list;
    for (const char* line : lines)
        list.append(rtl::AnsiString::fromUtf8(line));
    return list;
}

inline rtl::AnsiStringList general()
{
    return testsupport::screenTextProperty(QStringLiteral("qryEmpresa"), QStringLiteral("SQL"));
}

inline rtl::AnsiStringList oracle()
{
    return testsupport::screenTextProperty(QStringLiteral("qryEmpresa"),
                                           QStringLiteral("SQL_ORACLE"));
}

inline rtl::AnsiStringList msSql()
{
    return testsupport::screenTextProperty(QStringLiteral("qryEmpresa"),
                                           QStringLiteral("SQL_MSSQL"));
}

inline rtl::AnsiStringList interBase()
{
    return testsupport::screenTextProperty(QStringLiteral("qryEmpresa"), QStringLiteral("SQL_IB"));
}

} // namespace companyquery
