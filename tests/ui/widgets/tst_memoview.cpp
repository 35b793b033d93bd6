// A knowledge list shown in a memo: the list is the program's value, the memo
// a view of it. What the user types is in the list at once; what the program
// puts in the list shows once it says from where.
#include "store/cp1251.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>

#include <QDir>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

Q_DECLARE_METATYPE(ListMemo::Place)

char *toString(const ListMemo::Place &place)
{
    return QTest::toString(QStringLiteral("line %1, index %2").arg(place.line).arg(place.index));
}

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
    void looksAsAPlainTextBox_data();
    void looksAsAPlainTextBox();
    void caretMoves_data();
    void caretMoves();
    void mouseAndWheel();
    void clipboard();
    void undoSteps();
    void inputMethodCommit();
    void millionLinesCostAScreenful();
    void readerReadsTheBox();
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
    QTest::newRow("Backspace at the very start") << 0 << 0 << "Backspace" << five;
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

// The box looks as a plain text box of the toolkit with the same lines,
// font, colours and width: margins, wrapping, line spacing, selection.
void TestMemoView::looksAsAPlainTextBox_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("selectFrom"); // a selection from this line's third
    QTest::addColumn<int>("selectTo");   // character to this one's fifth; -1: none
    const Lines table{"    Проигрышные позиции в игре",
                      "   1                0            1           1",
                      "Позицию №8 выиграл Тоу   ",
                      std::string(80, 'x') + " wrapped " + std::string(30, 'y'),
                      "",
                      "last"};
    QTest::newRow("the table") << table << -1 << -1;
    QTest::newRow("a selection over lines") << table << 1 << 3;
    QTest::newRow("more lines than show") << Lines(40, "строка") << -1 << -1;
}

void TestMemoView::looksAsAPlainTextBox()
{
    QFETCH(Lines, lines);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);

    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    window.setPalette(palette);
    QFont font = window.font();
    font.setPixelSize(11);
    font.setBold(true);
    window.setFont(font);

    zufra::StringList list(lines);
    auto *memo = new ListMemo(&window);
    memo->setList(&list);
    auto *plain = new QPlainTextEdit(&window);
    plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    plain->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString text;
    for (const std::string &line : lines)
        text += QString::fromStdString(line) + u'\n';
    plain->setPlainText(text);
    memo->setGeometry(0, 0, 233, 185);
    plain->setGeometry(240, 0, 233, 185);
    // No caret, which blinks.
    memo->setFocusPolicy(Qt::NoFocus);
    plain->setFocusPolicy(Qt::NoFocus);
    window.resize(480, 190);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (selectTo >= 0) {
        memo->setCaret({selectFrom, 2});
        memo->setCaret({selectTo, 4}, true);
        QTextCursor cursor(plain->document()->findBlockByNumber(selectFrom));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        const QTextBlock last = plain->document()->findBlockByNumber(selectTo);
        cursor.setPosition(last.position() + 4, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
    const QImage ours = memo->grab().toImage();
    const QImage theirs = plain->grab().toImage();
    QCOMPARE(ours.size(), theirs.size());
    int differ = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x)
            differ += ours.pixel(x, y) != theirs.pixel(x, y) ? 1 : 0;
    }
    if (differ > 0) {
        ours.save(QDir::temp().filePath(QStringLiteral("listmemo-ours.png")));
        theirs.save(QDir::temp().filePath(QStringLiteral("listmemo-theirs.png")));
    }
    QCOMPARE(differ, 0);
}

