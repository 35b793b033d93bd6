// Games played through the real window: the turn cycle, the move input, the
// learning step as the window runs it, and the failures a user can cause.

#include "playfixture.h"

#include "core/conversions.h"

#include <QMenuBar>
#include <QtTest>

using namespace zufra;
using enum TTurn;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QColor blue()
{
    return colorOf(ColorName::clBlue);
}
QColor btnFace()
{
    return colorOf(ColorName::clBtnFace);
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A row of the losing table for the counts typed as single texts.
QString tableRow(const QString &number, const QString &a, const QString &b, const QString &c)
{
    return blanks(3) + number + blanks(16) + a + blanks(12) + b + blanks(11) + c;
}

// Mode panel: against the computer or two players, and the first mover.
void choose(PlayFixture &f, bool vsComputer, bool firstButton)
{
    f.click("ToolButton3");
    f.click(vsComputer ? "RadioButton2" : "RadioButton1");
    f.click(firstButton ? "RadioButton3" : "RadioButton4");
    f.click("BitBtn1");
    f.click("Button2");
}

// Plays the human's good moves and confirms the computer's until the board is
// empty; with enter, the take is pressed through the Enter key.
void playToTheEnd(PlayFixture &f, bool enter)
{
    for (int guard = 0; guard < 100 && !AllRowsEmpty(f.state().Rows); ++guard) {
        if (f.state().Turn == turnComputer) {
            f.click("Button3");
        } else {
            const auto [row, count] = PlayFixture::goodMove(f.state().Rows);
            f.takeChips(row, count, enter);
        }
    }
}

} // namespace

class TestGame : public QObject {
    Q_OBJECT

private slots:
    void humanFirstAgainstComputer();
    void computerWins();
    void twoPlayersToAWin();
    void computerBeginsAndLoses();
    void otherModeTurnDoesNothing();
    void rowMessages();
    void zeroThroughEnter();
    void refusedEditText();
    void emptyTakeBox();
    void takeChangedAfterTake_data();
    void takeChangedAfterTake();
    void moveButtonBeforeAnyRow();
    void computerOnEmptyBoard_data();
    void computerOnEmptyBoard();
    void computerWithRowsBelowZero();
    void largestCounts();
    void humanBeganAcceptedCountsNothingLearned();
    void computerPlaysOnTheEdits();
    void refusedEditAtComputersTurn();
    void longPromptKeepsItsTailAfterAWin_data();
    void longPromptKeepsItsTailAfterAWin();
    void takeAboveTheBoxRange_data();
    void takeAboveTheBoxRange();
};

