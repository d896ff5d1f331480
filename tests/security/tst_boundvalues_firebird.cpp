// Outside text never becomes SQL on Firebird either: the real module on the Firebird server of the
// test fixture, an operator and companies whose codes are SQL to a careless reader (made inside a
// transaction the test rolls back), the company lookup through its InterBase text (the PARAM
// procedure) and the real KSV714 report run with code lists that are SQL text. The server's own
// trace (fbtracemgr) shows every statement this process prepared: each is a known text with its
// placeholders, none holds the input, and the input reached them as bound values.
#include "FirebirdStatementTrace.h"
#include "ScreenTestEnvironment.h"

#include "DialogAnswerer.h"

#include "db/AsideRead.h"
#include "db/SqlPlaceholders.h"
#include "gul/Pesqlista.h"
#include "gul/TADOIBQuery.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "qr/ReportDefinitionFile.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Cli_ksv71400::TfrmRatDespesa;
using rtl::AnsiString;
using Database = ScreenTestEnvironment::Database;

namespace {

const QString kOperator = QStringLiteral("O'BRIEN");

// The operator's companies, as the host reads them at every activation of the screen.
const QString kOperatorCompanies = QStringLiteral(
    "SELECT CDEMPRESA FROM OPERADOR_EMPRESA\nWHERE CDOPERADOR = ?\nORDER BY CDEMPRESA");

const QStringList kFixture{
    "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('''', 'Aspas Ltda')",
    "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('%', 'Cem Por Cento S/A')",
    "INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES ('''1', '''; DROP TABLE RATEIO; --')",
    "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, FLMODUFILI) "
    "VALUES ('O''BRIEN', 'Operador Aspas', 'N')",
    "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('O''BRIEN', '''')",
    "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('O''BRIEN', '%')",
    "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('O''BRIEN', '''1')",
    "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('O''BRIEN', '01')",
};

QString positional(const QString& sql)
{
    return db::ToPositional(sql, db::FindPlaceholders(sql)).trimmed();
}

QString textOf(const rtl::AnsiStringList& lines)
{
    QStringList text;
    for (const AnsiString& line : lines)
        text.append(line.toUnicode());
    return text.join(u'\n');
}

// The text a query runs on Firebird: its InterBase text, or its plain one when it has none.
QString firebirdText(const gul::TADOIBQuery& query)
{
    return positional(textOf(query.SQL_IB().isEmpty() ? query.SQL() : query.SQL_IB()));
}

// Qt's InterBase driver asks the system tables about each numeric column of a result it reads,
// with the table's name (empty for a computed column) and the column's, as the server gave them
// with the result, in the text: plain names, which can carry no input.
bool isDriversColumnQuestion(const QString& text)
{
    static const QRegularExpression question(QStringLiteral(
        R"(^select b\.RDB\$FIELD_PRECISION, b\.RDB\$FIELD_SCALE, b\.RDB\$FIELD_LENGTH, )"
        R"(a\.RDB\$NULL_FLAG FROM RDB\$RELATION_FIELDS a, RDB\$FIELDS b WHERE )"
        R"(b\.RDB\$FIELD_NAME = a\.RDB\$FIELD_SOURCE AND a\.RDB\$RELATION_NAME = '[A-Z0-9_$]*' )"
        R"(AND a\.RDB\$FIELD_NAME = '[A-Z0-9_$]*'$)"));
    return question.match(text).hasMatch();
}

int rowsOf(const QString& csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromUtf8(file.readAll())
                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                   .size()) -
           1;
}

} // namespace

class BoundValuesFirebirdTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsThatAreSqlTextReachTheServerBound_data();
    void listsThatAreSqlTextReachTheServerBound();

private:
    QStringList knownStatements() const;

    ScreenTestEnvironment environment_;
    TfrmRatDespesa* screen_ = nullptr;
    QTemporaryDir output_;
};

void BoundValuesFirebirdTest::init()
{
    QCOMPARE(environment_.start({AnsiString::fromUnicode(kOperator), AnsiString("0001"), false},
                                Database::Firebird),
             QString());
    const QString definitions = environment_.reportDirectory() + QStringLiteral("/KSV714.json");
    QFile::remove(definitions);
    QVERIFY(QFile::copy(QStringLiteral(KSV_SOURCE_DIR "/reports/KSV714.json"), definitions));
    QSqlDatabase database = environment_.hostDatabase();
    QVERIFY2(database.transaction(), qPrintable(database.lastError().text()));
    // The fixture's rows are this connection's alone: its lookups read on it.
    db::AsideRead::MarkUncommittedWork(database, true);
    QSqlQuery query(database);
    for (const QString& statement : kFixture)
        QVERIFY2(query.exec(statement), qPrintable(statement + u' ' + query.lastError().text()));
}

void BoundValuesFirebirdTest::cleanup()
{
    environment_.hostDatabase().rollback();
    db::AsideRead::MarkUncommittedWork(environment_.hostDatabase(), false);
    environment_.stop();
    screen_ = nullptr;
}

