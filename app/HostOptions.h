#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;
class QCoreApplication;

// ksv-host's command line. No password is ever an option: they come from the environment
// (KSV_DB_PASSWORD, KSV_PASSWORD, KSV_NEW_PASSWORD) or a prompt.
struct HostOptions {
    QString configFile; // --config; empty: the user's own file, when there is one
    QString module;
    QString setPasswordFor;     // --set-password: the operator whose password is set
    QString writeConfigFile;    // --write-config: the new settings file
    QString operatorCode;       // --operator, else KSV_OPERATOR
    QString branch;             // --branch
    QString script;             // --script: the actions to perform once signed in
    int waitTimeoutSeconds = 0; // --wait-timeout: the script's waits' limit; 0: none
    bool quitWhenIdle = false;  // --quit-when-idle: closes once started and idle; not with --script
    // --filter: the operator's saved filter to run the opened screen's report with, to the file
    // of --pdf, --csv or --xlsx (exactly one), with no window; --report: the report's title,
    // else the filter's.
    QString filter;
    QString report;
    enum class Output { None, Pdf, Csv, Xlsx };
    Output output = Output::None;
    QString outputFile;

    // Nobody at the keyboard: a script or a run from a saved filter.
    bool withoutPerson() const { return !script.isEmpty() || !filter.isEmpty(); }

    // False for the commands that run without a window (help, version, --set-password,
    // --write-config): those need no display.
    static bool needsWindow(const QStringList& arguments);
    // True for a run from a saved filter (--filter, or an option that goes only with it), which
    // has no window on any display.
    static bool runsFromFilter(const QStringList& arguments);
    // False for a command line with an option the host does not know (which may be one of Qt's).
    static bool parses(const QStringList& arguments);
    // Parses the application's arguments; --help and --version print and exit. Throws
    // UsageError for an unknown option or options that do not go together, rtl::Exception for
    // a value an option cannot take.
    static HostOptions parse(const QCoreApplication& app);

private:
    static void describe(QCommandLineParser& parser);
    void checkFilterRun() const;
};
