// Outside text never becomes SQL: codes with quotes, SQL text, "%", "_" and accents, chosen in
// the real lookup dialogs or handed back by a chooser, typed into the lookups' filter or signed in
// as the operator, go through the real module to the real KSV714 reports on a real SQLite file.
// The report gives exactly the rows whose codes match literally, the tables stay as they were,
// and every statement SQLite ran is one of the known texts with its placeholders, the values
// reaching it bound.
#include "ScreenTestEnvironment.h"
#include "SqliteStatementLog.h"

#include "DialogAnswerer.h"

#include "db/SqlPlaceholders.h"
#include "gul/Pesqlista.h"
#include "gul/TADOIBQuery.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"
#include "qr/ReportDefinitionFile.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using Cli_ksv71400::TfrmRatDespesa;
using rtl::AnsiString;

namespace {

const QString kOperator = QStringLiteral("O'BRIEN");

// The operator's companies, as the host reads them at every activation of the screen.
const QString kOperatorCompanies = QStringLiteral(
    "SELECT CDEMPRESA FROM OPERADOR_EMPRESA\nWHERE CDOPERADOR = ?\nORDER BY CDEMPRESA");

// Codes that are SQL to a careless reader. Each title has its shares of branch and cost centre;
// the report lists one line per share as "company|title|branch".
struct Row {
    const char* table;
    QVariantList values;
};

QList<Row> fixtureRows()
{
    using L = QVariantList;
    return {
        {"EMPRESA", L{"'", "Aspas Ltda"}},
        {"EMPRESA", L{"%", "Cem Por Cento S/A"}},
        {"EMPRESA", L{QString::fromUtf8("É"), QString::fromUtf8("Ébano Comércio")}},
        {"EMPRESA", L{"'1", "'; DROP TABLE RATEIO; --"}},
        {"FILIAL", L{"'--", "Filial Aspas"}},
        {"FILIAL", L{"%", "Filial Por Cento"}},
        {"FILIAL", L{"_", "Filial Sublinhado"}},
        {"CENTCUST", L{"' OR", "1' OR '1'='1"}},
        {"CENTCUST", L{"_", "Sublinhado"}},
        {"CENTCUST", L{QString::fromUtf8("Ç%"), "Cedilha"}},
        {"OPERADOR", L{kOperator, "Operador Aspas", "N", QVariant(), 0, QVariant()}},
        {"OPERADOR_EMPRESA", L{kOperator, "'"}},
        {"OPERADOR_EMPRESA", L{kOperator, "%"}},
        {"OPERADOR_EMPRESA", L{kOperator, QString::fromUtf8("É")}},
        {"OPERADOR_EMPRESA", L{kOperator, "'1"}},
        {"OPERADOR_EMPRESA", L{kOperator, "01"}},
        {"TITULO", L{1, "'", "T1", "D", "2026-03-10", 100.0, "A", "Aluguel"}},
        {"TITULO", L{2, "%", "T2", "R", "2026-03-11", 200.0, "B", "Venda"}},
        {"TITULO", L{3, QString::fromUtf8("É"), "T3", "D", "2026-03-12", 300.0, "A", "Energia"}},
        {"TITULO", L{4, "'1", "T4", "D", "2026-03-13", 400.0, "P", "Frete"}},
        {"TITULO", L{5, "01", "T5", "D", "2026-03-14", 500.0, "A", "Material"}},
        {"RATEIO", L{1, 1, "'--", "' OR", 60.0, 60.0}},
        {"RATEIO", L{1, 2, "0001", "_", 40.0, 40.0}},
        {"RATEIO", L{2, 1, "%", "_", 100.0, 200.0}},
        {"RATEIO", L{3, 1, "_", QString::fromUtf8("Ç%"), 100.0, 300.0}},
        {"RATEIO", L{4, 1, "'--", "0100", 100.0, 400.0}},
        {"RATEIO", L{5, 1, "0001", "0100", 100.0, 500.0}},
    };
}

// Every row of every table, and the schema itself, as one text.
QString contentsOf(const QSqlDatabase& database)
{
    QString contents;
    QSqlQuery tables(database);
    if (!tables.exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")))
        return tables.lastError().text();
    QStringList names;
    while (tables.next()) {
        contents += tables.value(1).toString() + u'\n';
        if (!tables.value(1).toString().startsWith(QStringLiteral("CREATE TABLE")))
            continue;
        names.append(tables.value(0).toString());
    }
    for (const QString& name : names) {
        QSqlQuery rows(database);
        if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1, 2").arg(name)))
            return rows.lastError().text();
        while (rows.next()) {
            contents += name;
            for (int column = 0; column < rows.record().count(); ++column)
                contents += u'|' + rows.value(column).toString();
            contents += u'\n';
        }
    }
    return contents;
}

// Qt's SQLite driver hands SQLite each "?" as a numbered name (":0", ":1", ...).
QString asPrepared(QString text)
{
    static const QRegularExpression numbered(QStringLiteral(R"(:\d+\b)"));
    return text.replace(numbered, QStringLiteral("?"));
}

QString positional(const QString& sql)
{
    return db::ToPositional(sql, db::FindPlaceholders(sql));
}

QString textOf(const rtl::AnsiStringList& lines)
{
    QStringList text;
    for (const AnsiString& line : lines)
        text.append(line.toUnicode());
    return text.join(u'\n');
}

// A text as SQLite writes it into the expanded form of a statement: a quoted literal.
QString asLiteral(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// "company|title|branch" of each line of a CSV export of the report by cost centre.
QStringList shares(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file ") + path};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {QStringLiteral("no heading")};
    lines.removeFirst();
    QStringList found;
    // Each row starts with its cost centre's code and name, then the report's columns.
    for (const QString& line : lines) {
        const QStringList fields = line.split(u';');
        found.append(fields.value(2) + u'|' + fields.value(3) + u'|' + fields.value(6));
    }
    return found;
}

// One step in a lookup dialog: text typed over the filter, and whether the first row shown
// is then marked.
struct FilterStep {
    QString typed;
    bool mark = false;
};

} // namespace

class BoundValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void codesChosenInTheDialogsMatchOnlyThemselves();
    void anyListTextReachesTheReportAsData_data();
    void anyListTextReachesTheReportAsData();
    void anOperatorCodeIsOnlyData_data();
    void anOperatorCodeIsOnlyData();
    void aPastedValueIsOnlyData_data();
    void aPastedValueIsOnlyData();

private:
    // The host signed in as that operator, the fixture in its database, the real KSV714
    // definitions, the screen open on March 2026; the statement log runs from here on.
    void openScreen(const QString& operatorCode);
    void insertFixture();
    void clickRadio(vcl::TRadioButton* button);
    // Clicks the lookup button and performs the steps in the dialog, then OK; gives the rows
    // shown after each step ("code | name").
    QList<QStringList> lookUp(gul::TBtnPesquisa* button, const QList<FilterStep>& steps);
    // The report by cost centre exported to CSV through the screen's button and the file dialog.
    QStringList runReport();
    // A value that must have reached that statement bound.
    struct BoundValue {
        QString statement;
        QString value;
    };
    // Every statement run since the screen opened is a known text, none holds any of the texts
    // `notInSql`, each of `bound` reached its statement as a bound value, and every table holds
    // what it held.
    void checkStatements(const QStringList& notInSql, const QList<BoundValue>& bound);
    QStringList knownStatements() const;
    QString reportStatement() const;

    ScreenTestEnvironment environment_;
    TfrmRatDespesa* screen_ = nullptr;
    QTemporaryDir output_;
    QString contentsBefore_;
};

void BoundValuesTest::initTestCase()
{
    SqliteStatementLog::instance().install();
    QVERIFY(output_.isValid());
}

void BoundValuesTest::cleanup()
{
    SqliteStatementLog::instance().take();
    environment_.stop();
    screen_ = nullptr;
}

void BoundValuesTest::openScreen(const QString& operatorCode)
{
    QCOMPARE(environment_.start({AnsiString::fromUnicode(operatorCode), AnsiString("0001"), false}),
             QString());
    const QString definitions = environment_.reportDirectory() + QStringLiteral("/KSV714.json");
    QFile::remove(definitions);
    QVERIFY(QFile::copy(QStringLiteral(KSV_SOURCE_DIR "/reports/KSV714.json"), definitions));
    insertFixture();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(SqliteStatementLog::instance().follow(environment_.hostDatabase()));
    contentsBefore_ = contentsOf(environment_.hostDatabase());

    SqliteStatementLog::instance().start();
    screen_ = environment_.open();
    QVERIFY(screen_);
    QVERIFY(screen_->ChosenReport());
    QCOMPARE(screen_->ChosenReport()->title,
             QStringLiteral("Rateio de Despesas/Receitas por Centro de Custo"));
    for (auto [edit, digits] :
         {std::pair{screen_->depDtVenIni, "01032026"}, {screen_->depDtVenFim, "31032026"}}) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QString::fromLatin1(digits));
    }
    QTest::mouseClick(screen_->nedValorFim, Qt::LeftButton);
}

