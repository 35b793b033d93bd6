// The set-up panels through the real window: the chip-count check, the mode
// and first-mover choices, and the name dialogs.

#include "playfixture.h"

#include <QtTest>

using namespace zufra;
using enum TTurn;

// Lets TTurn be a column of the firstMover table.
Q_DECLARE_METATYPE(zufra::TTurn)

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Rows are numbered from 1 and the returned list from 0, so row 1 is at index 0. The same holds
// for counts below.
QStringList texts(const RowArray<std::string> &values)
{
    return {QString::fromStdString(values[1]), QString::fromStdString(values[2]),
            QString::fromStdString(values[3])};
}

QList<int> counts(const RowCounts &values)
{
    return {values[1], values[2], values[3]};
}

} // namespace

// Every test works on a fresh PlayFixture: it clicks controls by their object names, then reads
// the window's widgets, the state and the log of dialogs. Nothing is carried over between tests,
// so each one first opens the panel or starts the game it needs. The order of clicks matters,
// since choices made earlier enable, rename or hide later controls.
class TestSetup : public QObject {
    Q_OBJECT

private slots:
    void chipCountCheck_data();
    void chipCountCheck();
    void acceptedCountsStartNothing();
    void modeChoice();
    void firstMover_data();
    void firstMover();
    void firstMoverRunsOnlyWhenSelected();
    void gameStartResetsChoices();
    void humanName();
    void twoPlayerNames();
};

void TestSetup::chipCountCheck_data()
{
    // The rows are checked from 1 to 3 and the first bad one ends the check. The expected start
    // values show how far it came: rows before the bad one are stored, rows after it keep their
    // old values. So "4", "", "6" leaves the counts 4, 8, 9.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<int>("emptied");     // the edit emptied, 1..3; 0: none
    QTest::addColumn<int>("focused");     // the edit focused, 1..3; 0: none
    QTest::addColumn<QList<int>>("startCounts");
    QTest::addColumn<QStringList>("startTexts");

    // Before each row: StartCounts 7, 8, 9 and StartTexts "p", "q", "r".
    const QString none = u("нет ввода числа!");
    const QString notBelow0 = u("надо ввести число не меньше чем 0!");
    const QString above0 = u("надо ввести число больше чем 0!");
    const QString order = u("введите числа так,чтобы в 3ряду было не меньше чем во 2ряду, во "
                            "2ряду - не меньше чем в 1ряду");

    // An empty box stores nothing and only gets the focus. Emptied is 0 because the box already is
    // empty.
    QTest::newRow("row 1 empty") << QStringList{"", "5", "6"} << none << 0 << 1
                                 << QList<int>{7, 8, 9} << QStringList{"p", "q", "r"};
    // Row 1 differs from the other two: text that is no number is not stored, so "p" stays. In
    // rows 2 and 3 such text is stored and only the count keeps its old value.
    QTest::newRow("row 1 letters, kept out") << QStringList{u("пять"), "5", "6"} << none << 1 << 1
                                             << QList<int>{7, 8, 9} << QStringList{"p", "q", "r"};
    // A number that can be read is stored before its range is checked, so -1 ends up in both the
    // counts and the texts although it is refused.
    QTest::newRow("row 1 below 0, kept") << QStringList{"-1", "5", "6"} << notBelow0 << 1 << 1
                                         << QList<int>{-1, 8, 9} << QStringList{"-1", "q", "r"};
    QTest::newRow("row 2 empty") << QStringList{"4", "", "6"} << none << 0 << 2
                                 << QList<int>{4, 8, 9} << QStringList{"4", "q", "r"};
    QTest::newRow("row 2 letters, text kept")
        << QStringList{"4", "abc", "6"} << none << 2 << 2 << QList<int>{4, 8, 9}
        << QStringList{"4", "abc", "r"};
    // Blanks are not the same as an empty box: the text is stored and the box is emptied, with the
    // same message.
    QTest::newRow("row 2 blanks only") << QStringList{"4", "  ", "6"} << none << 2 << 2
                                       << QList<int>{4, 8, 9} << QStringList{"4", "  ", "r"};
    QTest::newRow("row 2 below 0") << QStringList{"0", "-3", "6"} << notBelow0 << 2 << 2
                                   << QList<int>{0, -3, 9} << QStringList{"0", "-3", "r"};
    QTest::newRow("row 3 empty") << QStringList{"4", "5", ""} << none << 0 << 3
                                 << QList<int>{4, 5, 9} << QStringList{"4", "5", "r"};
    QTest::newRow("row 3 letters") << QStringList{"4", "5", "6x"} << none << 3 << 3
                                   << QList<int>{4, 5, 9} << QStringList{"4", "5", "6x"};
    // Row 3 must be above 0, while rows 1 and 2 may be 0. All three values are stored by the time
    // the message comes.
    QTest::newRow("row 3 zero") << QStringList{"0", "0", "0"} << above0 << 3 << 3
                                << QList<int>{0, 0, 0} << QStringList{"0", "0", "0"};
    QTest::newRow("row 3 below 0") << QStringList{"0", "0", "-2"} << above0 << 3 << 3
                                   << QList<int>{0, 0, -2} << QStringList{"0", "0", "-2"};
    // The order is compared after all three rows are read and stored. Whichever pair is wrong, the
    // third box is emptied and focused: here 2 is less than 3 in the first two rows, yet it is box
    // 3 that must be filled in again.
    QTest::newRow("row 2 below row 1") << QStringList{"3", "2", "5"} << order << 3 << 3
                                       << QList<int>{3, 2, 5} << QStringList{"3", "2", "5"};
    QTest::newRow("row 3 below row 2") << QStringList{"1", "5", "4"} << order << 3 << 3
                                       << QList<int>{1, 5, 4} << QStringList{"1", "5", "4"};
    // Blanks around a number do not matter for the count but stay in the stored text. Equal counts
    // pass the order check.
    QTest::newRow("blanks around, kept as typed")
        << QStringList{" 7 ", "7", "7 "} << QString() << 0 << 0 << QList<int>{7, 7, 7}
        << QStringList{" 7 ", "7", "7 "};
    QTest::newRow("0 0 1") << QStringList{"0", "0", "1"} << QString() << 0 << 0
                           << QList<int>{0, 0, 1} << QStringList{"0", "0", "1"};
    QTest::newRow("largest counts")
        << QStringList{"2147483647", "2147483647", "2147483647"} << QString() << 0 << 0
        << QList<int>{2147483647, 2147483647, 2147483647}
        << QStringList{"2147483647", "2147483647", "2147483647"};
    // 2147483647 is the largest 32-bit signed number. One more cannot be read as a count, so it
    // gives the message for a missing number and the count stays 9, though the text is stored.
    QTest::newRow("beyond the largest")
        << QStringList{"1", "2", "2147483648"} << none << 3 << 3 << QList<int>{1, 2, 9}
        << QStringList{"1", "2", "2147483648"};
}

