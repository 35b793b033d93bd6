// A knowledge list kept in a memo: the memo's lines and the list's are one.
#include "core/error.h"
#include "store/cp1251.h"
#include "ui/memo.h"
#include "ui/memolines.h"

#include <QTextDocument>

#include <QTest>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// Every test slot builds its own Memo with a MemoLines over it, so no case depends on another. A
// test writes through one of the two and reads back through the other, or sets the list beside a
// plain StringList. A slot ending in _data fills the table that the slot named without that ending
// fetches from.
class TestMemoLines : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void everyCodePageCharacterSurvives();
    void addAppendsAtTheEnd_data();
    void addAppendsAtTheEnd();
    void putReplacesOneLine();
    void userEditsAreTheList();
    void shiftEnterStartsALine();
    void badIndexAsStringList_data();
    void badIndexAsStringList();
    void heldHereUntilShown();
    void replacedBeforeShown();
    void fileBytesReadOnceFromTheMemo_data();
    void fileBytesReadOnceFromTheMemo();
};

void TestMemoLines::roundTrip_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty list") << Lines{};
    // No lines and one empty line must stay apart: they look alike on screen, but the counts are 0
    // and 1.
    QTest::newRow("one empty line") << Lines{""};
    QTest::newRow("empty line last") << Lines{"a", ""};
    QTest::newRow("empty lines inside") << Lines{"", "b", "", "c"};
    QTest::newRow("blanks kept") << Lines{"    Проигрышные позиции в игре", "   8  2  4  6 ",
                                          "   "};
    // The first line has 300 + 1 + 200 = 501 characters, far more than fit the width of 233 set in
    // roundTrip. The breaks that wrapping adds on screen must not reach the list, so 2 lines come
    // back.
    QTest::newRow("long line, wrapped on screen only")
        << Lines{std::string(300, 'x') + " " + std::string(200, 'y'), "next"};
}

void TestMemoLines::roundTrip()
{
    QFETCH(Lines, lines);
    Memo memo;
    memo.resize(233, 185);
    MemoLines list(memo);
    list.assign(lines);
    QCOMPARE(list.lines(), lines);
    QCOMPARE(list.count(), int(lines.size()));
    for (int i = 0; i < list.count(); ++i)
        QCOMPARE(list.get(i), lines[std::size_t(i)]);
    // The memo's own count must agree as well. The break that closes the last line is not a
    // further line: {"a", ""} gives 2, not 3.
    QCOMPARE(memo.lines().size(), qsizetype(lines.size()));
}

void TestMemoLines::everyCodePageCharacterSurvives()
{
    // Every byte a file line can hold, as one line and one character a line.
    std::string all;
    Lines single;
    for (int byte = 1; byte < 256; ++byte) {
        // These two bytes break lines, so no line can hold them. Of the 255 values from 1 to 255,
        // 253 remain.
        if (byte == '\n' || byte == '\r')
            continue;
        const std::string text = zufra::Cp1251ToUtf8(std::string(1, char(byte)));
        all += text;
        single.push_back(text);
    }
    Memo memo;
    MemoLines list(memo);
    list.assign({all});
    QCOMPARE(list.get(0), all);
    // The size is taken after converting back to the code page, because in UTF-8 a Cyrillic letter
    // takes two bytes. 253 bytes means that no character was lost or doubled.
    QCOMPARE(zufra::Utf8ToCp1251(list.get(0)).size(), std::size_t(253));
    list.assign(single);
    QCOMPARE(list.lines(), single);
}

void TestMemoLines::addAppendsAtTheEnd_data()
{
    QTest::addColumn<QString>("text"); // the memo's text as the user left it
    QTest::addColumn<Lines>("expected");
    QTest::newRow("empty memo") << "" << Lines{"new"};
    // The final break closes "b" and opens no third line, so "new" comes right after it.
    QTest::newRow("after a line break") << "a\nb\n" << Lines{"a", "b", "new"};
    // Here the last line is still open. The add has to close it first, or the result would be
    // "bnew".
    QTest::newRow("last line without its break") << "a\nb" << Lines{"a", "b", "new"};
    QTest::newRow("after an empty last line") << "a\n\n" << Lines{"a", "", "new"};
}

