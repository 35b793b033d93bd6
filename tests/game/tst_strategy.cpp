/*
 * Tests how the computer's move is chosen on three rows of chips. ToBinaryDigits splits a count
 * into ten binary digits, and ChooseComputerMove returns a row, the chips to take and the chips
 * left. A position is balanced when the low ten bits of its rows xor to 0; from an unbalanced one
 * the move must produce a balanced one. Chosen examples pin down tie-breaks and extreme values,
 * and a sweep of small positions checks the rule itself through moveFault.
 */
#include "game/strategy.h"

#include "stdtostring.h"

#include <QtTest/QTest>

#include <cstdint>
#include <limits>
#include <string>

using namespace zufra;

namespace {

constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

// The mask keeps the ten low bits, those that ToBinaryDigits covers. For 4, 5, 6 the result is 7,
// so unbalanced; with 3 in row 1 it is 0.
int lowBitsXor(const RowCounts &counts)
{
    return (counts[1] ^ counts[2] ^ counts[3]) & 1023;
}

} // namespace

class TestStrategy : public QObject {
    Q_OBJECT

private slots:
    void toBinaryDigits_data();
    void toBinaryDigits();
    void chooseComputerMove_data();
    void chooseComputerMove();
    void everyPositionUpTo63();
};

void TestStrategy::toBinaryDigits_data()
{
    QTest::addColumn<qint32>("count");
    QTest::addColumn<QByteArray>("digits"); // Digits[1] (worth 512) first

    QTest::newRow("0") << 0 << QByteArray("0000000000");
    QTest::newRow("1") << 1 << QByteArray("0000000001");
    QTest::newRow("6") << 6 << QByteArray("0000000110");
    QTest::newRow("512") << 512 << QByteArray("1000000000");
    QTest::newRow("1023") << 1023 << QByteArray("1111111111");
    QTest::newRow("1024 drops to nothing") << 1024 << QByteArray("0000000000");
    // 1030 is 1024 + 6; the eleventh bit is dropped and the digits of 6 remain.
    QTest::newRow("1030 keeps 6") << 1030 << QByteArray("0000000110");
    // Negative counts show the low bits of their two's complement form, so -1 reads like 1023.
    QTest::newRow("-1") << -1 << QByteArray("1111111111");
    QTest::newRow("-2") << -2 << QByteArray("1111111110");
    QTest::newRow("int32 max") << kMax << QByteArray("1111111111");
    QTest::newRow("int32 min") << kMin << QByteArray("0000000000");
}

void TestStrategy::toBinaryDigits()
{
    QFETCH(qint32, count);
    QFETCH(QByteArray, digits);

    BinaryDigits Digits{};
    // 7 is no binary digit, so a place left unwritten shows up in the result.
    Digits.fill(7);
    ToBinaryDigits(count, Digits);
    std::string written;
    for (int k = 1; k <= 10; ++k)
        written += static_cast<char>('0' + Digits[k]);
    QCOMPARE(written, digits.toStdString());
}

void TestStrategy::chooseComputerMove_data()
{
    QTest::addColumn<qint32>("c1");
    QTest::addColumn<qint32>("c2");
    QTest::addColumn<qint32>("c3");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("taken");
    QTest::addColumn<qint64>("leaves");

    // The known positions, with the fixed tie-breaks.
    QTest::newRow("4,5,6: one from row 1") << 4 << 5 << 6 << 1 << qint64(1) << qint64(3);
    // The xor is 4, a digit each row has, so the lowest row is chosen and becomes 6 xor 7 = 1.
    QTest::newRow("5,6,7: all have the digit, row 1") << 5 << 6 << 7 << 1 << qint64(4) << qint64(1);
    QTest::newRow("3,4,5: only row 1 has it") << 3 << 4 << 5 << 1 << qint64(2) << qint64(1);
    QTest::newRow("0,0,7: row 3 emptied") << 0 << 0 << 7 << 3 << qint64(7) << qint64(0);
    QTest::newRow("1,2,3: balanced, one from row 1") << 1 << 2 << 3 << 1 << qint64(1) << qint64(0);
    QTest::newRow("0,4,4: balanced, row 1 empty") << 0 << 4 << 4 << 2 << qint64(1) << qint64(3);
    QTest::newRow("1024,0,0: no digits set") << 1024 << 0 << 0 << 1 << qint64(1) << qint64(1023);
    // Row 3 must drop to 0 xor 1 = 1, so the 1024 chips above the ten digits are taken as well.
    QTest::newRow("0,1,1030: high chips go too")
        << 0 << 1 << 1030 << 3 << qint64(1029) << qint64(1);
    QTest::newRow("9,5,6: column worth 8") << 9 << 5 << 6 << 1 << qint64(6) << qint64(3);
    QTest::newRow("0,0,0: no move") << 0 << 0 << 0 << 0 << qint64(0) << qint64(0);

    // Extremes: the arithmetic is 64-bit, so none of these overflows.
    QTest::newRow("max,0,0: takes all") << kMax << 0 << 0 << 1 << qint64(kMax) << qint64(0);
    QTest::newRow("max,max,max") << kMax << kMax << kMax << 1 << qint64(kMax) << qint64(0);
    QTest::newRow("min,0,0: one below min") << kMin << 0 << 0 << 1 << qint64(1) << qint64(kMin) - 1;
    QTest::newRow("0,0,min: lowest non-empty row")
        << 0 << 0 << kMin << 3 << qint64(1) << qint64(kMin) - 1;
    // The low bits are 0, 1023 and 1023, so this counts as balanced.
    QTest::newRow("min,max,-1: balanced low bits")
        << kMin << kMax << -1 << 1 << qint64(1) << qint64(kMin) - 1;
    QTest::newRow("min,min,5: row 3") << kMin << kMin << 5 << 3 << qint64(5) << qint64(0);
    // -1 reads as 1023, and leaving 0 means taking -1 - 0 = -1.
    QTest::newRow("-1,0,0: low bits 1023") << -1 << 0 << 0 << 1 << qint64(-1) << qint64(0);
    QTest::newRow("max,min,0: max keeps 1023 low bits")
        << kMax << kMin << 0 << 1 << qint64(kMax) << qint64(0);
}

