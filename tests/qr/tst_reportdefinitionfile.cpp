/*
 * Checks that report definitions saved as JSON read back equal, and that faulty files, codes and
 * copies are refused with the expected reason or message. init() gives every case a new folder, in
 * which write() or save() then puts KSV714.json for load() to read. Two builders assemble whole
 * catalogs in memory and two more assemble JSON text, so that most faulty cases spell out little
 * more than their own fault. Errors about a file go through expectFailure(), which looks at both
 * the text and the reason of the error.
 */
#include "qr/DefinitionFileError.h"
#include "qr/ReportDefinitionFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using qr::DefinitionFileError;
using Reason = qr::DefinitionFileError::Reason;

// Lets a Reason travel inside a QVariant, which the "reason" column of faultyFileIsRefused_data()
// and its QFETCH need. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(qr::DefinitionFileError::Reason)

namespace {

// A report with every part the format has, so a round trip shows each of them survives.
qr::ReportCatalog fullCatalog()
{
    qr::ReportDefinition report;
    report.title = QStringLiteral("Rateio por empresa");
    report.orientation = qr::PageOrientation::Landscape;
    // Both queries take the same parameter, here as :DATVENIN and below as :datvenin. load()
    // refuses a report whose dialects differ in their parameters, and the case of the name does
    // not count as a difference. The line breaks in this text must survive the round trip too.
    report.queries.insert(QStringLiteral("sqlite"),
                          QStringLiteral("SELECT CDEMPRESA, VALOR\nFROM RATEIO\nWHERE DTVENC >= "
                                         ":DATVENIN\nORDER BY CDEMPRESA"));
    report.queries.insert(QStringLiteral("default"),
                          QStringLiteral("SELECT 1 AS VALOR WHERE :datvenin IS NOT NULL"));
    // The queries use only DATVENIN: a filter that neither query names, like CDEMPRESA or STATUS
    // here, is still accepted on loading.
    report.filter = {
        {QStringLiteral("DATVENIN"), QStringLiteral("Vencimento de"), qr::FieldFormat::Date, {}},
        {QStringLiteral("CDEMPRESA"), QStringLiteral("Empresas"), qr::FieldFormat::Codes,
         QStringLiteral("Todas")},
        {QStringLiteral("STATUS"),
         QStringLiteral("Status"),
         qr::FieldFormat::Text,
         QStringLiteral("Todas"),
         {},
         {{QStringLiteral("B"), QStringLiteral("Baixadas")},
          {QStringLiteral("A"), QStringLiteral("Em aberto")}}}};
    // The width of 32.5 would show a reader that rounds to whole numbers, and the accent in
    // "líquido" one that mixes up encodings.
    report.columns = {{QStringLiteral("CDEMPRESA"), QStringLiteral("Empresa"), 20.0,
                       qr::ColumnAlignment::Left, qr::FieldFormat::Text},
                      {QStringLiteral("VALOR"), QStringLiteral("Valor líquido"), 32.5,
                       qr::ColumnAlignment::Right, qr::FieldFormat::Money}};
    // These names hang together, and load() checks that they do: a subtotal must be a value
    // column, the chart's category must be a group's field or key, and the chart's values must be
    // subtotals of that group. Changing VALOR or CDEMPRESA in one place means changing it in the
    // others.
    report.groups = {{QStringLiteral("CDEMPRESA"),
                      QStringLiteral("Empresa"),
                      qr::FieldFormat::Text,
                      {QStringLiteral("VALOR")}}};
    report.totals = {QStringLiteral("VALOR")};
    report.chart = {QStringLiteral("CDEMPRESA"),
                    {QStringLiteral("VALOR")},
                    QStringLiteral("Valores por empresa")};
    return {QStringLiteral("KSV714"), {report}};
}

// The full report drilling into a copy of itself without its chart.
qr::ReportCatalog drillingCatalog()
{
    qr::ReportCatalog catalog = fullCatalog();
    // Copied before the drill is set below, so the detail itself drills no further.
    qr::ReportDefinition detail = catalog.reports[0];
    // The two titles must differ: a file may not hold the same title twice, and the drill finds
    // its target by title.
    detail.title = QStringLiteral("Rateio detalhado");
    detail.chart = {};
    // Group, target report and parameter. The first report has the group CDEMPRESA, and both
    // reports take DATVENIN because they share their queries, so all that load() asks of a drill
    // is met.
    catalog.reports[0].drill = {QStringLiteral("CDEMPRESA"), detail.title,
                                QStringLiteral("DATVENIN")};
    catalog.reports << detail;
    return catalog;
}

// The object stays open until the extra text is in, so that text must be empty or start with a
// comma: R"(, "totals": ["VALOR"])" becomes one more key after "columns".
QByteArray minimalReport(const QByteArray& extra)
{
    return R"({"title": "Simples", "query": {"sqlite": "SELECT 1 AS A"},
              "columns": [{"field": "A"}])" +
           extra + "}";
}

