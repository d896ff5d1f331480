#pragma once

#include "db/TDataSource.h"
#include "db/TParams.h"
#include "db/TSqlQuery.h"
#include "gul/AdoTypes.h"
#include "gul/SqlDialect.h"
#include "gul/TADOConnection.h"
#include "gul/TIBDatabase.h"
#include "gul/TIBTransaction.h"
#include "rtl/AnsiString.h"

#include <QObject>

#include <functional>
#include <memory>

namespace gul {

// A query that runs either through the host's ADO connection or through its Firebird database,
// whichever of the two is connected, and carries its SQL in one text per dialect:
//
//   through DataBase (Firebird)         SQL_IB
//   through ADOConnection, SQL Server   SQL_MSSQL
//   through ADOConnection, Oracle       SQL_ORACLE
//   through ADOConnection, otherwise    SQL (SQLite, PostgreSQL, another ODBC source)
//
// A dialect whose text is empty runs SQL, so a query written once in standard SQL needs no
// variants. The ADO connection is taken when both are connected. Parameters are always bound.
// A query that fails because the server went away (Firebird, an ODBC source) says so, and the
// next query on that connection connects to it again.
//
// The records are read by the data set `Query`, which the query owns: a data source or a field
// of a definition names it as "<query>.Query" (a data source's DataSet "qryEmpresa.Query", a
// field's DataSet the same). The cursor and execution settings are kept as given.
class TADOIBQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool AutoCalcFields MEMBER autoCalcFields_)
    Q_PROPERTY(int ADOCacheSize MEMBER adoCacheSize_)
    Q_PROPERTY(gul::TADOConnection* ADOConnection READ ADOConnection WRITE SetADOConnection)
    Q_PROPERTY(gul::TCursorLocation ADOCursorLocation MEMBER adoCursorLocation_)
    Q_PROPERTY(gul::TCursorType ADOCursorType MEMBER adoCursorType_)
    Q_PROPERTY(bool ADOEnableBCD MEMBER adoEnableBCD_)
    Q_PROPERTY(gul::TExecuteOptions ADOExecuteOptions MEMBER adoExecuteOptions_)
    Q_PROPERTY(db::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ADOFiltered MEMBER adoFiltered_)
    Q_PROPERTY(gul::TADOLockType ADOLockType MEMBER adoLockType_)
    Q_PROPERTY(gul::TMarshalOption ADOMarshalOptions MEMBER adoMarshalOptions_)
    Q_PROPERTY(int ADOMaxRecords MEMBER adoMaxRecords_)
    Q_PROPERTY(bool ParamCheck MEMBER paramCheck_)
    Q_PROPERTY(bool ADOPrepared MEMBER adoPrepared_)
    Q_PROPERTY(bool CachedUpdates MEMBER cachedUpdates_)
    Q_PROPERTY(rtl::AnsiStringList Constraints MEMBER constraints_)
    Q_PROPERTY(gul::TIBDatabase* DataBase READ DataBase WRITE SetDataBase)
    Q_PROPERTY(bool ObjectView MEMBER objectView_)
    Q_PROPERTY(gul::TIBTransaction* Transaction READ Transaction WRITE SetTransaction)
    Q_PROPERTY(rtl::AnsiStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(rtl::AnsiStringList SQL_ORACLE READ SQL_ORACLE WRITE SetSQL_ORACLE)
    Q_PROPERTY(rtl::AnsiStringList SQL_MSSQL READ SQL_MSSQL WRITE SetSQL_MSSQL)
    Q_PROPERTY(rtl::AnsiStringList SQL_IB READ SQL_IB WRITE SetSQL_IB)
    Q_PROPERTY(db::TParams Params READ Params WRITE SetParams)
    Q_PROPERTY(db::TSqlQuery* Query READ Query CONSTANT)

public:
    explicit TADOIBQuery(QObject* owner = nullptr);
    ~TADOIBQuery() override;

    bool Active() const;
    // Given by a definition, takes effect once the definition is applied and the connections it
    // names are in place.
    void SetActive(bool active);

    TADOConnection* ADOConnection() const;
    void SetADOConnection(TADOConnection* connection);
    TIBDatabase* DataBase() const;
    void SetDataBase(TIBDatabase* database);
    TIBTransaction* Transaction() const;
    void SetTransaction(TIBTransaction* transaction);
    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);

    // With ParamCheck, setting a text makes the parameters those of the placeholders of all four
    // texts, in order of first appearance; one declared before keeps its type and value. So a
    // definition need not declare them: the texts do.
    const rtl::AnsiStringList& SQL() const;
    void SetSQL(const rtl::AnsiStringList& lines);
    const rtl::AnsiStringList& SQL_ORACLE() const;
    void SetSQL_ORACLE(const rtl::AnsiStringList& lines);
    const rtl::AnsiStringList& SQL_MSSQL() const;
    void SetSQL_MSSQL(const rtl::AnsiStringList& lines);
    const rtl::AnsiStringList& SQL_IB() const;
    void SetSQL_IB(const rtl::AnsiStringList& lines);

    // The declared parameters, whose values Open binds by name.
    const db::TParams& Params() const;
    void SetParams(const db::TParams& params);
    // Raises db::EDatabaseError naming the parameter when none is declared under that name.
    db::TParam& ParamByName(const QString& name);
    db::TParam& ParamByName(const rtl::AnsiString& name);

    db::TSqlQuery* Query() const;

    // Runs the text of the connected database's dialect with the parameters bound. Raises
    // db::EDatabaseError when no connection is connected or the database refuses the text.
    void Open();
    void Close();
    // True while closed, and when the open query has no row.
    bool IsEmpty() const;

    // Whether a connection found lost as the text failed may be opened again at once for a
    // second try (ReconnectIfLost); always unless this says otherwise, as a bound that cut the
    // connection of a server that did not answer does.
    void SetReconnectWhen(std::function<bool()> allowed);

    // The dialect Open would run in now; raises db::EDatabaseError as Open does without a
    // connected connection.
    SqlDialect ConnectedDialect() const;
    // The text Open runs for a dialect.
    const rtl::AnsiStringList& SqlOf(SqlDialect dialect) const;

protected:
    bool event(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d_;

    // The settings kept as given, published as MEMBER properties (which moc reads from the class
    // itself); nothing here acts on them.
    bool autoCalcFields_ = true;
    int adoCacheSize_ = 1;
    TCursorLocation adoCursorLocation_ = clUseClient;
    TCursorType adoCursorType_ = ctKeyset;
    bool adoEnableBCD_ = true;
    TExecuteOptions adoExecuteOptions_;
    bool adoFiltered_ = false;
    TADOLockType adoLockType_ = ltOptimistic;
    TMarshalOption adoMarshalOptions_ = moMarshalAll;
    int adoMaxRecords_ = 0;
    bool paramCheck_ = true;
    bool adoPrepared_ = false;
    bool cachedUpdates_ = false;
    rtl::AnsiStringList constraints_;
    bool objectView_ = false;
};

} // namespace gul
