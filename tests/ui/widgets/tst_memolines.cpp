// A knowledge list kept in a memo: the memo's lines and the list's are one.
#include "core/error.h"
#include "store/cp1251.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/memolines.h"

#include <QTextBlock>
#include <QTextDocument>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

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
    void fontGivenWhileHeldHere_data();
    void fontGivenWhileHeldHere();
    void fileBytesReadOnceFromTheMemo_data();
    void fileBytesReadOnceFromTheMemo();
    void givenLineIsWhatItsFileGives_data();
    void givenLineIsWhatItsFileGives();
    void longLineKeptWhole_data();
    void longLineKeptWhole();
    void editingACutLine();
    void programLinesOutOfUndo_data();
    void programLinesOutOfUndo();
};

namespace {

// What a list's file gives when read back.
Lines readBack(const zufra::TextLines &list)
{
    return zufra::ParseTextList(list.fileBytes());
}

// A line of about bytes bytes of UTF-8: Cyrillic, digits and blanks.
std::string longLine(std::size_t bytes)
{
    const std::string piece = "Позицию №123 выиграл Гюф ";
    std::string line;
    line.reserve(bytes + piece.size());
    while (line.size() < bytes)
        line += piece;
    return line;
}

} // namespace

void TestMemoLines::roundTrip_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty list") << Lines{};
    QTest::newRow("one empty line") << Lines{""};
    QTest::newRow("empty line last") << Lines{"a", ""};
    QTest::newRow("empty lines inside") << Lines{"", "b", "", "c"};
    QTest::newRow("blanks kept") << Lines{"    Проигрышные позиции в игре", "   8  2  4  6 ",
                                          "   "};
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
    QCOMPARE(memo.lines().size(), qsizetype(lines.size()));
}

