#pragma once

#include "rtl/AnsiString.h"

#include <initializer_list>

// The texts of the screen's company query as its definition holds them, line by line, and a way
// to write more of them.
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
    return linesOf({"SELECT", "   CDEMPRESA,", "   NMEMPRESA", "FROM", "   EMPRESA", "WHERE",
                    "  (INSTR(:P_CDEMPRESA, CDEMPRESA)<>0 )", "ORDER BY", "  CDEMPRESA", " "});
}

inline rtl::AnsiStringList oracle()
{
    return linesOf({"SELECT", "   CDEMPRESA,", "   NMEMPRESA", "FROM", "   EMPRESA", "WHERE",
                    "  (INSTR(:P_CDEMPRESA, CDEMPRESA)<>0 )", "ORDER BY", "  CDEMPRESA"});
}

inline rtl::AnsiStringList msSql()
{
    return linesOf({"SELECT", "   CDEMPRESA,", "   NMEMPRESA", "FROM", "   EMPRESA", "WHERE",
                    "  (CHARINDEX (CDEMPRESA,:P_CDEMPRESA)<>0 )", "ORDER BY", "  CDEMPRESA", " "});
}

inline rtl::AnsiStringList interBase()
{
    return linesOf({"SELECT", "   CDEMPRESA,", "   NMEMPRESA", "FROM", "   EMPRESA,",
                    "   PARAM(:P_CDEMPRESA) CDEMPRESA", "WHERE",
                    "  (INSTR(CDEMPRESA.PARAM, CDEMPRESA)<>0 )", "ORDER BY", "  CDEMPRESA", " "});
}

} // namespace companyquery
