/*
 * Checks how a run learns a losing position and how its counters are read back at the next start.
 * Most tests set up a state and three in-memory lists, call RecordLosingPosition and compare every
 * list with its old lines plus what should have been added. The others feed ReadPositionRecord
 * whole or damaged records and compare the counters and the text it returns, empty for a whole
 * record. The two meet in the restart tests, where the record that one call wrote is read by the
 * other into a fresh state, so a change to the record's format must suit both.
 */
#include "core/error.h"
#include "game/gamestate.h"
#include "game/learning.h"
#include "store/knowledge.h"
#include "store/textlist.h"

#include "stdtostring.h"

#include <QtTest/QTest>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace zufra;

namespace {

constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

// A heading and one position, number 8 with counts 2, 4, 6. It agrees with kRecordBefore, so a run
// on these lists starts from a table and a record that tell the same story.
const std::vector<std::string> kTableBefore{
    "  №№          1 ряд     2 ряд     3 ряд ",
    "   8                2            4           6",
};
// This line names Тоу, while the lines expected from a recording name Гюф, so the added report
// line can't be mistaken for a copy of this one.
const std::vector<std::string> kReportBefore{"Позицию №8 выиграл Тоу   "};
// The record's layout: the position's number first, then the counts of rows 1 to 3, one to a line.
const std::vector<std::string> kRecordBefore{"8", "2", "4", "6"};

RowCounts toCounts(const QList<qint32> &values)
{
    RowCounts counts;
    // Rows are counted from 1 and the list from 0, hence r - 1. The list must hold at least three
    // values.
    for (int r = 1; r <= 3; ++r)
        counts[r] = values.at(r - 1);
    return counts;
}

// The three lists of a run, as the window would hold them.
struct Lists {
    StringList table{kTableBefore};
    StringList report{kReportBefore};
    StringList record{kRecordBefore};
    // Refers to the three lists above instead of copying them: tests hand over knowledge and then
    // read the results from table, report and record. A copied Lists would still work on the lists
    // of the original, so build one in place for each run.
    Knowledge knowledge{table, report, record};
};

// What the OK button of the chip-count panel leaves behind.
void accept(TGameState &state, const QList<qint32> &start, const QByteArrayList &texts)
{
    // Counts and texts are set apart from each other because they serve different ends: the counts
    // decide whether a position is recorded, the texts are what gets written to the table and the
    // record. A test can therefore give 6 as a count and " 6 " as its text.
    state.StartCounts = toCounts(start);
    for (int r = 1; r <= 3; ++r)
        state.StartTexts[r] = texts.at(r - 1).toStdString();
}

// A run after start-up: default names, the last recorded position read, and
// the given counts accepted in the chip-count panel.
TGameState stateAfterStartup(const QList<qint32> &start, const QByteArrayList &texts,
                             const QList<qint32> &last, qint32 positionCount)
{
    TGameState state;
    // Has to come first, so that the values a test asks for replace the defaults and not the other
    // way round.
    SetStartupDefaults(state);
    accept(state, start, texts);
    state.LastPosition = toCounts(last);
    state.PositionCount = positionCount;
    // The report lines these tests expect, with Гюф as the winner, are those of a state with both
    // flags set. The restarted run in twiceInOneRunThenRestart goes without them and compares no
    // report line.
    state.VsComputer = true;
    state.ComputerMovedFirst = true;
    return state;
}

// Turns counts into the type of the data columns, so that QCOMPARE can set them against a fetched
// value directly.
QList<qint32> toList(const RowCounts &counts)
{
    return {counts[1], counts[2], counts[3]};
}

// Overloads the toLines of stdtostring.h, so the accepted texts and the fetched ones both become
// vectors of strings that QCOMPARE can compare and print.
std::vector<std::string> toLines(const RowArray<std::string> &texts)
{
    return {texts[1], texts[2], texts[3]};
}

// Takes the lines by value: the constants passed in stay as they are, and calls can be nested to
// add several lines in order.
std::vector<std::string> plus(std::vector<std::string> lines, const std::string &line)
{
    lines.push_back(line);
    return lines;
}

// What ReadPositionRecord tells, against the table of the run.
std::string readRecord(TGameState &state, const StringList &record,
                       const StringList &table = StringList(kTableBefore))
{
    // An empty string means the record was whole. The result is a string of its own, so the
    // default table, a temporary, may end with the call.
    return ReadPositionRecord(state, record, table);
}

// The opposite way to toLines, needed to put a table constant into a QByteArrayList data column.
QByteArrayList asBytes(const std::vector<std::string> &lines)
{
    QByteArrayList result;
    for (const std::string &line : lines)
        result << QByteArray::fromStdString(line);
    return result;
}

// A table whose positions go up to 12 (2, 5, 7), its rows out of order and
// with a line that is no position.
const std::vector<std::string> kTableTo12{
    "  №№          1 ряд     2 ряд     3 ряд ",
    "   8                2            4           6",
    "   12                2            5           7",
    "   9                0            6           6",
    "   заметка",
    "   13                x            5           7",
};

} // namespace

