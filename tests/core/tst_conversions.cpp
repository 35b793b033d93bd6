/*
 * Pins down what StrToInt, IntToStr and Trim accept, return and refuse. Each check is a table of
 * named rows and a short function that runs once per row, so a new case is normally just a new
 * row. Texts travel as QByteArray, which can hold NULs and raw UTF-8 bytes, and become std::string
 * at the call. IntToStr is also checked against StrToInt by a round trip.
 */
#include "core/conversions.h"
#include "core/error.h"

#include "stdtostring.h"

#include <QtTest/QTest>

#include <cstdint>
#include <limits>
#include <string>

using namespace zufra;

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, so the two must be renamed together.
class TestConversions : public QObject {
    Q_OBJECT

private slots:
    void strToIntAccepts_data();
    void strToIntAccepts();
    void strToIntRefuses_data();
    void strToIntRefuses();
    void intToStr_data();
    void intToStr();
    void trim_data();
    void trim();
};

void TestConversions::strToIntAccepts_data()
{
    // Column names and types must match the QFETCH lines of the test, and every row must stream
    // its values in this order.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint32>("value");

    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("plain") << QByteArray("123") << 123;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("minus") << QByteArray("-5") << -5;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    // Leading zeros must not count towards overflow: 21 digits here, yet the value is exactly the
    // 32-bit maximum.
    QTest::newRow("many leading zeros at max")
        << QByteArray("000000000002147483647") << std::numeric_limits<qint32>::max();
    QTest::newRow("leading blanks") << QByteArray("   42") << 42;
    QTest::newRow("blanks before sign") << QByteArray("  -42") << -42;
    QTest::newRow("int32 max") << QByteArray("2147483647") << std::numeric_limits<qint32>::max();
    // The minimum has a magnitude one above the maximum, so a parser that reads the digits into an
    // int32 and negates afterwards would fail here.
    QTest::newRow("int32 min") << QByteArray("-2147483648") << std::numeric_limits<qint32>::min();
    QTest::newRow("dollar upper") << QByteArray("$FF") << 255;
    QTest::newRow("dollar lower") << QByteArray("$ff") << 255;
    QTest::newRow("x mixed case") << QByteArray("x1aB") << 0x1ab;
    QTest::newRow("X") << QByteArray("X10") << 16;
    QTest::newRow("0x") << QByteArray("0x10") << 16;
    QTest::newRow("0X") << QByteArray("0X10") << 16;
    QTest::newRow("hex zero") << QByteArray("$0") << 0;
    QTest::newRow("blanks before hex") << QByteArray("  $A") << 10;
    // Hex digits give the 32-bit pattern and not a magnitude, so eight of them may set the sign
    // bit: $FFFFFFFF is -1, while decimal 4294967295 would be out of range.
    QTest::newRow("hex all ones is -1") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex sign bit") << QByteArray("$80000000") << std::numeric_limits<qint32>::min();
    QTest::newRow("hex max") << QByteArray("0x7FFFFFFF") << std::numeric_limits<qint32>::max();
    // Only significant digits are limited to eight. The ten zeros are skipped and FFFFFFFE reads
    // as -2.
    QTest::newRow("hex leading zeros do not count") << QByteArray("$0000000000FFFFFFFE") << -2;
}

void TestConversions::strToIntAccepts()
{
    QFETCH(QByteArray, text);
    QFETCH(qint32, value);

    QCOMPARE(StrToInt(text.toStdString()), value);
}