void TestMemoLines::addAppendsAtTheEnd()
{
    QFETCH(QString, text);
    QFETCH(Lines, expected);
    Memo memo;
    memo.setPlainText(text);
    MemoLines list(memo);
    list.add("new");
    QCOMPARE(list.lines(), expected);
    // A line added is also closed. That is why the empty add below counts as a line: "new\n"
    // becomes "new\n\n".
    QVERIFY(memo.toPlainText().endsWith(QStringLiteral("new\n")));
    list.add("");
    expected.push_back("");
    QCOMPARE(list.lines(), expected);
}

void TestMemoLines::putReplacesOneLine()
{
    Memo memo;
    MemoLines list(memo);
    list.assign({"8", "2", "4", "6"});
    list.put(0, "9");
    // An emptied line keeps its place. If it vanished, index 3 in the next call would be out of
    // bounds and the last line could not be replaced.
    list.put(2, "");
    list.put(3, "Позиция №9");
    QCOMPARE(list.lines(), (Lines{"9", "2", "", "Позиция №9"}));
    QCOMPARE(memo.lines(), (QStringList{"9", "2", "", "Позиция №9"}));
}

void TestMemoLines::userEditsAreTheList()
{
    Memo memo;
    MemoLines list(memo);
    list.assign({"first", "second"});
    memo.show();
    memo.setFocus();
    memo.moveCursor(QTextCursor::Start);
    // The keys edit both lines without calling the list: End and the typing turn "first" into
    // "first line", then Down, Home and Delete take the "s" off "second". The list must read the
    // memo's text afresh, not a copy kept from assign.
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, " line");
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Home);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QCOMPARE(list.lines(), (Lines{"first line", "econd"}));
}

void TestMemoLines::shiftEnterStartsALine()
{
    Memo memo;
    MemoLines list(memo);
    list.assign({"ab"});
    memo.show();
    memo.setFocus();
    memo.moveCursor(QTextCursor::Start);
    QTest::keyClick(&memo, Qt::Key_Right);
    // In Qt's text edits this key puts a line separator into the same paragraph instead of
    // starting a new one. The list must break there too, so counting paragraphs would not be
    // enough.
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(list.lines(), (Lines{"a", "b"}));
}

// A memo's list and the plain list refuse a bad index alike, with the
// platform's message, and leave their lines as they were.
void TestMemoLines::badIndexAsStringList_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("put");
    QTest::newRow("get -1") << -1 << false;
    // The lists hold 2 lines, so 0 and 1 are valid and 2 is the first index past the end.
    QTest::newRow("get count") << 2 << false;
    QTest::newRow("put -1") << -1 << true;
    QTest::newRow("put count") << 2 << true;
    QTest::newRow("put far beyond") << 1000 << true;
}