// Takes one report or several already joined by commas. The code must stay KSV714, the name
// write() gives the file, since load() refuses a file that declares another code.
QByteArray fileWith(const QByteArray& reports)
{
    return R"({"format": 1, "code": "KSV714", "reports": [)" + reports + "]}";
}

} // namespace

// A slot ending in _data fills a table, and the slot of the same name without the ending then runs
// once for each row of it.
class TestReportDefinitionFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and, where there is a table, before every row,
    // so no case sees a file that another one wrote.
    void init()
    {
        // Destroys the folder of the case before, files included, and makes a new one.
        folder_.emplace();
        QVERIFY(folder_->isValid());
        // The definitions sit one level down, which leaves folder_ itself as a place outside them
        // where codeCannotLeaveTheFolder() can put a file.
        reportDir_ = folder_->filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(reportDir_));
    }

    // Both catalogs carry the code KSV714, so the second save writes over the file of the first.
    // Were the old file kept, the second comparison would fail for want of the drill and the
    // second report.
    void savedCatalogReadsBackEqual()
    {
        const qr::ReportDefinitionFile files(reportDir_);
        for (const qr::ReportCatalog& saved : {fullCatalog(), drillingCatalog()}) {
            files.save(saved);
            QVERIFY(QFile::exists(QDir(reportDir_).filePath(QStringLiteral("KSV714.json"))));
            QCOMPARE(files.load(QStringLiteral("KSV714")), saved);
        }
    }

    // A column given as {"field": "A"} alone is labelled with its field name and comes out as
    // left-aligned text, and a report without an orientation is portrait.
    void minimalReportTakesDefaults()
    {
        // The empty argument adds no key, so the report closes right after its columns.
        write(fileWith(minimalReport({})));
        const qr::ReportCatalog catalog = qr::ReportDefinitionFile(reportDir_).load("KSV714");

        QCOMPARE(catalog.reports.size(), 1);
        const qr::ReportColumn& column = catalog.reports[0].columns[0];
        QCOMPARE(column.label, QStringLiteral("A"));
        QCOMPARE(column.format, qr::FieldFormat::Text);
        QCOMPARE(column.alignment, qr::ColumnAlignment::Left);
        QCOMPARE(catalog.reports[0].orientation, qr::PageOrientation::Portrait);
    }

    // The default alignment depends on the format: A is money and says nothing, so it goes right,
    // while B is money too but keeps the "center" it asks for.
    void moneyColumnsAlignRightUnlessTold()
    {
        write(fileWith(R"({"title": "V", "query": {"sqlite": "SELECT 1 AS A, 2 AS B"},
                          "columns": [{"field": "A", "format": "money"},
                                      {"field": "B", "format": "money", "align": "center"}]})"));
        const auto columns = qr::ReportDefinitionFile(reportDir_).load("KSV714").reports[0].columns;
        QCOMPARE(columns[0].alignment, qr::ColumnAlignment::Right);
        QCOMPARE(columns[1].alignment, qr::ColumnAlignment::Center);
    }

    // The array becomes one text with a line break between its items. Joined with nothing between
    // them, "SELECT A" and "FROM T" would run together as "SELECT AFROM T".
    void queryGivenAsLinesIsJoined()
    {
        write(fileWith(R"({"title": "L", "query": {"sqlite": ["SELECT A", "FROM T"]},
                          "columns": [{"field": "A"}]})"));
        const auto report = qr::ReportDefinitionFile(reportDir_).load("KSV714").reports[0];
        QCOMPARE(report.queryFor(QStringLiteral("sqlite")), QStringLiteral("SELECT A\nFROM T"));
    }

    // A dialect with a query of its own gets that one; "firebird" has none here and gets the one
    // stored under "default".
    void queryForFallsBackToDefault()
    {
        const qr::ReportDefinition report = fullCatalog().reports[0];
        QVERIFY(report.queryFor(QStringLiteral("sqlite")).startsWith("SELECT CDEMPRESA"));
        QCOMPARE(report.queryFor(QStringLiteral("firebird")),
                 QStringLiteral("SELECT 1 AS VALOR WHERE :datvenin IS NOT NULL"));

        qr::ReportDefinition onlySqlite = report;
        // Now only "sqlite" is left, so "firebird" has nothing to fall back on and the call must
        // throw, naming the dialect.
        onlySqlite.queries.remove(QStringLiteral("default"));
        try {
            onlySqlite.queryFor(QStringLiteral("firebird"));
            QFAIL("a dialect without a query was accepted");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("firebird")),
                     qPrintable(error.message()));
        }
    }

    // Each row holds the bytes of a whole file, the reason expected and a piece of the message.
    // The piece only has to occur somewhere in the message, so a row can stop before wording it
    // does not care about, as "danificado (linha 4" does.
    void faultyFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << QByteArray() << Reason::Empty << "está vazio";
        QTest::newRow("only blanks") << QByteArray(" \n\t\n") << Reason::Empty << "está vazio";
        // One byte over the limit and nothing but blanks. Blanks alone count as Empty in the row
        // above, so getting TooLarge here shows that the size is judged before the content.
        QTest::newRow("huge") << QByteArray(qr::ReportDefinitionFile::kMaxFileSize + 1, ' ')
                              << Reason::TooLarge << "grande demais";
        QTest::newRow("truncated") << QByteArray("{\n  \"code\": \"KSV714\",\n  \"reports\": [\n")
                                   << Reason::Damaged << "danificado (linha 4";
        // This parses as JSON but has an array at the top, which counts as Damaged, not as
        // Invalid.
        QTest::newRow("not an object") << QByteArray("[1, 2]") << Reason::Damaged << "objeto";
        QTest::newRow("other code") << QByteArray(R"({"code": "KSV999", "reports": []})")
                                    << Reason::Invalid << "declara o código \"KSV999\"";
        QTest::newRow("newer format")
            << QByteArray(R"({"format": 2, "code": "KSV714", "reports": []})") << Reason::Invalid
            << "versão de formato 2";
        // The misspelt key stands beside a correct "columns", so it is the only fault. A reader
        // that skipped unknown keys would silently drop whatever the writer of the file meant by
        // it.
        QTest::newRow("unknown key") << fileWith(minimalReport(R"(, "colums": [])"))
                                     << Reason::Invalid << "a chave \"colums\" não é conhecida";
        QTest::newRow("no title")
            << fileWith(R"({"query": {"sqlite": "SELECT 1"}, "columns": [{"field": "A"}]})")
            << Reason::Invalid << "relatório 1: falta a chave \"title\"";
        // Titles are compared without regard to case: "Simples" and "SIMPLES" are the same title.
        // Drills and copies look reports up by title, so two alike would be ambiguous.
        QTest::newRow("same title twice")
            << fileWith(minimalReport({}) + "," + minimalReport({}).replace("Simples", "SIMPLES"))
            << Reason::Invalid << "aparece em mais de um relatório";
        QTest::newRow("no query") << fileWith(R"({"title": "X", "columns": [{"field": "A"}]})")
                                  << Reason::Invalid << "falta a chave \"query\"";
        // A query of two blanks is empty too, though the key is there and its text is not of
        // length zero.
        QTest::newRow("empty query")
            << fileWith(R"({"title": "X", "query": {"sqlite": "  "}, "columns": [{"field": "A"}]})")
            << Reason::Invalid << "a consulta \"sqlite\" está vazia";
        QTest::newRow("no columns")
            << fileWith(R"({"title": "X", "query": {"sqlite": "SELECT 1"}, "columns": []})")
            << Reason::Invalid << "ao menos uma coluna";
        // Positions in the messages count from 1, so the first column is "coluna 1". Reports,
        // filters and groups are numbered the same way.
        QTest::newRow("unknown format")
            << fileWith(R"({"title": "X", "query": {"sqlite": "SELECT 1"},
                            "columns": [{"field": "A", "format": "currency"}]})")
            << Reason::Invalid << "coluna 1: \"format\" não aceita \"currency\"";
        QTest::newRow("negative width")
            << fileWith(R"({"title": "X", "query": {"sqlite": "SELECT 1"},
                            "columns": [{"field": "A", "width": -3}]})")
            << Reason::Invalid << "\"width\"";
        QTest::newRow("field with a space")
            << fileWith(R"({"title": "X", "query": {"sqlite": "SELECT 1"},
                            "columns": [{"field": "A B"}]})")
            << Reason::Invalid << "nome simples";
        // A has no format and is therefore text, which cannot be summed, even though the column
        // itself exists.
        QTest::newRow("subtotal of text")
            << fileWith(minimalReport(R"(, "groups": [{"field": "A", "subtotals": ["A"]}])"))
            << Reason::Invalid << "grupo 1: a coluna \"A\" não é de valor";
        // Common start of the chart cases, left open after "chart": so that each row adds the
        // chart and the brace that closes the report. Its one group has the field NOME, the key A
        // and V as its only subtotal; W is money as well but is not summed.
        const QByteArray money = R"({"title": "X", "query": {"sqlite": "SELECT 1"},
            "columns": [{"field": "A"}, {"field": "V", "format": "money"},
                        {"field": "W", "format": "money"}],
            "groups": [{"field": "NOME", "key": "A", "subtotals": ["V"]}], "chart": )";
        QTest::newRow("chart of no group")
            << fileWith(money + R"({"category": "B", "values": ["V"]}})") << Reason::Invalid
            << "gráfico: \"B\" não é o campo nem a chave de um grupo";
        // V is accepted and W is not: being a money column is not enough, because a chart takes
        // its values from the subtotals of its group.
        QTest::newRow("chart of a column the group does not sum")
            << fileWith(money + R"({"category": "NOME", "values": ["V", "W"]}})") << Reason::Invalid
            << "\"W\" não é um subtotal do grupo";
        // The category is the group's key A here, not its field NOME. Both are valid, so the empty
        // list is the only fault left.
        QTest::newRow("chart without values")
            << fileWith(money + R"({"category": "A", "values": []}})") << Reason::Invalid
            << "\"values\" deveria ter ao menos uma coluna";
        QTest::newRow("chart with an unknown key")
            << fileWith(money + R"({"category": "A", "values": ["V"], "kind": "pie"}})")
            << Reason::Invalid << "gráfico: a chave \"kind\" não é conhecida";
        // Builds a file of two reports. "Resumo" takes CDEMPRESA and STATUS, has the group A and
        // gets the drill under test; "Detalhe" gets the query passed in. The text after the drill
        // closes the first report and opens the second.
        const auto drilled = [](const QByteArray& drill, const QByteArray& detailQuery) {
            return fileWith(R"({"title": "Resumo", "query": {"sqlite":
                                    "SELECT 1 AS A WHERE :CDEMPRESA <> '' AND :STATUS = 'T'"},
                                "columns": [{"field": "A"}], "groups": [{"field": "A"}],
                                "drill": )" +
                            drill + R"(}, {"title": "Detalhe", "columns": [{"field": "A"}],
                                "query": {"sqlite": ")" +
                            detailQuery + R"("}})");
        };
        // Takes CDEMPRESA but not STATUS, so a drill on CDEMPRESA fits both reports and one on
        // STATUS fits the summary alone.
        const QByteArray detail = "SELECT 1 AS A WHERE :CDEMPRESA <> ''";
        QTest::newRow("drill to no report of the file")
            << drilled(R"({"group": "A", "report": "Outro", "parameter": "CDEMPRESA"})", detail)
            << Reason::Invalid
            << "relatório \"Resumo\", detalhe: \"Outro\" não é o título de outro relatório do "
               "arquivo";
        // A report is no target for its own drill, and the answer is the one given for an unknown
        // title. The message quotes the name as the drill writes it, "resumo", not as the title
        // has it.
        QTest::newRow("drill to itself")
            << drilled(R"({"group": "A", "report": "resumo", "parameter": "CDEMPRESA"})", detail)
            << Reason::Invalid << "\"resumo\" não é o título de outro relatório do arquivo";
        QTest::newRow("drill from no group")
            << drilled(R"({"group": "B", "report": "Detalhe", "parameter": "CDEMPRESA"})", detail)
            << Reason::Invalid << "detalhe: \"B\" não é o campo nem a chave de um grupo";
        // Neither query has CENTCUST, and the complaint is about the summary, whose query is
        // therefore checked before that of the detail.
        QTest::newRow("drill on a parameter the summary does not take")
            << drilled(R"({"group": "A", "report": "Detalhe", "parameter": "CENTCUST"})", detail)
            << Reason::Invalid << "detalhe: a consulta do relatório não usa o parâmetro CENTCUST";
        QTest::newRow("drill on a parameter the detail does not take")
            << drilled(R"({"group": "A", "report": "Detalhe", "parameter": "STATUS"})", detail)
            << Reason::Invalid << "a consulta de \"Detalhe\" não usa o parâmetro STATUS";
        // The drill itself is right, but the detail needs two parameters that the summary lacks.
        // They are listed by name, CDFILILANC before CENTCUST, though the query uses them the
        // other way round.
        QTest::newRow("drill into a detail that takes more than the summary has")
            << drilled(R"({"group": "A", "report": "Detalhe", "parameter": "CDEMPRESA"})",
                       detail + " AND :CENTCUST = 'T' AND :CDFILILANC = 'T'")
            << Reason::Invalid
            << "a consulta de \"Detalhe\" usa CDFILILANC, CENTCUST, que este relatório não recebe";
        QTest::newRow("drill with an unknown key")
            << drilled(R"({"group": "A", "report": "Detalhe", "parameter": "CDEMPRESA", "x": 1})",
                       detail)
            << Reason::Invalid << "detalhe: a chave \"x\" não é conhecida";
        QTest::newRow("drill without its report")
            << drilled(R"({"group": "A", "parameter": "CDEMPRESA"})", detail) << Reason::Invalid
            << "detalhe: falta a chave \"report\"";
        // A dialect whose query leaves a filter out would print it in the heading and not apply it.
        QTest::newRow("a dialect without a parameter the others take")
            << fileWith(R"({"title": "X", "columns": [{"field": "A"}], "query": {
                            "sqlite": "SELECT 1 AS A WHERE :STATUS = 'T' AND :CDFILILANC = 'T'",
                            "firebird": "SELECT 1 AS A FROM RDB$DATABASE WHERE :Status = 'T'"}})")
            << Reason::Invalid
            << "relatório 1: a consulta \"firebird\" não usa CDFILILANC, que a consulta \"sqlite\" "
               "usa";
        // Together with the row above this covers both directions, since the message first names
        // the query that lacks the parameter, then the one that has it. Above, :STATUS and :Status
        // count as one parameter, which leaves only CDFILILANC to report.
        QTest::newRow("a dialect with a parameter the others lack")
            << fileWith(R"({"title": "X", "columns": [{"field": "A"}], "query": {
                            "default": "SELECT 1 AS A WHERE :STATUS = 'T' AND :TVALOR = 'T'",
                            "sqlite": "SELECT 1 AS A WHERE :STATUS = 'T'"}})")
            << Reason::Invalid
            << "a consulta \"sqlite\" não usa TVALOR, que a consulta \"default\" usa";
        // The number 1 is refused and not turned into the text "1".
        QTest::newRow("filter values not texts")
            << fileWith(
                   minimalReport(R"(, "filter": [{"parameter": "STATUS", "values": {"B": 1}}])"))
            << Reason::Invalid << "filtro 1: o texto do valor \"B\" deveria ser um texto";
        QTest::newRow("total of no column") << fileWith(minimalReport(R"(, "totals": ["VALOR"])"))
                                            << Reason::Invalid << "\"VALOR\" não é uma coluna";
    }

    // Runs once per row above. The types given to QFETCH must be those of addColumn, or the test
    // aborts.
    void faultyFileIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(Reason, reason);
        QFETCH(QString, message);

        write(content);
        expectFailure([&] { qr::ReportDefinitionFile(reportDir_).load("KSV714"); }, reason,
                      message);
    }

    // Nothing is written first, so the folder is there but empty. The message has to show the full
    // path with the separators of the platform, just before a closing parenthesis.
    void missingFileNamesCodeAndFolder()
    {
        const QString path = QDir::toNativeSeparators(QDir(reportDir_).filePath("KSV714.json"));
        expectFailure([&] { qr::ReportDefinitionFile(reportDir_).load("KSV714"); }, Reason::Missing,
                      path + QStringLiteral(") não foi encontrado"));
    }

    // A code is a plain name, not a path, so separators, dots, blanks and the empty text are all
    // refused, whether or not they would really lead out of the folder.
    void codeCannotLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("parent") << "../outside";
        QTest::newRow("dots") << "..";
        QTest::newRow("absolute") << "/tmp/outside";
        QTest::newRow("subfolder") << "sub/KSV714";
        QTest::newRow("backslash") << "..\\outside";
        QTest::newRow("extension") << "outside.json";
        QTest::newRow("empty") << "";
        QTest::newRow("space") << "KSV 714";
        // Á is a letter but not an ASCII one, so a check by QChar::isLetter() would wrongly let
        // this code through.
        QTest::newRow("accent") << "KSVÁ";
        // K is a character that codes may contain, as KSV714 shows, so only the length of 65 can
        // be the fault here.
        QTest::newRow("too long") << QString(65, QLatin1Char('K'));
    }

    void codeCannotLeaveTheFolder()
    {
        QFETCH(QString, code);
        // A valid definition one level up: a code that escaped would read it.
        QFile outside(folder_->filePath(QStringLiteral("outside.json")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(R"({"code": "outside", "reports": []})");
        // Puts the content on disk before load() gets a chance to look for it.
        outside.close();

        const qr::ReportDefinitionFile files(reportDir_);
        // Loading and saving both turn the code into a file name, so each has to refuse it by
        // itself.
        expectFailure([&] { files.load(code); }, Reason::InvalidCode, "é inválido");
        qr::ReportCatalog catalog;
        catalog.code = code;
        expectFailure([&] { files.save(catalog); }, Reason::InvalidCode, "é inválido");
        // A refused save must leave nothing behind in the folder, neither a file nor a subfolder
        // such as "sub".
        QCOMPARE(QDir(reportDir_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    void newReportIsACopyUnderANewTitle()
    {
        const qr::ReportDefinitionFile files(reportDir_);
        files.save(fullCatalog());

        qr::ReportCatalog catalog = files.load("KSV714");
        // The source is found although its case differs, and the blanks around the new title are
        // dropped: "  Meu rateio " is stored as "Meu rateio".
        catalog.addCopy(QStringLiteral("rateio POR empresa"), QStringLiteral("  Meu rateio "));
        files.save(catalog);

        const qr::ReportCatalog reread = files.load("KSV714");
        QCOMPARE(reread.titles(), QStringList({"Rateio por empresa", "Meu rateio"}));
        // The copy goes after the existing reports. Once it has the source's title again the two
        // must compare equal, which shows that nothing but the title was changed.
        qr::ReportDefinition copy = reread.reports[1];
        copy.title = reread.reports[0].title;
        QCOMPARE(copy, reread.reports[0]);
    }

    // A title that differs only in case counts as taken, and one made of blanks counts as missing.
    void copyNeedsAFreeTitleAndAnExistingSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << "Rateio por empresa"
                               << "RATEIO POR EMPRESA"
                               << "Já existe";
        QTest::newRow("blank") << "Rateio por empresa"
                               << "   "
                               << "Informe o título";
        QTest::newRow("no source") << "Outro"
                                   << "Novo"
                                   << "\"Outro\" não existe";
    }

    void copyNeedsAFreeTitleAndAnExistingSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, title);
        QFETCH(QString, message);
        qr::ReportCatalog catalog = fullCatalog();
        try {
            catalog.addCopy(source, title);
            QFAIL("the copy was accepted");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // A refused copy must leave the catalog with the single report of fullCatalog(), not with
        // a half-made second one.
        QCOMPARE(catalog.reports.size(), 1);
    }

    // The folder "gone" is never created here, and save() is expected to fail with Unwritable and
    // not to make the folder itself.
    void saveIntoMissingFolderFailsAndSaysWhere()
    {
        const QString gone = folder_->filePath(QStringLiteral("gone"));
        expectFailure([&] { qr::ReportDefinitionFile(gone).save(fullCatalog()); },
                      Reason::Unwritable, "não pôde ser gravado");
    }

private:
    // Opening for writing alone empties any file already there. The QFile closes as the method
    // returns, so the bytes are on disk by the time the caller loads them.
    void write(const QByteArray& content)
    {
        QFile file(QDir(reportDir_).filePath(QStringLiteral("KSV714.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // Runs the action, which takes no arguments, and expects a DefinitionFileError; an exception
    // of an unrelated type is not caught here. The text is compared before the reason, so that an
    // unexpected error shows its whole message in the test log.
    template <typename Action>
    void expectFailure(Action action, Reason reason, const QString& message)
    {
        try {
            action();
            QFAIL("no error was raised");
        } catch (const DefinitionFileError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QCOMPARE(error.reason(), reason);
        }
    }

    // An optional, so that init() can replace the folder for each case. Destroying the
    // QTemporaryDir also deletes the folder from disk.
    std::optional<QTemporaryDir> folder_;
    QString reportDir_;
};

// Needs no display, as only files and texts are involved. The .moc include below is required
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestReportDefinitionFile)
#include "tst_reportdefinitionfile.moc"