void BoundValuesTest::insertFixture()
{
    for (const Row& row : fixtureRows()) {
        QSqlQuery insert(environment_.hostDatabase());
        QStringList marks;
        for (qsizetype i = 0; i < row.values.size(); ++i)
            marks.append(QStringLiteral("?"));
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                   .arg(QLatin1String(row.table), marks.join(u", "))));
        for (const QVariant& value : row.values)
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(QLatin1String(row.table) + QStringLiteral(": ") +
                                           insert.lastError().text()));
    }
}

void BoundValuesTest::clickRadio(vcl::TRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QList<QStringList> BoundValuesTest::lookUp(gul::TBtnPesquisa* button,
                                           const QList<FilterStep>& steps)
{
    QList<QStringList> shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !QTest::qWaitForWindowActive(dialog))
            return;
        auto* filter = dialog->findChild<QLineEdit*>(QStringLiteral("edtFiltro"));
        auto* grid = dialog->findChild<QTableView*>(QStringLiteral("grdLista"));
        for (const FilterStep& step : steps) {
            filter->setFocus();
            QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(filter, step.typed);
            QStringList rows;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                rows.append(grid->model()->index(row, 0).data().toString() + QStringLiteral(" | ") +
                            grid->model()->index(row, 1).data().toString());
            shown.append(rows);
            if (step.mark && !rows.isEmpty()) {
                QTest::keyClick(filter, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Space);
            }
        }
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    return shown;
}