// Qt Test pairs the slots by name: it calls x_data first and then x once for each row added there.
// Renaming one without the other leaves the test with no data to fetch. Slots without a _data
// partner run once.
class TestLearning : public QObject {
    Q_OBJECT

private slots:
    void recordLosingPosition_data();
    void recordLosingPosition();
    void twiceInOneRunThenRestart();
    void onlyAfterAWholeLoad_data();
    void onlyAfterAWholeLoad();
    void shortRecordIsPadded_data();
    void shortRecordIsPadded();
    void readPositionRecord_data();
    void readPositionRecord();
    void damagedRecordIsTold_data();
    void damagedRecordIsTold();
    void damagedRecordLearnsOn_data();
    void damagedRecordLearnsOn();
    void wholeRecordLearns();
};

void TestLearning::recordLosingPosition_data()
{
    // Each row must stream its values in the order of the columns and in exactly their types. That
    // is why the table rows below are wrapped in QByteArray: a bare literal would go in as a
    // QString and not fit the column.
    QTest::addColumn<QList<qint32>>("start");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<QList<qint32>>("last");
    QTest::addColumn<qint32>("countBefore");
    QTest::addColumn<qint32>("countAfter"); // equal to countBefore: nothing recorded
    QTest::addColumn<QByteArray>("row");

    const QList<qint32> builtin{2, 4, 6};

    // A position is recorded when its sum is not below that of the last position and at least one
    // row holds more than the same row there. Here 0+6+6 = 12 equals 2+4+6 = 12, and row 2 has 6
    // against 4, so both tests pass and number 9 is given.
    QTest::newRow("0,6,6: equal sums, row 2 greater")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", "6", "6"} << builtin << 8 << 9
        << QByteArray("   9                0            6           6");
    // The sums are equal, but no row is greater, so the second test alone refuses it.
    QTest::newRow("2,4,6 against itself: refused")
        << QList<qint32>{2, 4, 6} << QByteArrayList{"2", "4", "6"} << builtin << 8 << 8
        << QByteArray();
    QTest::newRow("1,2,3: smaller sum, refused")
        << QList<qint32>{1, 2, 3} << QByteArrayList{"1", "2", "3"} << builtin << 8 << 8
        << QByteArray();
    // Row 1 passes with 7 against 2, but the sum 7 is below 12, so the sum test alone refuses it.
    QTest::newRow("7,0,0: a greater count but a smaller sum, refused")
        << QList<qint32>{7, 0, 0} << QByteArrayList{"7", "0", "0"} << builtin << 8 << 8
        << QByteArray();
    // The first case with its sides swapped: sums of 12 again, and now row 1 is greater, 2 against
    // 0. Two positions with equal sums can thus each be recorded after the other.
    QTest::newRow("2,4,6 against 0,6,6: row 1 greater")
        << QList<qint32>{2, 4, 6} << QByteArrayList{"2", "4", "6"} << QList<qint32>{0, 6, 6} << 8
        << 9 << QByteArray("   9                2            4           6");
    // The greater count stands in the last row, so a test that stopped after row 2 would miss it.
    QTest::newRow("2,4,7: only row 3 greater")
        << QList<qint32>{2, 4, 7} << QByteArrayList{"2", "4", "7"} << builtin << 8 << 9
        << QByteArray("   9                2            4           7");
    // The gaps between the columns have a fixed number of blanks and don't shrink for a longer
    // number, so everything after 10 moves one place to the right.
    QTest::newRow("number 10 shifts the columns")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", "6", "6"} << builtin << 9 << 10
        << QByteArray("   10                0            6           6");
    // The blanks of " 6 " add to the fixed gaps: 12 + 1 = 13 before the 6 and 1 + 11 = 12 after
    // it. The record gets the same untrimmed text.
    QTest::newRow("texts kept with their blanks")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", " 6 ", "6"} << builtin << 8 << 9
        << QByteArray("   9                0             6            6");
    // Without accepted counts the state holds 0, 0, 0 and empty texts. The sum 0 is below 12, so
    // no row with empty columns gets into the table.
    QTest::newRow("nothing accepted yet: refused")
        << QList<qint32>{0, 0, 0} << QByteArrayList{"", "", ""} << builtin << 8 << 8
        << QByteArray();
    // A 32-bit sum would wrap to 0 here and refuse the position.
    QTest::newRow("sum above 32 bits")
        << QList<qint32>{kMax, kMax, 2} << QByteArrayList{"2147483647", "2147483647", "2"}
        << builtin << 8 << 9
        << QByteArray("   9                2147483647            2147483647           2");
    // A 32-bit sum would wrap to 1 here and pass the position.
    QTest::newRow("sum below 32 bits")
        << QList<qint32>{kMin, kMin, 1} << QByteArrayList{"-2147483648", "-2147483648", "1"}
        << QList<qint32>{-5, 0, 0} << 8 << 8 << QByteArray();
    // 2147483647 + 1 is expected to come round to -2147483648, and the minus sign goes into the
    // table, the record and the report like any other digit of the number.
    QTest::newRow("number wraps at int32 max")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", "6", "6"} << builtin << kMax << kMin
        << QByteArray("   -2147483648                0            6           6");
}

