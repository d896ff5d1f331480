// Damaged, empty, huge and missing report definition files met by the real screen as it opens:
// the screen says what is wrong with the file in Portuguese, opens all the same with no report to
// run, and lists the reports once a good file stands there and the screen is opened again.
#include "ScreenInput.h"

#include "vcl/TSpeedButton.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// What the file holds; a directory of that name, or no file, when the text says so.
enum class Shape { Bytes, Sparse64MiB, Directory, Missing };

// Both values go in with one arg() call, so a percent sign in the path is never taken for a place
// marker.
QString fileMessage(const QString& path, const QString& what)
{
    return QStringLiteral("O arquivo de definição dos relatórios KSV714 (%1) %2.")
        .arg(QDir::toNativeSeparators(path), what);
}

const QByteArray kGoodReport = R"({"title": "Empresas", "query": {"default": "SELECT CDEMPRESA
    FROM EMPRESA"}, "columns": [{"field": "CDEMPRESA", "label": "Empresa"}]})";

// The argument is pasted in as raw JSON, so the caller brings its own brackets or quotes and may
// pass a value of the wrong type. The format and code around it are right, which leaves the
// reports as the part under test.
QByteArray catalogWith(const QByteArray& reports)
{
    return R"({"format": 1, "code": "KSV714", "reports": )" + reports + "}";
}

} // namespace

// The data table keeps its cells as QVariant, so Shape has to be a known metatype. The macro must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Shape)

class BadReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aBadDefinitionFileIsToldAndTheScreenOpens_data();
    void aBadDefinitionFileIsToldAndTheScreenOpens();

private:
    QString definitionPath() const
    {
        return QDir(environment_.reportDirectory()).filePath(QStringLiteral("KSV714.json"));
    }
    // The user closes the screen and opens it again from the menu: the same screen shows.
    void reopen();

    ScreenTestEnvironment environment_;
    // Comes from environment_.open() and is not deleted here. Null tells cleanup() that the row
    // ended before a screen was opened.
    Cli_ksv71400::TfrmRatDespesa* screen_ = nullptr;
};

void BadReportsTest::init()
{
    // Comparing with an empty text, rather than testing a flag, prints what start() returned when
    // it fails.
    QCOMPARE(environment_.start(), QString());
}

void BadReportsTest::cleanup()
{
    // Whatever the file held, the screen must end the row with its usual message keys. They are
    // read before the environment stops.
    if (screen_)
        QCOMPARE(screeninput::messageKeys(*screen_), screeninput::kMessageKeys);
    environment_.stop();
    screen_ = nullptr;
}

void BadReportsTest::reopen()
{
    screen_->Close();
    QVERIFY(!screen_->isVisible());
    // The same pointer must come back: the second opening reuses the closed screen instead of
    // building another.
    QCOMPARE(environment_.open(), screen_);
    QVERIFY(screen_->isVisible());
}