QStringList BoundValuesFirebirdTest::knownStatements() const
{
    QStringList known{kOperatorCompanies};
    for (const gul::TADOIBQuery* query :
         {screen_->qryEmpresa, screen_->qryFilialRat, screen_->qryCCusto})
        known.append(firebirdText(*query));
    const qr::ReportCatalog catalog =
        qr::ReportDefinitionFile(environment_.reportDirectory()).load(QStringLiteral("KSV714"));
    for (const qr::ReportDefinition& report : catalog.reports)
        known.append(positional(report.queryFor(QStringLiteral("firebird"))));
    return known;
}

void BoundValuesFirebirdTest::listsThatAreSqlTextReachTheServerBound_data()
{
    QTest::addColumn<QString>("companies");
    QTest::addColumn<QString>("branches");

    QTest::newRow("a statement after a quote, an always-true condition")
        << QStringLiteral("'; DROP TABLE RATEIO; --") << QStringLiteral("1' OR '1'='1");
    QTest::newRow("a quote, a comment") << QStringLiteral("'") << QStringLiteral("'--");
}

void BoundValuesFirebirdTest::listsThatAreSqlTextReachTheServerBound()
{
    QFETCH(QString, companies);
    QFETCH(QString, branches);
    FirebirdStatementTrace trace;
    const QString started = trace.start(environment_.hostDatabase());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    screen_ = environment_.open();
    QVERIFY(screen_);
    for (auto [edit, digits] :
         {std::pair{screen_->depDtVenIni, "01012026"}, {screen_->depDtVenFim, "31122026"}}) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QString::fromLatin1(digits));
    }
    QTest::mouseClick(screen_->rbtListaEmp, Qt::LeftButton, {},
                      QPoint(6, screen_->rbtListaEmp->height() / 2));
    QTest::mouseClick(screen_->rbtListaFilialRat, Qt::LeftButton, {},
                      QPoint(6, screen_->rbtListaFilialRat->height() / 2));

    // The real dialog first: it offers the operator's companies, read through PARAM.
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const QAbstractItemModel& model =
            *dialog->findChild<QTableView*>(QStringLiteral("grdLista"))->model();
        for (int row = 0; row < model.rowCount(); ++row)
            offered.append(model.index(row, 0).data().toString().trimmed() + QStringLiteral(" | ") +
                           model.index(row, 1).data().toString());
        dialog->reject();
    });
    QTest::mouseClick(screen_->btnEmpresa, Qt::LeftButton);
    QCOMPARE(offered,
             (QStringList{QStringLiteral("% | Cem Por Cento S/A"), QStringLiteral("' | Aspas Ltda"),
                          QStringLiteral("'1 | '; DROP TABLE RATEIO; --"),
                          QStringLiteral("01 | Comércio Paulista Ltda")}));

    // Then the lists as any text a lookup could hand back.
    {
        QString next = companies;
        const Pesqlista::ScopedChooser chooser(
            [&next](const Pesqlista::Lookup&) -> std::optional<QList<AnsiString>> {
                return QList<AnsiString>{AnsiString::fromUnicode(next)};
            });
        QTest::mouseClick(screen_->btnEmpresa, Qt::LeftButton);
        next = branches;
        QTest::mouseClick(screen_->btnFilialRat, Qt::LeftButton);
    }
    const QString csv = output_.filePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
    DialogAnswerer answerer;
    answerer.setFileName(csv);
    QTest::mouseClick(screen_->btnCsv, Qt::LeftButton);
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(rowsOf(csv), 0); // the fixture's titles are none

    const QList<FirebirdStatementTrace::Statement> statements =
        trace.take(environment_.hostDatabase());
    QVERIFY(!statements.isEmpty());
    const QStringList known = knownStatements();
    const QString report =
        positional(screen_->ChosenReport()->queryFor(QStringLiteral("firebird")));
    QStringList unseen{kOperator, u'_' + companies + u'_', u'_' + branches + u'_'};
    for (const FirebirdStatementTrace::Statement& statement : statements) {
        QVERIFY2(known.contains(statement.text) || isDriversColumnQuestion(statement.text),
                 qPrintable(statement.text));
        for (const QString& input : {companies, branches})
            QVERIFY2(input.size() < 4 || !statement.text.contains(input),
                     qPrintable(statement.text));
        for (const QString& parameter : statement.parameters)
            unseen.removeIf([&parameter](const QString& value) {
                return parameter.endsWith(u'"' + value + u'"');
            });
    }
    QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("never bound: ") + unseen.join(u' ')));
    QVERIFY(std::any_of(statements.begin(), statements.end(),
                        [&report](const auto& statement) { return statement.text == report; }));

    // The table the input names is still there.
    QSqlQuery tables(environment_.hostDatabase());
    QVERIFY2(tables.exec(QStringLiteral("SELECT COUNT(*) FROM RATEIO")),
             qPrintable(tables.lastError().text()));
}

QTEST_MAIN(BoundValuesFirebirdTest)
#include "tst_boundvalues_firebird.moc"