QStringList BoundValuesTest::runReport()
{
    static int runs = 0;
    const QString path = output_.filePath(QStringLiteral("rateio-%1.csv").arg(++runs));
    DialogAnswerer answerer;
    answerer.setFileName(path);
    QTest::mouseClick(screen_->btnCsv, Qt::LeftButton);
    if (!environment_.messages().texts().isEmpty())
        return environment_.messages().texts();
    return shares(path);
}

QStringList BoundValuesTest::knownStatements() const
{
    QStringList known{kOperatorCompanies};
    for (const gul::TADOIBQuery* query :
         {screen_->qryEmpresa, screen_->qryFilialRat, screen_->qryCCusto})
        known.append(positional(textOf(query->SQL())));
    const qr::ReportCatalog catalog =
        qr::ReportDefinitionFile(environment_.reportDirectory()).load(QStringLiteral("KSV714"));
    for (const qr::ReportDefinition& report : catalog.reports)
        known.append(positional(report.queryFor(QStringLiteral("sqlite"))));
    return known;
}

void BoundValuesTest::checkStatements(const QStringList& notInSql, const QList<BoundValue>& bound)
{
    const QList<SqliteStatementLog::Statement> statements = SqliteStatementLog::instance().take();
    QVERIFY(!statements.isEmpty());
    const QStringList known = knownStatements();
    QList<BoundValue> unseen = bound;
    for (const SqliteStatementLog::Statement& statement : statements) {
        QVERIFY2(known.contains(asPrepared(statement.text)), qPrintable(statement.text));
        for (const QString& text : notInSql)
            QVERIFY2(!statement.text.contains(text), qPrintable(statement.text));
        unseen.removeIf([&statement](const BoundValue& value) {
            return asPrepared(statement.text) == value.statement &&
                   statement.expanded.contains(asLiteral(value.value));
        });
    }
    for (const BoundValue& value : unseen)
        QVERIFY2(false, qPrintable(QStringLiteral("never bound: ") + value.value));
    QCOMPARE(contentsOf(environment_.hostDatabase()), contentsBefore_);
}

