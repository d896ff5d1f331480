/*
 * Finds a query's parameters by name with a linear search and carries them over when the SQL text
 * or the source of values changes. The const and non-const lookups share one template, and
 * ParamByName only adds the raise to what FindParam returns.
 */
#include "db/TParams.h"

#include "db/EDatabaseError.h"
#include "db/SqlPlaceholders.h"

#include <algorithm>

namespace db {

namespace {

// The parameter of that name in `items`, const or not; null when there is none.
template <typename Items> auto* findIn(Items& items, const QString& name)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const TParam& param) { return param.HasName(name); });
    return found == items.end() ? nullptr : &*found;
}

template <typename Param> Param& existing(Param* param, const QString& name)
{
    if (!param)
        throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return *param;
}

} // namespace

TParam* TParams::FindParam(const QString& name)
{
    return findIn(items_, name);
}

const TParam* TParams::FindParam(const QString& name) const
{
    return findIn(items_, name);
}

TParam& TParams::ParamByName(const QString& name)
{
    return existing(FindParam(name), name);
}

const TParam& TParams::ParamByName(const QString& name) const
{
    return existing(FindParam(name), name);
}

TParam& TParams::CreateParam(TFieldType dataType, const rtl::AnsiString& name, TParamType paramType)
{
    return items_.emplace_back(dataType, name, paramType);
}

void TParams::ParseSQL(const QString& sql)
{
    // Built aside, because the old list is still searched for known parameters while the new one
    // grows.
    TParams parsed;
    for (const SqlPlaceholder& placeholder : FindPlaceholders(sql)) {
        // A repeated name gets one parameter: `:A, :B, :A` leaves A and B.
        if (parsed.FindParam(placeholder.name))
            continue;
        if (const TParam* known = FindParam(placeholder.name))
            parsed.items_.push_back(*known);
        else
            parsed.CreateParam(ftUnknown, rtl::AnsiString::fromUnicode(placeholder.name),
                               ptUnknown);
    }
    *this = std::move(parsed);
}

void TParams::AssignValues(const TParams& source)
{
    for (TParam& param : items_) {
        if (const TParam* given = source.FindParam(param.Name().toUnicode())) {
            // The assignment overwrites the name as well, so this list's own spelling is kept and
            // put back; the source may write `codigo` where this list has `CODIGO`.
            const rtl::AnsiString name = param.Name();
            param = *given;
            param.SetName(name);
        }
    }
}

} // namespace db
