// A knowledge list shown in a memo: the list is the program's value, the memo
// a view of it. What the user types is in the list at once; what the program
// puts in the list shows once it says from where.
#include "store/cp1251.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"

#include <QApplication>
#include <QClipboard>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class TestMemoView : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void everyCodePageCharacterSurvives();
    void programChangesShow_data();
    void programChangesShow();
    void userEditsAreTheList();
    void editsAcrossLines_data();
    void editsAcrossLines();
    void shiftEnterStartsALine();
    void typedTextIsTheList_data();
    void typedTextIsTheList();
    void lineSeparatorBreaksTheLine();
    void noDocumentUntilShown();
    void replacedBeforeShown();
    void fontGivenBeforeShown_data();
    void fontGivenBeforeShown();
    void longLineKeptWhole_data();
    void longLineKeptWhole();
    void editingACutLine();
    void cutLinesFollowEdits_data();
    void cutLinesFollowEdits();
    void programLinesOutOfUndo_data();
    void programLinesOutOfUndo();
};

namespace {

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

// The list's lines, read as the box reads them.
Lines linesOf(const zufra::StringList &list)
{
    Lines lines;
    for (int i = 0; i < list.count(); ++i)
        lines.emplace_back(list.at(i));
    return lines;
}

// A memo over list, shown and holding the keyboard's focus at its start.
void showFocused(ListMemo &memo)
{
    memo.resize(233, 185);
    memo.show();
    memo.setFocus();
    memo.moveCaret(ListMemo::Move::Start);
}

int lineLength(const ListMemo &memo, int line)
{
    return int(memo.shownText(line).size());
}

} // namespace

void TestMemoView::roundTrip_data()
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

void TestMemoView::roundTrip()
{
    QFETCH(Lines, lines);
    zufra::StringList list;
    ListMemo memo;
    memo.setList(&list);
    memo.setUtf8Lines(lines);
    QCOMPARE(linesOf(list), lines);
    showFocused(memo);
    // The box shows every line, and the list is untouched by it.
    QCOMPARE(memo.lineCount(), int(lines.size()) + 1);
    for (int i = 0; i < int(lines.size()); ++i)
        QCOMPARE(memo.lineOf(i), lines[std::size_t(i)]);
    QCOMPARE(linesOf(list), lines);
    QCOMPARE(memo.lines().size(), qsizetype(lines.size()));
}

void TestMemoView::everyCodePageCharacterSurvives()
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
    zufra::StringList list;
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setUtf8Lines({all});
    QCOMPARE(list.get(0), all);
    QCOMPARE(memo.lineOf(0), all);
    QCOMPARE(zufra::Utf8ToCp1251(list.get(0)).size(), std::size_t(253));
    memo.setUtf8Lines(single);
    QCOMPARE(linesOf(list), single);
    QCOMPARE(memo.lineCount(), int(single.size()) + 1);
}

// What the program does to a list, as learning and loading do, shows in the
// memo at once, whatever the user left at its end.
void TestMemoView::programChangesShow_data()
{
    QTest::addColumn<QString>("typed"); // the memo's text as the user left it
    QTest::addColumn<QString>("change");
    QTest::addColumn<Lines>("expected");
    QTest::addColumn<QString>("shown"); // the box's text afterwards
    QTest::newRow("added to an empty memo") << ""
                                            << "add" << Lines{"new"} << "new\n";
    QTest::newRow("added after a line break") << "a\nb\n"
                                              << "add" << Lines{"a", "b", "new"} << "a\nb\nnew\n";
    QTest::newRow("added after a last line without its break")
        << "a\nb"
        << "add" << Lines{"a", "b", "new"} << "a\nb\nnew\n";
    QTest::newRow("added after an empty last line")
        << "a\n\n"
        << "add" << Lines{"a", "", "new"} << "a\n\nnew\n";
    QTest::newRow("record rewritten") << "8\n2\n4\n6\n"
                                      << "record" << Lines{"9", "0", "6", "6"} << "9\n0\n6\n6\n";
    QTest::newRow("loaded") << "typed"
                            << "load" << Lines{"a", "", "b"} << "a\n\nb\n";
}

