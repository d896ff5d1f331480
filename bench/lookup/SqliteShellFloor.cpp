/*
 * Feeds one script to a sqlite3 process and turns the timer lines it prints into samples. The
 * parameters are set before the timer goes on, so the samples hold the query runs alone.
 */
#include "SqliteShellFloor.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString sqlLiteral(QString text)
{
    // Doubles each quote inside the text, so that D'Or becomes 'D''Or'.
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

std::optional<Samples> SqliteShellFloor::time(const QString& sql, const QVariantMap& params,
                                              int repetitions, QString& error) const
{
    QString script;
    for (auto param = params.cbegin(); param != params.cend(); ++param) {
        // The shell evaluates the value as SQL: the double quotes keep the literal's quotes.
        script += QStringLiteral(".parameter set :%1 \"%2\"\n")
                      .arg(param.key(), sqlLiteral(param.value().toString()));
    }
    script += QStringLiteral(".output /dev/null\n.timer on\n");
    for (int run = 0; run < repetitions; ++run)
        script += sql.trimmed() + QStringLiteral(";\n");

    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file_});
    if (!shell.waitForStarted()) {
        error = QStringLiteral("sqlite3 did not start (Debian package sqlite3)");
        return std::nullopt;
    }
    shell.write(script.toUtf8());
    // The end of its input is what makes the shell exit; without it the unlimited wait below would
    // not end.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString output = QString::fromUtf8(shell.readAllStandardOutput());
    static const QRegularExpression timing(
        QStringLiteral("Run Time: real [0-9.]+ user ([0-9.]+) sys ([0-9.]+)"));
    Samples samples;
    for (auto match = timing.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch run = match.next();
        // User and system seconds are added and made milliseconds: 0.012 and 0.003 give 15 ms.
        samples.add((run.captured(1).toDouble() + run.captured(2).toDouble()) * 1000);
    }
    // A run that failed leaves no timing line, so any other count than the one asked for fails the
    // whole measurement.
    if (samples.count() != repetitions) {
        error = QStringLiteral("sqlite3: %1").arg(QString::fromUtf8(shell.readAllStandardError()));
        return std::nullopt;
    }
    return samples;
}
