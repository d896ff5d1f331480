/*
 * Checks how placeholders are found in SQL text and how the parameter list built from them
 * behaves, with no database involved. Parsing SQL yields a list of parameters, which the tests
 * then look up by name, fill, parse again or copy from one list to another. The value tests take a
 * single parameter through a chain of setters and compare its type, null state, bound variant and
 * text at each stage. Each test function builds its own objects, so their order is free, but the
 * rows of that value table depend on the order in which they are written.
 */
#include "db/EDatabaseError.h"
#include "db/SqlPlaceholders.h"
#include "db/TParams.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QTest>

using db::TParam;
using db::TParams;
using rtl::AnsiString;

namespace {

// Names come back in list order with their stored spelling, so one comparison checks count, order
// and letter case together.
QStringList namesOf(const TParams& params)
{
    QStringList names;
    for (const TParam& param : params)
        names.append(param.Name().toUnicode());
    return names;
}

} // namespace

class tst_Params : public QObject {
    Q_OBJECT

private slots:
    void placeholdersOfSql_data();
    void placeholdersOfSql();
    void positionalFormReplacesOnlyPlaceholders();
    void parsingAgainKeepsWhatParametersHold();
    void paramByNameIgnoresCaseAndNamesTheMissingOne();
    void parametersStayPutWhileOthersAreAdded();
    void assignValuesCopiesByName();
    void valuesAndWhatTheyBindAs_data();
    void valuesAndWhatTheyBindAs();
    void typesAreSetByName();
};

void tst_Params::placeholdersOfSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("in order") << "SELECT * FROM T WHERE B = :B AND A = :A" << QStringList{"B", "A"};
    // Four placeholders give two names: :INI matches Ini and :fim matches FIM, and the spelling
    // met first is the one kept.
    QTest::newRow("repeats once, case aside, first spelling")
        << "WHERE :Ini <= D AND D <= :FIM OR :INI IS NULL OR :fim IS NULL"
        << QStringList{"Ini", "FIM"};
    QTest::newRow("string literal") << "WHERE X = ':NOT' AND Y = :Y" << QStringList{"Y"};
    // The two quotes after "it" stand for one quote inside the literal, which therefore ends only
    // after :NOT.
    QTest::newRow("doubled quote stays in the literal")
        << "WHERE X = 'it''s :NOT' AND Y = :Y" << QStringList{"Y"};
    QTest::newRow("quoted identifier") << "SELECT \"A:B\" FROM T WHERE C = :C" << QStringList{"C"};
    QTest::newRow("line comment") << "SELECT 1 -- :NOT\nFROM T WHERE A = :A" << QStringList{"A"};
    QTest::newRow("block comment") << "SELECT /* :NOT\n:NOT2 */ :A FROM T" << QStringList{"A"};
    // A double colon is a cast, so ::text and ::int give no name, yet the :A directly before a
    // cast still counts.
    QTest::newRow("cast") << "SELECT :A::text, B::int FROM T" << QStringList{"A"};
    // A $$ body ends at the next $$, so the lone quote in it opens no literal. The $f$ body ends
    // only at $f$, so the apostrophe and the $$ within it are plain text.
    QTest::newRow("dollar-quoted bodies")
        << "SELECT $$ :NOT; 'x $$, $f$ it's :NOT $$ $f$ FROM T WHERE A = :A" << QStringList{"A"};
    // A dollar that follows a name character belongs to the name. If $A$ in RDB$A$ were read as an
    // opening tag, the rest of the text would be swallowed and both names lost.
    QTest::newRow("dollar inside a name")
        << "SELECT RDB$A$ FROM T WHERE B = :B$C AND A = :A" << QStringList{"B$C", "A"};
    // A body, literal or comment that is never closed runs to the end of the text; names found
    // before it are kept.
    QTest::newRow("unterminated body") << "WHERE A = :A AND $$ :NOT" << QStringList{"A"};
    QTest::newRow("no space around") << "VALUES(:A,:B)" << QStringList{"A", "B"};
    QTest::newRow("digits, underscore") << "WHERE A = :P_CDEMPRESA2" << QStringList{"P_CDEMPRESA2"};
    QTest::newRow("colon not followed by a name") << "SELECT a : b, ':' FROM T" << QStringList{};
    QTest::newRow("unterminated literal") << "WHERE A = 'abc :NOT" << QStringList{};
    QTest::newRow("unterminated comment") << "WHERE A = :A /* :NOT" << QStringList{"A"};
    QTest::newRow("the company query of InterBase")
        << "SELECT\n   CDEMPRESA,\n   NMEMPRESA\nFROM\n   EMPRESA,\n"
           "   PARAM(:P_CDEMPRESA) CDEMPRESA\nWHERE\n  (INSTR(CDEMPRESA.PARAM, CDEMPRESA)<>0 )\n"
           "ORDER BY\n  CDEMPRESA\n "
        << QStringList{"P_CDEMPRESA"};
}