void TestSetup::chipCountCheck()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(int, emptied);
    QFETCH(int, focused);
    QFETCH(QList<int>, startCounts);
    QFETCH(QStringList, startTexts);

    PlayFixture f;
    // Known values, different in each row and from most of the typed ones, so that an untouched
    // row can be told from a stored one.
    f.state().StartCounts[1] = 7;
    f.state().StartCounts[2] = 8;
    f.state().StartCounts[3] = 9;
    f.state().StartTexts[1] = "p";
    f.state().StartTexts[2] = "q";
    f.state().StartTexts[3] = "r";
    f.click("ToolButton4");
    QVERIFY(f.form->Panel2->isVisible());
    f.typeCounts(typed[0], typed[1], typed[2]);
    f.click("Button1");

    QLineEdit *const edits[] = {f.form->Editncol1, f.form->Editncol2, f.form->Editncol3};
    // The fixture logs dialogs instead of waiting for a user. Accepted counts must leave the log
    // empty, so an unwanted message fails too.
    QCOMPARE(f.dialogs.takeShown(),
             message.isEmpty() ? QStringList() : QStringList{"error: " + message});
    // The numbers count from 1 and the array from 0. When emptied is 0 no row matches, and all
    // three boxes must still hold what was typed.
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(edits[row - 1]->text(), row == emptied ? QString() : typed[row - 1]);
    // For accepted counts the table names no box, and the focus is left unchecked.
    if (focused != 0)
        QCOMPARE(f.form->focusWidget(), edits[focused - 1]);
    // The panel closes on acceptance and stays open after an error, so that the user can correct
    // the entry.
    QCOMPARE(f.form->Panel2->isVisible(), !message.isEmpty());
    QCOMPARE(counts(f.state().StartCounts), startCounts);
    QCOMPARE(texts(f.state().StartTexts), startTexts);
}

void TestSetup::acceptedCountsStartNothing()
{
    PlayFixture f;
    f.click("ToolButton1");
    f.click("P2");
    QVERIFY(f.form->P2->isVisible());
    f.click("ToolButton4");
    f.typeCounts("1", "2", "3");
    f.click("Button1");

    // The board is cleared, the rows keep their counts, no game starts.
    QVERIFY(!f.form->P2->isVisible());
    QVERIFY(!f.form->Label7->isVisible());
    QCOMPARE(f.shownOn({0, 80, f.form->Canvas->width(), 120}, {0, 0}), QString());
    // The entered 3 does not replace the 6 in the current rows. Accepting counts sets the start
    // values and leaves Rows as they are.
    QCOMPARE(f.state().Rows[3], 6);
    QCOMPARE(f.form->Editncol3->text(), u("3"));
    QCOMPARE(f.state().Turn, turnHuman);
}