QString BoundValuesTest::reportStatement() const
{
    return positional(screen_->ChosenReport()->queryFor(QStringLiteral("sqlite")));
}

// The real dialogs: text typed into the filter finds only rows that hold it as it is, and the
// codes marked reach the report, which gives only their rows.
void BoundValuesTest::codesChosenInTheDialogsMatchOnlyThemselves()
{
    openScreen(kOperator);
    if (QTest::currentTestFailed())
        return;
    if (QTest::currentTestFailed())
        return;
    clickRadio(screen_->rbtListaEmp);
    const QList<QStringList> companies =
        lookUp(screen_->btnEmpresa, {{QStringLiteral("' OR '1'='1")},
                                     {QStringLiteral("%")},
                                     {QStringLiteral("'; DROP")},
                                     {QStringLiteral("Aspas"), true},
                                     {QString::fromUtf8("Ébano"), true}});
    QCOMPARE(companies, (QList<QStringList>{{},
                                            {QStringLiteral("% | Cem Por Cento S/A")},
                                            {QStringLiteral("'1 | '; DROP TABLE RATEIO; --")},
                                            {QStringLiteral("' | Aspas Ltda")},
                                            {QString::fromUtf8("É | Ébano Comércio")}}));

    clickRadio(screen_->rbtListaFilialRat);
    const QList<QStringList> branches =
        lookUp(screen_->btnFilialRat, {{QStringLiteral("_")}, {QStringLiteral("Aspas"), true}});
    QCOMPARE(branches, (QList<QStringList>{{QStringLiteral("_ | Filial Sublinhado")},
                                           {QStringLiteral("'-- | Filial Aspas")}}));

    clickRadio(screen_->rbtListaCCusto);
    const QList<QStringList> costCentres =
        lookUp(screen_->btnCCusto, {{QStringLiteral("1' OR '1'='1"), true}});
    QCOMPARE(costCentres, QList<QStringList>{{QStringLiteral("' OR | 1' OR '1'='1")}});

    QCOMPARE(runReport(), QStringList{QStringLiteral("'|T1|'--")});
    checkStatements({}, {{kOperatorCompanies, kOperator},
                         {reportStatement(), QString::fromUtf8("_'__É_")},
                         {reportStatement(), QStringLiteral("_'--_")},
                         {reportStatement(), QStringLiteral("_' OR_")}});
}

void BoundValuesTest::anyListTextReachesTheReportAsData_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("shares");

    const QString drop = QStringLiteral("'; DROP TABLE RATEIO; --");
    const QString always = QStringLiteral("1' OR '1'='1");
    QTest::newRow("company: a statement after a quote") << "company" << drop << QStringList{};
    QTest::newRow("company: an always-true condition") << "company" << always << QStringList{};
    QTest::newRow("company: a lone quote") << "company"
                                           << "'" << QStringList{"'|T1|'--", "'|T1|0001"};
    QTest::newRow("company: a percent sign") << "company"
                                             << "%" << QStringList{"%|T2|%"};
    QTest::newRow("company: an accent")
        << "company" << QString::fromUtf8("É") << QStringList{QString::fromUtf8("É|T3|_")};
    QTest::newRow("branch: an always-true condition") << "branch" << always << QStringList{};
    QTest::newRow("branch: an underscore") << "branch"
                                           << "_" << QStringList{QString::fromUtf8("É|T3|_")};
    QTest::newRow("branch: a comment after a quote")
        << "branch"
        << "'--" << QStringList{"'|T1|'--", "'1|T4|'--"};
    QTest::newRow("cost centre: a statement after a quote")
        << "costCentre" << drop << QStringList{};
    QTest::newRow("cost centre: a percent sign alone") << "costCentre"
                                                       << "%" << QStringList{};
    QTest::newRow("cost centre: an accent and a percent sign")
        << "costCentre" << QString::fromUtf8("Ç%") << QStringList{QString::fromUtf8("É|T3|_")};
}