void TestGame::humanFirstAgainstComputer()
{
    PlayFixture f;
    f.click("ToolButton1");

    QCOMPARE(f.form->Label8->caption(), u("Думает игрок"));
    QCOMPARE(f.form->Label7->caption(), u("Играют человек с компьютером"));
    QVERIFY(f.form->Label7->isVisible());
    QCOMPARE(f.prompt(), u("Гюф   !   Из какого ряда берешь?"));
    QVERIFY(!f.form->Button3->isVisible());
    QCOMPARE((QStringList{f.count(1), f.count(2), f.count(3)}), (QStringList{"4", "5", "6"}));
    QCOMPARE(f.state().ComputerMovedFirst, false);
    QVERIFY(!f.form->ToolButton5->isEnabled());

    // The human's move: row 1, one chip, confirmed with the move button.
    f.click("P1");
    QCOMPARE(f.form->P1->color(), blue());
    QCOMPARE(f.form->P2->color(), btnFace());
    QVERIFY(f.form->GroupBox4->isVisible());
    QCOMPARE(f.state().ChosenRow, 1);
    PlayFixture::type(f.spinInput(), "1");
    f.click("BitBtn2");
    QVERIFY(f.form->Button3->isVisible());
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ ИГРОК"));
    f.click("Button3");

    QCOMPARE(f.state().Rows, RowCounts(3, 5, 6));
    QCOMPARE(f.form->Editncol1->text(), u("3"));
    QCOMPARE(f.state().TakeCount, 1);
    QCOMPARE(f.state().Turn, turnComputer);
    QCOMPARE(f.form->Label8->caption(), u("Нажми за компьютера"));
    QVERIFY(f.form->Button3->isVisible());
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ КОМПЬЮТЕР"));
    QCOMPARE(f.prompt(), QString());
    QCOMPARE(f.form->P1->color(), btnFace());
    QVERIFY(!f.form->GroupBox4->isVisible());

    // While the computer is to move a row button opens no take box.
    f.click("P3");
    QCOMPARE(f.form->P3->color(), blue());
    QVERIFY(!f.form->GroupBox4->isVisible());
    QCOMPARE(f.state().ChosenRow, 3);
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ КОМПЬЮТЕР"));

    // The computer's move: all column sums are 0, so one chip from row 1.
    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(2, 5, 6));
    QCOMPARE(f.form->Editncol1->text(), u("2"));
    QCOMPARE(f.count(1), QStringLiteral("2"));
    QCOMPARE(f.state().Turn, turnHuman);
    QCOMPARE(f.form->Label8->caption(), u("Думает игрок"));
    QVERIFY(!f.form->Button3->isVisible());
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ ИГРОК"));
    QCOMPARE(f.prompt(), u("Гюф   ! Из какого ряда берешь?"));

    const QStringList tableBefore = f.losingTable();
    playToTheEnd(f, true);

    QCOMPARE(f.result(), u("ВЫ ВЫИГРАЛИ!!!  "));
    QVERIFY(!f.form->Label7->isVisible());
    QVERIFY(!f.form->Label8->isVisible());
    QVERIFY(!f.form->Button3->isVisible());
    QCOMPARE(f.prompt(), QString());
    QCOMPARE(f.state().Turn, turnComputer);
    QCOMPARE(f.losingTable(), tableBefore); // the human began: nothing learned
    QCOMPARE(f.dialogs.shown, QStringList());

    // "игра" now reads "0", "0", "0": the chip-count panel asks for counts.
    f.click("ToolButton1");
    QVERIFY(f.form->Panel2->isVisible());
    QCOMPARE(f.request(), QString::fromUtf8(kRequestCounts));
    QCOMPARE(f.form->Label8->caption(), u("Нажми за компьютера"));
}

void TestGame::computerWins()
{
    PlayFixture f;
    f.typeCounts("0", "0", "2");
    f.click("ToolButton1");
    f.takeChips(3, 1);
    f.click("Button3");

    QCOMPARE(f.state().Rows, RowCounts(0, 0, 0));
    QCOMPARE(f.result(), u("ВЫ ПРОИГРАЛИ"));
    QVERIFY(!f.form->Label7->isVisible());
    QVERIFY(!f.form->Label8->isVisible());
    QCOMPARE(f.prompt(), QString()); // the human's prompt was drawn and cleared again
    QCOMPARE(f.state().Turn, turnHuman);
    QVERIFY(!f.form->Button3->isVisible());

    // Every row button now reports an empty row.
    f.click("P2");
    QCOMPARE(f.rowMessage(), u("В ЭТОМ РЯДУ ФИШЕК НЕТ"));
}

