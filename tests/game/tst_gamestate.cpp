/*
 * Checks SetStartupDefaults in two steps: the fields it must set are compared with fixed values,
 * then the record is compared with a copy taken before the call.
 */
#include "game/gamestate.h"

#include "stdtostring.h"

#include <QtTest/QTest>

#include <string>

using namespace zufra;

class TestGameState : public QObject {
    Q_OBJECT

private slots:
    void startupDefaults();
};

// The defaults touch the names, the mode and the turn only: a record that
// already holds values keeps them everywhere else.
void TestGameState::startupDefaults()
{
    TGameState state;
    state.StartCounts[2] = 6;
    state.StartTexts[2] = " 6 ";
    state.Rows[3] = 5;
    state.ChosenRow = 2;
    state.TakeCount = 3;
    state.ComputerMovedFirst = true;
    state.PositionText = "9";
    state.PositionCount = 9;
    state.LastPosition[1] = 2;
    // Differs from the expected turnHuman, so the check below proves that the call set the turn.
    state.Turn = TTurn::turnSecondPlayer;
    const TGameState before = state;

    SetStartupDefaults(state);

    QCOMPARE(state.Name1, std::string("Тоу   "));
    QCOMPARE(state.Name2, std::string("Шэм   "));
    QCOMPARE(state.HumanName, std::string("Гюф   "));
    QCOMPARE(state.VsComputer, true);
    QCOMPARE(state.Turn, TTurn::turnHuman);

    // Only the five checked fields are taken over from the result, so a change elsewhere makes the
    // final comparison fail.
    TGameState expected = before;
    expected.Name1 = state.Name1;
    expected.Name2 = state.Name2;
    expected.HumanName = state.HumanName;
    expected.VsComputer = state.VsComputer;
    expected.Turn = state.Turn;
    QVERIFY2(state == expected, "a field outside the defaults changed");
}

QTEST_APPLESS_MAIN(TestGameState)
#include "tst_gamestate.moc"