// The content column counts only for Shape::Bytes. The last column completes the sentence built by
// fileMessage().
void BadReportsTest::aBadDefinitionFileIsToldAndTheScreenOpens_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("what"); // what the message says of the file

    QTest::newRow("empty") << Shape::Bytes << QByteArray() << "está vazio";
    QTest::newRow("blanks only") << Shape::Bytes << QByteArray(" \n\t\r\n ") << "está vazio";
    // The text is 44 characters long, so column 45 is the place just past its end, where the
    // closing bracket was expected.
    QTest::newRow("cut in the reports")
        << Shape::Bytes << QByteArray(R"({"format": 1, "code": "KSV714", "reports": [)")
        << "está danificado (linha 1, coluna 45: uma lista não foi fechada)";
    // Columns start again on each line: the second line has 13 characters, so the end is at column
    // 14.
    QTest::newRow("cut in a text")
        << Shape::Bytes << QByteArray("{\"format\": 1,\n\"code\": \"KSV7")
        << "está danificado (linha 2, coluna 14: um texto não foi fechado)";
    // The name is closed but nothing follows its 9 characters; the expected wording is still that
    // of an unclosed text.
    QTest::newRow("cut after a name")
        << Shape::Bytes << QByteArray(R"({"format")")
        << "está danificado (linha 1, coluna 10: um texto não foi fechado)";
    QTest::newRow("not an object") << Shape::Bytes << QByteArray("[1, 2, 3]")
                                   << "está danificado (o conteúdo deveria ser um objeto JSON)";
    // Here the column is that of the bad byte itself: 13 good characters stand before the first
    // one.
    QTest::newRow("bytes that are no UTF-8")
        << Shape::Bytes << QByteArray("{\"code\": \"KSV\xff\xfe\"}")
        << "está danificado (linha 1, coluna 14: há um caractere inválido (o arquivo deve estar "
           "em UTF-8))";
    // fromHex keeps the zero bytes; a QByteArray made from a plain literal would end at the first
    // of them.
    QTest::newRow("the start of a program file")
        << Shape::Bytes << QByteArray::fromHex("7f454c46020101000000000000000000")
        << "está danificado (linha 1, coluna 2: há um valor inválido)";
    // From here on the JSON can be parsed but its values are wrong, so the message names the place
    // in the structure instead of a line and column.
    QTest::newRow("format as a text")
        << Shape::Bytes << QByteArray(R"({"format": "1", "code": "KSV714", "reports": []})")
        << "é inválido (raiz: \"format\" deveria ser um número)";
    QTest::newRow("reports as a text") << Shape::Bytes << catalogWith(R"("Empresas")")
                                       << "é inválido (raiz: \"reports\" deveria ser uma lista)";
    // With no usable title the report is named by its position, counted from 1; the width rows
    // below name it by its title.
    QTest::newRow("a title as a number")
        << Shape::Bytes
        << catalogWith(R"([{"title": 5, "query": {"default": "SELECT 1"}, "columns": []}])")
        << "é inválido (relatório 1: \"title\" deveria ser um texto)";
    // Zero is already out of range and 1000 is the last width allowed, so 1000.5 is just over.
    for (const char* width : {"0", "-3", "1000.5"})
        QTest::addRow("width %s", width)
            << Shape::Bytes
            << catalogWith(R"([{"title": "Empresas", "query": {"default": "SELECT 1 AS A"},
                               "columns": [{"field": "A", "width": )" +
                           QByteArray(width) + "}]}]")
            << "é inválido (relatório \"Empresas\", coluna 1: \"width\" deveria ser uma largura em "
               "mm maior "
               "que 0 e de até 1000)";
    QTest::newRow("another code") << Shape::Bytes
                                  << QByteArray(R"({"format": 1, "code": "KSV999", "reports": [)" +
                                                kGoodReport + "]}")
                                  << "é inválido: declara o código \"KSV999\"";
    QTest::newRow("64 MiB") << Shape::Sparse64MiB << QByteArray()
                            << "é grande demais (mais de 4 MB)";
    QTest::newRow("a folder of that name")
        << Shape::Directory << QByteArray() << "não é um arquivo";
    // The text is empty because a missing file gets a sentence of its own, without fileMessage().
    QTest::newRow("missing") << Shape::Missing << QByteArray() << "";
}

void BadReportsTest::aBadDefinitionFileIsToldAndTheScreenOpens()
{
    QFETCH(Shape, shape);
    QFETCH(QByteArray, content);
    QFETCH(QString, what);

    QFile file(definitionPath());
    // remove() fails when there is no file, so this also proves that the environment had put one
    // at this very path.
    QVERIFY(file.remove());
    switch (shape) {
    case Shape::Bytes:
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        break;
    case Shape::Sparse64MiB:
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by resize() gives it the size without writing 64 MiB of data.
        QVERIFY(file.resize(qint64(64) * 1024 * 1024));
        file.close();
        break;
    case Shape::Directory:
        QVERIFY(QDir(environment_.reportDirectory()).mkdir(QStringLiteral("KSV714.json")));
        break;
    case Shape::Missing:
        break;
    }

    // The file must be in place before this call, since the screen reads it while opening.
    screen_ = environment_.open();
    QVERIFY(screen_);
    QVERIFY(screen_->isVisible());
    const QString message =
        shape == Shape::Missing
            ? QStringLiteral("O arquivo contendo a definição do relatório de código 'KSV714' não "
                             "foi encontrado no diretório '%1'.")
                  .arg(
                      QDir::toNativeSeparators(QDir(environment_.reportDirectory()).absolutePath()))
            : fileMessage(definitionPath(), what);
    // Exactly one message is allowed. A mismatch ends the test here, so first() below never meets
    // an empty list.
    QCOMPARE(environment_.messages().texts(), QStringList{message});
    QCOMPARE(environment_.messages().messages().first().kind, vcl::RecordingPresenter::Kind::Error);
    QVERIFY(!screen_->ChosenReport());
    QVERIFY(!screen_->btnVisualizar->isEnabled());
    // A click on a run button that is off does nothing at all.
    environment_.messages().clear();
    // The list was emptied just before, so anything found in it now comes from this click.
    screeninput::clickRunButton(screen_->btnVisualizar);
    QCOMPARE(environment_.messages().texts(), QStringList());

    // A good file in its place: the screen lists its reports when it is opened again.
    if (shape == Shape::Directory)
        QVERIFY(QDir(definitionPath()).removeRecursively());
    // A folder left at this path would stop the file from being written, hence its removal first;
    // the other shapes leave a plain file or nothing.
    environment_.writeReports({{QStringLiteral("Empresas"), {}}});
    reopen();
    QCOMPARE(environment_.messages().texts(), QStringList());
    QVERIFY(screen_->ChosenReport());
    QCOMPARE(screen_->Reports().titles(), QStringList{QStringLiteral("Empresas")});
    QVERIFY(screen_->btnVisualizar->isEnabled());
}

// Widgets need a GUI application object, which this main creates before running the tests.
QTEST_MAIN(BadReportsTest)
#include "tst_badreports.moc"