void TestGame::twoPlayersToAWin()
{
    PlayFixture f;
    choose(f, false, true);
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ ПЕРВЫЙ ИГРОК"));
    f.typeCounts("1", "1", "2");
    f.click("ToolButton1");
    QCOMPARE(f.form->Label8->caption(), u("Думает 1 игрок"));
    QCOMPARE(f.form->Label7->caption(), u("Играют два игрока"));
    QCOMPARE(f.prompt(), u("Тоу   ! Из какого ряда берешь?"));

    f.takeChips(1, 1);
    QCOMPARE(f.state().Turn, turnSecondPlayer);
    QCOMPARE(f.form->Label8->caption(), u("Думает второй игрок"));
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ ВТОРОЙ ИГРОК"));
    QVERIFY(!f.form->Button3->isVisible());
    QCOMPARE(f.prompt(), u("Шэм   ! Из какого ряда берешь?"));

    f.takeChips(2, 1);
    QCOMPARE(f.form->Label8->caption(), u("Думает первый игрок"));
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ ПЕРВЫЙ ИГРОК"));
    QCOMPARE(f.prompt(), u("Тоу   ! Из какого ряда берешь?"));

    f.takeChips(3, 2, true);
    QCOMPARE(f.state().Rows, RowCounts(0, 0, 0));
    QCOMPARE(f.result(), u("ВЫИГРАЛ 1 ИГРОК!!! "));
    QVERIFY(!f.form->Label7->isVisible());
    QVERIFY(!f.form->Label8->isVisible());
    // The second player's prompt is cleared as far as x 250.
    QCOMPARE(f.shownOn({0, 152, 250, 24}, board::kPromptAt), QString());
    QCOMPARE(f.state().Turn, turnSecondPlayer);

    // The loser begins the next game.
    f.typeCounts("1", "2", "3");
    f.click("ToolButton1");
    QCOMPARE(f.shownOn({160, 128, 190, 24}, board::kResultAt), QString()); // the result is erased
    QCOMPARE(f.form->Label8->caption(), u("Думает 2 игрок"));
    QCOMPARE(f.prompt(), u("Шэм   ! Из какого ряда берешь?"));
    f.takeChips(3, 3);
    QCOMPARE(f.prompt(), u("Тоу   ! Из какого ряда берешь?"));
    QCOMPARE(f.form->Label8->caption(), u("Думает первый игрок"));
    QCOMPARE(f.dialogs.shown, QStringList());
}

void TestGame::computerBeginsAndLoses()
{
    PlayFixture f;
    f.click("ToolButton4");
    f.typeCounts("0", "6", "6");
    f.click("Button1");
    QVERIFY(!f.form->Panel2->isVisible());
    choose(f, true, false);
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ КОМПЬЮТЕР"));
    f.click("ToolButton6"); // the hint panel stays open through the game

    const QStringList table = f.losingTable();
    const QStringList report = f.gameReport();
    for (const QString &number : {QStringLiteral("9"), QStringLiteral("10")}) {
        f.typeCounts("0", "6", "6");
        f.click("ToolButton1");
        QCOMPARE(f.form->Label8->caption(), u("Нажми за компьютера"));
        QVERIFY(f.form->Button3->isVisible());
        QCOMPARE(f.state().ComputerMovedFirst, true);
        QCOMPARE(f.prompt(), QString());

        f.click("Button3");
        QCOMPARE(f.state().Rows, RowCounts(0, 5, 6)); // 0, 6, 6 sums to 0: one chip from row 2
        playToTheEnd(f, false);
        QCOMPARE(f.result(), u("ВЫ ВЫИГРАЛИ!!!  "));
        QVERIFY(!f.form->Button3->isVisible());
        QCOMPARE(f.state().Turn, turnComputer); // so the computer begins again

        const QString row = tableRow(number, "0", "6", "6");
        QCOMPARE(f.losingTable().size(), table.size() + (number == "9" ? 1 : 2));
        QCOMPARE(f.losingTable().last(), row);
        QCOMPARE(f.form->Memo1->lines().last(), row); // shown at once in the hint panel
        QCOMPARE(f.positionRecord(), (QStringList{number, "0", "6", "6"}));
        QCOMPARE(f.gameReport().last(), u("Позицию №") + number + u(" выиграл Гюф   "));
        QCOMPARE(f.gameReport().size(), report.size() + (number == "9" ? 1 : 2));
    }
    QCOMPARE(tableRow("9", "0", "6", "6").size(), 46);
    QCOMPARE(f.dialogs.shown, QStringList());

    // A game the computer began, dropped by "игра", then one the human began
    // and won: nothing learned.
    f.typeCounts("0", "6", "6");
    f.click("ToolButton1");
    choose(f, true, true);
    f.typeCounts("0", "6", "6");
    f.click("ToolButton1");
    QCOMPARE(f.state().ComputerMovedFirst, false);
    f.takeChips(2, 1);
    playToTheEnd(f, false);
    QVERIFY2((QStringList{u("ВЫ ПРОИГРАЛИ"), u("ВЫ ВЫИГРАЛИ!!!  ")}).contains(f.result()),
             qPrintable(f.result()));
    QCOMPARE(f.losingTable().size(), table.size() + 2);
}

