/*
 * Tests the tables and checks that steer a turn: which texts, captions and buttons go with each
 * player, who follows whom, and whether a move or the start counts are acceptable. Entries are
 * looked up by turn, by mode, or by a pair of keys, and give texts as C strings and names as
 * pointers to members of TGameState. The helpers turn these into QString, joining a name with its
 * prompt ending, so the data rows can state the exact wording. The move checks try empty rows,
 * rows below 0 and the largest int.
 */
#include "game/turncycle.h"

#include <QtTest>

#include <cstdint>
#include <limits>

using namespace zufra;
using enum TTurn;

// Makes the enums known to Qt's meta-type system, so they can be columns of test data. The macro
// must stand outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(zufra::TTurn)
Q_DECLARE_METATYPE(zufra::RowCheck)
Q_DECLARE_METATYPE(zufra::Side)

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The names carry the trailing blanks of the start-up defaults, and these must show up in the
// prompts.
TGameState namedState()
{
    TGameState state;
    state.Name1 = "Тоу   ";
    state.Name2 = "Шэм   ";
    state.HumanName = "Гюф   ";
    return state;
}

// The prompt an entry draws with the start-up names; empty when it draws none.
template <typename Entry> QString prompt(const Entry &entry)
{
    // No name to address, as on the computer's turn. A null member pointer must not be applied to
    // the state.
    if (entry.promptName == nullptr)
        return {};
    const TGameState state = namedState();
    // Applies the member pointer to get the name, then adds the ending: "Тоу   " and "! Из какого
    // ряда берешь?" give the whole prompt.
    return QString::fromStdString(state.*entry.promptName + entry.promptEnding);
}

// A null pointer gives a null QString, which compares equal to an empty one. Where the difference
// matters, the tests compare the pointer itself with nullptr.
QString text(const char *s)
{
    return s == nullptr ? QString() : QString::fromUtf8(s);
}

} // namespace

// The _data slots list the expected wording and results, one row per case. Slots without such a
// partner spell out their small tables in the body.
class TestTurnCycle : public QObject {
    Q_OBJECT

private slots:
    void gameStart_data();
    void gameStart();
    void transition_data();
    void transition();
    void otherModeHasNoTransition_data();
    void otherModeHasNoTransition();
    void firstMover_data();
    void firstMover();
    void mode();
    void checkTake_data();
    void checkTake();
    void checkHumanMove_data();
    void checkHumanMove();
    void rowMessages();
    void playableComputerMove_data();
    void playableComputerMove();
    void countChecks();
    void countsOutOfOrder_data();
    void countsOutOfOrder();
    void nameDialogs();
};

// The wording at the start of a game is not that of the transitions below: "Думает 1 игрок" here,
// "Думает первый игрок" there, and the human's prompt has three blanks after the mark here but one
// there. Sharing one text between the two tables would fail one of the tests.
void TestTurnCycle::gameStart_data()
{
    QTest::addColumn<TTurn>("turn");
    QTest::addColumn<QString>("turnText");
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("caption");

    QTest::newRow("first player") << turnFirstPlayer << "Думает 1 игрок"
                                  << "Играют два игрока"
                                  << "Тоу   ! Из какого ряда берешь?" << QString();
    QTest::newRow("second player") << turnSecondPlayer << "Думает 2 игрок"
                                   << "Играют два игрока"
                                   << "Шэм   ! Из какого ряда берешь?" << QString();
    QTest::newRow("human, three blanks after the mark")
        << turnHuman << "Думает игрок"
        << "Играют человек с компьютером"
        << "Гюф   !   Из какого ряда берешь?" << QString();
    // The computer is asked nothing, so its prompt is empty; it is also the one entry here with a
    // caption.
    QTest::newRow("computer, no prompt")
        << turnComputer << "Нажми за компьютера"
        << "Играют человек с компьютером" << QString() << "БЕРЕТ КОМПЬЮТЕР";
}