void TestMemoLines::everyCodePageCharacterSurvives()
{
    // Every byte a file line can hold, as one line and one character a line.
    std::string all;
    Lines single;
    for (int byte = 1; byte < 256; ++byte) {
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
    QCOMPARE(zufra::Utf8ToCp1251(list.get(0)).size(), std::size_t(253));
    list.assign(single);
    QCOMPARE(list.lines(), single);
}

void TestMemoLines::addAppendsAtTheEnd_data()
{
    QTest::addColumn<QString>("text"); // the memo's text as the user left it
    QTest::addColumn<Lines>("expected");
    QTest::newRow("empty memo") << "" << Lines{"new"};
    QTest::newRow("after a line break") << "a\nb\n" << Lines{"a", "b", "new"};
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
    QTest::newRow("get count") << 2 << false;
    QTest::newRow("put -1") << -1 << true;
    QTest::newRow("put count") << 2 << true;
    QTest::newRow("put far beyond") << 1000 << true;
}

void TestMemoLines::badIndexAsStringList()
{
    QFETCH(int, index);
    QFETCH(bool, put);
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
    QCOMPARE(memo.lines(), (QStringList{"9", "2", "4", "6", "learned"}));
    QCOMPARE(list.fileBytes(), std::string("9\r\n2\r\n4\r\n6\r\nlearned\r\n"));

    memo.show();
    QVERIFY(list.inMemo());
    QCOMPARE(memo.toPlainText(), QStringLiteral("9\n2\n4\n6\nlearned\n"));
    QCOMPARE(list.lines(), (Lines{"9", "2", "4", "6", "learned"}));
    // From now on a learned line shows at once.
    list.add("Позиция №9");
    QCOMPARE(memo.lines().constLast(), QStringLiteral("Позиция №9"));
    memo.hide();
    list.assignFrom(zufra::ReadTextList("a\r\nb"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("a\nb\n"));
}

void TestMemoLines::replacedBeforeShown()
{
    Memo memo;
    MemoLines list(memo, zufra::StringList(Lines{"built-in"}));
    memo.setLines({QStringLiteral("typed")});
    QVERIFY(list.inMemo());
    QCOMPARE(list.lines(), Lines{"typed"});
    memo.show();
    QCOMPARE(memo.lines(), QStringList{"typed"});
}

// A font given to a memo, or to its parent, while its lines wait is the font
// its document lays them out in, however they come to be the memo's.
void TestMemoLines::fontGivenWhileHeldHere_data()
{
    QTest::addColumn<bool>("toParent");
    QTest::addColumn<QString>("end"); // how the lines stop waiting

    for (const bool toParent : {false, true}) {
        for (const char *end : {"shown", "given other lines", "list gone"})
            QTest::addRow("%s, %s", toParent ? "parent's font" : "own font", end)
                << toParent << QString::fromLatin1(end);
    }
}

void TestMemoLines::fontGivenWhileHeldHere()
{
    QFETCH(bool, toParent);
    QFETCH(QString, end);

    QWidget parent;
    auto *memo = new Memo(&parent);
    auto list = std::make_unique<MemoLines>(*memo, zufra::StringList(Lines{"8", "2"}));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(17);
    font.setItalic(true);
    (toParent ? static_cast<QWidget *>(&parent) : memo)->setFont(font);
    QCOMPARE(memo->font(), font);

    if (end == QLatin1String("shown")) {
        parent.show();
        QCOMPARE(memo->lines(), (QStringList{"8", "2"}));
    } else if (end == QLatin1String("given other lines")) {
        memo->setLines({QStringLiteral("typed")});
    } else {
        list.reset();
        memo->setPlainText(QStringLiteral("later"));
    }
    QVERIFY(!memo->hasPendingLines());
    QCOMPARE(memo->document()->defaultFont(), memo->font());

    // And a later change reaches the document as it always did.
    font.setPixelSize(9);
    memo->setFont(font);
    QCOMPARE(memo->document()->defaultFont(), font);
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
    QTest::newRow("line separator inside") << QString::fromUtf16(u"a\u2028b");
    QTest::newRow("outside the code page") << QString::fromUtf16(u"\u4e2d\U0001F600x");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + QStringLiteral("y");
    QTest::newRow("unassigned byte 152") << QString(QChar(0x98));
}

void TestMemoLines::fileBytesReadOnceFromTheMemo()
{
    QFETCH(QString, text);
    Memo memo;
    memo.setPlainText(text);
    MemoLines list(memo);
    QCOMPARE(QByteArray::fromStdString(list.fileBytes()),
             QByteArray::fromStdString(zufra::FormatTextList(list.lines())));
}

// A line handed to a list that holds a line break or a NUL becomes the lines
// that its file gives back, in a memo that shows it and in one that does not
// yet: the same lines, the same bytes.
void TestMemoLines::givenLineIsWhatItsFileGives_data()
{
    QTest::addColumn<QString>("how"); // add, put or assign
    QTest::addColumn<std::string>("line");
    QTest::addColumn<Lines>("lines"); // what it becomes

    const QList<std::pair<const char *, std::pair<std::string, Lines>>> lines{
        {"lone LF", {"выиграл Вася\n", {"выиграл Вася", ""}}},
        {"CR LF inside", {"a\r\nb", {"a", "b"}}},
        {"lone CR", {"a\rb", {"a", "b"}}},
        {"NUL", {std::string("Ва\0ся", 9), {"Вася"}}},
        {"paragraph separator", {"a\u2029b", {"a", "b"}}},
        {"outside the code page", {"\u4e2d", {"?"}}},
        {"plain", {"   9   0   6   6", {"   9   0   6   6"}}},
    };
    for (const char *how : {"add", "put", "assign"}) {
        for (const auto &[name, given] : lines)
            QTest::addRow("%s, %s", how, name)
                << QString::fromLatin1(how) << given.first << given.second;
    }
}

void TestMemoLines::givenLineIsWhatItsFileGives()
{
    QFETCH(QString, how);
    QFETCH(std::string, line);
    QFETCH(Lines, lines);

    const Lines before{"8", "2"};
    Memo heldMemo;
    MemoLines held(heldMemo, zufra::StringList(before));
    Memo shownMemo;
    MemoLines shown(shownMemo, zufra::StringList(before));
    shownMemo.show();
    QVERIFY(shown.inMemo());
    Lines expected = before;
    for (MemoLines *list : {&held, &shown}) {
        if (how == u"add") {
            list->add(line);
            expected = before;
            expected.insert(expected.end(), lines.begin(), lines.end());
        } else if (how == u"put") {
            list->put(0, line);
            expected = lines;
            expected.push_back("2");
        } else {
            list->assign({line, "2"});
            expected = lines;
            expected.push_back("2");
        }
    }
    QVERIFY(!held.inMemo());
    QCOMPARE(held.lines(), expected);
    QCOMPARE(shown.lines(), expected);
    QCOMPARE(held.fileBytes(), shown.fileBytes());
    QCOMPARE(readBack(held), expected);
}

// A line too long to lay out whole shows cut, and reads back and is written
// whole.
void TestMemoLines::longLineKeptWhole_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<bool>("cut");

    const auto units = [](int n) { return std::string(std::size_t(n), 'x'); };
    QTest::newRow("as long as is shown") << units(Memo::kShownLength) << false;
    QTest::newRow("one character longer") << units(Memo::kShownLength + 1) << true;
    // Cut inside a character of two bytes, it would lose the character.
    QTest::newRow("Cyrillic across the cut") << units(Memo::kShownLength - 1) + "жжж" << true;
    QTest::newRow("Cyrillic, 100,000 bytes") << longLine(100000) << true;
    QTest::newRow("one megabyte without a blank") << units(1 << 20) << true;
}

void TestMemoLines::longLineKeptWhole()
{
    QFETCH(std::string, line);
    QFETCH(bool, cut);

    const Lines lines{"first", line, "", "last"};
    Memo memo;
    memo.resize(233, 185);
    MemoLines list(memo, zufra::StringList(lines));
    memo.show();
    QVERIFY(list.inMemo());
    QCOMPARE(memo.hasCutLines(), cut);
    QCOMPARE(list.get(1), line);
    QCOMPARE(list.lines(), lines);
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.fileBytes(), zufra::FormatTextList(lines));
    QCOMPARE(memo.lines().at(1).toStdString(), line);
    const QString shown = memo.document()->findBlockByNumber(1).text();
    QCOMPARE(shown.size() <= Memo::kShownLength + 1, true);
    QCOMPARE(shown.endsWith(QChar::ObjectReplacementCharacter), cut);

    // Loaded again, as the file gives it; and a line the program adds is cut
    // as well.
    const Lines reloaded = zufra::ParseTextList(zufra::FormatTextList(lines));
    list.assignFrom(zufra::ReadTextList(zufra::FormatTextList(lines)));
    QCOMPARE(list.lines(), reloaded);
    list.add(line);
    QCOMPARE(list.get(4), reloaded[1]);
    QCOMPARE(memo.document()->findBlockByNumber(4).text(),
             memo.document()->findBlockByNumber(1).text());
}