void TestSetup::modeChoice()
{
    PlayFixture f;
    f.click("ToolButton1");
    f.click("ToolButton3");
    QVERIFY(f.form->Panel1->isVisible());
    QVERIFY(!f.form->P1->isVisible()); // the board is cleared
    // The choice of first mover stays closed until a mode is chosen, since the mode decides what
    // its two buttons mean.
    QVERIFY(!f.form->GroupBox3->isEnabled());
    // A name unlike the default shows which of the two the label takes, and later that choosing a
    // mode does not overwrite the stored one.
    f.state().Name1 = "Аня";

    f.click("RadioButton1");
    QCOMPARE(f.form->RadioButton3->text(), u("1 Игрок"));
    QCOMPARE(f.form->RadioButton4->text(), u("2 Игрок"));
    QVERIFY(f.form->Label5->isVisible());
    QCOMPARE(f.form->Label5->caption(), u("Тоу")); // the fixed default, not Name1
    QVERIFY(f.form->Label6->isVisible());
    QCOMPARE(f.form->Label6->caption(), u("Шэм"));
    QCOMPARE(f.state().VsComputer, false);
    QCOMPARE(f.state().Name1, std::string("Аня"));
    QCOMPARE(f.state().Turn, turnHuman); // no first mover chosen: the turn stays
    QVERIFY(f.form->GroupBox3->isEnabled());
    QVERIFY(f.form->ToolButton5->isEnabled());

    // Switching to the computer must undo what the other mode showed: both buttons get new
    // captions and the second name disappears.
    f.click("RadioButton2");
    QCOMPARE(f.form->RadioButton3->text(), u("Игрок"));
    QCOMPARE(f.form->RadioButton4->text(), u("Компьютер"));
    QCOMPARE(f.form->Label5->caption(), u("Гюф"));
    QVERIFY(!f.form->Label6->isVisible());
    QCOMPARE(f.state().VsComputer, true);

    f.click("Button2");
    QVERIFY(!f.form->Panel1->isVisible());
}

void TestSetup::firstMover_data()
{
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<bool>("firstButton");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<TTurn>("turn");

    // Mode and button together give the turn, so the four rows cover all combinations: the same
    // first button means turnFirstPlayer in one mode and turnHuman in the other.
    QTest::newRow("two players, first")
        << false << true << u("БЕРЕТ ПЕРВЫЙ ИГРОК") << turnFirstPlayer;
    QTest::newRow("two players, second")
        << false << false << u("БЕРЕТ ВТОРОЙ ИГРОК") << turnSecondPlayer;
    // The leading comma belongs to the caption; the comparison is exact.
    QTest::newRow("the player") << true << true << u(",БЕРЕТ ИГРОК") << turnHuman;
    QTest::newRow("the computer") << true << false << u("БЕРЕТ КОМПЬЮТЕР") << turnComputer;
}

void TestSetup::firstMover()
{
    QFETCH(bool, vsComputer);
    QFETCH(bool, firstButton);
    QFETCH(QString, caption);
    QFETCH(TTurn, turn);

    PlayFixture f;
    f.click("ToolButton3");
    f.click(vsComputer ? "RadioButton2" : "RadioButton1");
    // A mode alone is not enough for the OK button; it waits for the first mover.
    QVERIFY(!f.form->BitBtn1->isEnabled());
    f.click(firstButton ? "RadioButton3" : "RadioButton4");
    QCOMPARE(f.form->Button3->text(), caption);
    QCOMPARE(f.state().Turn, turn);
    QVERIFY(f.form->BitBtn1->isEnabled());
    QVERIFY(!f.form->Button3->isVisible()); // the caption only

    // OK closes the first-mover group and leaves the modes open, with the panel still on screen,
    // so another mode can be chosen.
    f.click("BitBtn1");
    QVERIFY(!f.form->GroupBox3->isEnabled());
    QVERIFY(f.form->GroupBox2->isEnabled());
    QVERIFY(f.form->Panel1->isVisible());
}

void TestSetup::firstMoverRunsOnlyWhenSelected()
{
    PlayFixture f;
    f.click("ToolButton3");
    f.click("RadioButton2");
    f.click("RadioButton3");
    QCOMPARE(f.form->Button3->text(), u(",БЕРЕТ ИГРОК"));

    // A new mode leaves the first mover selected; clicking it again runs
    // nothing, so the turn stays one of the other mode.
    f.click("RadioButton1");
    QVERIFY(f.form->RadioButton3->isChecked());
    f.click("RadioButton3");
    QCOMPARE(f.form->Button3->text(), u(",БЕРЕТ ИГРОК"));
    QCOMPARE(f.state().Turn, turnHuman);

    // Going over to the other button and back makes the selection really change. Now the handler
    // runs and takes the caption and turn of the two-player mode.
    f.click("RadioButton4");
    f.click("RadioButton3");
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ ПЕРВЫЙ ИГРОК"));
    QCOMPARE(f.state().Turn, turnFirstPlayer);
}

