// What a listener hears of the board: the change from one view of the window
// to the next said as one utterance, and the real window saying it once
// after each handler.
#include "playfixture.h"

#include "ui/assist/announcer.h"
#include "ui/assist/boardspeech.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(BoardView)

namespace {

// Orca 48 says the caption of the focused control as it changes; Orca 43
// with Qt 6.4 does not.
constexpr bool kReaderSaysFocusedCaption = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

using Rows = std::array<std::optional<std::int32_t>, 3>;

BoardView view(const Rows &rows, const QString &prompt, const QString &turn = {}, int revision = 1)
{
    BoardView v;
    v.rows = rows;
    v.prompt = prompt;
    v.textRevision = revision;
    v.turn = turn;
    return v;
}

const QString kStart = QStringLiteral("Гюф   !   Из какого ряда берешь?");

} // namespace

class TestBoardSpeech : public QObject {
    Q_OBJECT

private slots:
    void spokenChange_data();
    void spokenChange();
    void onceAfterEachHandler();
    void panelsSayWhatTheyAre();
    void nothingRunsWhileABoxIsOpen();
    void newGameToldWhole();
    void restoreAnswerTellsItsEffect();
    void clearedAsTypedNotAsLeft();
    void learnedPositionTold();
};

void TestBoardSpeech::spokenChange_data()
{
    QTest::addColumn<BoardView>("before");
    QTest::addColumn<BoardView>("after");
    QTest::addColumn<QString>("said");

    BoardView start = view({4, 5, 6}, kStart, QStringLiteral("Думает игрок"));
    start.mode = QStringLiteral("Играют человек с компьютером");
    QTest::newRow("game start")
        << BoardView() << start
        << QStringLiteral("1 ряд: 4 фишки, 2 ряд: 5 фишек, 3 ряд: 6 фишек. Играют человек с "
                          "компьютером. Думает игрок. Гюф   !   Из какого ряда берешь?");

    BoardView chosen = start;
    chosen.chosenRow = 2;
    QTest::newRow("row chosen") << start << chosen << QStringLiteral("выбран 2 ряд.");

    BoardView refused = chosen;
    refused.texts << QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ");
    refused.textRevision = 3;
    QTest::newRow("refusal") << chosen << refused
                             << QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ.");
    BoardView refusedAgain = refused;
    refusedAgain.textRevision = 5;
    QTest::newRow("the same refusal drawn again")
        << refused << refusedAgain << QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ.");
    QTest::newRow("nothing drawn") << refused << refused << QString();

    BoardView taken = chosen;
    taken.moveButton = QStringLiteral("БЕРЕТ ИГРОК");
    BoardView moved = view({4, 1, 6}, {}, QStringLiteral("Нажми за компьютера"));
    moved.mode = start.mode;
    moved.moveButton = QStringLiteral("БЕРЕТ КОМПЬЮТЕР");
    moved.computerToMove = true;
    QTest::newRow("human move")
        << taken << moved
        << QStringLiteral("2 ряд: 1 фишка. Нажми за компьютера. кнопка БЕРЕТ КОМПЬЮТЕР.");
    // The screen reader says the button as the focus comes to it.
    BoardView focused = moved;
    focused.moveButtonFocused = true;
    focused.moveButtonHeard = moved.moveButton;
    QTest::newRow("human move, the focus led to the move button")
        << taken << focused << QStringLiteral("2 ряд: 1 фишка. Нажми за компьютера.");
    BoardView stayed = focused;
    stayed.moveButtonHeard = taken.moveButton;
    QTest::newRow("human move, the focus stayed on the move button")
        << taken << stayed
        << (kReaderSaysFocusedCaption
                ? QStringLiteral("2 ряд: 1 фишка. Нажми за компьютера.")
                : QStringLiteral("2 ряд: 1 фишка. Нажми за компьютера. кнопка БЕРЕТ КОМПЬЮТЕР."));

    BoardView answered = view({4, 1, 5}, {QStringLiteral("Гюф   ! Из какого ряда берешь?")},
                              QStringLiteral("Думает игрок"));
    answered.mode = start.mode;
    QTest::newRow("computer's move")
        << moved << answered
        << QStringLiteral("Компьютер взял 1 фишку из 3 ряда. 1 ряд: 4 фишки, 2 ряд: 1 фишка, 3 "
                          "ряд: 5 фишек. Думает игрок. Гюф   ! Из какого ряда берешь?");

    // The computer played on counts typed into the edits: the board shows no
    // one row that lost chips, so no take is claimed.
    BoardView typed = answered;
    typed.rows = {9, 1, 4};
    QTest::newRow("computer's move on typed counts")
        << moved << typed
        << QStringLiteral("1 ряд: 9 фишек, 3 ряд: 4 фишки. Думает игрок. Гюф   ! Из какого "
                          "ряда берешь?");

    BoardView two = moved;
    two.rows = {0, 22, 0};
    BoardView lastTake = two;
    lastTake.rows = {0, 0, 0};
    lastTake.texts = {QStringLiteral("ВЫ ПРОИГРАЛИ")};
    lastTake.turn.clear();
    lastTake.mode.clear();
    lastTake.moveButton.clear();
    lastTake.computerToMove = false;
    // The news first, where a braille line shows it.
    QTest::newRow("computer takes the last chips")
        << two << lastTake
        << QStringLiteral("ВЫ ПРОИГРАЛИ. Компьютер взял 22 фишки из 2 ряда. 1 ряд: 0 фишек, 2 "
                          "ряд: 0 фишек, 3 ряд: 0 фишек.");
    BoardView refusedAtMove = taken;
    refusedAtMove.textRevision = 4;
    refusedAtMove.texts = {QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ")};
    QTest::newRow("a refusal before the counts")
        << start << refusedAtMove
        << QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ. выбран 2 ряд. кнопка БЕРЕТ ИГРОК.");
    BoardView erased = taken;
    erased.rows = {};
    erased.mode.clear();
    erased.turn.clear();
    erased.prompt.clear();
    QTest::newRow("rows erased") << taken << erased << QStringLiteral("Ряды стерты.");
}

void TestBoardSpeech::spokenChange()
{
    QFETCH(BoardView, before);
    QFETCH(BoardView, after);
    QFETCH(QString, said);
    QCOMPARE(::spokenChange(before, after), said);
}

void TestBoardSpeech::onceAfterEachHandler()
{
    PlayFixture play;
    auto *announcer = play.form->findChild<Announcer *>();
    QVERIFY(announcer);
    QSignalSpy said(announcer, &Announcer::said);
    const auto heard = [&] {
        // Said once control is back in the event loop.
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QList<QVariant> &args : said)
            texts << args.at(0).toString();
        said.clear();
        return texts;
    };

    play.click("ToolButton1");
    QCOMPARE(heard(), QStringList{QStringLiteral(
                          "1 ряд: 4 фишки, 2 ряд: 5 фишек, 3 ряд: 6 фишек. Играют человек с "
                          "компьютером. Думает игрок. Гюф   !   Из какого ряда берешь?")});
    play.click("P3");
    QCOMPARE(heard(), QStringList{QStringLiteral("выбран 3 ряд.")});
    PlayFixture::type(play.spinInput(), QStringLiteral("7"));
    QCOMPARE(heard(), QStringList());
    play.click("BitBtn2");
    QCOMPARE(heard(), QStringList{QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ.")});
    play.click("BitBtn2");
    QCOMPARE(heard(), QStringList{QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ.")});
    PlayFixture::type(play.spinInput(), QStringLiteral("6"));
    play.click("BitBtn2");
    QCOMPARE(heard(), QStringList{QStringLiteral("кнопка БЕРЕТ ИГРОК.")});
    // The click gave the button the focus with its caption before the move.
    play.click("Button3");
    QCOMPARE(heard(), QStringList{kReaderSaysFocusedCaption
                                      ? QStringLiteral("3 ряд: 0 фишек. Нажми за компьютера.")
                                      : QStringLiteral("3 ряд: 0 фишек. Нажми за компьютера. "
                                                       "кнопка БЕРЕТ КОМПЬЮТЕР.")});
    play.click("Button3");
    const QStringList computer = heard();
    QCOMPARE(computer.size(), 1);
    QVERIFY2(computer.first().startsWith(QStringLiteral("Компьютер взял 1 фишку из ")),
             qPrintable(computer.first()));
    // Opening and closing a panel shows nothing new on the board; the panel
    // says what it is, and that it closed.
    play.click("ToolButton6");
    play.click("SvButton4");
    QCOMPARE(heard(),
             (QStringList{QStringLiteral("подсказка. Таблица проигрышных позиций и отчет."),
                          QStringLiteral("Панель подсказка закрыта.")}));
}

// Each panel says what it asks as it opens, and that it closed; the mode
// panel's OK the first mover it fixes; after a box, which edit was emptied and
// where the focus is, as the window's coming back may be all a reader says.
void TestBoardSpeech::panelsSayWhatTheyAre()
{
    PlayFixture play;
    auto *announcer = play.form->findChild<Announcer *>();
    QVERIFY(announcer);
    QSignalSpy said(announcer, &Announcer::said);
    const auto heard = [&] {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QList<QVariant> &args : said)
            texts << args.at(0).toString();
        said.clear();
        return texts;
    };
    // Real boxes, so that the window meets them as it does in play.
    play.dialogs.whileOpen = [](QMessageBox &) {};

    play.click("ToolButton3");
    QCOMPARE(heard(), QStringList{QStringLiteral("режим игры. Выберите режим игры и право "
                                                 "первого хода.")});
    play.click("RadioButton1");
    play.click("RadioButton3");
    QCOMPARE(play.form->RadioButton3->accessibleDescription(), QStringLiteral("Тоу"));
    heard();
    play.click("BitBtn1");
    QCOMPARE(heard(), QStringList{QStringLiteral("Право первого хода: 1 Игрок, Тоу.")});
    play.click("Button2");
    QCOMPARE(heard(), QStringList{QStringLiteral("Панель режим игры закрыта.")});

    play.click("ToolButton4");
    QCOMPARE(heard(), QStringList{QStringLiteral("количество фишек. Введите число фишек в "
                                                 "каждом ряду и нажмите ОК.")});
    PlayFixture::type(play.form->Editncol3, QStringLiteral("2"));
    play.click("Button1");
    QCOMPARE(play.dialogs.takeShown().size(), 1);
    QCOMPARE(heard(), QStringList{QStringLiteral("Очищено поле фишек в 3 ряду, фокус в нем.")});

    play.click("ToolButton6");
    heard();
    play.click("Button4");
    QCOMPARE(play.dialogs.takeShown().size(), 1);
    const QStringList question = heard();
    QCOMPARE(question.size(), 1);
    QVERIFY2(question.first().startsWith(QStringLiteral(
                 "вопрос о восстановлении. Если хотите оставить только 8 проигрышных позиций, то "
                 "нажмите на кнопку ДА, а если не хотите  ничего менять, то нажмите на кнопку "
                 "НЕТ.")),
             qPrintable(question.first()));
    play.click("Button6");
    QCOMPARE(heard(), QStringList{QStringLiteral("Списки не изменены. Вопрос о восстановлении "
                                                 "закрыт.")});
}

namespace {

// Counts the calls posted and the timers that fire, except the box's own.
class Wakeups : public QObject {
public:
    explicit Wakeups(const QWidget &box) : m_box(box) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool boxs =
            watched == &m_box ||
            (watched->isWidgetType() && m_box.isAncestorOf(static_cast<const QWidget *>(watched)));
        if ((event->type() == QEvent::MetaCall || event->type() == QEvent::Timer) && !boxs)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget &m_box;
};

} // namespace

// A box opened by a handler that has changed the board: while it is open
// the program waits, no check posts itself again and again, and what the
// handler made appear is said once, after the box.
void TestBoardSpeech::nothingRunsWhileABoxIsOpen()
{
    PlayFixture play;
    auto *announcer = play.form->findChild<Announcer *>();
    QVERIFY(announcer);
    // Row 2 chosen in a game, the board cleared: the game's start shows the
    // row buttons again, the chosen one among them, before it fails.
    play.click("ToolButton1");
    play.click("P2");
    play.click("ToolButton3");
    play.click("Button2");
    QSignalSpy said(announcer, &Announcer::said);
    PlayFixture::type(play.form->Editncol1, QStringLiteral("x"));
    int wakeups = -1;
    bool modal = false;
    play.dialogs.whileOpen = [&](QMessageBox &box) {
        modal = QApplication::activeModalWidget() == &box;
        Wakeups counted(box);
        // Many turns of the box's event loop.
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        wakeups = counted.count;
        QCOMPARE(said.count(), 0);
    };
    play.click("ToolButton1"); // erases the rows, then fails on "x"
    QVERIFY(modal);
    QCOMPARE(play.dialogs.takeShown(),
             QStringList{QStringLiteral("failure: 'x' is not a valid integer value")});
    QCOMPARE(wakeups, 0);
    QCOMPARE(said.count(), 1);
    QCOMPARE(said.first().first().toString(), QStringLiteral("выбран 2 ряд."));
}

namespace {

// What the announcer says, read once control is back in the event loop.
class Heard {
public:
    explicit Heard(const PlayFixture &play)
        : m_said(play.form->findChild<Announcer *>(), &Announcer::said)
    {}

    QStringList take()
    {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QList<QVariant> &args : m_said)
            texts << args.at(0).toString();
        m_said.clear();
        return texts;
    }

private:
    QSignalSpy m_said;
};

} // namespace

// "игра" pressed again, on the same counts, in the same mode, in the middle
// of a game or after a row message: the new game is told whole, and nothing
// left on the board from before.
void TestBoardSpeech::newGameToldWhole()
{
    PlayFixture play;
    Heard heard(play);
    const QStringList whole{QStringLiteral(
        "1 ряд: 4 фишки, 2 ряд: 5 фишек, 3 ряд: 6 фишек. Играют человек с компьютером. Думает "
        "игрок. Гюф   !   Из какого ряда берешь?")};
    play.click("ToolButton1");
    QCOMPARE(heard.take(), whole);
    play.click("ToolButton1");
    QCOMPARE(heard.take(), whole);

    // A row emptied, then the row message that it has no chips.
    play.takeChips(1, 4);
    play.click("Button3"); // the computer's move
    heard.take();
    play.click("P1");
    QCOMPARE(heard.take(), QStringList{QStringLiteral("В ЭТОМ РЯДУ ФИШЕК НЕТ. выбран 1 ряд.")});
    play.typeCounts("4", "5", "6");
    play.click("ToolButton1");
    QCOMPARE(heard.take(), whole);
}

// "ДА" tells that the built-in lists are back, "НЕТ" that nothing changed.
void TestBoardSpeech::restoreAnswerTellsItsEffect()
{
    PlayFixture play;
    Heard heard(play);
    play.click("ToolButton6");
    play.click("Button4");
    play.dialogs.takeShown();
    heard.take();
    play.click("Button5");
    QCOMPARE(heard.take(), QStringList{QStringLiteral(
                               "Восстановлены начальные списки: 8 проигрышных позиций. Вопрос о "
                               "восстановлении закрыт.")});
    play.click("Button4");
    play.dialogs.takeShown();
    heard.take();
    play.click("Button6");
    QCOMPARE(heard.take(),
             QStringList{QStringLiteral("Списки не изменены. Вопрос о восстановлении закрыт.")});
}

// A count refused again after the player typed into the edit that the last
// box emptied: what the player typed is erased once more, and told so.
void TestBoardSpeech::clearedAsTypedNotAsLeft()
{
    PlayFixture play;
    Heard heard(play);
    play.dialogs.whileOpen = [](QMessageBox &) {};
    play.click("ToolButton4");
    heard.take();
    play.typeCounts("3", "5", "2");
    play.click("Button1");
    QCOMPARE(play.dialogs.takeShown().size(), 1);
    const QStringList cleared{QStringLiteral("Очищено поле фишек в 3 ряду, фокус в нем.")};
    QCOMPARE(heard.take(), cleared);
    PlayFixture::type(play.form->Editncol3, QStringLiteral("0"));
    play.click("Button1");
    QCOMPARE(play.dialogs.takeShown().size(), 1);
    QCOMPARE(heard.take(), cleared);
    // An edit left empty is refused without being emptied: nothing is told
    // of it but where the focus is.
    play.click("Button1");
    QCOMPARE(play.dialogs.takeShown().size(), 1);
    QCOMPARE(heard.take(), QStringList{QStringLiteral("Фокус: фишек в 3 ряду.")});
}

// The computer begins on 0, 6, 6 and loses: the position is learned as 9,
// which the window does not show; the player hears it after the result.
void TestBoardSpeech::learnedPositionTold()
{
    PlayFixture play;
    Heard heard(play);
    play.click("ToolButton4");
    play.typeCounts("0", "6", "6");
    play.click("Button1");
    play.click("ToolButton3");
    play.click("RadioButton2");
    play.click("RadioButton4");
    play.click("BitBtn1");
    play.click("Button2");
    play.click("ToolButton1");
    QVERIFY(play.state().ComputerMovedFirst);
    QString last;
    for (int guard = 0; guard < 20 && !zufra::AllRowsEmpty(play.state().Rows); ++guard) {
        heard.take();
        if (play.state().Turn == zufra::TTurn::turnComputer) {
            play.click("Button3");
            continue;
        }
        // The computer took from one of rows 2 and 3; the same from the other.
        const zufra::RowCounts &rows = play.state().Rows;
        const int row = rows[2] > rows[3] ? 2 : 3;
        play.takeChips(row, rows[row] - rows[5 - row]);
        // The row, "Брать", then the move.
        const QStringList said = heard.take();
        QCOMPARE(said.size(), 3);
        last = said.last();
    }
    QCOMPARE(play.state().PositionCount, 9);
    QVERIFY2(last.contains(QStringLiteral("ВЫ ВЫИГРАЛИ")), qPrintable(last));
    QVERIFY2(last.endsWith(QStringLiteral("Записана проигрышная позиция №9: 0, 6, 6.")),
             qPrintable(last));

    // Another game that teaches nothing tells no position.
    play.click("ToolButton1");
    QVERIFY(!heard.take().join(u' ').contains(QStringLiteral("Записана")));
}

QTEST_MAIN(TestBoardSpeech)
#include "tst_boardspeech.moc"
