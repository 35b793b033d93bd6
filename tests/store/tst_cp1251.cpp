/*
 * Checks the conversions between Windows-1251 and UTF-8 against a fixture, against each other and
 * against a table of single cases. The fixture pins the upper 128 codes in both directions, and
 * the round trip covers all 256 bytes. The table then fixes what encoding does with text the code
 * page lacks and with malformed UTF-8, and each row also checks FitsCp1251.
 */
#include "store/cp1251.h"

#include "storetest.h"

#include <QTest>

using namespace zufra;

class TestCp1251 : public QObject {
    Q_OBJECT

private slots:
    void highHalfMatchesCodePage();
    void everyByteSurvivesRoundTrip();
    void encode_data();
    void encode();
};

// The fixture holds bytes 128..255 decoded by an independent Windows-1251
// codec, with byte 152 as U+0098.
void TestCp1251::highHalfMatchesCodePage()
{
    const QByteArray expected = storetest::readBytes(QFINDTESTDATA("data/cp1251_high_half.utf8"));
    // An unreadable fixture comes back from readBytes as a short message, so this count stops the
    // test before the comparisons.
    QCOMPARE(QString::fromUtf8(expected).size(), 128);
    std::string high;
    for (int byte = 128; byte < 256; ++byte)
        high += static_cast<char>(byte);
    QCOMPARE(QByteArray::fromStdString(Cp1251ToUtf8(high)), expected);
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1251(expected.toStdString())),
             QByteArray::fromStdString(high));
}

void TestCp1251::everyByteSurvivesRoundTrip()
{
    // Byte 0 is included, so a conversion that stopped at a NUL would fail here.
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1251(Cp1251ToUtf8(all))),
             QByteArray::fromStdString(all));
}

void TestCp1251::encode_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("cp1251");

    QTest::newRow("ascii") << QByteArray("Tou 123") << QByteArray("Tou 123");
    // A genuine question mark fits, since a?b decodes to itself; é also encodes to a question mark
    // but decodes differently, so it does not.
    QTest::newRow("question mark") << QByteArray("a?b") << QByteArray("a?b");
    QTest::newRow("russian") << QByteArray("Позицию №8 ёЁ")
                             << QByteArray("\xcf\xee\xe7\xe8\xf6\xe8\xfe \xb9"
                                           "8 \xb8\xa8");
    QTest::newRow("punctuation") << QByteArray("«€—…»") << QByteArray("\xab\x88\x97\x85\xbb");
    QTest::newRow("latin accent") << QByteArray("é") << QByteArray("?");
    QTest::newRow("cjk") << QByteArray("中文") << QByteArray("??");
    QTest::newRow("outside bmp") << QByteArray("a😀b") << QByteArray("a?b");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QByteArray("a?z");
    QTest::newRow("cut at end") << QByteArray("a\xd0") << QByteArray("a?");
    // E2 82 validly begins a three-byte character, so the pair costs one mark and z survives.
    QTest::newRow("cut before ascii") << QByteArray("\xe2\x82z") << QByteArray("?z");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("??");
    // After E0 a second byte must be A0 to BF, so 80 cannot continue it and each byte gets its own
    // mark.
    QTest::newRow("overlong three") << QByteArray("\xe0\x80\xaf") << QByteArray("???");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("???");
    QTest::newRow("above unicode") << QByteArray("\xf4\x90\x80\x80") << QByteArray("????");
    QTest::newRow("invalid lead") << QByteArray("\xff\xfe") << QByteArray("??");
}

void TestCp1251::encode()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, cp1251);
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1251(utf8.toStdString())), cp1251);
    // It fits exactly when the code page gives the same text back.
    QCOMPARE(FitsCp1251(utf8.toStdString()),
             QByteArray::fromStdString(Cp1251ToUtf8(cp1251.toStdString())) == utf8);
}

QTEST_APPLESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