void TestMemoView::programChangesShow()
{
    QFETCH(QString, typed);
    QFETCH(QString, change);
    QFETCH(Lines, expected);
    QFETCH(QString, shown);

    zufra::StringList list;
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setText(typed); // as the user's edit
    const int before = list.count();
    int from = 0;
    if (change == u"add") {
        list.add("new");
        from = before;
    } else if (change == u"record") {
        for (const auto &[index, line] : {std::pair{0, "9"}, {1, "0"}, {2, "6"}, {3, "6"}})
            list.put(index, line);
    } else {
        list = zufra::ReadTextList("a\r\n\r\nb");
    }
    memo.showListFrom(from);
    QCOMPARE(linesOf(list), expected);
    QCOMPARE(memo.text(), shown);
    QCOMPARE(memo.lines(), QString(shown).chopped(1).split(QLatin1Char('\n')));
}

void TestMemoView::userEditsAreTheList()
{
    zufra::StringList list(Lines{"first", "second"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, " line");
    QCOMPARE(linesOf(list), (Lines{"first line", "second"}));
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Home);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QCOMPARE(linesOf(list), (Lines{"first line", "econd"}));
    // Typed into the empty block after the last break: a new last line.
    memo.moveCaret(ListMemo::Move::End);
    QTest::keyClicks(&memo, "third");
    QCOMPARE(linesOf(list), (Lines{"first line", "econd", "third"}));
}

// Edits that break, join or take lines anywhere in the list.
void TestMemoView::editsAcrossLines_data()
{
    QTest::addColumn<int>("line");   // where the caret goes: start of this line
    QTest::addColumn<int>("select"); // then lines selected downwards from there
    QTest::addColumn<QString>("keys");
    QTest::addColumn<Lines>("expected");
    const Lines five{"l0", "l1", "l2", "l3", "l4"};
    QTest::newRow("Enter in the middle")
        << 2 << 0 << "Return" << Lines{"l0", "l1", "", "l2", "l3", "l4"};
    QTest::newRow("Backspace joins two lines")
        << 2 << 0 << "Backspace" << Lines{"l0", "l1l2", "l3", "l4"};
    QTest::newRow("two lines selected and deleted")
        << 1 << 2 << "Delete" << Lines{"l0", "l3", "l4"};
    QTest::newRow("paste of three lines in the middle")
        << 3 << 0 << "paste" << Lines{"l0", "l1", "l2", "p1", "p2", "p3l3", "l4"};
    QTest::newRow("every line selected and typed over") << 0 << 5 << "x" << Lines{"x"};
    QTest::newRow("undo of a paste") << 3 << 0 << "paste undo" << five;
}

