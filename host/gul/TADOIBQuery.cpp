#include "gul/TADOIBQuery.h"

#include "db/EDatabaseError.h"
#include "db/EServerSilent.h"
#include "vcl/Components.h"
#include "vcl/EventGuard.h"

#include <QEvent>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace gul {

namespace {

// The query's data set takes the connected dialect's text, connection and parameters from its
// owner whenever it opens, so a lookup or a data source that opens the data set itself reads the
// same rows TADOIBQuery::Open would; a failure to run the text goes by the owner too.
// A connection found gone (a server restarted) is opened again, and the text run once more,
// before its first row.
class RoutedSqlQuery : public db::TSqlQuery {
public:
    RoutedSqlQuery(TADOIBQuery* owner, std::function<void()> route,
                   std::function<bool(bool)> failed)
        : db::TSqlQuery(owner), route_(std::move(route)), failed_(std::move(failed))
    {
    }

protected:
    void BeforeOpen() override { route_(); }
    QList<db::TFieldDef> OpenCursor() override
    {
        if (std::optional<QList<db::TFieldDef>> defs = openChecked(true))
            return *defs;
        return *openChecked(false);
    }

private:
    // Nothing when the connection was opened again for a second try.
    std::optional<QList<db::TFieldDef>> openChecked(bool mayRetry)
    {
        try {
            return db::TSqlQuery::OpenCursor();
        } catch (const db::EServerSilent&) {
            // Read aside, its server did not answer: asking it again here would hold the
            // window's thread as long again.
            throw;
        } catch (const db::EDatabaseError&) {
            if (!failed_(mayRetry))
                throw;
        }
        return std::nullopt;
    }

    std::function<void()> route_;
    std::function<bool(bool)> failed_;
};

} // namespace

struct TADOIBQuery::Private {
    struct Route {
        QString connectionName;
        SqlDialect dialect;
    };

    explicit Private(TADOIBQuery* owner);

    Route ConnectedRoute() const;
    // Gives the data set the connected dialect's text, the connection and the parameters.
    void RouteQuery();
    // The data set could not run its text. When the connection it ran on is lost and `mayRetry`,
    // it is opened again at once where it can be (SqlConnectionLink::ReconnectAfterLoss), and
    // true returned, for the text to run once more; where it cannot, the lost connection's own
    // message is raised. False when the connection is not lost: the failure stands.
    bool ReconnectIfLost(bool mayRetry);
    void setVariant(rtl::AnsiStringList& variant, const rtl::AnsiStringList& lines);

    TADOIBQuery* const q;
    db::TSqlQuery* query; // owned by q
    QPointer<TADOConnection> adoConnection;
    QPointer<TIBDatabase> dataBase;
    QPointer<TIBTransaction> transaction;
    QPointer<db::TDataSource> dataSource;
    rtl::AnsiStringList sql;
    rtl::AnsiStringList sqlOracle;
    rtl::AnsiStringList sqlMsSql;
    rtl::AnsiStringList sqlIb;
    db::TParams params;
    bool openWhenLoaded = false;
    std::function<bool()> reconnectWhen;
};

TADOIBQuery::Private::Private(TADOIBQuery* owner)
    : q(owner), query(new RoutedSqlQuery(
                    owner, [this] { RouteQuery(); },
                    [this](bool mayRetry) { return ReconnectIfLost(mayRetry); }))
{
    query->setObjectName(QStringLiteral("Query"));
}

TADOIBQuery::TADOIBQuery(QObject* owner) : QObject(owner), d_(std::make_unique<Private>(this))
{
}

TADOIBQuery::~TADOIBQuery() = default;

bool TADOIBQuery::Active() const
{
    return d_->query->Active();
}

void TADOIBQuery::SetActive(bool active)
{
    if (vcl::IsLoading(this)) {
        d_->openWhenLoaded = active;
        return;
    }
    if (active)
        Open();
    else
        Close();
}

TADOConnection* TADOIBQuery::ADOConnection() const
{
    return d_->adoConnection;
}

void TADOIBQuery::SetADOConnection(TADOConnection* connection)
{
    Close();
    d_->adoConnection = connection;
}

TIBDatabase* TADOIBQuery::DataBase() const
{
    return d_->dataBase;
}

void TADOIBQuery::SetDataBase(TIBDatabase* database)
{
    Close();
    d_->dataBase = database;
}

TIBTransaction* TADOIBQuery::Transaction() const
{
    return d_->transaction;
}

void TADOIBQuery::SetTransaction(TIBTransaction* transaction)
{
    d_->transaction = transaction;
}

db::TDataSource* TADOIBQuery::DataSource() const
{
    return d_->dataSource;
}

void TADOIBQuery::SetDataSource(db::TDataSource* source)
{
    d_->dataSource = source;
}

const rtl::AnsiStringList& TADOIBQuery::SQL() const
{
    return d_->sql;
}

void TADOIBQuery::SetSQL(const rtl::AnsiStringList& lines)
{
    d_->setVariant(d_->sql, lines);
}

const rtl::AnsiStringList& TADOIBQuery::SQL_ORACLE() const
{
    return d_->sqlOracle;
}