void TestTurnCycle::gameStart()
{
    QFETCH(TTurn, turn);
    QFETCH(QString, turnText);
    QFETCH(QString, modeText);
    QFETCH(QString, prompt);
    QFETCH(QString, caption);
    // The turn alone is enough for the lookup, as each turn belongs to one mode.
    const GameStartEntry &entry = GameStartFor(turn);
    QCOMPARE(entry.turn, turn);
    QCOMPARE(text(entry.turnText), turnText);
    QCOMPARE(text(entry.modeText), modeText);
    // The leading :: is needed, since the fetched variable prompt hides the function of that name.
    QCOMPARE(::prompt(entry), prompt);
    QCOMPARE(text(entry.moveCaption), caption);
}

// A row describes what follows a move made on the turn in before. Caption, turn text and prompt
// are for the player who comes next, while result is about the move just made: after the first
// player's move the second is asked, but the win text names player 1.
void TestTurnCycle::transition_data()
{
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<TTurn>("before");
    QTest::addColumn<bool>("computerMoves");
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<TTurn>("after");
    QTest::addColumn<QString>("turnText");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hidesMoveButton");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("learns");

    QTest::newRow("first player moved")
        << false << turnFirstPlayer << false << "Играют два игрока" << turnSecondPlayer
        << "Думает второй игрок"
        << "БЕРЕТ ВТОРОЙ ИГРОК" << true << "Шэм   ! Из какого ряда берешь?"
        << "ВЫИГРАЛ 1 ИГРОК!!! " << false;
    QTest::newRow("second player moved")
        << false << turnSecondPlayer << false << "Играют два игрока" << turnFirstPlayer
        << "Думает первый игрок"
        << "БЕРЕТ ПЕРВЫЙ ИГРОК" << true << "Тоу   ! Из какого ряда берешь?"
        << "ВЫИГРАЛ 2 ИГРОК!!! " << false;
    // The one move that the computer follows: the move button stays shown, no prompt is drawn, and
    // of the four entries only this one can lead to learning.
    QTest::newRow("human moved") << true << turnHuman << false << "Играют человек с компьютером"
                                 << turnComputer << "Нажми за компьютера"
                                 << "БЕРЕТ КОМПЬЮТЕР" << false << QString() << "ВЫ ВЫИГРАЛИ!!!  "
                                 << true;
    QTest::newRow("computer moved") << true << turnComputer << true
                                    << "Играют человек с компьютером" << turnHuman << "Думает игрок"
                                    << "БЕРЕТ ИГРОК" << true << "Гюф   ! Из какого ряда берешь?"
                                    << "ВЫ ПРОИГРАЛИ" << false;
}

void TestTurnCycle::transition()
{
    QFETCH(bool, vsComputer);
    QFETCH(TTurn, before);
    QFETCH(bool, computerMoves);
    QFETCH(QString, modeText);
    QFETCH(TTurn, after);
    QFETCH(QString, turnText);
    QFETCH(QString, caption);
    QFETCH(bool, hidesMoveButton);
    QFETCH(QString, prompt);
    QFETCH(QString, result);
    QFETCH(bool, learns);

    const TurnTransition *entry = FindTransition(vsComputer, before);
    // A failed QVERIFY leaves the function, so a null entry is not followed below.
    QVERIFY(entry != nullptr);
    QCOMPARE(entry->vsComputer, vsComputer);
    QCOMPARE(entry->before, before);
    QCOMPARE(entry->move == MoveKind::Computer, computerMoves);
    QCOMPARE(text(entry->modeText), modeText);
    QCOMPARE(entry->after, after);
    QCOMPARE(text(entry->turnText), turnText);
    QCOMPARE(text(entry->moveCaption), caption);
    QCOMPARE(entry->hidesMoveButton, hidesMoveButton);
    QCOMPARE(::prompt(*entry), prompt);
    QCOMPARE(text(entry->result), result);
    // Only the human's win hides the button that stayed shown for the computer.
    QCOMPARE(entry->hidesMoveButtonOnWin, before == turnHuman);
    QCOMPARE(entry->learnsWhenComputerMovedFirst, learns);
}

