/*
 * Reads a form definition in XML and checks that the objects made from it work together against a
 * SQLite database. init connects the shared data module first and then reads the definition, whose
 * references name that module's connections; cleanup takes both down in the opposite order. The
 * tests follow the result from plain property values, through the links between query, fields and
 * data source, to an open query whose rows pass through Pesqlista::PesquisaLista into a code list.
 * The last test reads a small definition of its own that asks for an open query.
 */
#include "GulTestEnvironment.h"
#include "ScreenDefinitionFile.h"
#include "SqliteTestDatabase.h"

#include "db/TDataSource.h"
#include "db/TField.h"
#include "gul/Dbgeral.h"
#include "gul/Pesqlista.h"
#include "gul/TADOIBQuery.h"
#include "gul/TADOIBStringField.h"
#include "gul/TMessages.h"
#include "gul/TNetConnection.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormReader.h"

#include <QTest>

using rtl::AnsiString;

namespace {

// The company lookup's components as the screen's own definition gives them (the query with its
// fields, its data source), beside messages and a remote connection of the test's own.
QString definition()
{
    // The two-argument form of arg fills %1 and %2 in one pass, so a percent sign followed by a
    // digit within the inserted XML is not taken for another place to fill.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<definition class="QObject" name="frmTeste">
  <component class="TMessages" name="msgPadrao">
    <property name="Messages">
      <item>Empresa|Empresa</item>
      <item>Empr_Ncad|Empresa não cadastrada</item>
    </property>
  </component>
%1
%2
  <component class="TNetConnection" name="netRatDespesa">
    <property name="ServerName">ksv71400.rdmRatDespesa</property>
    <property name="ThrowException">True</property>
  </component>
</definition>
)")
        .arg(testsupport::screenComponentXml(QStringLiteral("qryEmpresa")),
             testsupport::screenComponentXml(QStringLiteral("dtsEmpresa")));
}

// Searches the whole tree below root by object name and type. A component of that name but another
// type also gives null, and the warning tells which name was asked for.
template <typename T> T* component(QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no component %s", name);
    return found;
}

} // namespace

// A definition makes the query, its fields, its data source and the messages by class name and
// wires them to the shared data module; the query then runs and feeds the lookup.
class tst_QueryDefinition : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Takes the class name back before the environment stops, the reverse of initTestCase.
    void cleanupTestCase();
    void init();
    void cleanup();

    void theSettingsAreKeptAsGiven();
    void referencesReachTheDataModuleAndTheQuerysDataSet();
    void theTextsAreKeptLineByLine();
    void theQueryFeedsTheLookup();
    void aDefinitionThatOpensTheQueryOpensItOnceWired();

private:
    GulTestEnvironment environment_;
    testsupport::SqliteTestDatabase sqlite_;
    // Declared before form_, whose query refers to the module's connections, so the form is
    // destroyed first here too.
    std::unique_ptr<gul::TdtmDBGeral> module_;
    std::unique_ptr<QObject> form_;
};

void tst_QueryDefinition::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    environment_.start();
    // The data-access library has no part in the toolkit; the screen's package names the class.
    vcl::RegisterClass<db::TDataSource>("TDataSource");
}

void tst_QueryDefinition::cleanupTestCase()
{
    vcl::UnregisterClass("TDataSource");
    environment_.stop();
}

void tst_QueryDefinition::init()
{
    // The module has to exist before the definition is read, because the query's references to its
    // connections are looked up by name while reading.
    module_ = std::make_unique<gul::TdtmDBGeral>();
    module_->Connect({gul::SqlDialect::Sqlite, sqlite_.filePath(), {}, -1, {}}, QString());
    form_ = std::make_unique<QObject>();
    vcl::ReadDefinition(form_.get(), definition().toUtf8(), QStringLiteral("frmTeste"));
}

void tst_QueryDefinition::cleanup()
{
    // The form goes first: its query still refers to connections that the module owns.
    form_.reset();
    module_.reset();
}

