#pragma once

#include "db/DbTypes.h"
#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QMetaType>
#include <QObject>
#include <QVariant>

#include <variant>

namespace db {

// One named parameter of a query. Setting a value also sets the data type, as the platform does;
// a parameter that was never set (or was cleared) is null and binds as SQL NULL.
class TParam {
    Q_GADGET
    Q_PROPERTY(rtl::AnsiString Name READ Name WRITE SetName)
    Q_PROPERTY(db::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(db::TParamType ParamType READ ParamType WRITE SetParamType)

public:
    TParam() = default;
    TParam(TFieldType dataType, rtl::AnsiString name, TParamType paramType);

    const rtl::AnsiString& Name() const { return name_; }
    void SetName(const rtl::AnsiString& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType dataType) { dataType_ = dataType; }
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType paramType) { paramType_ = paramType; }

    // Whether the name is this parameter's, regardless of case.
    bool HasName(const QString& name) const;

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    void Clear() { value_ = std::monostate{}; }

    void SetAsString(const rtl::AnsiString& text);
    void SetAsDateTime(rtl::TDateTime dateTime);
    void SetAsInteger(int number);
    void SetAsFloat(double number);
    void SetAsBoolean(bool flag);

    // Each reader converts whatever value the parameter holds; a null reads as the empty text,
    // zero or false.
    rtl::AnsiString AsString() const;
    rtl::TDateTime AsDateTime() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;

    // The value as a driver binds it: text as Unicode, a date-time as a QDateTime (a QDate or
    // QTime for ftDate and ftTime), a null as a null of the data type's kind.
    QVariant toSqlValue() const;

private:
    using Value =
        std::variant<std::monostate, rtl::AnsiString, rtl::TDateTime, qint64, double, bool>;

    rtl::AnsiString name_;
    TFieldType dataType_ = ftUnknown;
    TParamType paramType_ = ptUnknown;
    Value value_;
};

} // namespace db

Q_DECLARE_METATYPE(db::TParam)
