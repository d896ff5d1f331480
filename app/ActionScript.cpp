/*
 * Turns a script's text into a list of checked actions without running them. The reader takes the
 * file into memory under a size cap and walks it line by line, and a line that is neither blank
 * nor a comment is matched against a fixed table of verbs. The verb's entry in that table decides
 * how the rest of the line is cut into arguments. The first bad line ends the read with an
 * exception, so the caller gets the complete list or none.
 */
#include "ActionScript.h"

#include "InputFileCheck.h"

#include "rtl/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// How many words an action takes before its last argument takes the rest of the line.
struct Verb {
    QString name;
    int minimum;
    int maximum;
};

const QList<Verb>& verbs()
{
    static const QList<Verb> known{
        {QStringLiteral("open"), 1, 1},        {QStringLiteral("click"), 1, 1},
        {QStringLiteral("type"), 1, 2},        {QStringLiteral("key"), 1, 2},
        {QStringLiteral("wait-window"), 1, 1}, {QStringLiteral("wait-file"), 1, 1},
        {QStringLiteral("wait-rows"), 1, 1},   {QStringLiteral("timeout"), 1, 1},
        {QStringLiteral("echo"), 0, 1},        {QStringLiteral("quit"), 0, 0},
    };
    return known;
}

// Values put in are not scanned again, so one that itself holds "${X}" stays as it is. An unset
// variable becomes empty text. For "a${X}b" with X=1 the loop adds "a" and "1", moves from to 5,
// and the return adds "b".
QString expandEnvironment(const QString& text)
{
    static const QRegularExpression variable(QStringLiteral(R"(\$\{([A-Za-z_][A-Za-z0-9_]*)\})"));
    QString expanded;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : variable.globalMatch(text)) {
        expanded += text.mid(from, match.capturedStart() - from);
        expanded += qEnvironmentVariable(qPrintable(match.captured(1)));
        from = match.capturedEnd();
    }
    return expanded + text.mid(from);
}

// "type" and "key" name a component only when their first word holds a dot ("form.component").
QStringList splitArguments(const Verb& verb, const QString& rest)
{
    if (verb.maximum == 0 || rest.isEmpty())
        return {};
    if (verb.maximum == 1)
        return {rest};
    // "form.edit two words" gives "form.edit" and "two words", while "two words" stays one
    // argument. Without a blank, left(-1) is the whole text and the test below returns it uncut.
    const qsizetype blank = rest.indexOf(u' ');
    const QString first = rest.left(blank);
    if (blank < 0 || !first.contains(u'.'))
        return {rest};
    return {first, rest.mid(blank + 1).trimmed()};
}

ScriptAction parseLine(const QString& text, int line)
{
    const qsizetype blank = text.indexOf(u' ');
    const QString name = text.left(blank);
    const QString rest = blank < 0 ? QString() : expandEnvironment(text.mid(blank + 1).trimmed());
    for (const Verb& verb : verbs()) {
        if (verb.name != name)
            continue;
        ScriptAction action{name, splitArguments(verb, rest), line};
        // "open" alone has no arguments against a minimum of 1 and is refused; "echo" alone
        // passes, its minimum being 0.
        if (action.arguments.size() < verb.minimum)
            throw rtl::Exception(QStringLiteral("Script, linha %1: faltam argumentos para \"%2\".")
                                     .arg(line)
                                     .arg(name));
        return action;
    }
    throw rtl::Exception(
        QStringLiteral("Script, linha %1: ação desconhecida \"%2\".").arg(line).arg(name));
}

} // namespace

QList<ScriptAction> ReadActionScript(const QString& fileName)
{
    if (const QString problem = RegularFileProblem(fileName); !problem.isEmpty())
        throw rtl::Exception(QStringLiteral("O script %1 %2.").arg(fileName, problem));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw rtl::Exception(QStringLiteral("Não foi possível ler o script %1.").arg(fileName));
    // One byte past the limit, so a file that grows while it is read is still caught.
    const QByteArray bytes = file.read(kMaxScriptFileSize + 1);
    if (bytes.size() > kMaxScriptFileSize)
        throw rtl::Exception(QStringLiteral("O script %1 é grande demais (mais de %2 MB).")
                                 .arg(fileName)
                                 .arg(kMaxScriptFileSize / (1024 * 1024)));
    QList<ScriptAction> actions;
    QTextStream in(bytes);
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the file.
    for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine().trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        actions.append(parseLine(text, line));
    }
    return actions;
}