void tst_QueryDefinition::theSettingsAreKeptAsGiven()
{
    const auto* query = component<gul::TADOIBQuery>(*form_, "qryEmpresa");
    QVERIFY(query);
    // Reading the definition must leave this query closed; the tests that need rows open it
    // themselves.
    QVERIFY(!query->Active());
    QCOMPARE(query->property("AutoCalcFields").toBool(), true);
    QCOMPARE(query->property("ADOCacheSize").toInt(), 1);
    QCOMPARE(query->property("ADOCursorLocation").value<gul::TCursorLocation>(), gul::clUseClient);
    QCOMPARE(query->property("ADOCursorType").value<gul::TCursorType>(), gul::ctKeyset);
    QCOMPARE(query->property("ADOEnableBCD").toBool(), false);
    QCOMPARE(query->property("ADOExecuteOptions").value<gul::TExecuteOptions>(),
             gul::TExecuteOptions());
    QCOMPARE(query->property("ADOFiltered").toBool(), false);
    QCOMPARE(query->property("ADOLockType").value<gul::TADOLockType>(), gul::ltReadOnly);
    QCOMPARE(query->property("ADOMarshalOptions").value<gul::TMarshalOption>(), gul::moMarshalAll);
    QCOMPARE(query->property("ADOMaxRecords").toInt(), 0);
    QCOMPARE(query->property("ParamCheck").toBool(), true);
    QCOMPARE(query->property("ADOPrepared").toBool(), false);
    QCOMPARE(query->property("CachedUpdates").toBool(), false);
    QVERIFY(query->property("Constraints").value<rtl::AnsiStringList>().isEmpty());
    QCOMPARE(query->property("ObjectView").toBool(), false);

    // The SQL text names this parameter as :P_CDEMPRESA, and the colon is not part of the
    // parameter's name.
    QCOMPARE(query->Params().Count(), 1);
    QCOMPARE(query->Params()[0].Name(), AnsiString("P_CDEMPRESA"));

    const auto* net = component<gul::TNetConnection>(*form_, "netRatDespesa");
    QVERIFY(net);
    QCOMPARE(net->ServerName(), AnsiString("ksv71400.rdmRatDespesa"));
    QVERIFY(net->ThrowException());

    const auto* code = component<gul::TADOIBStringField>(*form_, "qryEmpresaCDEMPRESA");
    QVERIFY(code);
    QCOMPARE(code->DisplayLabel().toUnicode(), QStringLiteral("Código"));
    // Two characters, the length of codes such as "02", which the lookup test expects.
    QCOMPARE(code->Size(), 2);
}

void tst_QueryDefinition::referencesReachTheDataModuleAndTheQuerysDataSet()
{
    auto* query = component<gul::TADOIBQuery>(*form_, "qryEmpresa");
    auto* source = component<db::TDataSource>(*form_, "dtsEmpresa");
    QVERIFY(query && source);
    QCOMPARE(query->ADOConnection(), module_->adcGeral());
    QCOMPARE(query->DataBase(), module_->dtbGeral());
    QCOMPARE(query->Transaction(), module_->ibtGeral());
    QCOMPARE(query->DataSource(), source);
    // The data source and the fields are tied to the data set that Query() returns, not to the
    // TADOIBQuery component itself, though the definition gives them the component.
    QCOMPARE(source->DataSet(), query->Query());
    QCOMPARE(component<db::TField>(*form_, "qryEmpresaCDEMPRESA")->DataSet(), query->Query());
    QCOMPARE(component<db::TField>(*form_, "qryEmpresaNMEMPRESA")->DataSet(), query->Query());
}