void TADOIBQuery::SetSQL_ORACLE(const rtl::AnsiStringList& lines)
{
    d_->setVariant(d_->sqlOracle, lines);
}

const rtl::AnsiStringList& TADOIBQuery::SQL_MSSQL() const
{
    return d_->sqlMsSql;
}

void TADOIBQuery::SetSQL_MSSQL(const rtl::AnsiStringList& lines)
{
    d_->setVariant(d_->sqlMsSql, lines);
}

const rtl::AnsiStringList& TADOIBQuery::SQL_IB() const
{
    return d_->sqlIb;
}

void TADOIBQuery::SetSQL_IB(const rtl::AnsiStringList& lines)
{
    d_->setVariant(d_->sqlIb, lines);
}

const db::TParams& TADOIBQuery::Params() const
{
    return d_->params;
}

void TADOIBQuery::SetParams(const db::TParams& params)
{
    d_->params = params;
}

db::TParam& TADOIBQuery::ParamByName(const QString& name)
{
    return d_->params.ParamByName(name);
}

db::TParam& TADOIBQuery::ParamByName(const rtl::AnsiString& name)
{
    return d_->params.ParamByName(name);
}

db::TSqlQuery* TADOIBQuery::Query() const
{
    return d_->query;
}

bool TADOIBQuery::IsEmpty() const
{
    return d_->query->IsEmpty();
}

void TADOIBQuery::SetReconnectWhen(std::function<bool()> allowed)
{
    d_->reconnectWhen = std::move(allowed);
}

void TADOIBQuery::Private::setVariant(rtl::AnsiStringList& variant,
                                      const rtl::AnsiStringList& lines)
{
    q->Close();
    variant = lines;
    if (!q->paramCheck_)
        return;
    QStringList text;
    for (const rtl::AnsiStringList* each : {&sql, &sqlOracle, &sqlMsSql, &sqlIb}) {
        for (const rtl::AnsiString& line : *each)
            text.append(line.toUnicode());
    }
    params.ParseSQL(text.join(u'\n'));
}

bool TADOIBQuery::event(QEvent* event)
{
    // A Qt event: a failure to open goes to the application's error handler, not into Qt.
    if (event->type() == vcl::LoadedEventType() && std::exchange(d_->openWhenLoaded, false))
        vcl::RunGuarded([this] { Open(); });
    return QObject::event(event);
}

TADOIBQuery::Private::Route TADOIBQuery::Private::ConnectedRoute() const
{
    if (adoConnection && adoConnection->Connected())
        return {adoConnection->ConnectionName(), adoConnection->Dialect()};
    if (dataBase && dataBase->Connected())
        return {dataBase->ConnectionName(), SqlDialect::InterBase};
    throw db::EDatabaseError(QStringLiteral("%1: nenhuma conexão com o banco de dados está aberta.")
                                 .arg(q->objectName()));
}

SqlDialect TADOIBQuery::ConnectedDialect() const
{
    return d_->ConnectedRoute().dialect;
}

const rtl::AnsiStringList& TADOIBQuery::SqlOf(SqlDialect dialect) const
{
    const rtl::AnsiStringList* variant = &d_->sql;
    switch (dialect) {
    case SqlDialect::InterBase:
        variant = &d_->sqlIb;
        break;
    case SqlDialect::SqlServer:
        variant = &d_->sqlMsSql;
        break;
    case SqlDialect::Oracle:
        variant = &d_->sqlOracle;
        break;
    case SqlDialect::Generic:
    case SqlDialect::Sqlite:
    case SqlDialect::PostgreSql:
        break;
    }
    return variant->isEmpty() ? d_->sql : *variant;
}

void TADOIBQuery::Open()
{
    d_->query->Open();
}

void TADOIBQuery::Private::RouteQuery()
{
    const Route route = ConnectedRoute();
    if (route.dialect == SqlDialect::InterBase)
        dataBase->Reconnect();
    else
        adoConnection->Reconnect();
    query->SetConnectionName(route.connectionName);
    // Parameters of an earlier text must not lend their values to this one.
    query->SetParams(db::TParams());
    query->SetSQL(q->SqlOf(route.dialect));
    query->Params().AssignValues(params);
}

bool TADOIBQuery::Private::ReconnectIfLost(bool mayRetry)
{
    mayRetry = mayRetry && (!reconnectWhen || reconnectWhen());
    const QString& ranOn = query->ConnectionName();
    if (dataBase && ranOn == dataBase->ConnectionName() && dataBase->CloseIfLost()) {
        if (mayRetry && dataBase->ReconnectAfterLoss())
            return true;
        throw db::EDatabaseError(dataBase->LostMessage());
    }
    if (adoConnection && ranOn == adoConnection->ConnectionName() && adoConnection->CloseIfLost()) {
        if (mayRetry && adoConnection->ReconnectAfterLoss())
            return true;
        throw db::EDatabaseError(adoConnection->LostMessage());
    }
    return false;
}

void TADOIBQuery::Close()
{
    d_->query->Close();
}

} // namespace gul