void TestGame::otherModeTurnDoesNothing()
{
    PlayFixture f;
    // A first mover against the computer, then "Два игрока" without one.
    choose(f, true, false);
    f.click("ToolButton3");
    f.click("RadioButton1");
    f.click("Button2");
    f.click("ToolButton1");
    QCOMPARE(f.form->Label8->caption(), u("Нажми за компьютера"));
    QCOMPARE(f.form->Label7->caption(), u("Играют человек с компьютером"));
    QVERIFY(f.form->Button3->isVisible());

    // The take box opens, the mode being two players; the move button then
    // only resets the row buttons and shuts the take box.
    f.click("P2");
    QVERIFY(f.form->GroupBox4->isVisible());
    QCOMPARE(f.form->P2->color(), blue());
    f.click("Button3");
    QCOMPARE(f.form->P2->color(), btnFace());
    QVERIFY(!f.form->GroupBox4->isVisible());
    QCOMPARE(f.state().Rows, RowCounts(4, 5, 6));
    QCOMPARE(f.state().Turn, turnComputer);
    QCOMPARE(f.form->Label8->caption(), u("Нажми за компьютера"));
    QVERIFY(f.form->Button3->isVisible());
}

void TestGame::rowMessages()
{
    PlayFixture f;
    f.typeCounts("0", "5", "6");
    f.click("ToolButton1");

    f.click("P1");
    QCOMPARE(f.rowMessage(), u("В ЭТОМ РЯДУ ФИШЕК НЕТ"));
    QVERIFY(!f.form->GroupBox4->isVisible());
    QCOMPARE(f.state().ChosenRow, 1);
    QCOMPARE(f.form->P1->color(), blue());

    f.click("P2");
    QCOMPARE(f.rowMessage(), QString());
    QVERIFY(f.form->GroupBox4->isVisible());

    PlayFixture::type(f.spinInput(), "6");
    f.click("BitBtn2");
    QCOMPARE(f.rowMessage(), u("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ"));
    QVERIFY(!f.form->Button3->isVisible());
    QVERIFY(f.form->GroupBox4->isVisible());

    // Through the Enter key the number is checked as typed.
    PlayFixture::type(f.spinInput(), "5");
    QTest::keyClick(f.spinInput(), Qt::Key_Return);
    QCOMPARE(f.rowMessage(), QString());
    QVERIFY(f.form->Button3->isVisible());
    QCOMPARE(f.state().Rows, RowCounts(0, 5, 6));
}

void TestGame::zeroThroughEnter()
{
    PlayFixture f;
    f.click("ToolButton1");
    f.click("P1");
    PlayFixture::type(f.spinInput(), "0");
    QTest::keyClick(f.spinInput(), Qt::Key_Return);
    QVERIFY(f.form->Button3->isVisible()); // 0 is not above the row's count
    // Clicking the move button takes the focus from the take box, which
    // brings the number to 1 before the move reads it.
    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(3, 5, 6));
    QCOMPARE(f.state().TakeCount, 1);
    QCOMPARE(f.state().Turn, turnComputer);
}

void TestGame::refusedEditText()
{
    PlayFixture f;
    f.typeCounts("3", "5 ", "6");
    f.click("ToolButton1");

    QCOMPARE(f.dialogs.takeShown(), QStringList{u("failure: '5 ' is not a valid integer value")});
    QCOMPARE(f.state().Rows, RowCounts(3, 0, 0)); // row 1 converted before the refusal
    QVERIFY(f.form->P1->isVisible());
    QVERIFY(!f.form->Label7->isVisible()); // no rows drawn
    QVERIFY(!f.form->ToolButton5->isEnabled());
    QCOMPARE(f.state().Turn, turnHuman);
    QCOMPARE(f.prompt(), QString());
}