void TestLearning::recordLosingPosition()
{
    QFETCH(QList<qint32>, start);
    QFETCH(QByteArrayList, texts);
    QFETCH(QList<qint32>, last);
    QFETCH(qint32, countBefore);
    QFETCH(qint32, countAfter);
    QFETCH(QByteArray, row);

    TGameState state = stateAfterStartup(start, texts, last, countBefore);
    Lists lists;
    RecordLosingPosition(state, lists.knowledge);

    QCOMPARE(state.PositionCount, countAfter);
    // Recording must leave the last position alone, even on success: it stays the yardstick for
    // the rest of the run.
    QCOMPARE(toList(state.LastPosition), last);
    QCOMPARE(toList(state.StartCounts), start);
    QCOMPARE(toLines(state.StartTexts), toLines(texts));
    // An empty row stands for a refusal. Then nothing may have changed: the position's text is
    // still empty, as after start-up, and all three lists hold their first lines.
    if (row.isEmpty()) {
        QCOMPARE(state.PositionText, std::string());
        QCOMPARE(lists.table.lines(), kTableBefore);
        QCOMPARE(lists.report.lines(), kReportBefore);
        QCOMPARE(lists.record.lines(), kRecordBefore);
        return;
    }
    // The number after counting is the one written everywhere, so a count of 8 before gives "9" in
    // the state, the table, the record and the report.
    const std::string number = std::to_string(countAfter);
    QCOMPARE(state.PositionText, number);
    QCOMPARE(lists.table.lines(), plus(kTableBefore, row.toStdString()));
    // The record is replaced, not added to: the four old lines give way to the new number and the
    // three texts just as they were accepted.
    std::vector<std::string> record{number};
    for (const std::string &text : toLines(texts))
        record.push_back(text);
    QCOMPARE(lists.record.lines(), record);
    QCOMPARE(lists.report.lines(), plus(kReportBefore, "Позицию №" + number + " выиграл Гюф   "));
}