// The caret's moves by keys: by characters, words, rows as wrapped on
// screen, lines, pages and the whole text, with Shift selecting.
void TestMemoView::caretMoves_data()
{
    QTest::addColumn<ListMemo::Place>("from");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<ListMemo::Place>("to");
    QTest::addColumn<ListMemo::Place>("anchor");
    using P = ListMemo::Place;
    // Line 1 wraps: "aaaa bbbb cccc ..." at 60 pixels holds a word or two a row.
    QTest::newRow("Right across a break")
        << P{0, 5} << QKeySequence(Qt::Key_Right) << P{1, 0} << P{1, 0};
    QTest::newRow("Left across a break")
        << P{1, 0} << QKeySequence(Qt::Key_Left) << P{0, 5} << P{0, 5};
    QTest::newRow("Ctrl+Right to the next word")
        << P{1, 0} << QKeySequence(Qt::CTRL | Qt::Key_Right) << P{1, 5} << P{1, 5};
    QTest::newRow("Ctrl+Left to the word's start")
        << P{1, 7} << QKeySequence(Qt::CTRL | Qt::Key_Left) << P{1, 5} << P{1, 5};
    QTest::newRow("Down stays in a wrapped line")
        << P{1, 1} << QKeySequence(Qt::Key_Down) << P{1, 6} << P{1, 6};
    QTest::newRow("Up from the next line to the wrapped one's last row")
        << P{2, 0} << QKeySequence(Qt::Key_Up) << P{1, 10} << P{1, 10};
    QTest::newRow("Home goes to the row's start")
        << P{1, 7} << QKeySequence(Qt::Key_Home) << P{1, 5} << P{1, 5};
    QTest::newRow("Shift+End selects to the row's end")
        << P{1, 5} << QKeySequence(Qt::SHIFT | Qt::Key_End) << P{1, 9} << P{1, 5};
    QTest::newRow("Ctrl+End") << P{0, 1} << QKeySequence(Qt::CTRL | Qt::Key_End) << P{3, 0}
                              << P{3, 0};
    QTest::newRow("Ctrl+Shift+Home")
        << P{2, 2} << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Home) << P{0, 0} << P{2, 2};
    QTest::newRow("Down on the last line goes to its end")
        << P{3, 0} << QKeySequence(Qt::Key_Down) << P{3, 0} << P{3, 0};
    QTest::newRow("PageDown to the end of a short text")
        << P{0, 0} << QKeySequence(Qt::Key_PageDown) << P{3, 0} << P{3, 0};
    QTest::newRow("Ctrl+A") << P{1, 3} << QKeySequence(QKeySequence::SelectAll) << P{3, 0}
                            << P{0, 0};
}

void TestMemoView::caretMoves()
{
    QFETCH(ListMemo::Place, from);
    QFETCH(QKeySequence, keys);
    QFETCH(ListMemo::Place, to);
    QFETCH(ListMemo::Place, anchor);

    zufra::StringList list(Lines{"first", "aaaa bbbb cccc", "end"});
    ListMemo memo;
    memo.setList(&list);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    memo.setFont(font);
    // Four characters and a blank a row, with the margins and the frame.
    const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('a'));
    memo.resize(5 * advance + 8 + 2 * memo.frameWidth() + advance / 2, 120);
    memo.show();
    memo.setFocus();
    memo.setCaret(from);
    QTest::keySequence(&memo, keys);
    QCOMPARE(memo.caret(), to);
    QCOMPARE(memo.anchor(), anchor);
    QCOMPARE(linesOf(list), (Lines{"first", "aaaa bbbb cccc", "end"}));
}

// A click places the caret, a drag selects, a double click takes a word;
// the wheel scrolls by rows and stops with the last line at the bottom.
void TestMemoView::mouseAndWheel()
{
    Lines lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back("line " + std::to_string(i));
    zufra::StringList list(lines);
    ListMemo memo;
    memo.setList(&list);
    memo.resize(233, 185);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    const QRect second = memo.caretRect({1, 0});
    const int middle = second.center().y();
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(second.x() + 1, middle));
    QCOMPARE(memo.caret(), (ListMemo::Place{1, 0}));
    const QRect third = memo.caretRect({2, 4});
    QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, QPoint(second.x() + 1, middle));
    QTest::mouseMove(memo.viewport(), QPoint(third.x(), third.center().y()));
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(third.x(), third.center().y()));
    QCOMPARE(memo.selectedText(), QStringLiteral("line 1\nline"));
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {},
                       QPoint(third.x() - 3, third.center().y()));
    QCOMPARE(memo.selectedText(), QStringLiteral("line"));

    // Three rows a notch.
    QWheelEvent down(QPointF(10, 10), memo.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &down);
    QCOMPARE(memo.placeAtPoint(QPoint(10, 2)).line, 3);
    for (int i = 0; i < 100; ++i)
        QApplication::sendEvent(memo.viewport(), &down);
    const int last = memo.lineCount() - 1;
    const QRect bottom = memo.caretRect({last, 0});
    QVERIFY(bottom.bottom() < memo.viewport()->height());
    // No room for one more row above the margin.
    QVERIFY(bottom.bottom() + 1 + bottom.height() > memo.viewport()->height() - 4);
    // And back up, a notch at a time.
    const int top = memo.placeAtPoint(QPoint(10, 2)).line;
    QWheelEvent up(QPointF(10, 10), memo.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120),
                   Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &up);
    QCOMPARE(memo.placeAtPoint(QPoint(10, 2)).line, top - 3);
}

