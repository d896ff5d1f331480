/*
 * Checks the conversion between Unicode text and the single-byte Windows-1252 text of AnsiString,
 * and its substring search. The round-trip tests go both ways, from chosen texts and from all 256
 * byte values. Characters without a byte are tested one way, since the '?' they become cannot be
 * turned back. Rows give their text in Unicode and their bytes as escapes, so an expected value
 * does not come from the code under test.
 */
#include "rtl/AnsiString.h"

#include <QTest>

using rtl::AnsiString;

class tst_AnsiString : public QObject {
    Q_OBJECT

private slots:
    void unicodeRoundTripsThroughWindows1252_data();
    void unicodeRoundTripsThroughWindows1252();
    void everyByteRoundTrips();
    void characterOutsideTheSetBecomesQuestionMark_data();
    void characterOutsideTheSetBecomesQuestionMark();
    void pos_data();
    void pos();
};

void tst_AnsiString::unicodeRoundTripsThroughWindows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The literal is cut after \xED because the "d" that follows is a hex digit and would be read
    // as part of the escape.
    QTest::newRow("Valor liquído") << QStringLiteral("Valor liquído")
                                   << QByteArray("Valor liqu\xED"
                                                 "do");
    QTest::newRow("Não") << QStringLiteral("Não") << QByteArray("N\xE3o");
    QTest::newRow("upper half of Latin-1") << QStringLiteral("ÇÃÕÉÊÍÓÚçãõéêíóú ªº°§")
                                           << QByteArray("\xC7\xC3\xD5\xC9\xCA\xCD\xD3\xDA"
                                                         "\xE7\xE3\xF5\xE9\xEA\xED\xF3\xFA"
                                                         " \xAA\xBA\xB0\xA7");
    // These characters lie in 0x80 to 0x9F, where Latin-1 has control codes; the euro sign is 0x80
    // here. A plain Latin-1 conversion would pass the rows above and fail this one.
    QTest::newRow("where 1252 parts from Latin-1")
        << QStringLiteral("€ – “aspas” ‘x’ … Œœ Š™")
        << QByteArray("\x80 \x96 \x93"
                      "aspas\x94 \x91x\x92 \x85 \x8C\x9C \x8A\x99");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_AnsiString::unicodeRoundTripsThroughWindows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const AnsiString ansi = AnsiString::fromUnicode(text);
    QCOMPARE(QByteArray::fromStdString(ansi.bytes()), bytes);
    QCOMPARE(ansi.toUnicode(), text);
    // Both ways in must give the same bytes, whether the text arrives as UTF-16 or UTF-8.
    QCOMPARE(AnsiString::fromUtf8(text.toUtf8().toStdString()), ansi);
}

void tst_AnsiString::everyByteRoundTrips()
{
    std::string all;
    // The range takes in the zero byte, which must not end the text, and the five values
    // Windows-1252 leaves unassigned, such as 0x81, which must still survive the round trip.
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const AnsiString original(all);

    const QString unicode = original.toUnicode();
    QCOMPARE(unicode.size(), 256);
    QCOMPARE(AnsiString::fromUnicode(unicode), original);
    // Distinct bytes must stay distinct characters, or two texts would read alike on screen.
    QCOMPARE(QSet<QChar>(unicode.begin(), unicode.end()).size(), 256);
}

void tst_AnsiString::characterOutsideTheSetBecomesQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Greek") << QStringLiteral("Ω") << QByteArray("?");
    // Only the arrow is lost; the letters after it keep their own bytes, E7 and E3.
    QTest::newRow("among kept ones") << QStringLiteral("a→ção") << QByteArray("a?\xE7\xE3o");
    QTest::newRow("two CJK") << QStringLiteral("日本") << QByteArray("??");
    // A surrogate pair is one character: one '?', not two.
    QTest::newRow("outside the BMP") << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
}

void tst_AnsiString::characterOutsideTheSetBecomesQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(QByteArray::fromStdString(AnsiString::fromUnicode(text).bytes()), bytes);
}

void tst_AnsiString::pos_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("position");

    // Positions count from 1, which leaves 0 free to mean "not found". In "_01__02_" the first
    // code takes places 1 to 4, so "_02_" starts at 5.
    QTest::newRow("first code of a list") << "_01__02_"
                                          << "_01_" << 1;
    QTest::newRow("last code of a list") << "_01__02_"
                                         << "_02_" << 5;
    QTest::newRow("absent") << "_01__02_"
                            << "_03_" << 0;
    // Without separators a search can match the end of one code and the start of the next, here
    // places 2 and 3.
    QTest::newRow("across two codes") << "0102"
                                      << "10" << 2;
    QTest::newRow("longer than the text") << "01"
                                          << "012" << 0;
    // Counted in UTF-8 bytes the answer would be 6, as "ã" takes two there.
    QTest::newRow("accented bytes count one each") << "Não é"
                                                   << "é" << 5;
    QTest::newRow("case matters") << "Empresa"
                                  << "empresa" << 0;
}

void tst_AnsiString::pos()
{
    QFETCH(QString, text);
    QFETCH(QString, sought);
    QFETCH(int, position);

    // QCOMPARE wants both sides of the same type, hence the cast.
    QCOMPARE(AnsiString::fromUnicode(text).pos(AnsiString::fromUnicode(sought)),
             static_cast<std::size_t>(position));
}

QTEST_APPLESS_MAIN(tst_AnsiString)
#include "tst_ansistring.moc"
