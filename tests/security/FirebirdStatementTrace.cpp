/*
 * Runs fbtracemgr as a child process and turns its output into a list of the SQL statements this
 * process sent to Firebird. start must succeed before take is of use: it waits until the trace
 * shows a marker, a harmless SELECT with a numbered literal. Each take runs a fresh marker, waits
 * for it to appear, and parses what lies between the previous cut and the marker. The output
 * collects in output_, and taken_ is the byte offset up to which it has been handed out.
 */
#include "FirebirdStatementTrace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Every statement of every database, its text whole, its values up to 4000 characters.
const char kConfiguration[] = "database\n"
                              "{\n"
                              "\tenabled = true\n"
                              "\tlog_statement_prepare = true\n"
                              "\tlog_statement_start = true\n"
                              "\tmax_sql_length = 65535\n"
                              "\tmax_arg_length = 4000\n"
                              "\tmax_arg_count = 100\n"
                              "}\n";

// Limits each wait separately: the one in start and the one in waitFor, in milliseconds.
constexpr int kWaitMs = 15000;

// Permissions are narrowed to the owner before the contents go in, because one of the files holds
// the password. A short write counts as failure.
bool writeFile(const QString& fileName, const QByteArray& contents)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           file.write(contents) == contents.size();
}

// Both the statement run and the text searched for, so the two must stay identical. The closing
// quote keeps marker 1 from matching marker 12.
QString markerText(const QString& marker)
{
    return QStringLiteral("SELECT '%1' FROM RDB$DATABASE").arg(marker);
}

} // namespace

FirebirdStatementTrace::~FirebirdStatementTrace()
{
    if (manager_.state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after five seconds; the last wait lets the process end before its
    // QProcess is destroyed.
    manager_.terminate();
    if (!manager_.waitForFinished(5000))
        manager_.kill();
    manager_.waitForFinished(5000);
}

// Returns an empty string on success, otherwise the reason as text.
QString FirebirdStatementTrace::start(const QSqlDatabase& connection)
{
    if (!folder_.isValid())
        return QStringLiteral("no folder for the trace's files");
    const QString configuration = folder_.filePath(QStringLiteral("trace.conf"));
    const QString password = folder_.filePath(QStringLiteral("password"));
    if (!writeFile(configuration, kConfiguration) ||
        !writeFile(password, connection.password().toUtf8()))
        return QStringLiteral("cannot write the trace's files");
    // Error output joins output_, so the message for an early stop can quote it.
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    // The password is passed as a file name, which keeps it out of the process's argument list.
    manager_.start(
        QStringLiteral("fbtracemgr"),
        {QStringLiteral("-se"),
         QStringLiteral("%1/%2:service_mgr").arg(connection.hostName()).arg(connection.port()),
         QStringLiteral("-user"), connection.userName(), QStringLiteral("-fetch_password"),
         password, QStringLiteral("-start"), QStringLiteral("-name"),
         QStringLiteral("ksv-security-test"), QStringLiteral("-config"), configuration});
    if (!manager_.waitForStarted())
        return QStringLiteral("fbtracemgr did not start: ") + manager_.errorString();
    // The session starts a moment after the manager: a marker is run until the trace shows it.
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        // A new marker on each pass, since one run before the session began would not be traced.
        const QString marker = QStringLiteral("ksv-trace-%1").arg(++markers_);
        if (!runMarker(connection, marker))
            return QStringLiteral("the marker statement failed");
        manager_.waitForReadyRead(200);
        output_ += manager_.readAll();
        // Any marker shown will do: the trace lags behind the markers run.
        if (output_.contains("SELECT 'ksv-trace-")) {
            taken_ = output_.size();
            return {};
        }
        if (manager_.state() == QProcess::NotRunning)
            return QStringLiteral("fbtracemgr stopped: ") + QString::fromUtf8(output_);
    }
    return QStringLiteral("the trace never showed a statement");
}