// Within a run every start is tested against the position read at start-up;
// the next start-up tests against the newest one.
void TestLearning::twiceInOneRunThenRestart()
{
    TGameState state = stateAfterStartup({0, 6, 6}, {"0", "6", "6"}, {2, 4, 6}, 8);
    Lists lists;
    RecordLosingPosition(state, lists.knowledge);
    RecordLosingPosition(state, lists.knowledge);

    // Both calls record, since each compares 0, 6, 6 with 2, 4, 6. A position already in the table
    // is not held back: it gets a second row with a number of its own.
    QCOMPARE(state.PositionCount, 10);
    QCOMPARE(state.PositionText, std::string("10"));
    QCOMPARE(lists.table.lines(),
             plus(plus(kTableBefore, "   9                0            6           6"),
                  "   10                0            6           6"));
    QCOMPARE(lists.report.lines(),
             plus(plus(kReportBefore, "Позицию №9 выиграл Гюф   "), "Позицию №10 выиграл Гюф   "));
    // The parentheses keep the macro from splitting the braced list at its commas. The record
    // holds only the newer of the two positions.
    QCOMPARE(lists.record.lines(), (std::vector<std::string>{"10", "0", "6", "6"}));

    // Still tested against 2, 4, 6 in this run.
    accept(state, {2, 4, 6}, {"2", "4", "6"});
    // Tells the two yardsticks apart: against 2, 4, 6 the position is refused, but against the 0,
    // 6, 6 now in the record it would pass with 2 over 0 and the count would go to 11.
    RecordLosingPosition(state, lists.knowledge);
    QCOMPARE(state.PositionCount, 10);

    // The next run reads the record just written.
    TGameState next;
    SetStartupDefaults(next);
    // Reads the record from the same list that the first run wrote to, as a restart would after
    // saving and loading it.
    QCOMPARE(readRecord(next, lists.record), std::string());
    QCOMPARE(next.PositionCount, 10);
    QCOMPARE(toList(next.LastPosition), (QList<qint32>{0, 6, 6}));

    accept(next, {0, 6, 6}, {"0", "6", "6"});
    // 0, 6, 6 was recorded twice in the first run and is refused now, because the last position is
    // 0, 6, 6 itself.
    RecordLosingPosition(next, lists.knowledge);
    QCOMPARE(next.PositionCount, 10);

    accept(next, {2, 4, 6}, {"2", "4", "6"});
    // 2, 4, 6 goes the other way: refused in the first run, recorded in this one as number 11.
    RecordLosingPosition(next, lists.knowledge);
    QCOMPARE(next.PositionCount, 11);
    QCOMPARE(lists.table.get(lists.table.count() - 1),
             std::string("   11                2            4           6"));
    QCOMPARE(lists.record.lines(), (std::vector<std::string>{"11", "2", "4", "6"}));
}

// A position that passes both tests is recorded only when every list may be
// written back; where loading stopped, nothing of it is recorded.
void TestLearning::onlyAfterAWholeLoad_data()
{
    // The outcomes stand in the order table, report, record. After the first Failed the rest are
    // NotReached.
    QTest::addColumn<QList<FileOutcome>>("files");
    QTest::addColumn<bool>("records");

    using enum FileOutcome;
    QTest::newRow("all loaded") << QList<FileOutcome>{Loaded, Loaded, Loaded} << true;
    // A missing file doesn't stand in the way of learning, alone or with the others: only Failed
    // and NotReached do.
    QTest::newRow("none there") << QList<FileOutcome>{Missing, Missing, Missing} << true;
    QTest::newRow("only record there") << QList<FileOutcome>{Missing, Missing, Loaded} << true;
    QTest::newRow("report failed") << QList<FileOutcome>{Loaded, Failed, NotReached} << false;
    QTest::newRow("record failed") << QList<FileOutcome>{Loaded, Loaded, Failed} << false;
    QTest::newRow("table failed") << QList<FileOutcome>{Failed, NotReached, NotReached} << false;
    // Nothing failed here, yet nothing was loaded either, so NotReached has to refuse on its own.
    QTest::newRow("never loaded") << QList<FileOutcome>{NotReached, NotReached, NotReached}
                                  << false;
}