void tst_QueryDefinition::theTextsAreKeptLineByLine()
{
    const auto* query = component<gul::TADOIBQuery>(*form_, "qryEmpresa");
    QVERIFY(query);
    // The texts for the database dialects are separate lists with line counts of their own, so a
    // mix-up between them shows in the sizes.
    QCOMPARE(query->SQL().size(), 10);
    QCOMPARE(query->SQL().at(1), AnsiString("   CDEMPRESA,"));
    QCOMPARE(query->SQL().at(6), AnsiString("  (INSTR(:P_CDEMPRESA, CDEMPRESA)<>0 )"));
    // A line holding a single blank must survive reading, as must the leading blanks of the lines
    // above; trimming would change the text.
    QCOMPARE(query->SQL().last(), AnsiString(" "));
    QCOMPARE(query->SQL_ORACLE().size(), 9);
    QCOMPARE(query->SQL_ORACLE().last(), AnsiString("  CDEMPRESA"));
    QCOMPARE(query->SQL_MSSQL().size(), 10);
    QCOMPARE(query->SQL_IB().size(), 11);

    const auto* messages = component<gul::TMessages>(*form_, "msgPadrao");
    QVERIFY(messages);
    QCOMPARE(messages->Msg("Empr_Ncad").toUnicode(), QStringLiteral("Empresa não cadastrada"));
}

void tst_QueryDefinition::theQueryFeedsTheLookup()
{
    auto* query = component<gul::TADOIBQuery>(*form_, "qryEmpresa");
    QVERIFY(query);
    query->Close();
    // The condition INSTR(:P_CDEMPRESA, CDEMPRESA)<>0 keeps a row whose code occurs in this list.
    // In "_02__04_", 02 is found at position 2 and 04 at position 6, while a code that is not in
    // the list gives 0 and drops its row.
    query->ParamByName("P_CDEMPRESA").SetAsString(AnsiString("_02__04_"));
    query->Open();
    QVERIFY(!query->IsEmpty());
    // The field made by the definition reads the query's current row, which right after Open is
    // the first one.
    QCOMPARE(component<db::TField>(*form_, "qryEmpresaNMEMPRESA")->AsString().toUnicode(),
             QStringLiteral("Indústria Não-Ferrosos S/A"));

    QStringList offered;
    // Stands in for the user and picks every row it is offered. The scope is needed because the
    // call below passes no chooser, and offered is captured by reference so that it can be checked
    // afterwards.
    const Pesqlista::ScopedChooser chooser([&offered](const Pesqlista::Lookup& lookup) {
        QList<AnsiString> all;
        for (lookup.dataSet->First(); !lookup.dataSet->Eof(); lookup.dataSet->Next()) {
            all.append(lookup.dataSet->FieldByName(lookup.keyField)->AsString());
            offered.append(all.last().toUnicode());
        }
        // Wrapping the list in an optional marks it as a choice; an empty optional would mean a
        // cancelled one.
        return std::optional(all);
    });
    AnsiString list;
    Pesqlista::PesquisaLista(component<db::TDataSource>(*form_, "dtsEmpresa"),
                             AnsiString("CDEMPRESA"),
                             AnsiString::fromUtf8("Empresa|Empresa não cadastrada"), false, list);
    // The rows kept by the parameter come back as the chosen codes, so the list written equals the
    // parameter's value and could serve as the next one.
    QCOMPARE(offered, (QStringList{"02", "04"}));
    QCOMPARE(list, AnsiString("_02__04_"));
}

void tst_QueryDefinition::aDefinitionThatOpensTheQueryOpensItOnceWired()
{
    // A local form, so it is destroyed at the end of this test, before cleanup resets the module
    // its query is connected to.
    QObject form;
    // Active comes before the connection it needs, as a definition may write them.
    vcl::ReadDefinition(&form, R"(<definition class="QObject" name="frmAberta">
      <component class="TADOIBQuery" name="qryFilial">
        <property name="Active">True</property>
        <property name="SQL"><item>SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL</item></property>
        <property name="ADOConnection">dtmDBGeral.adcGeral</property>
      </component>
    </definition>)",
                        QStringLiteral("frmAberta"));
    const auto* query = component<gul::TADOIBQuery>(form, "qryFilial");
    QVERIFY(query);
    // Opening at the moment Active is read would find no connection set, so the reader must hold
    // the opening back until the references are in place.
    QVERIFY(query->Active());
    // The ORDER BY makes 0001 the first row, where the opened query stands.
    QCOMPARE(query->Query()->FieldByName("CDFILIAL")->AsString(), AnsiString("0001"));
}

QTEST_MAIN(tst_QueryDefinition)
#include "tst_querydefinition.moc"
