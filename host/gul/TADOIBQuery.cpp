#include "gul/TADOIBQuery.h"

#include "db/EDatabaseError.h"
#include "db/EServerSilent.h"
#include "vcl/Components.h"
#include "vcl/EventGuard.h"

#include <QEvent>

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

TADOIBQuery::TADOIBQuery(QObject* owner)
    : QObject(owner), query_(new RoutedSqlQuery(
                          this, [this] { RouteQuery(); },
                          [this](bool mayRetry) { return ReconnectIfLost(mayRetry); }))
{
    query_->setObjectName(QStringLiteral("Query"));
}

void TADOIBQuery::SetActive(bool active)
{
    if (vcl::IsLoading(this)) {
        openWhenLoaded_ = active;
        return;
    }
    if (active)
        Open();
    else
        Close();
}

void TADOIBQuery::SetADOConnection(TADOConnection* connection)
{
    Close();
    adoConnection_ = connection;
}

void TADOIBQuery::SetDataBase(TIBDatabase* database)
{
    Close();
    dataBase_ = database;
}

void TADOIBQuery::SetSQL(const rtl::AnsiStringList& lines)
{
    setVariant(sql_, lines);
}

void TADOIBQuery::SetSQL_ORACLE(const rtl::AnsiStringList& lines)
{
    setVariant(sqlOracle_, lines);
}

void TADOIBQuery::SetSQL_MSSQL(const rtl::AnsiStringList& lines)
{
    setVariant(sqlMsSql_, lines);
}

void TADOIBQuery::SetSQL_IB(const rtl::AnsiStringList& lines)
{
    setVariant(sqlIb_, lines);
}

void TADOIBQuery::setVariant(rtl::AnsiStringList& variant, const rtl::AnsiStringList& lines)
{
    Close();
    variant = lines;
    if (!paramCheck_)
        return;
    QStringList text;
    for (const rtl::AnsiStringList* each : {&sql_, &sqlOracle_, &sqlMsSql_, &sqlIb_}) {
        for (const rtl::AnsiString& line : *each)
            text.append(line.toUnicode());
    }
    params_.ParseSQL(text.join(u'\n'));
}

bool TADOIBQuery::event(QEvent* event)
{
    // A Qt event: a failure to open goes to the application's error handler, not into Qt.
    if (event->type() == vcl::LoadedEventType() && std::exchange(openWhenLoaded_, false))
        vcl::RunGuarded([this] { Open(); });
    return QObject::event(event);
}

TADOIBQuery::Route TADOIBQuery::ConnectedRoute() const
{
    if (adoConnection_ && adoConnection_->Connected())
        return {adoConnection_->ConnectionName(), adoConnection_->Dialect()};
    if (dataBase_ && dataBase_->Connected())
        return {dataBase_->ConnectionName(), SqlDialect::InterBase};
    throw db::EDatabaseError(
        QStringLiteral("%1: nenhuma conexão com o banco de dados está aberta.").arg(objectName()));
}

SqlDialect TADOIBQuery::ConnectedDialect() const
{
    return ConnectedRoute().dialect;
}

const rtl::AnsiStringList& TADOIBQuery::SqlOf(SqlDialect dialect) const
{
    const rtl::AnsiStringList* variant = &sql_;
    switch (dialect) {
    case SqlDialect::InterBase:
        variant = &sqlIb_;
        break;
    case SqlDialect::SqlServer:
        variant = &sqlMsSql_;
        break;
    case SqlDialect::Oracle:
        variant = &sqlOracle_;
        break;
    case SqlDialect::Generic:
    case SqlDialect::Sqlite:
    case SqlDialect::PostgreSql:
        break;
    }
    return variant->isEmpty() ? sql_ : *variant;
}

void TADOIBQuery::Open()
{
    query_->Open();
}

void TADOIBQuery::RouteQuery()
{
    const Route route = ConnectedRoute();
    if (route.dialect == SqlDialect::InterBase)
        dataBase_->Reconnect();
    else
        adoConnection_->Reconnect();
    query_->SetConnectionName(route.connectionName);
    // Parameters of an earlier text must not lend their values to this one.
    query_->SetParams(db::TParams());
    query_->SetSQL(SqlOf(route.dialect));
    query_->Params().AssignValues(params_);
}

bool TADOIBQuery::ReconnectIfLost(bool mayRetry)
{
    mayRetry = mayRetry && (!reconnectWhen_ || reconnectWhen_());
    const QString& ranOn = query_->ConnectionName();
    if (dataBase_ && ranOn == dataBase_->ConnectionName() && dataBase_->CloseIfLost()) {
        if (mayRetry && dataBase_->ReconnectAfterLoss())
            return true;
        throw db::EDatabaseError(dataBase_->LostMessage());
    }
    if (adoConnection_ && ranOn == adoConnection_->ConnectionName() &&
        adoConnection_->CloseIfLost()) {
        if (mayRetry && adoConnection_->ReconnectAfterLoss())
            return true;
        throw db::EDatabaseError(adoConnection_->LostMessage());
    }
    return false;
}

void TADOIBQuery::Close()
{
    query_->Close();
}

} // namespace gul