// These four pairs and the four of transition_data make up all combinations of the two modes with
// the four turns.
void TestTurnCycle::otherModeHasNoTransition_data()
{
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<TTurn>("before");
    QTest::newRow("two players, human") << false << turnHuman;
    QTest::newRow("two players, computer") << false << turnComputer;
    QTest::newRow("computer, first player") << true << turnFirstPlayer;
    QTest::newRow("computer, second player") << true << turnSecondPlayer;
}

void TestTurnCycle::otherModeHasNoTransition()
{
    QFETCH(bool, vsComputer);
    QFETCH(TTurn, before);
    QCOMPARE(FindTransition(vsComputer, before), nullptr);
}

// Side and mode together pick the turn. Side two is the computer only in the mode against it, and
// that is the one case that enables the move button.
void TestTurnCycle::firstMover_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<bool>("vsComputer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<TTurn>("turn");
    QTest::addColumn<bool>("enablesMoveButton");

    QTest::newRow("side one, two players")
        << Side::One << false << "БЕРЕТ ПЕРВЫЙ ИГРОК" << turnFirstPlayer << false;
    QTest::newRow("side one, computer: leading comma")
        << Side::One << true << ",БЕРЕТ ИГРОК" << turnHuman << false;
    QTest::newRow("side two, two players")
        << Side::Two << false << "БЕРЕТ ВТОРОЙ ИГРОК" << turnSecondPlayer << false;
    QTest::newRow("side two, computer")
        << Side::Two << true << "БЕРЕТ КОМПЬЮТЕР" << turnComputer << true;
}

void TestTurnCycle::firstMover()
{
    QFETCH(Side, side);
    QFETCH(bool, vsComputer);
    QFETCH(QString, caption);
    QFETCH(TTurn, turn);
    QFETCH(bool, enablesMoveButton);
    const FirstMoverEntry &entry = FirstMoverFor(side, vsComputer);
    QCOMPARE(text(entry.moveCaption), caption);
    QCOMPARE(entry.turn, turn);
    QCOMPARE(entry.enablesMoveButton, enablesMoveButton);
}

void TestTurnCycle::mode()
{
    const ModeEntry &two = ModeFor(false);
    QCOMPARE(two.vsComputer, false);
    QCOMPARE(text(two.sideOneCaption), "1 Игрок");
    // The names here have no trailing blanks, unlike those in namedState.
    QCOMPARE(text(two.sideOneName), "Тоу");
    QCOMPARE(text(two.sideTwoCaption), "2 Игрок");
    QCOMPARE(text(two.sideTwoName), "Шэм");

    const ModeEntry &computer = ModeFor(true);
    QCOMPARE(computer.vsComputer, true);
    QCOMPARE(text(computer.sideOneCaption), "Игрок");
    QCOMPARE(text(computer.sideOneName), "Гюф");
    QCOMPARE(text(computer.sideTwoCaption), "Компьютер");
    // The computer has no name, so the pointer itself must be null; text() would hide the
    // difference from an empty string.
    QCOMPARE(computer.sideTwoName, nullptr);
}

// A number fits when it does not exceed the row's count. An empty row gets no special answer: 1 >
// 0 gives TooMany, and 0 chips pass. Row 0, where no row is chosen, gives NoChips.
void TestTurnCycle::checkTake_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<RowCheck>("expected");

    // rows 4, 0, kMax
    QTest::newRow("whole row") << 1 << 4 << RowCheck::Fits;
    QTest::newRow("one too many") << 1 << 5 << RowCheck::TooMany;
    QTest::newRow("zero passes here") << 1 << 0 << RowCheck::Fits;
    QTest::newRow("empty row") << 2 << 1 << RowCheck::TooMany;
    QTest::newRow("largest row") << 3 << 1000 << RowCheck::Fits;
    QTest::newRow("no row chosen") << 0 << 1 << RowCheck::NoChips;
}