void TestGame::emptyTakeBox()
{
    PlayFixture f;
    f.click("ToolButton1");
    f.click("P3");
    PlayFixture::type(f.spinInput(), "");
    f.click("BitBtn2");
    QCOMPARE(f.dialogs.takeShown(), QStringList{u("failure: '' is not a valid integer value")});
    QVERIFY(f.form->Button3->isVisible());
    QCOMPARE(f.rowMessage(), QString());

    f.click("Button3");
    QCOMPARE(f.dialogs.takeShown(), QStringList{u("failure: '' is not a valid integer value")});
    QCOMPARE(f.state().Rows, RowCounts(4, 5, 6));
    QCOMPARE(f.state().TakeCount, 0);
    QCOMPARE(f.state().Turn, turnHuman);
    QVERIFY(f.form->Button3->isVisible());
    QVERIFY(!f.form->GroupBox4->isVisible());
    QVERIFY(!f.form->Label7->isVisible()); // the rows were erased before the failure
    QCOMPARE(f.prompt(), QString());
}

void TestGame::takeChangedAfterTake_data()
{
    QTest::addColumn<bool>("twoPlayers");
    QTest::addColumn<int>("rowAtTake");
    QTest::addColumn<int>("rowAtMove");
    QTest::addColumn<QString>("numberAtMove");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("prompt");

    const QString human = u("Гюф   !   Из какого ряда берешь?");
    const QString first = u("Тоу   ! Из какого ряда берешь?");
    QTest::newRow("more than the row")
        << false << 2 << 2 << "6" << u("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ") << human;
    QTest::newRow("more than the new row")
        << false << 3 << 2 << "6" << u("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ") << human;
    QTest::newRow("empty row chosen")
        << false << 2 << 1 << "1" << u("В ЭТОМ РЯДУ ФИШЕК НЕТ") << human;
    QTest::newRow("two players, empty row chosen")
        << true << 2 << 1 << "1" << u("В ЭТОМ РЯДУ ФИШЕК НЕТ") << first;
}

// A refused move does nothing of the move: the prompt stays, and the move
// button hides so that the whole message can be read on the screen.
void TestGame::takeChangedAfterTake()
{
    QFETCH(bool, twoPlayers);
    QFETCH(int, rowAtTake);
    QFETCH(int, rowAtMove);
    QFETCH(QString, numberAtMove);
    QFETCH(QString, message);
    QFETCH(QString, prompt);

    PlayFixture f;
    if (twoPlayers)
        choose(f, false, true);
    f.typeCounts("0", "5", "6");
    f.click("ToolButton1");
    QCOMPARE(f.prompt(), prompt);
    const char *const buttons[] = {nullptr, "P1", "P2", "P3"};
    f.click(buttons[rowAtTake]);
    PlayFixture::type(f.spinInput(), "1");
    f.click("BitBtn2");
    QVERIFY(f.form->Button3->isVisible());

    f.click(buttons[rowAtMove]);
    if (f.form->GroupBox4->isVisible())
        PlayFixture::type(f.spinInput(), numberAtMove);
    f.click("Button3");

    QCOMPARE(f.state().Rows, RowCounts(0, 5, 6));
    QCOMPARE(f.form->Editncol2->text(), u("5"));
    QCOMPARE(f.state().TakeCount, 0);
    QCOMPARE(f.state().Turn, twoPlayers ? turnFirstPlayer : turnHuman);
    QVERIFY(!f.form->Button3->isVisible());
    QVERIFY(f.form->Label7->isVisible());
    QCOMPARE((QStringList{f.count(2), f.count(3)}), (QStringList{"5", "6"}));
    QCOMPARE(f.shownOn(f.rowMessageBand(), board::kRowMessageAt), message);
    QCOMPARE(f.shownOn(f.rowMessageBand(), board::kRowMessageAt, true), message);
    QCOMPARE(f.prompt(), prompt);
    QCOMPARE(f.dialogs.shown, QStringList());

    // The corrected move goes through.
    f.takeChips(2, 2);
    QCOMPARE(f.state().Rows, RowCounts(0, 3, 6));
    QCOMPARE(f.state().Turn, twoPlayers ? turnSecondPlayer : turnComputer);
}