// Copy gives the list's text, the rest of a cut line whole; cut takes it;
// paste puts text in as lines of the list.
void TestMemoView::clipboard()
{
    const std::string line = std::string(ListMemo::kShownLength, 'a') + "REST";
    zufra::StringList list(Lines{"one", line, "three"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setCaret({0, 1});
    memo.setCaret({2, 2}, true);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString("ne\n" + line + "\nth"));
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(linesOf(list), (Lines{"oree"}));
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(linesOf(list), (Lines{"one", line, "three"}));
    QCOMPARE(memo.caret(), (ListMemo::Place{2, 2}));
    QApplication::clipboard()->setMimeData(new QMimeData); // nothing at all
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(linesOf(list), (Lines{"one", line, "three"}));
}

// Typing undoes as one step, each other edit as its own; redo takes them
// again, with the caret where the edit left it.
void TestMemoView::undoSteps()
{
    zufra::StringList list(Lines{"ab"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    QTest::keyClicks(&memo, "xyz");
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QCOMPARE(linesOf(list), (Lines{"xyz", "b"}));
    const struct {
        QKeySequence key;
        Lines lines;
        ListMemo::Place caret;
    } steps[] = {
        {QKeySequence::Undo, {"xyz", "ab"}, {1, 0}},
        {QKeySequence::Undo, {"xyzab"}, {0, 3}},
        {QKeySequence::Undo, {"ab"}, {0, 0}},
        {QKeySequence::Undo, {"ab"}, {0, 0}}, // nothing more
        {QKeySequence::Redo, {"xyzab"}, {0, 3}},
        {QKeySequence::Redo, {"xyz", "ab"}, {1, 0}},
    };
    for (const auto &step : steps) {
        QTest::keySequence(&memo, step.key);
        QCOMPARE(linesOf(list), step.lines);
        QCOMPARE(memo.caret(), step.caret);
    }
}

void TestMemoView::inputMethodCommit()
{
    zufra::StringList list(Lines{"ab"});
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    memo.setCaret({0, 1});
    QInputMethodEvent preedit(QStringLiteral("ж"), {});
    QApplication::sendEvent(&memo, &preedit);
    QCOMPARE(linesOf(list), Lines{"ab"});
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("жё"));
    QApplication::sendEvent(&memo, &commit);
    QCOMPARE(linesOf(list), Lines{"a"
                                  "жё"
                                  "b"});
    QCOMPARE(memo.caret(), (ListMemo::Place{0, 3}));
    QCOMPARE(static_cast<QWidget &>(memo).inputMethodQuery(Qt::ImSurroundingText).toString(),
             QStringLiteral("a"
                            "жё"
                            "b"));
    QCOMPARE(static_cast<QWidget &>(memo).inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
}

// Shown, scrolled to the end and edited there, a box over a million lines
// lays out no more than the screens it showed.
void TestMemoView::millionLinesCostAScreenful()
{
    zufra::StringList list(Lines(1000000, "   1                0            1           1"));
    ListMemo memo;
    memo.setList(&list);
    showFocused(memo);
    (void)memo.grab();
    QVERIFY(memo.laidOutLines() < 30);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&memo, "x");
    (void)memo.grab();
    QVERIFY(memo.laidOutLines() < 60);
    QCOMPARE(list.count(), 1000001);
    QCOMPARE(list.get(1000000), std::string("x"));
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(memo.caret(), (ListMemo::Place{0, 0}));
}

namespace {

QAccessibleInterface *accessibleOf(ListMemo &memo)
{
    return QAccessible::queryAccessibleInterface(&memo);
}

} // namespace

// A reader meets an editable text: the lines by characters as shown, rows
// as wrapped on screen, the list lines as paragraphs, the caret and the
// selection, and it may edit the text as the user does.
void TestMemoView::readerReadsTheBox()
{
    const std::string cut = std::string(ListMemo::kShownLength, 'a') + "REST";
    zufra::StringList list(Lines{"one two", "Позицию №8", cut, "end"});
    ListMemo memo;
    memo.setList(&list);
    memo.setAccessibleName(QStringLiteral("таблица"));
    showFocused(memo);
    QAccessibleInterface *iface = accessibleOf(memo);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("таблица"));
    QVERIFY(iface->state().editable && iface->state().multiLine && iface->state().focusable);
    QCOMPARE(iface->childCount(), 0);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text != nullptr && iface->editableTextInterface() != nullptr);

    const QString shown = QStringLiteral("one two\nПозицию №8\n") +
                          QString(ListMemo::kShownLength, u'a') + u'…' + QStringLiteral("\nend\n");
    QCOMPARE(text->characterCount(), shown.size());
    QCOMPARE(text->text(0, text->characterCount()), shown);
    QCOMPARE(text->text(8, 15), QStringLiteral("Позицию"));
    int start = 0;
    int end = 0;
    // Pieces as a plain text box of the toolkit gives them: a word without
    // blanks (in blanks, the word before), a line or row without its break,
    // "after" as the piece that holds the end of the one at the offset.
    const struct {
        int offset;
        QAccessible::TextBoundaryType type;
        const char *which;
        const char16_t *text;
        int start;
        int end;
    } pieces[] = {
        {9, QAccessible::WordBoundary, "at", u"Позицию", 8, 15},
        {3, QAccessible::WordBoundary, "at", u"one", 0, 3},
        {0, QAccessible::CharBoundary, "at", u"o", 0, 1},
        {0, QAccessible::CharBoundary, "after", u"n", 1, 2},
        {2, QAccessible::ParagraphBoundary, "at", u"one two", 0, 7},
        {2, QAccessible::LineBoundary, "at", u"one two", 0, 7},
        {2, QAccessible::LineBoundary, "after", u"one two", 0, 7},
        {9, QAccessible::LineBoundary, "before", u"one two", 0, 7},
        {17, QAccessible::LineBoundary, "at", u"Позицию №8", 8, 18},
    };
    for (const auto &piece : pieces) {
        QString got;
        if (qstrcmp(piece.which, "at") == 0)
            got = text->textAtOffset(piece.offset, piece.type, &start, &end);
        else if (qstrcmp(piece.which, "after") == 0)
            got = text->textAfterOffset(piece.offset, piece.type, &start, &end);
        else
            got = text->textBeforeOffset(piece.offset, piece.type, &start, &end);
        QCOMPARE(got, QString::fromUtf16(piece.text));
        QCOMPARE(std::pair(start, end), std::pair(piece.start, piece.end));
    }
    // The long line wraps: its first row is a row of the box.
    const QString firstRow = text->textAtOffset(19, QAccessible::LineBoundary, &start, &end);
    QVERIFY(firstRow.size() > 10 && firstRow.size() < 100);
    QCOMPARE(firstRow, QString(firstRow.size(), u'a'));

    memo.setCaret({1, 3});
    QCOMPARE(text->cursorPosition(), 11);
    text->setCursorPosition(4);
    QCOMPARE(memo.caret(), (ListMemo::Place{0, 4}));
    text->setSelection(0, 4, 10);
    QCOMPARE(memo.selectedText(), QStringLiteral("two\nПо"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(4, 10));
    QVERIFY(text->characterRect(0).isValid());
    QCOMPARE(text->offsetAtPoint(
                 memo.viewport()->mapToGlobal(memo.caretRect({1, 2}).center() + QPoint(1, 0))),
             10);

    iface->editableTextInterface()->replaceText(0, 3, QStringLiteral("три"));
    QCOMPARE(list.get(0), std::string("три two"));
    iface->editableTextInterface()->deleteText(3, 7);
    QCOMPARE(list.get(0), std::string("три"));
    iface->editableTextInterface()->insertText(3, QStringLiteral("\nnew"));
    QCOMPARE(linesOf(list), (Lines{"три", "new", "Позицию №8", cut, "end"}));
    QCOMPARE(text->text(0, 8), QStringLiteral("три\nnew\n"));
}

QTEST_MAIN(TestMemoView)
#include "tst_memoview.moc"
