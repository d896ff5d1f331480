#pragma once

#include "db/TParam.h"

#include <QMetaType>
#include <QString>

#include <deque>

namespace db {

// The ordered parameters of a query or a report. Names compare regardless of case, as the
// platform's do. A parameter stays where it is while others are added, so a reference from
// ParamByName lasts until the list is rebuilt (ParseSQL, Clear, assignment).
class TParams {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    TParam& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TParam& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Null when the list holds no parameter of that name.
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    TParam* FindParam(const rtl::AnsiString& name) { return FindParam(name.toUnicode()); }

    // Raises EDatabaseError naming the parameter when the list holds none of that name.
    TParam& ParamByName(const QString& name);
    const TParam& ParamByName(const QString& name) const;
    TParam& ParamByName(const rtl::AnsiString& name) { return ParamByName(name.toUnicode()); }

    TParam& CreateParam(TFieldType dataType, const rtl::AnsiString& name, TParamType paramType);
    void Clear() { items_.clear(); }

    // Rebuilds the list to the placeholders of the SQL text, in order of first appearance. A
    // parameter the list already held under a placeholder's name keeps its type and value; the
    // others are new, of unknown type, and null.
    void ParseSQL(const QString& sql);

    // Gives each parameter of this list the type and value of the source's parameter of the same
    // name; parameters the source lacks stay as they are.
    void AssignValues(const TParams& source);

private:
    std::deque<TParam> items_;
};

} // namespace db

Q_DECLARE_METATYPE(db::TParams)