void TestGame::moveButtonBeforeAnyRow()
{
    PlayFixture f;
    choose(f, true, false);
    f.click("ToolButton1");
    QVERIFY(f.form->Button3->isVisible());
    // The human chosen as first mover now: the move button stays shown.
    f.click("ToolButton3");
    f.click("RadioButton2");
    f.click("RadioButton3");
    QCOMPARE(f.form->Button3->text(), u(",БЕРЕТ ИГРОК"));
    QCOMPARE(f.state().ChosenRow, 0);

    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(4, 5, 6));
    QCOMPARE(f.state().Turn, turnHuman);
    QVERIFY(!f.form->Button3->isVisible()); // refused like any move: the message shows whole
    QCOMPARE(f.rowMessage(), u("В ЭТОМ РЯДУ ФИШЕК НЕТ"));
    // The mode panel, still open, lies over the line from x 272 on.
    QCOMPARE(f.shownOn({0, 176, 272, 24}, board::kRowMessageAt, true), u("В ЭТОМ РЯДУ ФИШЕК НЕТ"));
}

void TestGame::computerOnEmptyBoard_data()
{
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("row3");
    QTest::newRow("all rows 0") << "0"
                                << "0";
    QTest::newRow("no row with a chip") << "-5"
                                        << "-1";
}

void TestGame::computerOnEmptyBoard()
{
    QFETCH(QString, row1);
    QFETCH(QString, row3);

    PlayFixture f;
    choose(f, true, false);
    f.typeCounts(row1, "0", row3);
    f.click("ToolButton1");
    QVERIFY(f.form->Button3->isVisible());

    f.click("Button3");
    QCOMPARE(f.state().Rows,
             RowCounts(StrToInt(row1.toStdString()), 0, StrToInt(row3.toStdString())));
    QCOMPARE(f.state().Turn, turnComputer);
    QVERIFY(f.form->Button3->isVisible());
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ КОМПЬЮТЕР"));
    QVERIFY(f.form->Panel2->isVisible());
    QCOMPARE(f.request(), QString::fromUtf8(kRequestCounts)); // no "ВЫ ПРОИГРАЛИ"
    QCOMPARE(f.count(2), QStringLiteral("0"));
    QCOMPARE(f.form->Label8->caption(), u("Нажми за компьютера"));
    QVERIFY(f.form->Label8->isVisible());
    QCOMPARE(f.dialogs.shown, QStringList());
}

void TestGame::computerWithRowsBelowZero()
{
    PlayFixture f;
    choose(f, true, false);
    // -1 reads as 1023 in ten binary digits: the strategy would give row 1 a
    // chip. The computer takes one chip from row 3 instead.
    f.typeCounts("-1", "0", "3");
    f.click("ToolButton1");
    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(-1, 0, 2));
    QCOMPARE(f.form->Editncol1->text(), u("-1"));
    QCOMPARE(f.form->Editncol3->text(), u("2"));
    QCOMPARE(f.state().Turn, turnHuman);
    QCOMPARE(f.count(1), QStringLiteral("-1"));
}

void TestGame::largestCounts()
{
    PlayFixture f;
    const QString most = QString::number(std::numeric_limits<std::int32_t>::max());
    f.click("ToolButton4");
    f.typeCounts(most, most, most);
    f.click("Button1");
    QVERIFY(!f.form->Panel2->isVisible()); // no upper bound on the counts
    QCOMPARE(f.state().StartCounts[3], std::numeric_limits<std::int32_t>::max());
    choose(f, true, false);

    // The computer empties row 1 at once; the human takes what the take box
    // allows.
    f.typeCounts(most, most, most);
    f.click("ToolButton1");
    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(0, std::numeric_limits<std::int32_t>::max(),
                                       std::numeric_limits<std::int32_t>::max()));
    f.takeChips(2, 1000);
    QCOMPARE(f.state().Rows[2], std::numeric_limits<std::int32_t>::max() - 1000);
    QCOMPARE(f.form->Editncol2->text(), u("2147482647"));

    // The learning step sums the largest confirmed counts without overflow:
    // a game the computer began on 0, 1, 1 (typed, not confirmed) and lost.
    const int tableSize = f.losingTable().size();
    f.typeCounts("0", "1", "1");
    f.click("ToolButton1");
    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(0, 0, 1));
    f.takeChips(3, 1);
    QCOMPARE(f.result(), u("ВЫ ВЫИГРАЛИ!!!  "));
    QCOMPARE(f.losingTable().size(), tableSize + 1);
    QCOMPARE(f.losingTable().last(), tableRow("9", most, most, most));
    QCOMPARE(f.dialogs.shown, QStringList());
}