void TestLearning::onlyAfterAWholeLoad()
{
    QFETCH(QList<FileOutcome>, files);
    QFETCH(bool, records);
    KnowledgeOutcome outcome;
    for (int i = 0; i < 3; ++i)
        outcome.files[static_cast<std::size_t>(i)] = files[i];

    // 0, 6, 6 against 2, 4, 6 passes both tests, so a refusal below can only come from the
    // outcome.
    TGameState state = stateAfterStartup({0, 6, 6}, {"0", "6", "6"}, {2, 4, 6}, 8);
    Lists lists;
    RecordLosingPosition(state, lists.knowledge, outcome);
    if (records) {
        QCOMPARE(state.PositionCount, 9);
        QCOMPARE(lists.record.lines(), (std::vector<std::string>{"9", "0", "6", "6"}));
        QCOMPARE(lists.table.count(), static_cast<int>(kTableBefore.size()) + 1);
    } else {
        QCOMPARE(state.PositionCount, 8);
        QCOMPARE(state.PositionText, std::string());
        QCOMPARE(lists.table.lines(), kTableBefore);
        QCOMPARE(lists.report.lines(), kReportBefore);
        QCOMPARE(lists.record.lines(), kRecordBefore);
    }
}

void TestLearning::shortRecordIsPadded_data()
{
    QTest::addColumn<QByteArrayList>("recordBefore");
    QTest::addColumn<QByteArrayList>("recordAfter");

    const QByteArrayList written{"9", "0", "6", "6"};
    // The new number comes from the state's count of 8 and not from the record's lines, so even an
    // empty record ends as 9, 0, 6, 6.
    QTest::newRow("empty") << QByteArrayList{} << written;
    QTest::newRow("number only") << QByteArrayList{"8"} << written;
    QTest::newRow("three lines") << QByteArrayList{"8", "2", "4"} << written;
    // Only the first four lines belong to the position. What follows them is kept in place, the
    // empty last line included.
    QTest::newRow("extra lines stay") << QByteArrayList{"8", "2", "4", "6", "mine", ""}
                                      << QByteArrayList{"9", "0", "6", "6", "mine", ""};
}

void TestLearning::shortRecordIsPadded()
{
    QFETCH(QByteArrayList, recordBefore);
    QFETCH(QByteArrayList, recordAfter);

    TGameState state = stateAfterStartup({0, 6, 6}, {"0", "6", "6"}, {2, 4, 6}, 8);
    Lists lists;
    // Changes the list that knowledge already refers to, so the recording below works on these
    // lines.
    lists.record.assign(toLines(recordBefore));
    RecordLosingPosition(state, lists.knowledge);

    QCOMPARE(lists.record.lines(), toLines(recordAfter));
}

void TestLearning::readPositionRecord_data()
{
    QTest::addColumn<QByteArrayList>("record");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<QList<qint32>>("last");

    QTest::newRow("built-in") << QByteArrayList{"8", "2", "4", "6"} << 8 << QList<qint32>{2, 4, 6};
    QTest::newRow("newer record") << QByteArrayList{"10", "0", "6", "6"} << 10
                                  << QList<qint32>{0, 6, 6};
    // Blanks and tabs around a count are dropped on reading, so a text such as " 6 " that was
    // recorded with its blanks reads back as 6.
    QTest::newRow("blanks around are trimmed")
        << QByteArrayList{"9", " 6 ", "\t6", "6 "} << 9 << QList<qint32>{6, 6, 6};
    QTest::newRow("extra lines are not read")
        << QByteArrayList{"9", "0", "6", "6", "junk"} << 9 << QList<qint32>{0, 6, 6};
    // A leading $ or x marks a hexadecimal number: $A is 10 and x6 is 6.
    QTest::newRow("hexadecimal") << QByteArrayList{"$A", "0", "x6", "6"} << 10
                                 << QList<qint32>{0, 6, 6};
}

