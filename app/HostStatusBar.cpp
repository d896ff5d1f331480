#include "HostStatusBar.h"

#include "ElidedLabel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

namespace {

// How wide the operator, branch and database stay whole, where room is short.
constexpr int kWholeSession = 420;

// Cut short where the bar has no room, so no text widens the frame.
ElidedLabel* namedLabel(const QString& name, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Who works where stays whole unless it is very long (a long path to the database).
ElidedLabel* sessionLabel(QWidget* parent)
{
    ElidedLabel* label = namedLabel(QStringLiteral("lblSessao"), parent);
    label->setWholeUpTo(kWholeSession);
    return label;
}

// An ODBC data source's name, but not a connection string ("DRIVER=…;PWD=…").
QString odbcSource(const QString& database)
{
    // Such a string may carry a password, so nothing of it is shown: the caller is left with the
    // kind alone, as in "SQL Server".
    if (database.contains(u'=') || database.contains(u';'))
        return {};
    return database;
}

QString joined(const QString& kind, const QString& where)
{
    return where.isEmpty() ? kind : QStringLiteral("%1 %2").arg(kind, where);
}

} // namespace

HostStatusBar::HostStatusBar(QWidget* parent)
    : QStatusBar(parent), message_(namedLabel(QStringLiteral("lblMensagem"), this)),
      openFolderButton_(new QToolButton(this)),
      chosen_(namedLabel(QStringLiteral("lblEscolhidos"), this)), session_(sessionLabel(this)),
      openFolder_([](const QUrl& folder) { QDesktopServices::openUrl(folder); })
{
    setObjectName(QStringLiteral("stbPrincipal"));
    message_->setText(QStringLiteral("Pronto"));
    openFolderButton_->setObjectName(QStringLiteral("btnAbrirPasta"));
    openFolderButton_->setText(QStringLiteral("Abrir pasta"));
    openFolderButton_->setAutoRaise(true);
    openFolderButton_->setFocusPolicy(Qt::NoFocus);
    openFolderButton_->hide();
    connect(openFolderButton_, &QToolButton::clicked, this, [this] {
        if (writtenFolder_.isValid())
            openFolder_(writtenFolder_);
    });
    // A message shown the plain way (a notice of the host's) goes where the host's own messages
    // stand, so it hides neither the chosen codes nor where the last file went.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            return;
        const QString shown = text; // the status bar's own, which clearing empties
        clearMessage();
        message_->setText(shown);
        openFolderButton_->hide();
    });
    addWidget(message_);
    addWidget(openFolderButton_);
    addWidget(chosen_, 1);
    addPermanentWidget(session_);
}

void HostStatusBar::ShowSession(const QString& operatorCode, const QString& branch,
                                const gul::DatabaseSettings& database)
{
    // One arg() call with three texts fills all the places in a single pass, so a "%1" inside a
    // database path is shown as it is and not replaced.
    session_->setText(QStringLiteral("Operador: %1 · Filial: %2 · Banco: %3")
                          .arg(operatorCode, branch, DescribeDatabase(database)));
}

void HostStatusBar::ShowFileWritten(const QString& path)
{
    // A relative path is resolved against the current folder at this moment: "out/r.pdf" under
    // /srv shows /srv/out/r.pdf, and the button will open /srv/out even if the current folder
    // changes later.
    const QFileInfo file(path);
    message_->setText(QStringLiteral("Arquivo gravado em %1")
                          .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
    writtenFolder_ = QUrl::fromLocalFile(file.absolutePath());
    openFolderButton_->setToolTip(QDir::toNativeSeparators(file.absolutePath()));
    openFolderButton_->show();
}

void HostStatusBar::ShowExportCancelled()
{
    showPlain(QStringLiteral("Exportação cancelada"));
}

void HostStatusBar::ShowReady()
{
    showPlain(QStringLiteral("Pronto"));
}

void HostStatusBar::showPlain(const QString& text)
{
    message_->setText(text);
    writtenFolder_.clear();
    openFolderButton_->hide();
}

void HostStatusBar::ShowChosen(const QString& summary)
{
    chosen_->setText(summary);
}

QString HostStatusBar::Message() const
{
    return message_->text();
}

QString HostStatusBar::Chosen() const
{
    return chosen_->text();
}

QString HostStatusBar::Session() const
{
    return session_->text();
}

QString HostStatusBar::DescribeDatabase(const gul::DatabaseSettings& database)
{
    switch (database.dialect) {
    case gul::SqlDialect::Sqlite:
        return joined(QStringLiteral("SQLite"), QDir::toNativeSeparators(database.database));
    case gul::SqlDialect::InterBase: {
        // Host "db1", port 3050 and "/data/k.fdb" give "Firebird db1/3050:/data/k.fdb". Without a
        // host the port is left out as well and the path stands alone; a port of -1 adds nothing
        // to the host.
        QString server = database.hostName;
        if (!server.isEmpty() && database.port > 0)
            server += QStringLiteral("/%1").arg(database.port);
        const QString where = server.isEmpty()
                                  ? database.database
                                  : QStringLiteral("%1:%2").arg(server, database.database);
        return joined(QStringLiteral("Firebird"), where);
    }
    case gul::SqlDialect::SqlServer:
        return joined(QStringLiteral("SQL Server"), odbcSource(database.database));
    case gul::SqlDialect::Oracle:
        return joined(QStringLiteral("Oracle"), odbcSource(database.database));
    case gul::SqlDialect::PostgreSql:
        return joined(QStringLiteral("PostgreSQL"), odbcSource(database.database));
    case gul::SqlDialect::Generic:
        // Leaves the switch for the ODBC text below, which also serves a value that matches no
        // case.
        break;
    }
    return joined(QStringLiteral("ODBC"), odbcSource(database.database));
}
