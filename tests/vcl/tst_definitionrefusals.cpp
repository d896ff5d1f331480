// Values a definition cannot give fail as every definition that cannot be applied does, with an
// EDefinitionError naming the definition and the line: a value a component's setter refuses by
// raising (a setting, or a reference resolved at the end), and a number that is no value of an
// enumeration.
#include "VclTestEnvironment.h"

#include "rtl/Exception.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormReader.h"
#include "vcl/TPanel.h"

#include <QtTest>

// A component whose setters refuse some values by raising, as a query told to open without a
// database does.
class TPickyComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Limit READ Limit WRITE SetLimit)
    Q_PROPERTY(TPickyComponent* Partner READ Partner WRITE SetPartner)
    Q_PROPERTY(bool Silent READ Silent WRITE SetSilent)

public:
    using QObject::QObject;

    int Limit() const { return limit_; }
    void SetLimit(int limit)
    {
        // The check comes before the store, so a refused value leaves limit_ as it was. Zero
        // passes; -1, which the tests give, raises.
        if (limit < 0)
            throw rtl::Exception(QStringLiteral("O limite não pode ser negativo."));
        limit_ = limit;
    }
    TPickyComponent* Partner() const { return partner_; }
    void SetPartner(TPickyComponent* partner)
    {
        // Compared by address, so a null partner is stored and only the component itself is
        // refused.
        if (partner == this)
            throw rtl::Exception(QStringLiteral("Um componente não é parceiro de si mesmo."));
        partner_ = partner;
    }
    bool Silent() const { return false; }
    // Raises for false as well as true, so the getter can answer a constant and no field stands
    // behind the property.
    void SetSilent(bool) { throw rtl::EAbort(); }

private:
    int limit_ = 0;
    // A plain pointer: the component neither owns its partner nor learns of its deletion.
    TPickyComponent* partner_ = nullptr;
};

class DefinitionRefusalsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The environment starts before the class is registered, and cleanupTestCase undoes the
        // two in reverse order. Without the registration the name "TPickyComponent" in the
        // definitions would stand for no class.
        environment_.start();
        vcl::RegisterClass<TPickyComponent>("TPickyComponent");
    }
    void cleanupTestCase()
    {
        vcl::UnregisterClass("TPickyComponent");
        environment_.stop();
    }

    // QtTest pairs the two slots by the _data suffix and runs the test once for each row, so they
    // must be renamed together.
    void refusedValueNamesTheLineAndTheReason_data();
    void refusedValueNamesTheLineAndTheReason();
    void silentAbortPassesThrough();
    void enumerationNumbersMustBeItsValues_data();
    void enumerationNumbersMustBeItsValues();

private:
    VclTestEnvironment environment_;
};

void DefinitionRefusalsTest::refusedValueNamesTheLineAndTheReason_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    // A setting is refused while its value is being applied, and the message gives the component,
    // its class and the text the setter raised.
    QTest::newRow("setting") << QByteArray(R"(<property name="Limit">-1</property>)")
                             << QStringLiteral("linha 3: a propriedade \"Limit\" de \"cmpUm\" "
                                               "(TPickyComponent) recusou o valor: O limite não "
                                               "pode ser negativo.");
    // The component names itself as its partner. The name has to be resolved to the object first,
    // and then SetPartner raises because it receives its own address.
    QTest::newRow("reference") << QByteArray(R"(<property name="Partner">cmpUm</property>)")
                               << QStringLiteral("linha 3: a propriedade \"Partner\" recusou "
                                                 "\"cmpUm\": Um componente não é parceiro de si "
                                                 "mesmo.");
}

void DefinitionRefusalsTest::refusedValueNamesTheLineAndTheReason()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    const QByteArray xml = "<definition class=\"QObject\">\n"
                           "  <component class=\"TPickyComponent\" name=\"cmpUm\">\n"
                           "    " +
                           property + "\n  </component>\n</definition>\n";
    QObject root;
    try {
        vcl::ReadDefinition(&root, xml, QStringLiteral("exigente.xml"));
        QFAIL("the definition was applied");
    } catch (const vcl::EDefinitionError& error) {
        // The start and the rest of the message are checked apart, so a row needs to hold only the
        // part that begins at the line number.
        QVERIFY2(error.message().startsWith(QStringLiteral("Definição \"exigente.xml\", ")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
    }
}

void DefinitionRefusalsTest::silentAbortPassesThrough()
{
    QObject root;
    // EAbort must come out under its own type. Wrapped in an EDefinitionError it would lose its
    // meaning as a silent stop, and the refusals tested above are wrapped in just that way.
    QVERIFY_THROWS_EXCEPTION(
        rtl::EAbort,
        vcl::ReadDefinition(&root,
                            "<definition class=\"QObject\"><component class=\"TPickyComponent\" "
                            "name=\"cmpUm\"><property name=\"Silent\">True</property></component>"
                            "</definition>",
                            QStringLiteral("silencioso.xml")));
}

void DefinitionRefusalsTest::enumerationNumbersMustBeItsValues_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    // The rows for Alignment set the bounds: 2 is still a value and 3 is the first number past the
    // end.
    QTest::newRow("a value by number") << QByteArray("Alignment") << QByteArray("2") << true;
    QTest::newRow("past the last value") << QByteArray("Alignment") << QByteArray("3") << false;
    // The lowest 32-bit integer. The next row writes the same 32 bits in hexadecimal, where they
    // read as 2147483648, one more than an int holds; both spellings must be refused.
    QTest::newRow("lowest int") << QByteArray("Alignment") << QByteArray("-2147483648") << false;
    QTest::newRow("bit pattern") << QByteArray("Alignment") << QByteArray("$80000000") << false;
    // Color is not held to a list of named values, so even the highest int is taken.
    QTest::newRow("any colour") << QByteArray("Color") << QByteArray("2147483647") << true;
}

void DefinitionRefusalsTest::enumerationNumbersMustBeItsValues()
{
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    const QByteArray xml = "<definition class=\"QWidget\">\n"
                           "  <component class=\"TPanel\" name=\"panUm\">\n"
                           "    <property name=\"" +
                           property + "\">" + text + "</property>\n  </component>\n</definition>\n";
    QWidget root;
    try {
        vcl::ReadDefinition(&root, xml, QStringLiteral("numeros.xml"));
        // A row that should be refused fails here if reading returns without raising.
        QVERIFY2(accepted, "the number was taken");
        auto* panel = root.findChild<vcl::TPanel*>(QStringLiteral("panUm"));
        QVERIFY(panel);
        // Base 0 lets toInt tell the base from a C prefix. It does not know the "$" prefix, but
        // the row that uses it expects a refusal and should not come this far.
        QCOMPARE(panel->property(property.constData()).toInt(), text.toInt(nullptr, 0));
    } catch (const vcl::EDefinitionError& error) {
        // An accepted row that raises fails here and shows the reader's own message.
        QVERIFY2(!accepted, qPrintable(error.message()));
        // The quote after the property name is left out of the expected text, so the check fixes
        // the line and the name but not what follows them.
        QVERIFY2(error.message().contains(QStringLiteral("linha 3: valor inválido para \"") +
                                          QString::fromLatin1(property)),
                 qPrintable(error.message()));
    }
}

// The moc file is included below because the Q_OBJECT classes are declared in this source file and
// not in a header.
QTEST_MAIN(DefinitionRefusalsTest)
#include "tst_definitionrefusals.moc"