// A whole record gives the counters as it stands, whatever the table holds,
// and nothing is told.
void TestLearning::readPositionRecord()
{
    QFETCH(QByteArrayList, record);
    QFETCH(qint32, count);
    QFETCH(QList<qint32>, last);

    // The 70, 71, 72 and 77 appear in none of the records, so a counter that the reading failed to
    // set would show up.
    TGameState state = stateAfterStartup({1, 1, 1}, {"1", "1", "1"}, {70, 71, 72}, 77);
    state.PositionText = "77";
    const StringList lines(toLines(record));

    // The table goes up to 12 while the records say 8, 9 or 10: for a whole record the table must
    // not raise the number.
    QCOMPARE(readRecord(state, lines, StringList(kTableTo12)), std::string());
    QCOMPARE(state.PositionCount, count);
    QCOMPARE(toList(state.LastPosition), last);
    // Reading sets the counters only. The position's text belongs to recording and must come
    // through unchanged.
    QCOMPARE(state.PositionText, std::string("77"));
}

// A record with a line missing or no number: the report names the file, the
// first such line as the file counts them, the position taken and the number
// the next one gets; the counters go on from the table's highest position.
void TestLearning::damagedRecordIsTold_data()
{
    QTest::addColumn<QByteArrayList>("record");
    QTest::addColumn<bool>("longTable"); // kTableTo12, else kTableBefore
    QTest::addColumn<qint32>("count");
    QTest::addColumn<QList<qint32>>("last");
    QTest::addColumn<QString>("report");

    // The ending shared by the cases that go on from row 12 of kTableTo12. That row is neither the
    // last line nor the last position, and the row numbered 13 doesn't count because its first
    // count is x, so the next number is 12 + 1 = 13.
    const QString from12 = " Игра взяла последнюю позицию из таблицы проигрышных позиций: №12 "
                           "(2, 5, 7). Следующая проигрышная позиция будет записана под №13, и "
                           "тогда файл будет исправлен";
    QTest::newRow("a count that is no number")
        << QByteArrayList{"12", "x", "5", "7"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в строке 2 стоит «x», а должно быть число." + from12;
    // The line is quoted with its blanks, although a number with blanks around it would have been
    // read.
    QTest::newRow("the line shown as it stands")
        << QByteArrayList{"12", "2", " 6x ", "7"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в строке 3 стоит « 6x », а должно быть число." + from12;
    QTest::newRow("the first of two")
        << QByteArrayList{"abc", "0", "zz", "6"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в строке 1 стоит «abc», а должно быть число." + from12;
    // The record's own number can be read here but is lower: of 9 and 12 the higher is taken, so
    // that the next position doesn't get a number the table already uses.
    QTest::newRow("a number lower than the table's")
        << QByteArrayList{"9", "0", "6", "-"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в строке 4 стоит «-», а должно быть число." + from12;
    // Number and counts come from different places: 20 from the record, as the higher of 20 and
    // 12, and 2, 5, 7 from the table's highest row. The next number is 21.
    QTest::newRow("a number higher than the table's")
        << QByteArrayList{"20", "0", "6", "x"} << true << 20 << QList<qint32>{2, 5, 7}
        << QString("Файл pozicia.txt испорчен: в строке 4 стоит «x», а должно быть число. Игра "
                   "взяла последнюю позицию из таблицы проигрышных позиций: №20 (2, 5, 7). "
                   "Следующая проигрышная позиция будет записана под №21, и тогда файл будет "
                   "исправлен");
    // One more than the greatest 32-bit number, so it counts as no number, though it is all
    // digits. The table's 12 is used in its place.
    QTest::newRow("out of range")
        << QByteArrayList{"2147483648", "1", "2", "3"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в строке 1 стоит «2147483648», а должно быть число." +
               from12;
    // The cut is counted in characters, not bytes: each ж takes two bytes in UTF-8, so the 40 kept
    // are 80 bytes. The mark … shows that more followed.
    QTest::newRow("a long line cut after 40 characters")
        << QByteArrayList{"12", "2", "5", QString(50, u'ж').toUtf8()} << true << 12
        << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в строке 4 стоит «" + QString(40, u'ж') +
               "…», а должно быть число." + from12;
    // An empty line and a line that isn't there are told in different words: this one exists and
    // is named as empty, the next two cases name the first line that is lacking.
    QTest::newRow("an empty line")
        << QByteArrayList{"12", "2", "", "7"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: строка 3 пуста, а в ней должно быть число." + from12;
    QTest::newRow("two lines only")
        << QByteArrayList{"12", "0"} << true << 12 << QList<qint32>{2, 5, 7}
        << "Файл pozicia.txt испорчен: в нем нет строки 3." + from12;
    QTest::newRow("empty file") << QByteArrayList{} << true << 12 << QList<qint32>{2, 5, 7}
                                << "Файл pozicia.txt испорчен: в нем нет строки 1." + from12;
    QTest::newRow("a table ending at 8")
        << QByteArrayList{"8", "2", "4", "y"} << false << 8 << QList<qint32>{2, 4, 6}
        << QString("Файл pozicia.txt испорчен: в строке 4 стоит «y», а должно быть число. Игра "
                   "взяла последнюю позицию из таблицы проигрышных позиций: №8 (2, 4, 6). "
                   "Следующая проигрышная позиция будет записана под №9, и тогда файл будет "
                   "исправлен");
}

void TestLearning::damagedRecordIsTold()
{
    QFETCH(QByteArrayList, record);
    QFETCH(bool, longTable);
    QFETCH(qint32, count);
    QFETCH(QList<qint32>, last);
    QFETCH(QString, report);

    TGameState state = stateAfterStartup({1, 1, 1}, {"1", "1", "1"}, {70, 71, 72}, 77);
    const StringList lines(toLines(record));
    // The short table ends at 8, the long one at 12, so the expected number shows which table it
    // was taken from.
    const StringList table(longTable ? kTableTo12 : kTableBefore);

    QCOMPARE(readRecord(state, lines, table), report.toStdString());
    QCOMPARE(state.PositionCount, count);
    QCOMPARE(toList(state.LastPosition), last);
}

// A table without a single position leaves the built-in record's values.
void TestLearning::damagedRecordLearnsOn_data()
{
    QTest::addColumn<QByteArrayList>("record");
    QTest::addColumn<QByteArrayList>("table");
    QTest::addColumn<QList<qint32>>("start");
    QTest::addColumn<bool>("learned");
    QTest::addColumn<QByteArray>("number");

    // 0, 6, 9 against the table's 2, 5, 7: the sum 15 is above 14 and row 2 has 6 against 5, so it
    // is recorded, as 12 + 1 = 13.
    QTest::newRow("learned after the table's highest")
        << QByteArrayList{"12", "x", "5", "7"} << asBytes(kTableTo12) << QList<qint32>{0, 6, 9}
        << true << QByteArray("13");
    // The position equals the table's highest one, so no row is greater and it is refused. The
    // count stays at 12.
    QTest::newRow("tested against the table's highest")
        << QByteArrayList{"x"} << asBytes(kTableTo12) << QList<qint32>{2, 5, 7} << false
        << QByteArray("12");
    // With only a heading in the table the run goes on from number 8 and 2, 4, 6, so 0, 6, 6
    // passes and becomes 9.
    QTest::newRow("no position in the table")
        << QByteArrayList{"x"} << QByteArrayList{"  №№          1 ряд     2 ряд     3 ряд "}
        << QList<qint32>{0, 6, 6} << true << QByteArray("9");
}

// After a damaged record the run learns as after a whole one: the next
// position gets the next free number, and the record is whole again.
void TestLearning::damagedRecordLearnsOn()
{
    QFETCH(QByteArrayList, record);
    QFETCH(QByteArrayList, table);
    QFETCH(QList<qint32>, start);
    QFETCH(bool, learned);
    QFETCH(QByteArray, number);

    Lists lists;
    std::vector<std::string> tableLines;
    for (const QByteArray &line : table)
        tableLines.push_back(line.toStdString());
    lists.table.assign(tableLines);
    lists.record.assign(toLines(record));
    const KnowledgeOutcome outcome = KnowledgeOutcome::allLoaded();
    TGameState state;
    SetStartupDefaults(state);
    state.VsComputer = true;
    state.ComputerMovedFirst = true;
    // Any text at all means the record was found damaged. The wording is checked in
    // damagedRecordIsTold. This call also sets the counters that the recording below starts from.
    QVERIFY(!readRecord(state, lists.record, lists.table).empty());

    QByteArrayList texts;
    for (const qint32 count : start)
        texts << QByteArray::number(count);
    accept(state, start, texts);
    RecordLosingPosition(state, lists.knowledge, outcome);

    QCOMPARE(state.PositionCount, number.toInt());
    // Where the position is refused, the damaged record stays as it was: only a recorded position
    // rewrites it.
    if (!learned) {
        QCOMPARE(lists.table.lines(), tableLines);
        QCOMPARE(lists.record.lines(), toLines(record));
        return;
    }
    const std::string n = number.toStdString();
    // Spells out the row's layout: 3 blanks, the number, then gaps of 16, 12 and 11 blanks before
    // the three texts.
    QCOMPARE(lists.table.lines(),
             plus(tableLines, "   " + n + std::string(16, ' ') + texts[0].toStdString() +
                                  std::string(12, ' ') + texts[1].toStdString() +
                                  std::string(11, ' ') + texts[2].toStdString()));
    QCOMPARE(lists.record.lines(),
             (std::vector<std::string>{n, texts[0].toStdString(), texts[1].toStdString(),
                                       texts[2].toStdString()}));
    QCOMPARE(lists.report.lines(), plus(kReportBefore, "Позицию №" + n + " выиграл Гюф   "));
    // The next start reads the record whole.
    TGameState next;
    // The four lines just written replaced the damaged ones, so the same list that was reported
    // above now reads without a word.
    QCOMPARE(readRecord(next, lists.record, lists.table), std::string());
    QCOMPARE(next.PositionCount, number.toInt());
}

// A whole record learns as before: the next number, the record rewritten,
// every list still to be saved. The built-in record, read from no file, is
// whole too.
void TestLearning::wholeRecordLearns()
{
    Lists lists;
    lists.record.assign(toLines(QByteArrayList{"10", "0", "6", "6"}));
    const KnowledgeOutcome outcome = KnowledgeOutcome::allLoaded();
    TGameState state;
    SetStartupDefaults(state);
    state.VsComputer = true;
    state.ComputerMovedFirst = true;
    QCOMPARE(readRecord(state, lists.record, lists.table), std::string());
    // This is 10, from the record, although the table ends at 8, so the position below becomes
    // number 11.
    const qint32 before = state.PositionCount;

    accept(state, {0, 6, 9}, {"0", "6", "9"});
    RecordLosingPosition(state, lists.knowledge, outcome);
    QCOMPARE(outcome.mayLearn(), true);
    // The index follows the order of files, where 2 is the record.
    QCOMPARE(outcome.maySave(2), true);
    QCOMPARE(state.PositionCount, before + 1);
    QCOMPARE(lists.table.count(), static_cast<int>(kTableBefore.size()) + 1);
    QCOMPARE(lists.record.lines(), (std::vector<std::string>{"11", "0", "6", "9"}));

    KnowledgeOutcome missing;
    missing.files = {FileOutcome::Loaded, FileOutcome::Loaded, FileOutcome::Missing};
    // With no record file, the built-in record is read in its place: it gives no report, and the
    // Missing outcome still allows learning.
    QCOMPARE(readRecord(state, StringList(BuiltinPositionRecord()), lists.table), std::string());
    QCOMPARE(missing.mayLearn(), true);
}

QTEST_APPLESS_MAIN(TestLearning)
#include "tst_learning.moc"
