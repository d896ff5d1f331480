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

    // False for the commands that run without a window (help, version, --set-password,
    // --write-config): those need no display.
    static bool needsWindow(const QStringList& arguments);
    // Parses the application's arguments; --help, --version and an unknown option print and
    // exit. Throws rtl::Exception for a value an option cannot take.
    static HostOptions parse(const QCoreApplication& app);

private:
    static void describe(QCommandLineParser& parser);
};