// In editing, the "…" of a cut line is one character that stands for the
// rest: typing before or after it keeps the rest in its place, a break
// before it takes the rest to the new line, deleting it takes the rest away,
// and undo brings it back.
void TestMemoLines::editingACutLine()
{
    const std::string line = std::string(Memo::kShownLength, 'a') + "REST";
    Memo memo;
    memo.resize(233, 185);
    MemoLines list(memo, zufra::StringList(Lines{line, "next"}));
    memo.show();
    memo.setFocus();
    memo.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&memo, "x");
    QCOMPARE(list.lines(), (Lines{"x" + line, "next"}));
    memo.moveCursor(QTextCursor::EndOfBlock);
    QTest::keyClicks(&memo, "y");
    QCOMPARE(list.lines(), (Lines{"x" + line + "y", "next"}));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(list.lines(), (Lines{"x" + line, "next"}));
    QTest::keyClick(&memo, Qt::Key_Backspace); // the "…"
    QCOMPARE(list.lines(), (Lines{"x" + std::string(Memo::kShownLength, 'a'), "next"}));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.lines(), (Lines{"x" + line, "next"}));

    // A break 3 characters in: the rest goes with the second part.
    memo.moveCursor(QTextCursor::Start);
    for (int i = 0; i < 3; ++i)
        memo.moveCursor(QTextCursor::Right);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(list.lines(), (Lines{"xaa", line.substr(2), "next"}));
    // Joined again, it is the line it was.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(list.lines(), (Lines{"x" + line, "next"}));
    QCOMPARE(list.fileBytes(), zufra::FormatTextList({"x" + line, "next"}));
}

// Undo takes back only the user's typing: a line that the program adds or
// puts, or lists it loads, are out of its reach. A change by the program
// also ends the reach of the typing before it, as in a one-step edit box.
void TestMemoLines::programLinesOutOfUndo_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Lines>("after"); // the lines after Ctrl+Z
    QTest::newRow("add") << "add" << Lines{"typed8", "2", "learned"};
    QTest::newRow("put") << "put" << Lines{"typed8", "9"};
    QTest::newRow("assign") << "assign" << Lines{"a", "b"};
    QTest::newRow("load") << "load" << Lines{"a", "b"};
}

void TestMemoLines::programLinesOutOfUndo()
{
    QFETCH(QString, how);
    QFETCH(Lines, after);

    Memo memo;
    memo.resize(233, 185);
    MemoLines list(memo, zufra::StringList(Lines{"8", "2"}));
    memo.show();
    memo.setFocus();
    memo.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&memo, "typed");
    if (how == u"add")
        list.add("learned");
    else if (how == u"put")
        list.put(1, "9");
    else if (how == u"assign")
        list.assign({"a", "b"});
    else
        list.assignFrom(zufra::ReadTextList("a\r\nb\r\n"));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.lines(), after);

    // What the user types afterwards can be undone as before.
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "new");
    QCOMPARE(list.lines().back(), std::string("new"));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(list.lines(), after);
}

QTEST_MAIN(TestMemoLines)
#include "tst_memolines.moc"
