#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A list of actions that drive the host as a person would, without one: each line one action,
// "#" starts a comment, ${NAME} is the environment's NAME. The host knows no module: the script
// names what it opens and the components it touches ("form.component").
//
//   open MODULE              opens a module (its package name)
//   click COMPONENT          a left click at the centre of the component
//   type [COMPONENT] TEXT    the text typed, key by key, into the component (else the focus)
//   key [COMPONENT] KEYS     one key or chord ("Tab", "Space", "Ctrl+A"), into the focus
//   wait-window TITLE        waits for a visible window or MDI child of that title
//   wait-file PATH           waits for the file the steps before it write there, complete
//   wait-rows COUNT          waits for a report run under way that tells COUNT rows read or more
//   timeout SECONDS          bounds the waits that follow (0: each waits as long as it takes)
//   echo TEXT                prints the text
//   quit                     closes the host
struct ScriptAction {
    QString verb;
    QStringList arguments; // split on blanks, except the last of "type" and "echo"
    int line = 0;
};

// A script is a short text: anything larger is not one.
constexpr qint64 kMaxScriptFileSize = 1024 * 1024;

// Reads a script, which must be a regular file; throws rtl::Exception when it is not one, is too
// large, or  names an unknown action (with its line).
QList<ScriptAction> ReadActionScript(const QString& fileName);