void TestTurnCycle::checkTake()
{
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(RowCheck, expected);
    QCOMPARE(CheckTake(RowCounts(4, 0, kMax), row, number), expected);
}

// Stricter than CheckTake: the number must also be at least 1, so 0 and -2 give TooMany, and an
// empty row gives NoChips. A row of -3 does not count as empty and gives TooMany.
void TestTurnCycle::checkHumanMove_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<RowCheck>("expected");

    // rows 4, 0, -3
    QTest::newRow("one chip") << 1 << 1 << RowCheck::Fits;
    QTest::newRow("whole row") << 1 << 4 << RowCheck::Fits;
    QTest::newRow("too many") << 1 << 5 << RowCheck::TooMany;
    QTest::newRow("zero") << 1 << 0 << RowCheck::TooMany;
    QTest::newRow("negative") << 1 << -2 << RowCheck::TooMany;
    QTest::newRow("least int") << 1 << kMin << RowCheck::TooMany;
    QTest::newRow("empty row") << 2 << 1 << RowCheck::NoChips;
    QTest::newRow("row below 0") << 3 << 1 << RowCheck::TooMany;
    QTest::newRow("no row chosen") << 0 << 1 << RowCheck::NoChips;
}

void TestTurnCycle::checkHumanMove()
{
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(RowCheck, expected);
    QCOMPARE(CheckHumanMove(RowCounts(4, 0, -3), row, number), expected);
}

void TestTurnCycle::rowMessages()
{
    // A move that fits has no message, which is shown by null and not by an empty text.
    QCOMPARE(RowMessage(RowCheck::Fits), nullptr);
    QCOMPARE(text(RowMessage(RowCheck::NoChips)), "В ЭТОМ РЯДУ ФИШЕК НЕТ");
    QCOMPARE(text(RowMessage(RowCheck::TooMany)), "В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ");
}

// PlayableComputerMove keeps the strategy's move where the board allows it, and otherwise takes
// one chip from the lowest row above 0. With no such row there is no move, shown by row 0.
void TestTurnCycle::playableComputerMove_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("row"); // 0: no move
    QTest::addColumn<qint64>("taken");

    QTest::newRow("4 5 6: the strategy") << 4 << 5 << 6 << 1 << qint64(1);
    QTest::newRow("0 0 7: last chips") << 0 << 0 << 7 << 3 << qint64(7);
    QTest::newRow("empty board") << 0 << 0 << 0 << 0 << qint64(0);
    QTest::newRow("only rows below 0") << -1 << 0 << -5 << 0 << qint64(0);
    QTest::newRow("least int, nothing else") << kMin << 0 << 0 << 0 << qint64(0);
    // -1 reads as 1023 in ten digits: the strategy would take -1 from row 1.
    QTest::newRow("strategy would add chips") << -1 << 0 << 3 << 3 << qint64(1);
    // -1024 reads as 0: the strategy takes one chip from row 1, which is below 0.
    QTest::newRow("strategy picks a row below 0") << -1024 << 2 << 2 << 2 << qint64(1);
    QTest::newRow("largest rows") << kMax << kMax << kMax << 1 << qint64(kMax);
    // The low bits are 1, 1023 and 1023, so the xor is 1. All three rows have that digit, and row
    // 1 is emptied.
    QTest::newRow("largest row beside 1") << 1 << kMax << kMax << 1 << qint64(1);
    // Row 3 must be left with 1, so 1030 - 1 = 1029 chips go.
    QTest::newRow("chips above ten digits") << 0 << 1 << 1030 << 3 << qint64(1029);
}