void TestSetup::gameStartResetsChoices()
{
    PlayFixture f;
    f.click("ToolButton3");
    f.click("RadioButton1");
    f.click("RadioButton4");
    f.click("ToolButton1");

    // A Qt button in an exclusive group cannot simply be unchecked, so the reset takes more than
    // setChecked(false). The group must be exclusive again afterwards, which the end of this test
    // checks.
    for (QRadioButton *button :
         {f.form->RadioButton1, f.form->RadioButton2, f.form->RadioButton3, f.form->RadioButton4})
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    QVERIFY(!f.form->BitBtn1->isEnabled());
    QVERIFY(f.form->ToolButton3->isEnabled());
    QVERIFY(!f.form->ToolButton5->isEnabled());
    // Unchecking ran no handler.
    QCOMPARE(f.state().VsComputer, false);
    // The mode and turn chosen before the start remain, although no button shows them any more.
    // The visible second name belongs to the two-player mode in the same way.
    QCOMPARE(f.state().Turn, turnSecondPlayer);
    QVERIFY(f.form->Label6->isVisible());

    // The same choices run their handlers again.
    f.click("RadioButton1");
    // The start had switched the name button off; a mode choice switches it on again.
    QVERIFY(f.form->ToolButton5->isEnabled());
    QVERIFY(!f.form->P1->isVisible());
    f.click("RadioButton4");
    QVERIFY(f.form->BitBtn1->isEnabled());
    QVERIFY(f.form->RadioButton4->isChecked());
    QVERIFY(!f.form->RadioButton3->isChecked());
    f.click("RadioButton3");
    QVERIFY(!f.form->RadioButton4->isChecked()); // still one of a group
}

void TestSetup::humanName()
{
    PlayFixture f;
    // Each answer is whether the dialog was accepted, then the text. An accepted empty name brings
    // the message and the same question again, so two answers are used up. The blank after the
    // name is kept.
    f.dialogs.answers = {{true, ""}, {true, u("Вася ")}};
    f.click("ToolButton5");
    const QString dialog = u("input: регистрация | Введите имя | Гюф");
    QCOMPARE(f.dialogs.takeShown(), (QStringList{dialog, u("message: зарегистрируйтесь"), dialog}));
    QCOMPARE(f.state().HumanName, std::string("Вася "));
    QCOMPARE(f.form->Label5->caption(), u("Вася "));
    QVERIFY(!f.form->Label5->isVisible()); // no mode chosen: the label stays hidden
    QVERIFY(!f.form->Label6->isVisible());
    QVERIFY(f.form->GroupBox3->isEnabled());

    // Cancelling ignores the text and sets the default name; it does not keep the one entered
    // before. The question also offers the default again, not the last name.
    f.dialogs.answers = {{false, u("ignored")}};
    f.click("ToolButton5");
    QCOMPARE(f.dialogs.takeShown(), QStringList{dialog});
    QCOMPARE(f.state().HumanName, std::string("Гюф"));
}

void TestSetup::twoPlayerNames()
{
    PlayFixture f;
    f.click("ToolButton3");
    f.click("RadioButton1");
    // Three answers serve two names. Cancelling the first gives its default and goes on; the empty
    // second one is asked again by itself, without returning to the first.
    f.dialogs.answers = {{false, {}}, {true, ""}, {true, "  "}};
    f.click("ToolButton5");
    QCOMPARE(f.dialogs.takeShown(),
             (QStringList{u("input: регистрация | 1 игрок введите имя | Тоу"),
                          u("input: регистрация | 2 игрок введите имя | Шэм"),
                          u("message: зарегистрируйтесь"),
                          u("input: регистрация | 2 игрок введите имя | Шэм")}));
    QCOMPARE(f.state().Name1, std::string("Тоу"));
    QCOMPARE(f.state().Name2, std::string("  ")); // blanks are a name
    QCOMPARE(f.form->Label5->caption(), u("Тоу"));
    QCOMPARE(f.form->Label6->caption(), u("  "));
    QVERIFY(f.form->Label6->isVisible());

    // A new mode choice shows the fixed names; the entered ones stay.
    f.click("RadioButton2");
    f.click("RadioButton1");
    QCOMPARE(f.form->Label6->caption(), u("Шэм"));
    QCOMPARE(f.state().Name2, std::string("  "));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