// An empty list can mean no statements or a failed marker. On failure taken_ stays put, so a later
// successful call still covers those events.
QList<FirebirdStatementTrace::Statement>
FirebirdStatementTrace::take(const QSqlDatabase& connection)
{
    const QString marker = QStringLiteral("ksv-trace-%1").arg(++markers_);
    if (!runMarker(connection, marker) || !waitFor(markerText(marker)))
        return {};
    // Up to the marker's line: what the trace writes after it may be an event not yet whole.
    const qsizetype markerAt = output_.indexOf(markerText(marker).toUtf8(), taken_);
    const qsizetype lineEnd = output_.indexOf('\n', markerAt);
    const qsizetype end = lineEnd < 0 ? output_.size() : lineEnd + 1;
    QList<Statement> statements = statementsOfThisProcess(end);
    // If the marker shows up again in a later event, that event falls to the next call, where the
    // filter below drops it.
    taken_ = end;
    // The markers are the trace's own.
    statements.removeIf([](const Statement& statement) {
        return statement.text.startsWith(QStringLiteral("SELECT 'ksv-trace-"));
    });
    return statements;
}

bool FirebirdStatementTrace::runMarker(const QSqlDatabase& connection, const QString& marker) const
{
    QSqlQuery query(connection);
    return query.exec(markerText(marker));
}

bool FirebirdStatementTrace::waitFor(const QString& marker)
{
    const QDeadlineTimer deadline(kWaitMs);
    // The whole untaken part is searched each time, as a marker may arrive split over two reads.
    while (!output_.mid(taken_).contains(marker.toUtf8())) {
        if (deadline.hasExpired() || manager_.state() == QProcess::NotRunning)
            return false;
        manager_.waitForReadyRead(200);
        output_ += manager_.readAll();
    }
    return true;
}

// The trace's events, each opening with a time stamp and the event's name; those of a statement
// name the attachment's process as "path:pid" and hold "Statement N:", a rule, the text, then
// the values ("param0 = ...") or the time it took ("      2 ms").
QList<FirebirdStatementTrace::Statement>
FirebirdStatementTrace::statementsOfThisProcess(qsizetype end) const
{
    static const QRegularExpression eventLine(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\S+ \([^)]*\) (\w+)$)"));
    static const QRegularExpression parameterLine(QStringLiteral(R"(^param\d+ = (.*)$)"));
    static const QRegularExpression timeLine(QStringLiteral(R"(^\s+\d+ ms$)"));
    // The colon makes the match exact: for pid 123, a line ending in ":4123" does not count.
    const QString process = QStringLiteral(":%1").arg(QCoreApplication::applicationPid());

    QList<Statement> statements;
    const QStringList lines = QString::fromUtf8(output_.mid(taken_, end - taken_)).split(u'\n');
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QRegularExpressionMatch event = eventLine.match(lines[at]);
        if (!event.hasMatch())
            continue;
        const QString name = event.captured(1);
        // A prepare and a start are listed as separate entries, told apart by the event name.
        if (name != u"PREPARE_STATEMENT" && name != u"EXECUTE_STATEMENT_START")
            continue;
        qsizetype line = at + 1;
        bool ours = false;
        // Stops at the next event's header too, so an event cut short cannot claim its successor's
        // statement.
        for (; line < lines.size() && !lines[line].startsWith(QStringLiteral("Statement ")) &&
               !eventLine.match(lines[line]).hasMatch();
             ++line)
            ours = ours || lines[line].trimmed().endsWith(process);
        // An event without its statement (cut short) names none.
        if (line >= lines.size() || !lines[line].startsWith(QStringLiteral("Statement "))) {
            // Steps back one for the loop's increment: with the next header at 14, at becomes 13
            // and the loop resumes on 14.
            at = line - 1;
            continue;
        }
        // May point past the last line; the loop below then does not run and the text stays empty.
        line += 2; // the "Statement N:" line and the rule under it
        Statement statement{name, {}, {}};
        QStringList text;
        for (; line < lines.size() && !eventLine.match(lines[line]).hasMatch(); ++line) {
            const QRegularExpressionMatch parameter = parameterLine.match(lines[line]);
            if (parameter.hasMatch())
                statement.parameters.append(parameter.captured(1));
            else if (statement.parameters.isEmpty() && !timeLine.match(lines[line]).hasMatch())
                text.append(lines[line]);
        }
        statement.text = text.join(u'\n').trimmed();
        // Other processes' events are parsed as well, so that the scan moves past them, and only
        // then dropped.
        if (ours)
            statements.append(statement);
        at = line - 1;
    }
    return statements;
}