// Counts that the learning step would accept, confirmed with "ОК": with the
// human to begin, a human win still teaches nothing.
void TestGame::humanBeganAcceptedCountsNothingLearned()
{
    PlayFixture f;
    f.click("ToolButton4");
    f.typeCounts("1", "2", "4");
    f.click("Button1");
    QVERIFY(!f.form->Panel2->isVisible()); // both tests passed
    QCOMPARE(f.state().StartCounts, RowCounts(1, 2, 4));
    choose(f, true, true);

    const QStringList table = f.losingTable();
    const QStringList report = f.gameReport();
    const QStringList record = f.positionRecord();
    f.click("ToolButton1");
    QCOMPARE(f.state().ComputerMovedFirst, false);
    playToTheEnd(f, false);
    QCOMPARE(f.result(), u("ВЫ ВЫИГРАЛИ!!!  "));
    QCOMPARE(f.losingTable(), table);
    QCOMPARE(f.gameReport(), report);
    QCOMPARE(f.positionRecord(), record);
    QCOMPARE(f.form->Memo1->lines(), table);
    QCOMPARE(f.dialogs.shown, QStringList());
}

// The computer reads the position from the edits at its turn: 9 typed over
// the 3 of row 1 makes it take six chips from 9.
void TestGame::computerPlaysOnTheEdits()
{
    PlayFixture f;
    f.click("ToolButton1");
    f.takeChips(1, 1);
    QCOMPARE(f.state().Rows, RowCounts(3, 5, 6));
    QCOMPARE(f.state().Turn, turnComputer);
    f.click("ToolButton4");
    PlayFixture::type(f.form->Editncol1, "9");

    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(3, 5, 6));
    QCOMPARE(f.form->Editncol1->text(), u("3"));
    QCOMPARE(f.state().Turn, turnHuman);
    QCOMPARE(f.count(1), QStringLiteral("3"));
    // Three chips in row 1, and the board green where the old fourth stood.
    const QImage board = f.form->Canvas->snapshot();
    for (int chip = 0; chip < 6; ++chip) {
        const QColor want = chip < 3 ? QColor(0, 0, 128) : QColor(0, 128, 0);
        QCOMPARE(board.pixelColor(124 + 10 * chip + 4, 84), want);
    }
    QCOMPARE(f.prompt(), u("Гюф   ! Из какого ряда берешь?"));
}

// A refused edit at the computer's turn: the failure box, and the move can
// be made again once the edit holds a number.
void TestGame::refusedEditAtComputersTurn()
{
    PlayFixture f;
    f.click("ToolButton1");
    f.takeChips(1, 1);
    f.click("ToolButton4");
    PlayFixture::type(f.form->Editncol1, "7");
    PlayFixture::type(f.form->Editncol2, "x");

    f.click("Button3");
    QCOMPARE(f.dialogs.takeShown(), QStringList{u("failure: 'x' is not a valid integer value")});
    QCOMPARE(f.state().Rows, RowCounts(7, 5, 6)); // row 1 converted before the refusal
    QCOMPARE(f.state().Turn, turnComputer);
    QVERIFY(f.form->Button3->isVisible());
    QCOMPARE(f.form->Button3->text(), u("БЕРЕТ КОМПЬЮТЕР"));
    QCOMPARE(f.form->Editncol1->text(), u("7"));
    QCOMPARE(f.form->Editncol2->text(), u("x"));
    QVERIFY(!f.form->Label7->isVisible()); // the rows stay erased
    QCOMPARE(f.shownOn({0, 80, f.form->Canvas->width(), 64}, {0, 0}), QString());

    PlayFixture::type(f.form->Editncol2, "5");
    f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(3, 5, 6)); // 7, 5, 6: four from row 1
    QCOMPARE(f.state().Turn, turnHuman);
    QCOMPARE(f.dialogs.shown, QStringList());
}

