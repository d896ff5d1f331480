// A definition whose value a component's setter refuses by raising fails as every definition
// that cannot be applied does: an EDefinitionError naming the definition, the line and the
// setter's reason, whether the value is a setting or a reference resolved at the end.
#include "VclTestEnvironment.h"

#include "rtl/Exception.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormReader.h"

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
        // Raising before the assignment keeps the last good limit: after a refused -1, limit_
        // still holds what it held before.
        if (limit < 0)
            throw rtl::Exception(QStringLiteral("O limite não pode ser negativo."));
        limit_ = limit;
    }
    TPickyComponent* Partner() const { return partner_; }
    void SetPartner(TPickyComponent* partner)
    {
        // Only the component's own address is refused. Null passes and clears the partner.
        if (partner == this)
            throw rtl::Exception(QStringLiteral("Um componente não é parceiro de si mesmo."));
        partner_ = partner;
    }
    bool Silent() const { return false; }
    // The argument is ignored, so setting the property raises whatever the value is.
    void SetSilent(bool) { throw rtl::EAbort(); }

private:
    int limit_ = 0;
    TPickyComponent* partner_ = nullptr;
};

class DefinitionSettersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Start first, register second; cleanupTestCase takes the steps back in the opposite
        // order.
        environment_.start();
        vcl::RegisterClass<TPickyComponent>("TPickyComponent");
    }
    void cleanupTestCase()
    {
        vcl::UnregisterClass("TPickyComponent");
        environment_.stop();
    }

    // The _data slot fills the table and the slot of the same name without the suffix runs once
    // for each of its rows.
    void refusedValueNamesTheLineAndTheReason_data();
    void refusedValueNamesTheLineAndTheReason();
    void silentAbortPassesThrough();

private:
    // One environment serves all the tests of the class, from initTestCase to cleanupTestCase.
    VclTestEnvironment environment_;
};

void DefinitionSettersTest::refusedValueNamesTheLineAndTheReason_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    // The limit of -1 is refused as the value is set, so the message can name both the component
    // and its class.
    QTest::newRow("setting") << QByteArray(R"(<property name="Limit">-1</property>)")
                             << QStringLiteral("linha 3: a propriedade \"Limit\" de \"cmpUm\" "
                                               "(TPickyComponent) recusou o valor: O limite não "
                                               "pode ser negativo.");
    // "cmpUm" is the name of the component that holds the property, so the reference resolves to
    // the component itself and SetPartner refuses it. The message quotes the name as it was
    // written.
    QTest::newRow("reference") << QByteArray(R"(<property name="Partner">cmpUm</property>)")
                               << QStringLiteral("linha 3: a propriedade \"Partner\" recusou "
                                                 "\"cmpUm\": Um componente não é parceiro de si "
                                                 "mesmo.");
}

void DefinitionSettersTest::refusedValueNamesTheLineAndTheReason()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    const QByteArray xml = "<definition class=\"QObject\">\n"
                           "  <component class=\"TPickyComponent\" name=\"cmpUm\">\n"
                           "    " +
                           property + "\n  </component>\n</definition>\n";
    // A bare QObject is enough as the root, since the definition declares the class "QObject" and
    // sets nothing on the root.
    QObject root;
    try {
        // Only EDefinitionError is caught, so the setter's rtl::Exception escaping under a plain
        // type would fail the test as an unexpected exception.
        vcl::ReadDefinition(&root, xml, QStringLiteral("exigente.xml"));
        QFAIL("the definition was applied");
    } catch (const vcl::EDefinitionError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Definição \"exigente.xml\", ")),
                 qPrintable(error.message()));
        // The expected text runs from the line number to the setter's own words, which proves that
        // the reason is carried over and not replaced by a general one.
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
    }
}

void DefinitionSettersTest::silentAbortPassesThrough()
{
    QObject root;
    // The test passes only if an EAbort leaves ReadDefinition. Code that turns setter exceptions
    // into definition errors must therefore let this type through first.
    QVERIFY_THROWS_EXCEPTION(
        rtl::EAbort,
        vcl::ReadDefinition(&root,
                            "<definition class=\"QObject\"><component class=\"TPickyComponent\" "
                            "name=\"cmpUm\"><property name=\"Silent\">True</property></component>"
                            "</definition>",
                            QStringLiteral("silencioso.xml")));
}

// The moc output is included after this line because classes with Q_OBJECT are declared in this
// source file.
QTEST_MAIN(DefinitionSettersTest)
#include "tst_definitionsetters.moc"