void TestConversions::strToIntRefuses_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("plus alone") << QByteArray("+");
    QTest::newRow("minus alone") << QByteArray("-");
    QTest::newRow("double sign") << QByteArray("--5");
    QTest::newRow("blank after sign") << QByteArray("- 5");
    // Blanks are allowed in front of a number but not behind it.
    QTest::newRow("trailing blank") << QByteArray("5 ");
    QTest::newRow("blanks around") << QByteArray(" 6 ");
    // Only spaces are skipped in front; a tab is refused, although Trim would remove it.
    QTest::newRow("leading tab") << QByteArray("\t5");
    QTest::newRow("trailing newline") << QByteArray("5\n");
    QTest::newRow("letter after digits") << QByteArray("12a");
    QTest::newRow("decimal point") << QByteArray("1.0");
    QTest::newRow("exponent") << QByteArray("1e3");
    // The octal escape takes three digits, so this is "1", NUL, "2". The explicit length 3 keeps
    // the array from ending at the NUL.
    QTest::newRow("embedded NUL") << QByteArray("1\0002", 3);
    QTest::newRow("cyrillic") << QByteArray("пять");
    QTest::newRow("int32 max + 1") << QByteArray("2147483648");
    QTest::newRow("int32 min - 1") << QByteArray("-2147483649");
    // Too large even for 64 bits, so a wider accumulator alone does not catch it.
    QTest::newRow("far out of range") << QByteArray("99999999999999999999999999");
    QTest::newRow("dollar alone") << QByteArray("$");
    QTest::newRow("x alone") << QByteArray("x");
    QTest::newRow("0x alone") << QByteArray("0x");
    // The ninth significant digit no longer fits in 32 bits.
    QTest::newRow("nine significant hex digits") << QByteArray("$123456789");
    // A sign and a hex prefix exclude each other, in either order.
    QTest::newRow("minus before hex") << QByteArray("-$1");
    QTest::newRow("plus before 0x") << QByteArray("+0x1");
    QTest::newRow("minus after prefix") << QByteArray("$-1");
    QTest::newRow("blank after prefix") << QByteArray("$ 1");
    QTest::newRow("not a hex digit") << QByteArray("$1G");
    QTest::newRow("doubled prefix") << QByteArray("0xx1");
    QTest::newRow("hex trailing blank") << QByteArray("$F ");
}

void TestConversions::strToIntRefuses()
{
    QFETCH(QByteArray, text);

    const std::string original = text.toStdString();
    std::string message;
    try {
        StrToInt(original);
        // Reached only when StrToInt returns; QFAIL records the failure and leaves the function,
        // so the comparison below is not run.
        QFAIL("the text was accepted");
    } catch (const Error &error) {
        message = error.what();
    }
    // what() is a C string: a NUL in the text ends the message there.
    const std::string expected = "'" + original + "' is not a valid integer value";
    // Cutting the expected text through c_str() makes both sides stop alike: for the row with the
    // NUL both are an apostrophe and "1".
    QCOMPARE(message, std::string(expected.c_str()));
}

void TestConversions::intToStr_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("text");

    // The casts are needed because the column is qint64 and Qt Test requires the streamed type to
    // match it.
    QTest::newRow("zero") << qint64(0) << QByteArray("0");
    QTest::newRow("positive") << qint64(1030) << QByteArray("1030");
    QTest::newRow("negative") << qint64(-7) << QByteArray("-7");
    QTest::newRow("int32 min") << qint64(std::numeric_limits<qint32>::min())
                               << QByteArray("-2147483648");
    // One below the int32 minimum, so narrowing to 32 bits would show.
    QTest::newRow("beyond int32") << qint64(-2147483649LL) << QByteArray("-2147483649");
    // This value has no positive counterpart in 64 bits, so negating it before writing the digits
    // would overflow.
    QTest::newRow("int64 min") << std::numeric_limits<qint64>::min()
                               << QByteArray("-9223372036854775808");
    QTest::newRow("int64 max") << std::numeric_limits<qint64>::max()
                               << QByteArray("9223372036854775807");
}

void TestConversions::intToStr()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, text);

    QCOMPARE(IntToStr(value), text.toStdString());
    // The round trip is limited to the int32 range because StrToInt refuses anything beyond it.
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        QCOMPARE(qint64(StrToInt(IntToStr(value))), value);
}

void TestConversions::trim_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("trimmed");

    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("    ") << QByteArray("");
    QTest::newRow("blanks around, inner kept") << QByteArray("  5 6  ") << QByteArray("5 6");
    // Everything up to and including the space is stripped, control characters too. The escape
    // \001 ends before the 7, which is the one character that stays.
    QTest::newRow("control characters") << QByteArray("\t\r\n\0017\x1f\x0b") << QByteArray("7");
    QTest::newRow("NUL at both ends") << QByteArray("\0008\0", 3) << QByteArray("8");
    // DEL is a control character but its code, 127, lies above the space, so it stays.
    QTest::newRow("DEL is kept") << QByteArray("\x7f") << QByteArray("\x7f");
    // Every byte of a UTF-8 letter is above 127; none may be taken for a blank.
    QTest::newRow("cyrillic") << QByteArray(" Гюф   ") << QByteArray("Гюф");
    // The letter is the bytes D1 84. Compared with a space as signed char, both would be negative
    // and be stripped.
    QTest::newRow("cyrillic only") << QByteArray("ф") << QByteArray("ф");
}

void TestConversions::trim()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, trimmed);

    QCOMPARE(Trim(text.toStdString()), trimmed.toStdString());
}

// The tests need no application object, so none is created. The moc include below must stay, since
// the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestConversions)
#include "tst_conversions.moc"
