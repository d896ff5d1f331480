/*
 * Reads the command line, with one environment variable as a fallback, into a record of options
 * and refuses combinations that do not fit together. One table describes the options to every
 * parser made here, so the quick questions asked of a plain argument list and the full parse agree
 * on what is an option. Those questions answer a parse failure with a plain true or false. The
 * full parse needs the application object, throws on bad input and ends the process itself for
 * help and version.
 */
#include "HostOptions.h"

#include "HostSettings.h"
#include "UsageError.h"

#include "rtl/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Each option's name is written once, because describe() registers it and the lookups must use the
// same text: a parser asked about a name it was not given finds nothing.
const QString kConfig = QStringLiteral("config");
const QString kOpen = QStringLiteral("open");
const QString kSetPassword = QStringLiteral("set-password");
const QString kWriteConfig = QStringLiteral("write-config");
const QString kOperator = QStringLiteral("operator");
const QString kBranch = QStringLiteral("branch");
const QString kScript = QStringLiteral("script");
const QString kQuitWhenIdle = QStringLiteral("quit-when-idle");
const QString kWaitTimeout = QStringLiteral("wait-timeout");
const QString kFilter = QStringLiteral("filter");
const QString kReport = QStringLiteral("report");
const QString kPdf = QStringLiteral("pdf");
const QString kCsv = QStringLiteral("csv");
const QString kXlsx = QStringLiteral("xlsx");
// A day: longer than any report, shorter than a forgotten batch.
constexpr int kMaxWaitSeconds = 24 * 60 * 60;

QString description()
{
    return QStringLiteral(
        "Gestão empresarial: abre os módulos de tela, como o KSV71400 (Rateio de "
        "Despesas/Receitas).\n\n"
        "Ao iniciar, o operador entra com seu código, sua senha e a filial. Sem ninguém ao "
        "teclado (testes, execuções em lote), a entrada vem do ambiente: KSV_OPERATOR (ou "
        "--operator) e KSV_PASSWORD, com a filial de --branch.\n\n"
        "Variáveis de ambiente:\n"
        "  KSV_DB_PASSWORD   senha do usuário do servidor de banco de dados (sem ela, é "
        "pedida); nunca é gravada.\n"
        "  KSV_OPERATOR      operador que entra sem o diálogo de entrada.\n"
        "  KSV_PASSWORD      senha desse operador.\n"
        "  KSV_NEW_PASSWORD  nova senha para --set-password (sem ela, é lida do terminal "
        "duas vezes, sem eco).");
}

} // namespace

// An entry with a third string takes a value, which that string names in the help text;
// --quit-when-idle has none and is a plain flag. A new option needs its entry here and its reading
// in parse(). No entry sets a default, so an option left out reads as an empty string.
void HostOptions::describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(description());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {{QStringLiteral("c"), kConfig},
         QStringLiteral("Arquivo de configuração (padrão: %1).")
             .arg(HostSettings::defaultFileName()),
         QStringLiteral("arquivo")},
        {{QStringLiteral("o"), kOpen},
         QStringLiteral("Abre o módulo ao iniciar (ex.: PKG_KSV71400)."),
         QStringLiteral("módulo")},
        {kSetPassword,
         QStringLiteral("Define a senha do operador no banco de dados da configuração (nova "
                        "senha de KSV_NEW_PASSWORD ou do terminal) e termina."),
         QStringLiteral("operador")},
        {kWriteConfig,
         QStringLiteral("Cria um arquivo de configuração com os valores padrão, legível só "
                        "pelo dono, e termina."),
         QStringLiteral("arquivo")},
        {kOperator,
         QStringLiteral("Operador que entra sem o diálogo, com a senha de KSV_PASSWORD "
                        "(ou KSV_OPERATOR)."),
         QStringLiteral("operador")},
        {kBranch, QStringLiteral("Filial em que o operador entra (ex.: 0002)."),
         QStringLiteral("filial")},
        {kScript,
         QStringLiteral("Depois da entrada, executa as ações do script (abrir um módulo, clicar, "
                        "digitar, teclas, esperar janelas e arquivos) e termina."),
         QStringLiteral("arquivo")},
        {kWaitTimeout,
         QStringLiteral("Com --script, o tempo máximo de cada espera do script (janelas, "
                        "arquivos), em segundos; sem ela, cada espera dura o que o relatório "
                        "levar. A ação \"timeout\" do script muda esse tempo."),
         QStringLiteral("segundos")},
        {kFilter,
         QStringLiteral("Sem janela: aplica o filtro salvo do operador (--operator, senha de "
                        "KSV_PASSWORD) na tela de --open e grava o relatório no arquivo de --pdf, "
                        "--csv ou --xlsx; termina com 0 só com o arquivo completo, 1 se uma "
                        "verificação ou a execução falhar (o motivo na saída de erro), 2 se a "
                        "linha de comando estiver errada."),
         QStringLiteral("nome")},
        {kReport, QStringLiteral("Com --filter, o título do relatório (sem ela, o do filtro)."),
         QStringLiteral("título")},
        {kPdf, QStringLiteral("Com --filter, o arquivo PDF a gravar."), QStringLiteral("arquivo")},
        {kCsv, QStringLiteral("Com --filter, o arquivo CSV a gravar."), QStringLiteral("arquivo")},
        {kXlsx, QStringLiteral("Com --filter, a planilha XLSX a gravar."),
         QStringLiteral("arquivo")},
        {kQuitWhenIdle,
         QStringLiteral("Termina assim que, depois da entrada, a janela (e o módulo de --open) "
                        "estiver pronta e sem nada mais a fazer (para medir a partida); sem efeito "
                        "com --script.")},
    });
}

