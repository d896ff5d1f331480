/*
 * Pairs each unit's name with the work done at its start and at its end, and hands the pairs out
 * as one constant table. Most of that work is registering component classes by name, and each
 * function that registers has a partner that removes the same names, so a class added to one needs
 * its line in the other. The units with state to clear do nothing at the start and reset it at the
 * end.
 */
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

void registerMessages()
{
    vcl::RegisterClass<TMessages>("TMessages");
}

void unregisterMessages()
{
    vcl::UnregisterClass("TMessages");
}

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

void registerNumberEdit()
{
    vcl::RegisterClass<TNumberEdit>("TNumberEdit");
}

void unregisterNumberEdit()
{
    vcl::UnregisterClass("TNumberEdit");
}

void registerDateEdit()
{
    vcl::RegisterClass<TDateEditPlus>("TDateEditPlus");
}

void unregisterDateEdit()
{
    vcl::UnregisterClass("TDateEditPlus");
}

// _db does not use the toolkit, so the data sources that lookup buttons name are registered
// here, with the button.
void registerLookupButton()
{
    vcl::RegisterClass<db::TDataSource>("TDataSource");
    vcl::RegisterClass<TBtnPesquisa>("TBtnPesquisa");
}

void unregisterLookupButton()
{
    // Removed in the reverse of the order in which they were registered.
    vcl::UnregisterClass("TBtnPesquisa");
    vcl::UnregisterClass("TDataSource");
}

void registerNetConnection()
{
    vcl::RegisterClass<TNetConnection>("TNetConnection");
}

void unregisterNetConnection()
{
    vcl::UnregisterClass("TNetConnection");
}

// Named arrays rather than literals, because each name is a template argument of CountedUnit and
// C++ does not accept a string literal there.
constexpr char kConsiste[] = "Consiste";
constexpr char kGulvira[] = "Gulvira";
constexpr char kGulMsg[] = "Gul_msg";
constexpr char kAdoibquery[] = "Adoibquery";
constexpr char kDbgeral[] = "Dbgeral";
constexpr char kPesqlista[] = "Pesqlista";
constexpr char kNumberedit[] = "Numberedit";
constexpr char kDateeditplus[] = "Dateeditplus";
constexpr char kBtnpesquisa[] = "Btnpesquisa";
constexpr char kNetconnection[] = "Netconnection";

// Consiste and Dbgeral pass the same two functions; only the name makes them two different
// CountedUnit types.
constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<kConsiste, &NoUnitWork, &NoUnitWork>::entry(),
    CountedUnit<kGulvira, &NoUnitWork, &resetSignedIn>::entry(),
    CountedUnit<kGulMsg, &registerMessages, &unregisterMessages>::entry(),
    CountedUnit<kAdoibquery, &registerQuery, &unregisterQuery>::entry(),
    CountedUnit<kDbgeral, &NoUnitWork, &NoUnitWork>::entry(),
    CountedUnit<kPesqlista, &NoUnitWork, &resetChooser>::entry(),
    CountedUnit<kNumberedit, &registerNumberEdit, &unregisterNumberEdit>::entry(),
    CountedUnit<kDateeditplus, &registerDateEdit, &unregisterDateEdit>::entry(),
    CountedUnit<kBtnpesquisa, &registerLookupButton, &unregisterLookupButton>::entry(),
    CountedUnit<kNetconnection, &registerNetConnection, &unregisterNetConnection>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace gul