void tst_Params::placeholdersOfSql()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);

    TParams params;
    params.ParseSQL(sql);
    QCOMPARE(namesOf(params), names);
    for (const TParam& param : params) {
        // Parsing gives names only; the type and the value come later from the setters.
        QCOMPARE(param.DataType(), db::ftUnknown);
        QVERIFY(param.IsNull());
    }
}

void tst_Params::positionalFormReplacesOnlyPlaceholders()
{
    // FindPlaceholders reports occurrences, not distinct names: :A and :a make two entries here,
    // where a parameter list would hold one. Positional binding goes by place, so each occurrence
    // needs its own question mark.
    const QString sql = "SELECT ':X', \"a:b\" /* :Y */ FROM T WHERE A = :A AND B = :a::int";
    const QList<db::SqlPlaceholder> placeholders = db::FindPlaceholders(sql);

    QCOMPARE(placeholders.size(), 2);
    QCOMPARE(db::ToPositional(sql, placeholders),
             QStringLiteral("SELECT ':X', \"a:b\" /* :Y */ FROM T WHERE A = ? AND B = ?::int"));
}

void tst_Params::parsingAgainKeepsWhatParametersHold()
{
    TParams params;
    params.ParseSQL("WHERE A = :A AND B = :B");
    params.ParamByName("A").SetAsString(AnsiString("um"));
    params.ParamByName("B").SetAsInteger(2);

    // The new text decides the order and adds C, while A and B are matched by name and carry their
    // values and types over.
    params.ParseSQL("WHERE C = :C AND B = :b AND A = :A");

    // The text now writes :b, but the parameter that was kept still has its old spelling B.
    QCOMPARE(namesOf(params), (QStringList{"C", "B", "A"}));
    QVERIFY(params[0].IsNull());
    QCOMPARE(params[1].AsInteger(), 2);
    QCOMPARE(params[1].DataType(), db::ftInteger);
    QCOMPARE(params[2].AsString(), AnsiString("um"));
}

void tst_Params::paramByNameIgnoresCaseAndNamesTheMissingOne()
{
    TParams params;
    TParam& created = params.CreateParam(db::ftString, AnsiString("DATVENIN"), db::ptInput);

    // Comparing addresses proves that the lookup returns the entry in the list and not a copy, so
    // setting a value through it reaches the list.
    QCOMPARE(&params.ParamByName("datvenin"), &created);
    QCOMPARE(&params.ParamByName(AnsiString("DatVenIn")), &created);
    // FindParam answers a missing name with null, whereas ParamByName throws.
    QCOMPARE(params.FindParam("DATVENFIN"), nullptr);

    try {
        params.ParamByName("DATVENFIN");
        QFAIL("a missing parameter was found");
    } catch (const db::EDatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("Parâmetro 'DATVENFIN' não encontrado"));
    }
}

void tst_Params::parametersStayPutWhileOthersAreAdded()
{
    TParams params;
    // This reference is used again after 1000 more parameters are added. Storage that moved its
    // elements while growing would leave it dangling.
    TParam& first = params.CreateParam(db::ftString, AnsiString("FIRST"), db::ptInput);
    for (int i = 0; i < 1000; ++i)
        params.CreateParam(db::ftInteger, AnsiString(std::to_string(i)), db::ptInput);

    first.SetAsString(AnsiString("still here"));
    QCOMPARE(params.Count(), 1001);
    QCOMPARE(params[0].AsString(), AnsiString("still here"));
    // FIRST sits at index 0, so the parameter named "999" is at index 1000 and the count is 1001.
    QCOMPARE(params[1000].Name(), AnsiString("999"));
}

void tst_Params::assignValuesCopiesByName()
{
    TParams filled;
    filled.CreateParam(db::ftUnknown, AnsiString("status"), db::ptUnknown)
        .SetAsString(AnsiString("T"));
    filled.CreateParam(db::ftUnknown, AnsiString("EXTRA"), db::ptUnknown).SetAsInteger(1);
    TParams target;
    target.ParseSQL("WHERE S = :STATUS AND V = :VALORINI");

    // Values go to parameters of the same name, case aside: status fills STATUS. EXTRA has no
    // partner and is not added, and VALORINI, absent from the source, stays null.
    target.AssignValues(filled);

    QCOMPARE(namesOf(target), (QStringList{"STATUS", "VALORINI"}));
    QCOMPARE(target[0].AsString(), AnsiString("T"));
    // The type travels with the value: parsing left it unknown, and SetAsString on the source had
    // made it a string.
    QCOMPARE(target[0].DataType(), db::ftString);
    QVERIFY(target[1].IsNull());
}