void TestMemoLines::badIndexAsStringList()
{
    QFETCH(int, index);
    QFETCH(bool, put);
    // Takes the common base class, so the same calls drive both lists. It returns the message of
    // the error, or an empty string if nothing was thrown, which then fails the comparison with
    // the expected message.
    const auto errorOf = [&](zufra::TextLines &list) {
        try {
            if (put)
                list.put(index, "x");
            else
                list.get(index);
        } catch (const zufra::Error &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };

    Memo memo;
    MemoLines memoList(memo);
    memoList.assign({"8", "2"});
    zufra::StringList plain({"8", "2"});
    const QString expected = QStringLiteral("List index out of bounds (%1)").arg(index);
    QCOMPARE(errorOf(memoList), expected);
    QCOMPARE(errorOf(plain), expected);
    QCOMPARE(memoList.lines(), (Lines{"8", "2"}));
}

// A list given at construction stays out of the memo's document until the
// memo is shown; meanwhile it is the list, and afterwards the memo is.
void TestMemoLines::heldHereUntilShown()
{
    Memo memo;
    memo.resize(233, 185);
    MemoLines list(memo, zufra::StringList(Lines{"8", "2", "4", "6"}));
    list.add("learned");
    list.put(0, "9");
    QVERIFY(!list.inMemo());
    QVERIFY(memo.document()->isEmpty());
    // The memo's lines come from the held list although its document is still empty, so a reader
    // of either sees the add and the put above.
    QCOMPARE(memo.lines(), (QStringList{"9", "2", "4", "6", "learned"}));
    // In the file every line ends with CR LF, the last one included.
    QCOMPARE(list.fileBytes(), std::string("9\r\n2\r\n4\r\n6\r\nlearned\r\n"));

    memo.show();
    // The lines move into the document during show itself; the test runs no event loop in between.
    QVERIFY(list.inMemo());
    QCOMPARE(memo.toPlainText(), QStringLiteral("9\n2\n4\n6\nlearned\n"));
    QCOMPARE(list.lines(), (Lines{"9", "2", "4", "6", "learned"}));
    // From now on a learned line shows at once.
    list.add("Позиция №9");
    QCOMPARE(memo.lines().constLast(), QStringLiteral("Позиция №9"));
    memo.hide();
    // Hiding the memo does not bring back the held state: new lines go straight into its text. The
    // bytes read here lack a final break, yet the text gets one.
    list.assignFrom(zufra::ReadTextList("a\r\nb"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("a\nb\n"));
}

void TestMemoLines::replacedBeforeShown()
{
    Memo memo;
    MemoLines list(memo, zufra::StringList(Lines{"built-in"}));
    // Setting lines on the memo before its first show drops the held list. Otherwise show would
    // put "built-in" over what was typed.
    memo.setLines({QStringLiteral("typed")});
    QVERIFY(list.inMemo());
    QCOMPARE(list.lines(), Lines{"typed"});
    memo.show();
    QCOMPARE(memo.lines(), QStringList{"typed"});
}

// Read back from the memo's text in one pass, a list's file holds what its
// lines give, line by line.
void TestMemoLines::fileBytesReadOnceFromTheMemo_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one line, no break") << "a";
    QTest::newRow("break at the end") << "a\nb\n";
    QTest::newRow("empty last line") << "a\n\n";
    QTest::newRow("only a break") << "\n";
    QTest::newRow("cyrillic and number sign") << "Позицию №8 выиграл Тоу   \nЁё";
    QTest::newRow("no-break space kept") << QString::fromUtf16(u"a\u00a0b");
    // The separator splits the line for lines(), so the one-pass reading has to split there as
    // well.
    QTest::newRow("line separator inside") << QString::fromUtf16(u"a\u2028b");
    // The second character is a pair of UTF-16 units. Both ways of reading must treat the pair
    // alike, whatever they put in place of a character that the code page lacks.
    QTest::newRow("outside the code page") << QString::fromUtf16(u"\u4e2d\U0001F600x");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + QStringLiteral("y");
    // Byte 152 (0x98) has no character assigned in Windows-1251, so this code point tests a gap in
    // the table.
    QTest::newRow("unassigned byte 152") << QString(QChar(0x98));
}

void TestMemoLines::fileBytesReadOnceFromTheMemo()
{
    QFETCH(QString, text);
    Memo memo;
    memo.setPlainText(text);
    MemoLines list(memo);
    // The right side goes the long way, splitting into lines and formatting them, and serves as
    // the reference for the direct one. Both become QByteArray so that a mismatch is printed.
    QCOMPARE(QByteArray::fromStdString(list.fileBytes()),
             QByteArray::fromStdString(zufra::FormatTextList(list.lines())));
}

QTEST_MAIN(TestMemoLines)
#include "tst_memolines.moc"