// False only for a command line that parses and asks for help, the version, a password change or a
// new configuration file. A filter run still gives true; runsFromFilter() is what tells it apart.
bool HostOptions::needsWindow(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    // A failure may be a Qt option (-platform, -style) that only QApplication takes away.
    if (!parser.parse(arguments))
        return true;
    // addHelpOption() registers both "help" and "help-all", so both are tested.
    return !(parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
             parser.isSet(QStringLiteral("version")) || parser.isSet(kSetPassword) ||
             parser.isSet(kWriteConfig));
}

// Any one of the five options is enough, even without --filter: "--pdf x" alone counts as such a
// run here, and checkFilterRun() refuses it later with its reason. A command line that does not
// parse gives false.
bool HostOptions::runsFromFilter(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments))
        return false;
    for (const QString& option : {kFilter, kReport, kPdf, kCsv, kXlsx})
        if (parser.isSet(option))
            return true;
    return false;
}

bool HostOptions::parses(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    return parser.parse(arguments);
}

// Works on the filled record, not on the parser, so it must run after every field is set. Without
// a filter it only makes sure that nothing depending on one was given; with a filter it asks for
// what the run needs, then rules out the other modes.
void HostOptions::checkFilterRun() const
{
    if (filter.isEmpty()) {
        if (output != Output::None || !report.isEmpty())
            throw UsageError(
                QStringLiteral("--pdf, --csv, --xlsx e --report valem só com --filter."));
        return;
    }
    // A name of blanks alone is not empty, so it passes the test above and is refused here.
    if (filter.trimmed().isEmpty())
        throw UsageError(QStringLiteral("--filter: dê o nome do filtro salvo."));
    if (module.isEmpty())
        throw UsageError(QStringLiteral("--filter precisa de --open com o módulo da tela "
                                        "(ex.: --open PKG_KSV71400)."));
    // The second test catches an option given with an empty value, such as --pdf "", which sets
    // the kind of output but names no file.
    if (output == Output::None || outputFile.isEmpty())
        throw UsageError(QStringLiteral("--filter precisa de um arquivo a gravar: --pdf, --csv "
                                        "ou --xlsx."));
    // The code may have come from KSV_OPERATOR, which parse() has already read by now.
    if (operatorCode.isEmpty())
        throw UsageError(QStringLiteral("--filter precisa do operador: --operator (ou "
                                        "KSV_OPERATOR)."));
    if (!script.isEmpty() || quitWhenIdle || !setPasswordFor.isEmpty() ||
        !writeConfigFile.isEmpty())
        throw UsageError(QStringLiteral("--filter não vai com --script, --quit-when-idle, "
                                        "--set-password nem --write-config."));
}

HostOptions HostOptions::parse(const QCoreApplication& app)
{
    QCommandLineParser parser;
    describe(parser);
    // parse() is used and not QCommandLineParser::process(), which would print the error and exit
    // by itself; this way the caller receives an exception.
    if (!parser.parse(app.arguments()))
        throw UsageError(QStringLiteral("%1 Veja --help.").arg(parser.errorText()));
    // showHelp() and showVersion() end the process and do not return, so nothing below runs for
    // these options.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    HostOptions options;
    options.configFile = parser.value(kConfig);
    options.module = parser.value(kOpen);
    options.setPasswordFor = parser.value(kSetPassword);
    options.writeConfigFile = parser.value(kWriteConfig);
    // The option wins whenever it is present, even with an empty value; the variable is read only
    // when the option was not given.
    options.operatorCode =
        parser.isSet(kOperator) ? parser.value(kOperator) : qEnvironmentVariable("KSV_OPERATOR");
    options.branch = parser.value(kBranch);
    options.script = parser.value(kScript);
    if (parser.isSet(kWaitTimeout)) {
        bool ok = false;
        options.waitTimeoutSeconds = parser.value(kWaitTimeout).toInt(&ok);
        // toInt() gives 0 on failure, and 0 is also a valid answer, so ok is what tells "abc" from
        // "0". The upper limit is 24 * 60 * 60 = 86400: that value is accepted and 86401 is not.
        if (!ok || options.waitTimeoutSeconds < 0 || options.waitTimeoutSeconds > kMaxWaitSeconds)
            throw rtl::Exception(
                QStringLiteral("--wait-timeout: \"%1\" não é um número de segundos de 0 a %2.")
                    .arg(parser.value(kWaitTimeout))
                    .arg(kMaxWaitSeconds));
    }
    options.quitWhenIdle = parser.isSet(kQuitWhenIdle);
    options.filter = parser.value(kFilter);
    options.report = parser.value(kReport);
    // Counts the different output options given. With "--pdf a --csv b" the loop runs through
    // both, leaves the CSV one in the record and counts 2, which is refused below. The same option
    // given twice counts once, and value() returns its last value.
    int outputs = 0;
    for (const auto& [name, output] : {std::pair{kPdf, Output::Pdf}, std::pair{kCsv, Output::Csv},
                                       std::pair{kXlsx, Output::Xlsx}}) {
        if (!parser.isSet(name))
            continue;
        ++outputs;
        options.output = output;
        options.outputFile = parser.value(name);
    }
    if (outputs > 1)
        throw UsageError(QStringLiteral("Dê só um de --pdf, --csv e --xlsx."));
    // Comes last because it compares fields filled all through this method, the operator and the
    // output among them.
    options.checkFilterRun();
    return options;
}
