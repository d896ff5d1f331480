/*
 * Checks how gul::TMessages turns "key|text" lines into texts looked up by key. Each test builds
 * its own TMessages, hands it the lines of messageLines and asks Msg for a key. A known key must
 * give its text and an unknown one an exception that names the key and the object. A list set
 * later must leave nothing of the earlier one behind.
 */
#include "gul/TMessages.h"
#include "rtl/Exception.h"

#include <QTest>

using rtl::AnsiString;

namespace {

rtl::AnsiStringList messageLines()
{
    rtl::AnsiStringList lines;
    // The lines carry the edge cases: "Pipe|a|b" has two bars and gives the key "Pipe" with the
    // text "a|b", "sem separador" has no bar and so defines no key, and "emp_ninf" comes twice
    // with different texts.
    for (const char* line :
         {"Empresa|Empresa", "Empr_Ncad|Empresa não cadastrada",
          "emp_ninf|Empresa deve ser informada", "Pipe|a|b", "Vazia|", "sem separador",
          "emp_ninf|segunda linha da mesma chave", " Espaco|com espaço na chave"})
        lines.append(AnsiString::fromUtf8(line));
    return lines;
}

} // namespace

class tst_Messages : public QObject {
    Q_OBJECT

private slots:
    void msg_data();
    void msg();
    void unknownKeyIsAFaultNamingIt_data();
    void unknownKeyIsAFaultNamingIt();
    void settingTheListReplacesItWhole();
};

void tst_Messages::msg_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("Empresa") << QStringLiteral("Empresa");
    QTest::newRow("accented text")
        << QByteArray("Empr_Ncad") << QStringLiteral("Empresa não cadastrada");
    QTest::newRow("first bar splits") << QByteArray("Pipe") << QStringLiteral("a|b");
    // QCOMPARE takes a null and an empty QString as equal, so this row asks for an empty text and
    // for no exception.
    QTest::newRow("empty text") << QByteArray("Vazia") << QString();
    QTest::newRow("first line of a key wins")
        << QByteArray("emp_ninf") << QStringLiteral("Empresa deve ser informada");
    QTest::newRow("blank belongs to the key")
        << QByteArray(" Espaco") << QStringLiteral("com espaço na chave");
}

void tst_Messages::msg()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, text);
    gul::TMessages messages;
    messages.SetMessages(messageLines());
    QCOMPARE(messages.Msg(AnsiString(key.toStdString())).toUnicode(), text);
}

void tst_Messages::unknownKeyIsAFaultNamingIt_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("absent") << QByteArray("DATA_NINF");
    QTest::newRow("other case") << QByteArray("EMP_NINF");
    QTest::newRow("key without its blank") << QByteArray("Espaco");
    QTest::newRow("line without a bar") << QByteArray("sem separador");
    QTest::newRow("part of a key") << QByteArray("Empr");
}

void tst_Messages::unknownKeyIsAFaultNamingIt()
{
    QFETCH(QByteArray, key);
    gul::TMessages messages;
    messages.setObjectName("msgPadrao");
    messages.SetMessages(messageLines());
    try {
        messages.Msg(AnsiString(key.toStdString()));
        // Reached only if Msg returned; QFAIL then records the failure and leaves the test.
        QFAIL("an unknown key gave a text");
    } catch (const rtl::Exception& fault) {
        QVERIFY2(fault.message().contains(QString::fromLatin1(key)), qPrintable(fault.message()));
        QVERIFY2(fault.message().contains("msgPadrao"), qPrintable(fault.message()));
    }
}

void tst_Messages::settingTheListReplacesItWhole()
{
    gul::TMessages messages;
    messages.SetMessages(messageLines());
    // setProperty answers false when no declared property takes the value, so this also proves
    // that the list can be set by the property's name, without SetMessages.
    QVERIFY(messages.setProperty(
        "Messages", QVariant::fromValue(rtl::AnsiStringList{AnsiString("NovoCaption|Novo")})));
    QCOMPARE(messages.Msg("NovoCaption").toUnicode(), QStringLiteral("Novo"));
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, messages.Msg("Empresa"));
}

QTEST_APPLESS_MAIN(tst_Messages)
#include "tst_messages.moc"