void tst_Params::valuesAndWhatTheyBindAs_data()
{
    QTest::addColumn<TParam>("param");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QString>("asString");

    const rtl::TDateTime afternoon = rtl::TDateTime::fromDateTime(
        QDateTime(QDate(2026, 2, 28), QTime(13, 45, 10, 123), Qt::UTC));
    // One parameter is changed step by step, and each row stores a copy of it as it stands then.
    // Moving a row or a setter changes what the later rows test.
    TParam param;

    QTest::newRow("never set") << param << int(db::ftUnknown) << QVariant() << QString();
    param.SetDataType(db::ftString);
    // The null is a typed one: the variant has no value but still says it would be a string.
    QTest::newRow("null text") << param << int(db::ftString)
                               << QVariant(QMetaType::fromType<QString>()) << QString();

    param.SetAsString(AnsiString::fromUtf8("Não"));
    QTest::newRow("text") << param << int(db::ftString) << QVariant(QStringLiteral("Não"))
                          << QStringLiteral("Não");

    param.SetAsString(AnsiString());
    // An empty text must bind as a value and not as NULL. The expected QString() still matches,
    // because Qt compares null and empty strings as equal.
    QTest::newRow("empty text is not null")
        << param << int(db::ftString) << QVariant(QString("")) << QString();

    param.SetAsDateTime(afternoon);
    QTest::newRow("date-time") << param << int(db::ftDateTime)
                               << QVariant(QDateTime(QDate(2026, 2, 28), QTime(13, 45, 10, 123),
                                                     Qt::UTC))
                               << QStringLiteral("2026-02-28T13:45:10.123Z");

    // Only the declared type changes here. The date-time held from the row before now binds as a
    // plain date, without its 13:45:10.123.
    param.SetDataType(db::ftDate);
    QTest::newRow("date-time declared a date")
        << param << int(db::ftDate) << QVariant(QDate(2026, 2, 28)) << QStringLiteral("2026-02-28");

    param.SetAsInteger(42);
    QTest::newRow("integer") << param << int(db::ftInteger) << QVariant(qint64{42})
                             << QStringLiteral("42");

    param.SetAsFloat(1.5);
    QTest::newRow("float") << param << int(db::ftFloat) << QVariant(1.5) << QStringLiteral("1.5");

    // Clear drops the 1.5 but leaves ftFloat, so the null that is bound has the type double.
    param.Clear();
    QTest::newRow("cleared keeps its type")
        << param << int(db::ftFloat) << QVariant(QMetaType::fromType<double>()) << QString();
}

void tst_Params::valuesAndWhatTheyBindAs()
{
    QFETCH(TParam, param);
    QFETCH(int, dataType);
    QFETCH(QVariant, bound);
    QFETCH(QString, asString);

    QCOMPARE(int(param.DataType()), dataType);
    const QVariant value = param.toSqlValue();
    QCOMPARE(value.isNull(), bound.isNull());
    // The types are compared separately because QVariant treats an int 42 and a qint64 42 as
    // equal.
    QCOMPARE(value.metaType(), bound.metaType());
    QCOMPARE(value, bound);
    QCOMPARE(param.IsNull(), bound.isNull());
    QCOMPARE(param.AsString().toUnicode(), asString);
}

void tst_Params::typesAreSetByName()
{
    // A form definition gives a parameter as `DataType = ftString; ParamType = ptUnknown`.
    TParam param;
    const QMetaObject& meta = TParam::staticMetaObject;
    const QMetaProperty dataType = meta.property(meta.indexOfProperty("DataType"));
    const QMetaProperty paramType = meta.property(meta.indexOfProperty("ParamType"));
    const QMetaProperty name = meta.property(meta.indexOfProperty("Name"));
    // An unknown property name gives index -1 and an invalid QMetaProperty, so this check has to
    // come before the writes.
    QVERIFY(dataType.isEnumType() && paramType.isEnumType() && name.isValid());

    // The key text becomes a number through the property's own enumerator. TParam is a gadget and
    // not a QObject, hence writeOnGadget.
    QVERIFY(dataType.writeOnGadget(&param, dataType.enumerator().keyToValue("ftString")));
    QVERIFY(paramType.writeOnGadget(&param, paramType.enumerator().keyToValue("ptOutput")));
    QVERIFY(name.writeOnGadget(&param, QVariant::fromValue(AnsiString("P_CDEMPRESA"))));

    QCOMPARE(param.DataType(), db::ftString);
    QCOMPARE(param.ParamType(), db::ptOutput);
    QCOMPARE(param.Name(), AnsiString("P_CDEMPRESA"));
    QCOMPARE(QByteArray(dataType.enumerator().valueToKey(db::ftDateTime)), "ftDateTime");
}

// No application object is created; nothing here needs an event loop or a driver plugin.
QTEST_APPLESS_MAIN(tst_Params)
#include "tst_params.moc"