void TestStrategy::chooseComputerMove()
{
    QFETCH(qint32, c1);
    QFETCH(qint32, c2);
    QFETCH(qint32, c3);
    QFETCH(int, row);
    QFETCH(qint64, taken);
    QFETCH(qint64, leaves);

    const ComputerMoveChoice choice = ChooseComputerMove(RowCounts(c1, c2, c3));
    QCOMPARE(choice.row, row);
    QCOMPARE(choice.taken, taken);
    QCOMPARE(choice.leaves, leaves);
    QCOMPARE(choice.isMove(), row != 0);
}

namespace {

// What is wrong with the move chosen for counts, or empty when nothing is: the
// move must be legal, and it must either balance the position or, on a
// balanced one, take one chip from the lowest non-empty row.
std::string moveFault(const RowCounts &counts)
{
    const ComputerMoveChoice choice = ChooseComputerMove(counts);
    const std::string where = std::to_string(counts[1]) + ',' + std::to_string(counts[2]) + ',' +
                              std::to_string(counts[3]) + ": ";
    if (counts[1] == 0 && counts[2] == 0 && counts[3] == 0)
        return choice.isMove() ? where + "a move on an empty board" : std::string();
    // Comes first, because the row is used as an index next.
    if (choice.row < 1 || choice.row > 3)
        return where + "row " + std::to_string(choice.row);
    const qint32 before = counts[choice.row];
    if (choice.taken < 1 || choice.taken > before || choice.leaves != before - choice.taken)
        return where + "takes " + std::to_string(choice.taken) + " leaving " +
               std::to_string(choice.leaves) + " from row " + std::to_string(choice.row);

    RowCounts after = counts;
    // The cast loses nothing: the check above has put leaves between 0 and before - 1.
    after[choice.row] = static_cast<qint32>(choice.leaves);
    if (lowBitsXor(counts) != 0)
        return lowBitsXor(after) == 0 ? std::string() : where + "leaves an unbalanced position";
    // At least one row holds chips here, so row 3 is right when the first two are empty.
    const int lowest = counts[1] != 0 ? 1 : counts[2] != 0 ? 2 : 3;
    if (choice.row != lowest || choice.taken != 1)
        return where + "a balanced position, but not one chip from row " + std::to_string(lowest);
    return std::string();
}

} // namespace

// Tries 64 * 64 * 64 = 262144 positions. moveFault returns a text instead of using QCOMPARE
// itself, because a failing QCOMPARE only leaves the function it stands in. Here it ends the sweep
// at the first fault, and the text names the position.
void TestStrategy::everyPositionUpTo63()
{
    for (qint32 c1 = 0; c1 < 64; ++c1)
        for (qint32 c2 = 0; c2 < 64; ++c2)
            for (qint32 c3 = 0; c3 < 64; ++c3)
                QCOMPARE(moveFault(RowCounts(c1, c2, c3)), std::string());
}

QTEST_APPLESS_MAIN(TestStrategy)
#include "tst_strategy.moc"
