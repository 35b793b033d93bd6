/*
 * Tests how a start position is recorded and read back at the next start-up. RecordLosingPosition
 * works on a game state and on three text lists, tied together in a Knowledge, and records a start
 * only if it passes two tests against LastPosition and loading allows it. ReadPositionRecord
 * supplies LastPosition and PositionCount, so in a real run it comes before recording. A
 * KnowledgeOutcome carries the result of loading from the reading to the recording. The helpers
 * build these inputs, and the slots compare both state and lists afterwards.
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

// Bounds of qint32, used to push the sums and the position number past 32 bits.
constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

// A heading and the row of position 8; a recording appends its row as the third line.
const std::vector<std::string> kTableBefore{
    "  №№          1 ряд     2 ряд     3 ряд ",
    "   8                2            4           6",
};
const std::vector<std::string> kReportBefore{"Позицию №8 выиграл Тоу   "};
const std::vector<std::string> kRecordBefore{"8", "2", "4", "6"};

// RowCounts is indexed from 1 to 3 and the list from 0, hence r - 1 below. The list needs at least
// three values, because at() does not accept an index past the end.
RowCounts toCounts(const QList<qint32> &values)
{
    RowCounts counts;
    for (int r = 1; r <= 3; ++r)
        counts[r] = values.at(r - 1);
    return counts;
}

// The three lists of a run, as the window would hold them.
struct Lists {
    StringList table{kTableBefore};
    StringList report{kReportBefore};
    StringList record{kRecordBefore};
    // Refers to the three lists above instead of copying them: the tests record through it and
    // then check those lists. A copied Lists would still point at the lists of the original.
    Knowledge knowledge{table, report, record};
};

// What the OK button of the chip-count panel leaves behind.
void accept(TGameState &state, const QList<qint32> &start, const QByteArrayList &texts)
{
    // Counts and texts are stored apart: the two tests use the counts, the lists receive the
    // texts. Nothing here checks that they match, so a case must pass both in step.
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
    SetStartupDefaults(state);
    accept(state, start, texts);
    // Set directly, so that recording can be tested without reading a record first.
    state.LastPosition = toCounts(last);
    state.PositionCount = positionCount;
    state.VsComputer = true;
    state.ComputerMovedFirst = true;
    return state;
}

// Gives the counts in row order as a QList, the type of the data columns, so that QCOMPARE can
// compare the two directly.
QList<qint32> toList(const RowCounts &counts)
{
    return {counts[1], counts[2], counts[3]};
}

// Overload beside the toLines for byte arrays in stdtostring.h: both give the same type, so stored
// texts can be compared with the texts of a data row.
std::vector<std::string> toLines(const RowArray<std::string> &texts)
{
    return {texts[1], texts[2], texts[3]};
}

// Takes the lines by value and so leaves the shared constants unchanged. Calls can be nested to
// expect two appended lines.
std::vector<std::string> plus(std::vector<std::string> lines, const std::string &line)
{
    lines.push_back(line);
    return lines;
}

// The message ReadPositionRecord throws, empty when it throws nothing.
std::string readRecord(TGameState &state, const TextLines &record, KnowledgeOutcome &outcome)
{
    // Only Error is caught. What was read from the other lines stays in the state, so a caller can
    // check it along with the message.
    try {
        ReadPositionRecord(state, record, outcome);
    } catch (const Error &error) {
        return error.what();
    }
    return std::string();
}

// As after a load that read all three files.
std::string readRecord(TGameState &state, const TextLines &record)
{
    // The outcome is local, so a refusal noted in it is lost on return. A test that goes on to
    // record with the outcome needs the other overload.
    KnowledgeOutcome outcome = KnowledgeOutcome::allLoaded();
    return readRecord(state, record, outcome);
}

} // namespace

// QtTest runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. Column names and types there must match
// the QFETCH lines.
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
    void refusedRecordLearnsNothing_data();
    void refusedRecordLearnsNothing();
};

// A start must pass two tests against last: its sum must not be smaller, and some row must be
// greater. For 0, 6, 6 against 2, 4, 6 both sums are 12 and row 2 has 6 > 4, so it is recorded. 7,
// 0, 0 has the greater row 1 but a sum of only 7, so it is refused.
void TestLearning::recordLosingPosition_data()
{
    QTest::addColumn<QList<qint32>>("start");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<QList<qint32>>("last");
    QTest::addColumn<qint32>("countBefore");
    QTest::addColumn<qint32>("countAfter"); // equal to countBefore: nothing recorded
    // The line expected at the end of the table; empty where the position is refused.
    QTest::addColumn<QByteArray>("row");

    const QList<qint32> builtin{2, 4, 6};

    QTest::newRow("0,6,6: equal sums, row 2 greater")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", "6", "6"} << builtin << 8 << 9
        << QByteArray("   9                0            6           6");
    QTest::newRow("2,4,6 against itself: refused")
        << QList<qint32>{2, 4, 6} << QByteArrayList{"2", "4", "6"} << builtin << 8 << 8
        << QByteArray();
    QTest::newRow("1,2,3: smaller sum, refused")
        << QList<qint32>{1, 2, 3} << QByteArrayList{"1", "2", "3"} << builtin << 8 << 8
        << QByteArray();
    QTest::newRow("7,0,0: a greater count but a smaller sum, refused")
        << QList<qint32>{7, 0, 0} << QByteArrayList{"7", "0", "0"} << builtin << 8 << 8
        << QByteArray();
    // The sums are equal again, 12 and 12, and 2 > 0 in row 1 decides.
    QTest::newRow("2,4,6 against 0,6,6: row 1 greater")
        << QList<qint32>{2, 4, 6} << QByteArrayList{"2", "4", "6"} << QList<qint32>{0, 6, 6} << 8
        << 9 << QByteArray("   9                2            4           6");
    QTest::newRow("2,4,7: only row 3 greater")
        << QList<qint32>{2, 4, 7} << QByteArrayList{"2", "4", "7"} << builtin << 8 << 9
        << QByteArray("   9                2            4           7");
    // The number of blanks between the columns is fixed, so the second digit of 10 moves the rest
    // one place to the right.
    QTest::newRow("number 10 shifts the columns")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", "6", "6"} << builtin << 9 << 10
        << QByteArray("   10                0            6           6");
    // Row 2 is written as typed, with its blanks, although its count is a plain 6.
    QTest::newRow("texts kept with their blanks")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", " 6 ", "6"} << builtin << 8 << 9
        << QByteArray("   9                0             6            6");
    // The counts add up to 0, less than 12, so the sum test alone refuses this.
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
    // The number after 2147483647 is -2147483648, and the position is still recorded under it.
    QTest::newRow("number wraps at int32 max")
        << QList<qint32>{0, 6, 6} << QByteArrayList{"0", "6", "6"} << builtin << kMax << kMin
        << QByteArray("   -2147483648                0            6           6");
}

// Records once and checks the state and the three lists, so a refused start must leave them as
// they were.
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
    // Holds after a recording too: the new position goes into the record list, not into
    // LastPosition.
    QCOMPARE(toList(state.LastPosition), last);
    QCOMPARE(toList(state.StartCounts), start);
    QCOMPARE(toLines(state.StartTexts), toLines(texts));
    if (row.isEmpty()) {
        QCOMPARE(state.PositionText, std::string());
        QCOMPARE(lists.table.lines(), kTableBefore);
        QCOMPARE(lists.report.lines(), kReportBefore);
        QCOMPARE(lists.record.lines(), kRecordBefore);
        return;
    }
    const std::string number = std::to_string(countAfter);
    QCOMPARE(state.PositionText, number);
    QCOMPARE(lists.table.lines(), plus(kTableBefore, row.toStdString()));
    // The expected record uses the typed texts, as the table does, and shares no line with the old
    // record.
    std::vector<std::string> record{number};
    for (const std::string &text : toLines(texts))
        record.push_back(text);
    QCOMPARE(lists.record.lines(), record);
    // The name is HumanName with its trailing blanks, which the report keeps.
    QCOMPARE(lists.report.lines(), plus(kReportBefore, "Позицию №" + number + " выиграл Гюф   "));
}

// Within a run every start is tested against the position read at start-up;
// the next start-up tests against the newest one.
void TestLearning::twiceInOneRunThenRestart()
{
    TGameState state = stateAfterStartup({0, 6, 6}, {"0", "6", "6"}, {2, 4, 6}, 8);
    Lists lists;
    // The count goes 8, 9, 10: the same start passes twice, because LastPosition stays 2, 4, 6.
    RecordLosingPosition(state, lists.knowledge);
    RecordLosingPosition(state, lists.knowledge);

    QCOMPARE(state.PositionCount, 10);
    QCOMPARE(state.PositionText, std::string("10"));
    QCOMPARE(lists.table.lines(),
             plus(plus(kTableBefore, "   9                0            6           6"),
                  "   10                0            6           6"));
    QCOMPARE(lists.report.lines(),
             plus(plus(kReportBefore, "Позицию №9 выиграл Гюф   "), "Позицию №10 выиграл Гюф   "));
    QCOMPARE(lists.record.lines(), (std::vector<std::string>{"10", "0", "6", "6"}));

    // Still tested against 2, 4, 6 in this run.
    accept(state, {2, 4, 6}, {"2", "4", "6"});
    // Equal to LastPosition in every row, so no row is greater and the count stays 10.
    RecordLosingPosition(state, lists.knowledge);
    QCOMPARE(state.PositionCount, 10);

    // The next run reads the record just written.
    TGameState next;
    SetStartupDefaults(next);
    // Reading comes after the defaults and before the first recording, since it fills the count
    // and the LastPosition that recording uses.
    QCOMPARE(readRecord(next, lists.record), std::string());
    QCOMPARE(next.PositionCount, 10);
    QCOMPARE(toList(next.LastPosition), (QList<qint32>{0, 6, 6}));

    accept(next, {0, 6, 6}, {"0", "6", "6"});
    // Refused in this run, being equal to the 0, 6, 6 just read.
    RecordLosingPosition(next, lists.knowledge);
    QCOMPARE(next.PositionCount, 10);

    accept(next, {2, 4, 6}, {"2", "4", "6"});
    // Both sums are 12 and row 1 has 2 > 0, so the start refused in the previous run passes in
    // this one.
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
    // The outcomes stand in the order table, report, record. Missing allows recording just as
    // Loaded does, while a single Failed or NotReached forbids it.
    QTest::addColumn<QList<FileOutcome>>("files");
    QTest::addColumn<bool>("records");

    using enum FileOutcome;
    QTest::newRow("all loaded") << QList<FileOutcome>{Loaded, Loaded, Loaded} << true;
    QTest::newRow("none there") << QList<FileOutcome>{Missing, Missing, Missing} << true;
    QTest::newRow("only record there") << QList<FileOutcome>{Missing, Missing, Loaded} << true;
    QTest::newRow("report failed") << QList<FileOutcome>{Loaded, Failed, NotReached} << false;
    QTest::newRow("record failed") << QList<FileOutcome>{Loaded, Loaded, Failed} << false;
    QTest::newRow("table failed") << QList<FileOutcome>{Failed, NotReached, NotReached} << false;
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

    TGameState state = stateAfterStartup({0, 6, 6}, {"0", "6", "6"}, {2, 4, 6}, 8);
    Lists lists;
    RecordLosingPosition(state, lists.knowledge, outcome);
    if (records) {
        QCOMPARE(state.PositionCount, 9);
        QCOMPARE(lists.record.lines(), (std::vector<std::string>{"9", "0", "6", "6"}));
        // The heading and the old row make 2 lines, so one recording gives 3.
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
    QTest::newRow("empty") << QByteArrayList{} << written;
    QTest::newRow("number only") << QByteArrayList{"8"} << written;
    QTest::newRow("three lines") << QByteArrayList{"8", "2", "4"} << written;
    QTest::newRow("extra lines stay") << QByteArrayList{"8", "2", "4", "6", "mine", ""}
                                      << QByteArrayList{"9", "0", "6", "6", "mine", ""};
}

void TestLearning::shortRecordIsPadded()
{
    QFETCH(QByteArrayList, recordBefore);
    QFETCH(QByteArrayList, recordAfter);

    TGameState state = stateAfterStartup({0, 6, 6}, {"0", "6", "6"}, {2, 4, 6}, 8);
    Lists lists;
    // Changes the list that knowledge already refers to, so it can follow the construction of
    // Lists.
    lists.record.assign(toLines(recordBefore));
    RecordLosingPosition(state, lists.knowledge);

    QCOMPARE(lists.record.lines(), toLines(recordAfter));
}

// Each of the four lines is read on its own. One that is unreadable or absent gives the built-in
// value for its place, reading goes on, and the first failure becomes the message. In "two lines
// only", 9 and 0 are read, and rows 2 and 3 fall back to 4 and 6.
void TestLearning::readPositionRecord_data()
{
    QTest::addColumn<QByteArrayList>("record");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<QList<qint32>>("last");
    QTest::addColumn<QByteArray>("error"); // empty: none

    QTest::newRow("built-in") << QByteArrayList{"8", "2", "4", "6"} << 8 << QList<qint32>{2, 4, 6}
                              << QByteArray();
    QTest::newRow("newer record") << QByteArrayList{"10", "0", "6", "6"} << 10
                                  << QList<qint32>{0, 6, 6} << QByteArray();
    QTest::newRow("blanks around are trimmed")
        << QByteArrayList{"9", " 6 ", "\t6", "6 "} << 9 << QList<qint32>{6, 6, 6} << QByteArray();
    QTest::newRow("extra lines are not read") << QByteArrayList{"9", "0", "6", "6", "junk"} << 9
                                              << QList<qint32>{0, 6, 6} << QByteArray();
    QTest::newRow("unreadable count")
        << QByteArrayList{"12", "x", "5", "7"} << 12 << QList<qint32>{2, 5, 7}
        << QByteArray("'x' is not a valid integer value");
    QTest::newRow("message shows the line untrimmed")
        << QByteArrayList{"12", " 6x ", "5", "7"} << 12 << QList<qint32>{2, 5, 7}
        << QByteArray("' 6x ' is not a valid integer value");
    QTest::newRow("first of two failures reported")
        << QByteArrayList{"abc", "0", "zz", "6"} << 8 << QList<qint32>{0, 4, 6}
        << QByteArray("'abc' is not a valid integer value");
    // One above the largest qint32, so it counts as unreadable and 8 is used instead of a wrapped
    // value.
    QTest::newRow("out of range number")
        << QByteArrayList{"2147483648", "1", "2", "3"} << 8 << QList<qint32>{1, 2, 3}
        << QByteArray("'2147483648' is not a valid integer value");
    QTest::newRow("two lines only") << QByteArrayList{"9", "0"} << 9 << QList<qint32>{0, 4, 6}
                                    << QByteArray("'' is not a valid integer value");
    QTest::newRow("empty record") << QByteArrayList{} << 8 << QList<qint32>{2, 4, 6}
                                  << QByteArray("'' is not a valid integer value");
}

void TestLearning::readPositionRecord()
{
    QFETCH(QByteArrayList, record);
    QFETCH(qint32, count);
    QFETCH(QList<qint32>, last);
    QFETCH(QByteArray, error);

    // These values show where a fallback comes from: it must be the built-in 8 and 2, 4, 6, not
    // the 77 or 70, 71, 72 already in the state.
    TGameState state = stateAfterStartup({1, 1, 1}, {"1", "1", "1"}, {70, 71, 72}, 77);
    state.PositionText = "77";
    const StringList lines(toLines(record));
    KnowledgeOutcome outcome = KnowledgeOutcome::allLoaded();

    QCOMPARE(readRecord(state, lines, outcome), error.toStdString());
    QCOMPARE(state.PositionCount, count);
    QCOMPARE(toList(state.LastPosition), last);
    // PositionText is set by recording; reading must leave it alone even when the count changes.
    QCOMPARE(state.PositionText, std::string("77"));
    // Entry 2 belongs to the record. It was Loaded before the call and turns to Refused when a
    // line cannot be read.
    QCOMPARE(outcome.files[2], error.isEmpty() ? FileOutcome::Loaded : FileOutcome::Refused);
}

// A record read from its file whose lines cannot all be read: the counters
// fall back line by line, so the numbering would give again a number that
// the table holds ("abc": 9 once more). The run learns nothing, and the record
// is still written back as it was read. A readable record learns as before.
void TestLearning::refusedRecordLearnsNothing_data()
{
    QTest::addColumn<QByteArrayList>("record");
    QTest::addColumn<bool>("learns");

    QTest::newRow("abc") << QByteArrayList{"abc"} << false;
    QTest::newRow("empty") << QByteArrayList{} << false;
    QTest::newRow("two lines") << QByteArrayList{"9", "0"} << false;
    QTest::newRow("count unreadable") << QByteArrayList{"12", "x", "5", "7"} << false;
    QTest::newRow("readable") << QByteArrayList{"10", "0", "6", "6"} << true;
}

void TestLearning::refusedRecordLearnsNothing()
{
    QFETCH(QByteArrayList, record);
    QFETCH(bool, learns);

    Lists lists;
    lists.record.assign(toLines(record));
    KnowledgeOutcome outcome = KnowledgeOutcome::allLoaded();
    TGameState state;
    SetStartupDefaults(state);
    state.VsComputer = true;
    state.ComputerMovedFirst = true;
    QCOMPARE(readRecord(state, lists.record, outcome).empty(), learns);
    // Taken after reading, because a refused record still sets the count: 9 for "two lines", the
    // built-in 8 for "abc".
    const qint32 before = state.PositionCount;

    // Passes both tests against every record above.
    accept(state, {0, 6, 9}, {"0", "6", "9"});
    // The start adds up to 15. The greatest sum it meets is 14, from 2, 5, 7, where row 2 has 6 >
    // 5. So only the outcome can stop this recording.
    RecordLosingPosition(state, lists.knowledge, outcome);
    QCOMPARE(outcome.mayLearn(), learns);
    QCOMPARE(outcome.maySave(2), true);
    QCOMPARE(state.PositionCount, learns ? before + 1 : before);
    QCOMPARE(lists.table.count(), static_cast<int>(kTableBefore.size()) + (learns ? 1 : 0));
    const std::vector<std::string> learned{"11", "0", "6", "9"};
    QCOMPARE(lists.record.lines(), learns ? learned : toLines(record));

    // A record that was never read from a file is the built-in one: it is
    // never refused.
    KnowledgeOutcome missing;
    missing.files = {FileOutcome::Loaded, FileOutcome::Loaded, FileOutcome::Missing};
    QCOMPARE(readRecord(state, StringList(BuiltinPositionRecord()), missing), std::string());
    QCOMPARE(missing.mayLearn(), true);
}

// Runs the slots without creating an application object. The moc file included below is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(TestLearning)
#include "tst_learning.moc"