// Whatever text a lookup hands back as a code reaches the report bound, and matches only a code
// that is that text.
void BoundValuesTest::anyListTextReachesTheReportAsData()
{
    QFETCH(QString, group);
    QFETCH(QString, code);
    QFETCH(QStringList, shares);

    openScreen(kOperator);
    if (QTest::currentTestFailed())
        return;
    const Pesqlista::ScopedChooser chooser(
        [&code](const Pesqlista::Lookup&) -> std::optional<QList<AnsiString>> {
            return QList<AnsiString>{AnsiString::fromUnicode(code)};
        });
    vcl::TRadioButton* list = screen_->rbtListaCCusto;
    gul::TBtnPesquisa* button = screen_->btnCCusto;
    if (group == u"company") {
        list = screen_->rbtListaEmp;
        button = screen_->btnEmpresa;
    } else if (group == u"branch") {
        list = screen_->rbtListaFilialRat;
        button = screen_->btnFilialRat;
    }
    clickRadio(list);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(runReport(), shares);
    checkStatements(code.size() > 3 ? QStringList{code} : QStringList{},
                    {{reportStatement(), u'_' + code + u'_'}});
}

void BoundValuesTest::anOperatorCodeIsOnlyData_data()
{
    QTest::addColumn<QString>("operatorCode");

    QTest::newRow("an always-true condition") << QStringLiteral("X' OR '1'='1");
    QTest::newRow("a statement after a quote") << QStringLiteral("'; DROP TABLE OPERADOR; --");
    QTest::newRow("a pattern") << QStringLiteral("%");
}

// A signed-in operator code that is SQL text sees no company: its companies are looked up with
// the code bound, and the report, with every company of the operator's, gives no line.
void BoundValuesTest::anOperatorCodeIsOnlyData()
{
    QFETCH(QString, operatorCode);
    openScreen(operatorCode);
    if (QTest::currentTestFailed())
        return;
    clickRadio(screen_->rbtListaEmp);
    QTest::mouseClick(screen_->btnEmpresa, Qt::LeftButton);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Empresa não cadastrada")});
    environment_.messages().clear();
    clickRadio(screen_->rbtTodasEmp);

    QCOMPARE(runReport(), QStringList{});
    checkStatements(operatorCode.size() > 3 ? QStringList{operatorCode} : QStringList{},
                    {{kOperatorCompanies, operatorCode}, {reportStatement(), QString()}});
}

void BoundValuesTest::aPastedValueIsOnlyData_data()
{
    QTest::addColumn<QString>("pasted");

    QTest::newRow("an always-true condition") << QStringLiteral("1' OR '1'='1");
    QTest::newRow("a statement after a quote") << QStringLiteral("'; DROP TABLE TITULO; --");
}

// Text pasted into the first value edit goes to the report as the edit keeps it, bound, and
// never as SQL; the last value, a number, makes the range count.
void BoundValuesTest::aPastedValueIsOnlyData()
{
    QFETCH(QString, pasted);
    openScreen(kOperator);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(screen_->nedValorFim, Qt::LeftButton);
    QTest::keyClicks(screen_->nedValorFim, QStringLiteral("500,00"));
    QGuiApplication::clipboard()->setText(pasted);
    QTest::mouseClick(screen_->nedValorIni, Qt::LeftButton);
    QTest::keySequence(screen_->nedValorIni, QKeySequence::SelectAll);
    QTest::keySequence(screen_->nedValorIni, QKeySequence::Paste);

    // The shares in the report's order, with their titles' net values: those worth at least what
    // the first edit kept, up to 500,00, are listed.
    const QList<std::pair<QString, double>> shares{
        {"'|T1|'--", 100},  {"'1|T4|'--", 400}, {"01|T5|0001", 500},
        {"'|T1|0001", 100}, {"%|T2|%", 200},    {QString::fromUtf8("É|T3|_"), 300}};
    QStringList expected;
    for (const auto& [share, value] : shares) {
        if (value >= screen_->nedValorIni->GetNumber())
            expected.append(share);
    }
    QCOMPARE(runReport(), expected);
    // As the edit holds it once the focus has left it for the run button.
    const QString kept = screen_->nedValorIni->Text().toUnicode();
    checkStatements({pasted}, {{reportStatement(), kept}, {reportStatement(), "500,00"}});
}

QTEST_MAIN(BoundValuesTest)
#include "tst_boundvalues.moc"