void TestGame::longPromptKeepsItsTailAfterAWin_data()
{
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<QString>("prompt"); // drawn for the loser, then cleared to x 250
    QTest::addColumn<QString>("result");

    const QString name = u("Александр Сергеевич");
    QTest::newRow("two players") << false << name + u("! Из какого ряда берешь?")
                                 << u("ВЫИГРАЛ 1 ИГРОК!!! ");
    QTest::newRow("the computer wins")
        << true << name + u("! Из какого ряда берешь?") << u("ВЫ ПРОИГРАЛИ");
}

void TestGame::longPromptKeepsItsTailAfterAWin()
{
    QFETCH(bool, vsComputer);
    QFETCH(QString, prompt);
    QFETCH(QString, result);

    PlayFixture f;
    f.click("ToolButton3");
    f.click(vsComputer ? "RadioButton2" : "RadioButton1");
    const QString name = u("Александр Сергеевич");
    if (vsComputer)
        f.dialogs.answers = {{true, name}};
    else
        f.dialogs.answers = {{true, u("Тоу")}, {true, name}};
    f.click("ToolButton5");
    f.click("RadioButton3");
    f.click("BitBtn1");
    f.click("Button2");
    QVERIFY(f.form->Canvas->textWidth(prompt) > 250);

    f.typeCounts("0", "0", vsComputer ? "2" : "1");
    f.click("ToolButton1");
    f.takeChips(3, 1);
    if (vsComputer)
        f.click("Button3");
    QCOMPARE(f.state().Rows, RowCounts(0, 0, 0));
    QCOMPARE(f.result(), result);
    // Beyond the prompt's end the start's longer prompt may stand: the moves
    // clear only as far as x 300.
    const int end = board::kPromptAt.x + f.form->Canvas->textWidth(prompt);
    QCOMPARE(f.shownOn({0, 152, 250, 24}, board::kPromptAt), QString());
    QCOMPARE(f.shownOn({250, 152, end - 250, 24}, board::kPromptAt), prompt);
}

// "Брать" through Enter checks the number as typed; a click first moves the
// focus out of the take box, which brings it to 1000.
void TestGame::takeAboveTheBoxRange_data()
{
    QTest::addColumn<int>("alt"); // 0: none; 1: tapped, Escape back; 2: tapped, no way back
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Enter") << 0 << true << false << "5000";
    QTest::newRow("click") << 0 << false << true << "1000";
    QTest::newRow("Alt tapped, then Enter") << 1 << true << false << "5000";
    QTest::newRow("Alt tapped, then click") << 1 << false << true << "1000";
    QTest::newRow("Alt tapped, click from the menu bar") << 2 << false << true << "1000";
}

void TestGame::takeAboveTheBoxRange()
{
    QFETCH(int, alt);
    QFETCH(bool, enter);
    QFETCH(bool, fits);
    QFETCH(QString, shown);

    PlayFixture f;
    f.typeCounts("0", "0", "2000");
    f.click("ToolButton1");
    f.click("P3");
    PlayFixture::type(f.spinInput(), "5000");
    if (alt > 0) {
        QTest::keyClick(f.spinInput(), Qt::Key_Alt, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), f.form->MainMenu1);
        QCOMPARE(f.form->SpinEdit2->text(), QStringLiteral("5000"));
    }
    if (alt == 1) {
        QTest::keyClick(f.form->MainMenu1, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), f.spinInput());
    }
    if (enter)
        QTest::keyClick(f.spinInput(), Qt::Key_Return);
    else
        f.click("BitBtn2");

    QCOMPARE(f.form->SpinEdit2->text(), shown);
    QCOMPARE(f.form->Button3->isVisible(), fits);
    QCOMPARE(f.rowMessage(), fits ? QString() : u("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ"));
    if (fits) {
        f.click("Button3");
        QCOMPARE(f.state().Rows, RowCounts(0, 0, 1000));
    }
    QCOMPARE(f.dialogs.shown, QStringList());
}

QTEST_MAIN(TestGame)
#include "tst_game.moc"
