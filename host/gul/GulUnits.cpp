#include "gul/GulUnits.h"

#include "rtl/CountedUnit.h"

#include "gul/Gulvira.h"
#include "gul/Pesqlista.h"
#include "gul/TADOIBQuery.h"
#include "gul/TADOIBStringField.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TMessages.h"
#include "gul/TNetConnection.h"
#include "gul/TNumberEdit.h"
#include "vcl/ClassRegistry.h"
#include "vcl/ClassUnit.h"

namespace gul {

namespace {

// A field written inside its query in a definition belongs to the query's data set.
QObject* makeStringField(QObject* owner, QObject* parent)
{
    auto* field = new TADOIBStringField(owner);
    // The cast gives null for no parent or one of another class, and the field is then returned
    // with no data set given to it here.
    if (const auto* query = qobject_cast<TADOIBQuery*>(parent))
        field->SetDataSet(query->Query());
    return field;
}

using rtl::CountedUnit;
using rtl::NoUnitWork;
using vcl::ClassUnit;

void resetSignedIn()
{
    Gulvira::SignOut();
}

void resetChooser()
{
    // Drops the chooser, so that a later start of the unit does not find the one set before.
    Pesqlista::SetChooser(nullptr);
}

void registerQuery()
{
    vcl::RegisterClass<TADOIBQuery>("TADOIBQuery");
    // Goes through makeStringField, since creating the object is not enough: a field inside a
    // query must also be tied to that query's data set.
    vcl::RegisterClass("TADOIBStringField", &TADOIBStringField::staticMetaObject, &makeStringField);
}

void unregisterQuery()
{
    vcl::UnregisterClass("TADOIBStringField");
    vcl::UnregisterClass("TADOIBQuery");
}

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<"Consiste">::entry(),
    CountedUnit<"Gulvira", &NoUnitWork, &resetSignedIn>::entry(),
    ClassUnit<"Gul_msg", TMessages>::entry(),
    CountedUnit<"Adoibquery", &registerQuery, &unregisterQuery>::entry(),
    CountedUnit<"Dbgeral">::entry(),
    CountedUnit<"Pesqlista", &NoUnitWork, &resetChooser>::entry(),
    ClassUnit<"Numberedit", TNumberEdit>::entry(),
    ClassUnit<"Dateeditplus", TDateEditPlus>::entry(),
    // _db does not use the toolkit, so the data sources that lookup buttons name join the
    // classes here, with the button.
    ClassUnit<"Btnpesquisa", db::TDataSource, TBtnPesquisa>::entry(),
    ClassUnit<"Netconnection", TNetConnection>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace gul