void TestMemoView::editsAcrossLines()
{
    QFETCH(int, line);
    QFETCH(int, select);
    QFETCH(QString, keys);
    QFETCH(Lines, expected);

    zufra::StringList list(Lines{"l0", "l1", "l2", "l3", "l4"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setCaret({line, 0});
    memo.setCaret({line + select, 0}, true);
    for (const QString &key : keys.split(QLatin1Char(' '))) {
        if (key == u"Return")
            QTest::keyClick(&memo, Qt::Key_Return);
        else if (key == u"Backspace")
            QTest::keyClick(&memo, Qt::Key_Backspace);
        else if (key == u"Delete")
            QTest::keyClick(&memo, Qt::Key_Delete);
        else if (key == u"undo")
            QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        else if (key == u"paste") {
            QApplication::clipboard()->setText(QStringLiteral("p1\np2\np3"));
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        } else
            QTest::keyClicks(&memo, key);
    }
    QCOMPARE(linesOf(list), expected);
}

void TestMemoView::shiftEnterStartsALine()
{
    zufra::StringList list(Lines{"ab"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(linesOf(list), (Lines{"a", "b"}));
}

// Text the user leaves in the box is the list's lines, line for line, as its
// file will hold them.
void TestMemoView::typedTextIsTheList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty") << "" << Lines{};
    QTest::newRow("one line, no break") << "a" << Lines{"a"};
    QTest::newRow("break at the end") << "a\nb\n" << Lines{"a", "b"};
    QTest::newRow("empty last line") << "a\n\n" << Lines{"a", ""};
    QTest::newRow("only a break") << "\n" << Lines{""};
    QTest::newRow("cyrillic and number sign")
        << "Позицию №8 выиграл Тоу   \nЁё" << Lines{"Позицию №8 выиграл Тоу   ", "Ёё"};
    QTest::newRow("no-break space kept") << QString::fromUtf16(u"a\u00a0b") << Lines{"a\u00a0b"};
    QTest::newRow("outside the code page") << QString::fromUtf16(u"\u4e2dx") << Lines{"?x"};
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3) << Lines{"ab"};
}

void TestMemoView::typedTextIsTheList()
{
    QFETCH(QString, text);
    QFETCH(Lines, lines);
    zufra::StringList list(Lines{"8", "2"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setText(text);
    QCOMPARE(linesOf(list), lines);
}

// A line separator that reaches the box other than by a key or a paste is a
// break in the list, as in its file: the box shows the lines so, and typing
// goes on into them where it stands.
void TestMemoView::lineSeparatorBreaksTheLine()
{
    zufra::StringList list(Lines{"8", "2"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setText(QString::fromUtf16(u"a\u2028b"));
    QCOMPARE(linesOf(list), (Lines{"a", "b"}));
    QCOMPARE(memo.text(), QStringLiteral("a\nb"));
    QCOMPARE(memo.caret(), (ListMemo::Place{1, 1}));
    QTest::keyClicks(&memo, "z");
    QCOMPARE(linesOf(list), (Lines{"a", "bz"}));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "c");
    QCOMPARE(linesOf(list), (Lines{"a", "bz", "c"}));
}

// A memo nobody has shown lays out nothing: it reads its list, and the
// list's changes cost it nothing. Shown, it lays out what shows.
void TestMemoView::noDocumentUntilShown()
{
    zufra::StringList list(Lines{"8", "2", "4", "6"});
    ListMemo memo;
    memo.resize(233, 185);
    memo.setList(&list);
    list.add("learned");
    list.put(0, "9");
    memo.showListFrom(0);
    QCOMPARE(memo.laidOutLines(), 0);
    QCOMPARE(memo.lines(), (QStringList{"9", "2", "4", "6", "learned"}));

    memo.show();
    (void)memo.grab();
    QCOMPARE(memo.laidOutLines(), 6); // the five lines and the empty one after them
    QCOMPARE(memo.text(), QStringLiteral("9\n2\n4\n6\nlearned\n"));
    QCOMPARE(linesOf(list), (Lines{"9", "2", "4", "6", "learned"}));
    memo.hide();
    list = zufra::ReadTextList("a\r\nb");
    memo.showListFrom(0);
    QCOMPARE(memo.text(), QStringLiteral("a\nb\n"));
}

void TestMemoView::replacedBeforeShown()
{
    zufra::StringList list(Lines{"built-in"});
    ListMemo memo;
    memo.setList(&list);
    memo.setLines({QStringLiteral("typed")});
    QCOMPARE(linesOf(list), Lines{"typed"});
    memo.show();
    QCOMPARE(memo.lines(), QStringList{"typed"});
    QCOMPARE(memo.text(), QStringLiteral("typed\n"));
}

// A font given to a memo of lines of its own, or to its parent, before its
// document is made is the font its document lays the lines out in.
void TestMemoView::fontGivenBeforeShown_data()
{
    QTest::addColumn<bool>("toParent");
    QTest::addColumn<bool>("shown"); // or filled without a showing
    for (const bool toParent : {false, true}) {
        for (const bool shown : {true, false})
            QTest::addRow("%s, %s", toParent ? "parent's font" : "own font",
                          shown ? "shown" : "filled")
                << toParent << shown;
    }
}

void TestMemoView::fontGivenBeforeShown()
{
    QFETCH(bool, toParent);
    QFETCH(bool, shown);

    QWidget parent;
    auto *memo = new Memo(&parent);
    memo->setConstantLines([]() -> const Lines & {
        static const Lines lines{"8", "2"};
        return lines;
    });
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(17);
    font.setItalic(true);
    (toParent ? static_cast<QWidget *>(&parent) : memo)->setFont(font);
    QCOMPARE(memo->font(), font);

    if (shown)
        parent.show();
    else
        memo->fill();
    QVERIFY(memo->filled());
    QCOMPARE(memo->toPlainText(), QStringLiteral("8\n2\n"));
    QCOMPARE(memo->document()->defaultFont(), memo->font());

    // And a later change reaches the document as it always did.
    font.setPixelSize(9);
    memo->setFont(font);
    QCOMPARE(memo->document()->defaultFont(), font);
}

// A line too long to lay out whole shows cut, and reads back and is written
// whole.
void TestMemoView::longLineKeptWhole_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<bool>("cut");

    const auto units = [](int n) { return std::string(std::size_t(n), 'x'); };
    QTest::newRow("as long as is shown") << units(ListMemo::kShownLength) << false;
    QTest::newRow("one character longer") << units(ListMemo::kShownLength + 1) << true;
    // Cut inside a character of two bytes, it would lose the character.
    QTest::newRow("Cyrillic across the cut") << units(ListMemo::kShownLength - 1) + "жжж" << true;
    QTest::newRow("Cyrillic, 100,000 bytes") << longLine(100000) << true;
    QTest::newRow("one megabyte without a blank") << units(1 << 20) << true;
}

void TestMemoView::longLineKeptWhole()
{
    QFETCH(std::string, line);
    QFETCH(bool, cut);

    const Lines lines{"first", line, "", "last"};
    zufra::StringList list(lines);
    ListMemo memo;
    memo.setList(&list);
    memo.resize(233, 185);
    memo.show();
    QCOMPARE(memo.hasCutLines(), cut);
    QCOMPARE(memo.lineOf(1), line);
    QCOMPARE(linesOf(list), lines);
    QCOMPARE(memo.lines().at(1).toStdString(), line);
    const QString shown = memo.shownText(1);
    QCOMPARE(shown.size() <= ListMemo::kShownLength + 1, true);
    QCOMPARE(shown.endsWith(u'…'), cut);

    // Loaded again, as the file gives it; and a line the program adds is cut
    // as well.
    list = zufra::ReadTextList(zufra::FormatTextList(lines));
    memo.showListFrom(0);
    QCOMPARE(memo.lineOf(1), line);
    list.add(line);
    memo.showListFrom(4);
    QCOMPARE(memo.lineOf(4), line);
    QCOMPARE(linesOf(list), (Lines{"first", line, "", "last", line}));
    QCOMPARE(memo.shownText(4), memo.shownText(1));
}

// In editing, the "…" of a cut line is one character that stands for the
// rest: typing before or after it keeps the rest in its place, a break
// before it takes the rest to the new line, deleting it takes the rest away,
// and undo brings it back.
void TestMemoView::editingACutLine()
{
    const std::string line = std::string(ListMemo::kShownLength, 'a') + "REST";
    zufra::StringList list(Lines{line, "next"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    QTest::keyClicks(&memo, "x");
    QCOMPARE(linesOf(list), (Lines{"x" + line, "next"}));
    memo.moveCaret(ListMemo::Move::LineEnd);
    QTest::keyClicks(&memo, "y");
    QCOMPARE(linesOf(list), (Lines{"x" + line + "y", "next"}));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(linesOf(list), (Lines{"x" + line, "next"}));
    QTest::keyClick(&memo, Qt::Key_Backspace); // the "…"
    QCOMPARE(linesOf(list), (Lines{"x" + std::string(ListMemo::kShownLength, 'a'), "next"}));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(linesOf(list), (Lines{"x" + line, "next"}));

    // A break 3 characters in: the rest goes with the second part.
    memo.moveCaret(ListMemo::Move::Start);
    for (int i = 0; i < 3; ++i)
        memo.moveCaret(ListMemo::Move::Right);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(linesOf(list), (Lines{"xaa", line.substr(2), "next"}));
    // Joined again, it is the line it was.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(linesOf(list), (Lines{"x" + line, "next"}));
    QCOMPARE(list.fileBytes(), zufra::FormatTextList({"x" + line, "next"}));
    // Typed before the "…", on a line broken before it.
    memo.moveCaret(ListMemo::Move::Start);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(linesOf(list), (Lines{"", "x" + line, "next"}));
}

// Edits around and across cut lines: each rest stays with its line, wherever
// the lines before it move, goes with the text it follows when lines are
// joined, and comes back with undo.
void TestMemoView::cutLinesFollowEdits_data()
{
    QTest::addColumn<QString>("script"); // "at:<block>", "end:<block>", "down:<n>", keys
    QTest::addColumn<Lines>("expected");
    const std::string a = std::string(ListMemo::kShownLength, 'a') + "REST A";
    const std::string b = std::string(ListMemo::kShownLength, 'b') + "REST B";
    QTest::newRow("a line broken above") << "at:0 Right Return" << Lines{"l", "0", a, b, "l3"};
    QTest::newRow("a line taken out above") << "at:0 down:1 Delete" << Lines{a, b, "l3"};
    QTest::newRow("the next line joined to a cut one")
        << "at:3 Backspace x" << Lines{"l0", a, b + "xl3"};
    QTest::newRow("two cut lines joined, then broken before both")
        << "at:2 Backspace end:1 y at:1 Return" << Lines{"l0", "", a + b + "y", "l3"};
    QTest::newRow("cut lines selected and deleted, then undone")
        << "at:1 down:2 Delete undo" << Lines{"l0", a, b, "l3"};
    QTest::newRow("a rest deleted, a line added above, both undone")
        << "end:1 Backspace at:0 Return undo undo" << Lines{"l0", a, b, "l3"};
    QTest::newRow("a rest deleted, the lines joined")
        << "end:1 Backspace Delete"
        << Lines{"l0", std::string(ListMemo::kShownLength, 'a') + b, "l3"};
    QTest::newRow("everything typed over, undone")
        << "at:0 down:4 x undo" << Lines{"l0", a, b, "l3"};
}

void TestMemoView::cutLinesFollowEdits()
{
    QFETCH(QString, script);
    QFETCH(Lines, expected);
    const std::string a = std::string(ListMemo::kShownLength, 'a') + "REST A";
    const std::string b = std::string(ListMemo::kShownLength, 'b') + "REST B";
    zufra::StringList list(Lines{"l0", a, b, "l3"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    for (const QString &step : script.split(QLatin1Char(' '))) {
        const QStringList parts = step.split(QLatin1Char(':'));
        if (parts[0] == u"at" || parts[0] == u"end") {
            const int line = parts[1].toInt();
            memo.setCaret({line, parts[0] == u"end" ? lineLength(memo, line) : 0});
        } else if (parts[0] == u"down") {
            memo.setCaret({memo.caret().line + parts[1].toInt(), 0}, true);
        } else if (step == u"Right") {
            QTest::keyClick(&memo, Qt::Key_Right);
        } else if (step == u"Return") {
            QTest::keyClick(&memo, Qt::Key_Return);
        } else if (step == u"Backspace") {
            QTest::keyClick(&memo, Qt::Key_Backspace);
        } else if (step == u"Delete") {
            QTest::keyClick(&memo, Qt::Key_Delete);
        } else if (step == u"undo") {
            QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&memo, step);
        }
    }
    QCOMPARE(linesOf(list), expected);
    // Every line of the box reads back as its list line, the rests in their
    // places, and each shows cut.
    for (int i = 0; i < list.count(); ++i) {
        QCOMPARE(memo.lineOf(i), list.get(i));
        QVERIFY(memo.shownText(i).size() < 3 * ListMemo::kShownLength);
    }
    QCOMPARE(memo.lineCount(), list.count() + 1);
    // And typing on goes on into the list.
    memo.moveCaret(ListMemo::Move::End);
    QTest::keyClicks(&memo, "end");
    expected.push_back("end");
    QCOMPARE(linesOf(list), expected);
}

// Undo takes back only the user's typing: a line that the program adds or
// puts, or lists it loads, are out of its reach. A change by the program
// also ends the reach of the typing before it, as in a one-step edit box.
void TestMemoView::programLinesOutOfUndo_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Lines>("after"); // the lines after Ctrl+Z
    QTest::newRow("add") << "add" << Lines{"typed8", "2", "learned"};
    QTest::newRow("put") << "put" << Lines{"typed8", "9"};
    QTest::newRow("assign") << "assign" << Lines{"a", "b"};
    QTest::newRow("load") << "load" << Lines{"a", "b"};
}

void TestMemoView::programLinesOutOfUndo()
{
    QFETCH(QString, how);
    QFETCH(Lines, after);

    zufra::StringList list(Lines{"8", "2"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    QTest::keyClicks(&memo, "typed");
    if (how == u"add") {
        list.add("learned");
        memo.showListFrom(2);
    } else if (how == u"put") {
        list.put(1, "9");
        memo.showListFrom(1);
    } else if (how == u"assign") {
        memo.setUtf8Lines({"a", "b"});
    } else {
        list = zufra::ReadTextList("a\r\nb\r\n");
        memo.showListFrom(0);
    }
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(linesOf(list), after);

    // What the user types afterwards can be undone as before.
    memo.moveCaret(ListMemo::Move::End);
    QTest::keyClicks(&memo, "new");
    QCOMPARE(linesOf(list).back(), std::string("new"));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(linesOf(list), after);
}

QTEST_MAIN(TestMemoView)
#include "tst_memoview.moc"