void TestTurnCycle::playableComputerMove()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, row);
    QFETCH(qint64, taken);
    const RowCounts counts = RowCounts(a, b, c);
    const ComputerMoveChoice choice = PlayableComputerMove(counts);
    QCOMPARE(choice.row, row);
    QCOMPARE(choice.taken, taken);
    // Without a move there is no row to look up. For a real move the row must not end below 0,
    // which ChooseComputerMove alone does not ensure.
    if (row != 0) {
        QCOMPARE(choice.leaves, counts[row] - taken);
        QVERIFY(choice.leaves >= 0);
    }
}

// Entries stand in row order, entry i describing row i + 1. Row 3 has to be at least 1 while the
// others may be 0, so counts that meet these limits cannot describe an empty board.
void TestTurnCycle::countChecks()
{
    const auto checks = CountChecks();
    QCOMPARE(checks.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(checks[static_cast<std::size_t>(i)].row, i + 1);
    QCOMPARE(checks[0].storesTextFirst, false); // row 1 keeps a refused text out
    QCOMPARE(checks[1].storesTextFirst, true);
    QCOMPARE(checks[2].storesTextFirst, true);
    QCOMPARE(checks[0].least, 0);
    QCOMPARE(checks[1].least, 0);
    QCOMPARE(checks[2].least, 1);
    // The wording follows least: not less than 0 for rows 1 and 2, more than 0 for row 3, where
    // least is 1.
    QCOMPARE(text(checks[0].belowLeast), "надо ввести число не меньше чем 0!");
    QCOMPARE(text(checks[1].belowLeast), "надо ввести число не меньше чем 0!");
    QCOMPARE(text(checks[2].belowLeast), "надо ввести число больше чем 0!");
}

// Counts are in order when no row is greater than the next, so equal rows pass. In 3, 2, 5 the
// first pair breaks this, in 1, 5, 4 the second.
void TestTurnCycle::countsOutOfOrder_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<bool>("outOfOrder");
    QTest::newRow("rising") << 4 << 5 << 6 << false;
    QTest::newRow("equal") << 4 << 4 << 4 << false;
    QTest::newRow("3 2 5") << 3 << 2 << 5 << true;
    QTest::newRow("1 5 4") << 1 << 5 << 4 << true;
    QTest::newRow("largest") << kMax << kMax << kMax << false;
}

void TestTurnCycle::countsOutOfOrder()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(bool, outOfOrder);
    QCOMPARE(CountsOutOfOrder(RowCounts(a, b, c)), outOfOrder);
}

// The questions are checked by position, so their order counts: player 1 first, then player 2.
// Each is tied to a TGameState member, a default name and a side.
void TestTurnCycle::nameDialogs()
{
    const NameDialogs &two = NameDialogsFor(false);
    QCOMPARE(two.hidesSideTwoName, false);
    QCOMPARE(two.questions.size(), std::size_t(2));
    QCOMPARE(two.questions[0].name, &TGameState::Name1);
    QCOMPARE(text(two.questions[0].prompt), "1 игрок введите имя");
    QCOMPARE(text(two.questions[0].defaultName), "Тоу");
    QCOMPARE(two.questions[0].side, Side::One);
    QCOMPARE(two.questions[1].name, &TGameState::Name2);
    QCOMPARE(text(two.questions[1].prompt), "2 игрок введите имя");
    QCOMPARE(text(two.questions[1].defaultName), "Шэм");
    QCOMPARE(two.questions[1].side, Side::Two);

    const NameDialogs &computer = NameDialogsFor(true);
    QCOMPARE(computer.hidesSideTwoName, true);
    // One question is enough against the computer, for HumanName on side one, and the name of side
    // two is hidden.
    QCOMPARE(computer.questions.size(), std::size_t(1));
    QCOMPARE(computer.questions[0].name, &TGameState::HumanName);
    QCOMPARE(text(computer.questions[0].prompt), "Введите имя");
    QCOMPARE(text(computer.questions[0].defaultName), "Гюф");
    QCOMPARE(computer.questions[0].side, Side::One);
}

// No application object is created, so the code tested here must not rely on one.
QTEST_APPLESS_MAIN(TestTurnCycle)
#include "tst_turncycle.moc"
