// The window for the keyboard alone and for a screen reader, read the way
// assistive technology reads it: through QAccessible. Keys go in through the
// window, as a keyboard sends them, to whichever control has the focus.
#include "playfixture.h"

#include "ui/app/programstyle.h"
#include "ui/assist/boardaccessible.h"
#include "ui/help/spravka.h"
#include "ui/widgets/memo.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <set>

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A radio button stands for its group, which Tab visits once.
QWidget *stop(QWidget *widget)
{
    return qobject_cast<QRadioButton *>(widget) ? widget->parentWidget() : widget;
}

QList<QWidget *> stops(const QList<QWidget *> &widgets)
{
    QList<QWidget *> result;
    for (QWidget *widget : widgets)
        result << stop(widget);
    return result;
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ProgramStyle::install(); }
    void init();

    void controls_data();
    void controls();
    void tabOrderOfEverythingOpen();
    void hiddenFocusMovesOn();
    void keysFollowTheMove();
    void panelClosedByKeyGivesFocusBack_data();
    void panelClosedByKeyGivesFocusBack();
    void aClickMovesNoFocus();
    void enterAfterAClick_data();
    void enterAfterAClick();
    void enterKeepsTheTakeBox();
    void enterInAPanelKeepsTheFocusThere();
    void heldKeyIsOnePress_data();
    void heldKeyIsOnePress();
    void everyFocusShowsAMark();
    void enterOnButtons_data();
    void enterOnButtons();
    void rowButtonsTellCountAndChoice();
    void takeBoxReportsWhatItShows();
    void boardReadsWhatItShows();
    void boardReadsMessagesAndResult();
    void gameAgainstComputerByKeys();
    void twoPlayerGameByKeys();
    void chipCountRefusalByKeys();
    void restoreByKeys();
    void helpWindowMemos();
    void helpWindowKeys_data();
    void helpWindowKeys();
    void toolbarIsTheWindows();

private:
    // Keys as a keyboard sends them: to the window, which hands them to the
    // control that has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeDigits(const QString &digits);
    QWidget *focus() const { return QApplication::focusWidget(); }
    // Tab until the focus is on a control with this role whose name passes;
    // false when a whole round of the window does not reach one.
    bool tabTo(QAccessible::Role role, const std::function<bool(const QString &)> &name);
    bool tabTo(QAccessible::Role role, const QString &name);
    // The controls Tab visits from the focus, once round.
    QList<QWidget *> tabRound(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Opens every panel and shows every control of a game in progress.
    void openEverything();
    QString board() const;
    // A whole game by keys: the first player to move takes by goodMove until
    // the board shows a result; the second, when a person, too. Where a step
    // of the move leads, the focus is there already, and no Tab is pressed.
    QString playByKeys();
    // The row button a player's move starts from: the first that has chips.
    QWidget *firstRowWithChips() const;
    static QString nameOfFocus();

    std::unique_ptr<PlayFixture> m_play;
};

void TestAccessibility::init()
{
    m_play.reset();
    m_play = std::make_unique<PlayFixture>();
}

void TestAccessibility::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_play->form->windowHandle(), key, modifiers);
}

void TestAccessibility::typeDigits(const QString &digits)
{
    for (const QChar digit : digits)
        key(Qt::Key(Qt::Key_0 + digit.digitValue()));
}

bool TestAccessibility::tabTo(QAccessible::Role role,
                              const std::function<bool(const QString &)> &name)
{
    for (int i = 0; i < 40; ++i) {
        QAccessibleInterface *iface = focus() ? accessible(focus()) : nullptr;
        if (iface && iface->role() == role && name(iface->text(QAccessible::Name)))
            return true;
        key(Qt::Key_Tab);
    }
    return false;
}

bool TestAccessibility::tabTo(QAccessible::Role role, const QString &name)
{
    // A row button's name may go on with its count.
    return tabTo(role, [&](const QString &found) {
        return found == name || found.startsWith(name + QStringLiteral(", "));
    });
}

QList<QWidget *> TestAccessibility::tabRound(Qt::KeyboardModifiers modifiers)
{
    QList<QWidget *> round;
    for (int i = 0; i < 60; ++i) {
        key(Qt::Key_Tab, modifiers);
        if (!round.isEmpty() && focus() == round.first())
            break;
        round << focus();
    }
    return round;
}

void TestAccessibility::openEverything()
{
    TForm1 &form = *m_play->form;
    m_play->click("ToolButton3");
    m_play->click("RadioButton2");
    m_play->click("ToolButton4");
    m_play->click("ToolButton6");
    m_play->click("ToolButton1");
    m_play->click("P1");
    m_play->click("BitBtn2");
    QVERIFY(form.Panel1->isVisible() && form.Panel2->isVisible() && form.Panel3->isVisible());
    QVERIFY(form.P1->isVisible() && form.GroupBox4->isVisible() && form.Button3->isVisible());
}

QString TestAccessibility::board() const
{
    QAccessibleInterface *iface = accessible(m_play->form->Canvas);
    return iface->textInterface()->text(0, iface->textInterface()->characterCount());
}

QWidget *TestAccessibility::firstRowWithChips() const
{
    const TForm1 &form = *m_play->form;
    for (int row = 1; row <= 3; ++row) {
        if (form.State.Rows[row] > 0)
            return row == 1 ? form.P1 : row == 2 ? form.P2 : form.P3;
    }
    return nullptr;
}

QString TestAccessibility::nameOfFocus()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QStringLiteral("nothing");
}

QString TestAccessibility::playByKeys()
{
    const TForm1 &form = *m_play->form;
    const auto isResult = [](const QString &line) {
        return line.contains(u"ВЫИГРА") || line.contains(u"ПРОИГРА");
    };
    for (int move = 0; move < 40; ++move) {
        const QStringList lines = board().split(u'\n');
        for (const QString &line : lines) {
            if (isResult(line))
                return line;
        }
        // The move button, when shown for the computer, is the next step.
        if (form.Button3->isVisible() &&
            nameOf(form.Button3) == QStringLiteral("БЕРЕТ КОМПЬЮТЕР")) {
            if (focus() != form.Button3)
                return QStringLiteral("the computer to move, the focus on ") + nameOfFocus();
            key(Qt::Key_Space);
            continue;
        }
        // After the game's start or the move before, the first row with chips.
        if (focus() != firstRowWithChips())
            return QStringLiteral("a player to move, the focus on ") + nameOfFocus();
        // The counts as the board reads them: "1 ряд: 4".
        zufra::RowCounts rows{};
        for (const QString &line : lines) {
            for (int row = 1; row <= 3; ++row) {
                const QString caption = QStringLiteral("%1 ряд: ").arg(row);
                if (line.startsWith(caption))
                    rows[row] = line.mid(caption.size()).toInt();
            }
        }
        const auto [row, count] = PlayFixture::goodMove(rows);
        if (row == 0)
            return QStringLiteral("no chips and no result: ") + board();
        if (!tabTo(QAccessible::Button, QStringLiteral("%1 ряд").arg(row)))
            return QStringLiteral("no row button");
        key(Qt::Key_Space);
        if (focus() != form.SpinEdit2)
            return QStringLiteral("a row chosen, the focus on ") + nameOfFocus();
        typeDigits(QString::number(count)); // the box selected what it held
        // Enter presses "Брать" and keeps the focus in the box; Tab goes on
        // past "Брать" to the move button.
        key(Qt::Key_Return);
        if (focus() != form.SpinEdit2)
            return QStringLiteral("taken, the focus on ") + nameOfFocus();
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        const QString caption = nameOf(form.Button3);
        if (focus() != form.Button3 ||
            !(caption.startsWith(u"БЕРЕТ") || caption.startsWith(u",БЕРЕТ")))
            return QStringLiteral("taken, then Tab, the focus on ") + nameOfFocus();
        key(Qt::Key_Enter);
    }
    return QStringLiteral("no end: ") + board();
}

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byTab"); // reached by Tab once everything is open

    using A = QAccessible;
    const auto row = [](const char *control, A::Role role, const char *name, bool byTab) {
        QTest::newRow(control) << QString::fromLatin1(control) << int(role)
                               << QString::fromUtf8(name) << byTab;
    };
    row("Form1", A::Window, " Зуфра", false);
    row("MainMenu1", A::MenuBar, "", false);
    // A picture with Qt 6.4, which Orca 43 brailles by its name alone.
    row("Canvas", QT_VERSION < QT_VERSION_CHECK(6, 8, 0) ? A::Graphic : A::Canvas, "игровое поле",
        false);
    row("ControlBar1", A::Pane, "панель инструментов", false);
    row("ToolBar1", A::ToolBar, "кнопки", false);
    row("ToolButton1", A::Button, "игра", true);
    row("ToolButton3", A::Button, "режим игры", true);
    row("ToolButton4", A::Button, "количество фишек", true);
    row("ToolButton5", A::Button, "регистрация", false); // disabled by the game start
    row("ToolButton6", A::Button, "подсказка", true);
    row("Label7", A::StaticText, "Играют человек с компьютером", false);
    row("Label8", A::StaticText, "Думает игрок", false);
    // Orca 43 says and brailles a button by its name alone: with Qt 6.4 a
    // row button's name carries its count too.
    constexpr bool countInName = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);
    row("P1", A::Button, countInName ? "1 ряд, 4 фишки, выбран" : "1 ряд", true);
    row("P2", A::Button, countInName ? "2 ряд, 5 фишек" : "2 ряд", true);
    row("P3", A::Button, countInName ? "3 ряд, 6 фишек" : "3 ряд", true);
    // Group boxes whose controls say their caption pass as fillers.
    row("GroupBox4", A::Client, "Сколько берешь?", false);
    row("SpinEdit2", A::SpinBox, "Сколько берешь?", true);
    row("BitBtn2", A::Button, "Брать", true);
    row("Button3", A::Button, "БЕРЕТ ИГРОК", true);
    row("Panel1", A::Pane, "режим игры", false); // by the button that opens it
    row("GroupBox2", A::Client, "Режим игры", false);
    // A group of radio buttons is one stop; the arrows move within it.
    row("RadioButton1", A::RadioButton, "Два игрока", true);
    row("RadioButton2", A::RadioButton, "Игрок-компьютер", true);
    row("GroupBox3", A::Client, "Право первого хода", false);
    row("RadioButton3", A::RadioButton, "Игрок", true);
    row("RadioButton4", A::RadioButton, "Компьютер", true);
    row("BitBtn1", A::Button, "OK", false); // disabled by the game start
    row("Button2", A::Button, "Закрыть", true);
    row("Panel2", A::Pane, "количество фишек", false);
    row("Label1", A::StaticText, "Количество фишек", false);
    row("Button1", A::Button, "ОК", true);
    row("Editncol1", A::EditableText, "фишек в 1 ряду", true);
    row("Editncol2", A::EditableText, "фишек в 2 ряду", true);
    row("Editncol3", A::EditableText, "фишек в 3 ряду", true);
    row("Panel3", A::Pane, "подсказка", false);
    row("Memo1", A::EditableText, "таблица", true);
    row("SvButton4", A::Button, "Закрыть", true);
    row("Button4", A::Button, "восстановить начальные параметры", true);
    row("Memo2", A::EditableText, "отчет", true);
    row("Button5", A::Button, "ДА", false); // shown only while confirming
    row("Button6", A::Button, "НЕТ", false);
    row("Memo7", A::EditableText, "вопрос о восстановлении", false);
    row("Panel4", A::Pane, "начальные списки", false);
    row("Memo4", A::EditableText, "начальный отчет", false);
    row("Memo5", A::EditableText, "начальная таблица проигрышных позиций", false);
    row("Memo6", A::EditableText, "начальная запись позиции", false);
    row("Panel5", A::Pane, "последняя позиция", false);
    row("Memo3", A::EditableText, "запись последней позиции", false);
}

void TestAccessibility::controls()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, byTab);

    openEverything();
    QWidget *widget = control == QLatin1String("Form1")
                          ? m_play->form.get()
                          : m_play->form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Role(role));
    QCOMPARE(iface->text(QAccessible::Name), name);
    const QList<QWidget *> round = tabRound();
    const bool reached = qobject_cast<QRadioButton *>(widget)
                             ? stops(round).contains(widget->parentWidget())
                             : round.contains(widget);
    QCOMPARE(reached, byTab);
}

void TestAccessibility::tabOrderOfEverythingOpen()
{
    openEverything();
    const TForm1 &f = *m_play->form;
    // The window's order: Panel1, the take box, the move button, the row
    // buttons, Panel2, the toolbar, Panel3, the report; a radio group is one
    // stop, and disabled controls are passed by.
    const QList<QWidget *> designed{
        f.ToolButton1, f.ToolButton3, f.ToolButton4,  f.ToolButton6,  f.SvButton4, f.Memo1,
        f.Button4,     f.Memo2,       f.RadioButton1, f.RadioButton3, f.Button2,   f.SpinEdit2,
        f.BitBtn2,     f.Button3,     f.P1,           f.P2,           f.P3,        f.Button1,
        f.Editncol1,   f.Editncol2,   f.Editncol3,
    };
    f.ToolButton1->setFocus(Qt::TabFocusReason);
    QList<QWidget *> forward = tabRound();
    forward.prepend(forward.takeLast()); // the round ends where it began
    QCOMPARE(stops(forward), stops(designed));

    f.ToolButton1->setFocus(Qt::TabFocusReason);
    QList<QWidget *> backward = tabRound(Qt::ShiftModifier);
    backward.prepend(backward.takeLast());
    QList<QWidget *> reversed(designed.rbegin(), designed.rend());
    reversed.prepend(reversed.takeLast());
    QCOMPARE(stops(backward), stops(reversed));
}

void TestAccessibility::hiddenFocusMovesOn()
{
    const TForm1 &f = *m_play->form;
    // A panel closed by key from its own button gives the focus back to the
    // toolbar button that opened it.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("количество фишек")));
    key(Qt::Key_Space);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("ОК")));
    key(Qt::Key_Space);
    QVERIFY(!f.Panel2->isVisible());
    QCOMPARE(focus(), f.ToolButton4);

    // Against the computer, the move button hides after the computer's move:
    // the focus goes on to the first row button.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("игра")));
    key(Qt::Key_Space);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("3 ряд")));
    key(Qt::Key_Space);
    QVERIFY(tabTo(QAccessible::SpinBox, QStringLiteral("Сколько берешь?")));
    typeDigits(QStringLiteral("5"));
    key(Qt::Key_Return);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("БЕРЕТ ИГРОК")));
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.Button3); // it stays for the computer's move
    QCOMPARE(nameOf(f.Button3), QStringLiteral("БЕРЕТ КОМПЬЮТЕР"));
    key(Qt::Key_Space);
    QVERIFY(!f.Button3->isVisible());
    QCOMPARE(focus(), f.P1);
}

void TestAccessibility::keysFollowTheMove()
{
    TForm1 &f = *m_play->form;
    auto *takeText = f.SpinEdit2->findChild<QLineEdit *>();
    QVERIFY(takeText);
    // Against the computer, the player first: the game's start leads to the
    // first row.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("игра")));
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.P1);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(focus(), f.P3);

    // A chosen row leads to the take box, which selects what it holds.
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.SpinEdit2);
    QVERIFY(takeText->hasSelectedText());
    // Too many: the focus stays there to mend the number.
    typeDigits(QStringLiteral("9"));
    key(Qt::Key_Return);
    QVERIFY(!f.Button3->isVisible());
    QCOMPARE(focus(), f.SpinEdit2);
    key(Qt::Key_Backspace);
    typeDigits(QStringLiteral("5"));

    // Enter presses "Брать" and the focus stays in the box; "Брать" pressed
    // on itself leads to the move button, the move to the move button for
    // the computer, and the computer's move to the first row with chips.
    key(Qt::Key_Return);
    QVERIFY(f.Button3->isVisible());
    QCOMPARE(focus(), f.SpinEdit2);
    key(Qt::Key_Tab);
    QCOMPARE(focus(), f.BitBtn2);
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.Button3);
    QCOMPARE(nameOf(f.Button3), QStringLiteral("БЕРЕТ ИГРОК"));
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.Button3);
    QCOMPARE(nameOf(f.Button3), QStringLiteral("БЕРЕТ КОМПЬЮТЕР"));
    key(Qt::Key_Space);
    QVERIFY(!f.Button3->isVisible());
    QVERIFY(firstRowWithChips());
    QCOMPARE(focus(), firstRowWithChips());

    // An empty row keeps the focus on its button: there is no take box.
    m_play->typeCounts("0", "1", "1");
    m_play->click("Button1");
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("игра")));
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.P2);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focus(), f.P1);
    key(Qt::Key_Space);
    QVERIFY(!f.GroupBox4->isVisible());
    QCOMPARE(focus(), f.P1);

    // A game lost: the computer's last move leads to a new game.
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.SpinEdit2);
    typeDigits(QStringLiteral("1"));
    key(Qt::Key_Return);
    QCOMPARE(focus(), f.SpinEdit2);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.Button3);
    key(Qt::Key_Space);
    QCOMPARE(board().split(u'\n').last(), QStringLiteral("ВЫ ПРОИГРАЛИ"));
    QCOMPARE(focus(), f.ToolButton1);
}

void TestAccessibility::panelClosedByKeyGivesFocusBack_data()
{
    QTest::addColumn<bool>("afterAWin");           // a game won by the mouse first
    QTest::addColumn<QStringList>("clickedFirst"); // by the mouse
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("openedByKey");
    QTest::addColumn<QString>("closer");
    QTest::addColumn<QString>("panel");

    QTest::newRow("hint panel") << false << QStringList{} << "ToolButton6" << true << "SvButton4"
                                << "Panel3";
    QTest::newRow("hint panel opened by a click")
        << false << QStringList{} << "ToolButton6" << false << "SvButton4"
        << "Panel3";
    QTest::newRow("chip-count panel")
        << false << QStringList{} << "ToolButton4" << true << "Button1"
        << "Panel2";
    QTest::newRow("mode panel") << false << QStringList{} << "ToolButton3" << true << "Button2"
                                << "Panel1";
    // The restore question, over the hint panel, closes by "НЕТ" or by "ДА".
    QTest::newRow("restore question, НЕТ")
        << false << QStringList{"ToolButton6"} << "Button4" << true << "Button6"
        << "Memo7";
    QTest::newRow("restore question, ДА")
        << false << QStringList{"ToolButton6"} << "Button4" << true << "Button5"
        << "Memo7";
    // After a win the edits hold no chip: the game's start asks for counts,
    // which lead back to "игра".
    QTest::newRow("counts asked for by the game's start")
        << true << QStringList{} << "ToolButton1" << true << "Button1"
        << "Panel2";
}

void TestAccessibility::panelClosedByKeyGivesFocusBack()
{
    QFETCH(bool, afterAWin);
    QFETCH(QStringList, clickedFirst);
    QFETCH(QString, opener);
    QFETCH(bool, openedByKey);
    QFETCH(QString, closer);
    QFETCH(QString, panel);
    TForm1 &f = *m_play->form;
    if (afterAWin) {
        m_play->typeCounts("1", "1", "1");
        m_play->click("Button1");
        m_play->click("ToolButton1");
        m_play->takeChips(3, 1);
        m_play->click("Button3"); // the computer leaves one chip
        m_play->takeChips(f.State.Rows[1] > 0 ? 1 : 2, 1);
        QCOMPARE(m_play->result(), QStringLiteral("ВЫ ВЫИГРАЛИ!!!  "));
    }
    for (const QString &name : clickedFirst)
        m_play->click(name.toLatin1());

    QWidget *openedBy = m_play->child<QWidget>(opener.toLatin1());
    QWidget *closing = m_play->child<QWidget>(closer.toLatin1());
    QWidget *shown = m_play->child<QWidget>(panel.toLatin1());
    if (openedByKey) {
        openedBy->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
    } else {
        m_play->click(opener.toLatin1());
    }
    QVERIFY(shown->isVisible());
    m_play->dialogs.takeShown();
    if (panel == u"Panel2")
        m_play->typeCounts("4", "5", "6");
    // What the panel's own keys lead to (its first control, "ДА") is the
    // window's Tab order; the player may be anywhere in it.
    closing->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    QVERIFY(!shown->isVisible());
    QCOMPARE(m_play->dialogs.takeShown(), QStringList());
    QCOMPARE(focus(), openedBy);
}

void TestAccessibility::aClickMovesNoFocus()
{
    TForm1 &f = *m_play->form;
    // Each click leaves the focus where the click itself puts it: a row or a
    // toolbar button takes none, a push button takes it, and one that hides
    // gives it to the board, which holds it from the start. No click leads to
    // the next step.
    m_play->click("ToolButton1");
    QCOMPARE(focus(), f.Canvas);
    m_play->click("P3");
    QVERIFY(f.GroupBox4->isVisible());
    QCOMPARE(focus(), f.Canvas);
    PlayFixture::type(f.SpinEdit2, QStringLiteral("5"));
    m_play->click("BitBtn2");
    QVERIFY(f.Button3->isVisible());
    QCOMPARE(focus(), f.BitBtn2);
    m_play->click("Button3");
    QCOMPARE(nameOf(f.Button3), QStringLiteral("БЕРЕТ КОМПЬЮТЕР"));
    QCOMPARE(focus(), f.Button3);
    m_play->click("Button3");
    QVERIFY(!f.Button3->isVisible());
    QCOMPARE(focus(), f.Canvas);
    m_play->click("ToolButton6");
    m_play->click("SvButton4");
    QCOMPARE(focus(), f.Canvas);

    // Where a key has put the focus, a click elsewhere leaves it there.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("игра")));
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.P1);
    m_play->click("P2");
    QVERIFY(f.GroupBox4->isVisible());
    QCOMPARE(focus(), f.P1);
    PlayFixture::type(f.SpinEdit2, QStringLiteral("1"));
    m_play->click("BitBtn2");
    QCOMPARE(focus(), f.BitBtn2);
}

void TestAccessibility::enterAfterAClick_data()
{
    // Steps: "click <control>" as the mouse does, "type <edit> <text>", "key
    // Return" or "key Tab" to the control with the focus.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");  // after Enter
    QTest::addColumn<QStringList>("hidden"); // after Enter
    QTest::addColumn<int>("chosenRow");      // 0: not checked
    QTest::addColumn<QString>("rows");       // empty: not checked

    // The move button hides after player 1's move; Enter is the take box's
    // "Брать" for the row player 2 chose, not a click on "1 ряд".
    QTest::newRow("two players, row chosen after the move button")
        << QStringList{"click ToolButton3",
                       "click RadioButton1",
                       "click RadioButton3",
                       "click BitBtn1",
                       "click Button2",
                       "click ToolButton1",
                       "click P1",
                       "type SpinEdit2 1",
                       "click BitBtn2",
                       "click Button3",
                       "click P2"}
        << QStringList{"GroupBox4", "Button3"} << QStringList{} << 2 << "3 5 6";
    // Enter in the take box leaves the focus there; Tab brings it to the
    // move button, and the click on it is a click, though it lands on the
    // control that has the focus: once the button hides, Enter is "Брать" for
    // player 2's row, not "1 ряд".
    QTest::newRow("two players, Enter in the take box, then clicks")
        << QStringList{"click ToolButton3",
                       "click RadioButton1",
                       "click RadioButton3",
                       "click BitBtn1",
                       "click Button2",
                       "click ToolButton1",
                       "click P3",
                       "type SpinEdit2 2",
                       "key Return",
                       "key Tab",
                       "key Tab",
                       "click Button3",
                       "click P2"}
        << QStringList{"GroupBox4", "Button3"} << QStringList{} << 2 << "4 5 4";
    // "ОК" hides its panel; Enter then is the open take box's, and the game
    // goes on: no new game from the toolbar's "игра".
    QTest::newRow("counts accepted during a game")
        << QStringList{"click ToolButton1", "click P3",         "click ToolButton4",
                       "type Editncol1 3",  "type Editncol2 4", "type Editncol3 5",
                       "click Button1"}
        << QStringList{"GroupBox4", "Button3"} << QStringList{"Panel2", "P1"} << 3 << "4 5 6";
    // Nothing is there for Enter to press: no game starts.
    QTest::newRow("mode panel closed")
        << QStringList{"click ToolButton3", "click RadioButton2", "click RadioButton4",
                       "click Button2"}
        << QStringList{} << QStringList{"Panel1", "P1", "Button3"} << 0 << "";
    // The game's start disables the clicked "OK": Enter does not close the
    // panel through "Закрыть".
    QTest::newRow("focused OK disabled by the game start")
        << QStringList{"click ToolButton3", "click RadioButton2", "click RadioButton3",
                       "click BitBtn1", "click ToolButton1"}
        << QStringList{"Panel1", "P1"} << QStringList{"GroupBox4"} << 0 << "4 5 6";
}

void TestAccessibility::enterAfterAClick()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(int, chosenRow);
    QFETCH(QString, rows);

    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        if (words[0] == u"click")
            m_play->click(words[1].toLatin1());
        else if (words[0] == u"key")
            key(words[1] == u"Tab" ? Qt::Key_Tab : Qt::Key_Return);
        else
            PlayFixture::type(m_play->child<QWidget>(words[1].toLatin1()), words[2]);
    }
    key(Qt::Key_Return);
    const zufra::TGameState &state = m_play->state();
    for (const QString &name : shown)
        QVERIFY2(m_play->child<QWidget>(name.toLatin1())->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!m_play->child<QWidget>(name.toLatin1())->isVisible(), qPrintable(name));
    if (chosenRow != 0)
        QCOMPARE(state.ChosenRow, chosenRow);
    if (!rows.isEmpty())
        QCOMPARE(
            QStringLiteral("%1 %2 %3").arg(state.Rows[1]).arg(state.Rows[2]).arg(state.Rows[3]),
            rows);
    QCOMPARE(m_play->dialogs.takeShown(), QStringList());
}

void TestAccessibility::enterKeepsTheTakeBox()
{
    TForm1 &f = *m_play->form;
    auto *takeText = f.SpinEdit2->findChild<QLineEdit *>();
    QVERIFY(takeText);
    m_play->click("ToolButton1");
    m_play->click("P3");
    PlayFixture::type(f.SpinEdit2, QStringLiteral("0"));
    key(Qt::Key_Return);
    QVERIFY(f.Button3->isVisible());
    QCOMPARE(focus(), f.SpinEdit2);
    QCOMPARE(takeText->text(), QStringLiteral("0"));
    // The next digit lands in the box.
    typeDigits(QStringLiteral("2"));
    QCOMPARE(takeText->text(), QStringLiteral("02"));
    // 0 stays 0 until the move button takes the focus from the box.
    PlayFixture::type(f.SpinEdit2, QStringLiteral("0"));
    key(Qt::Key_Return);
    QCOMPARE(takeText->text(), QStringLiteral("0"));
    m_play->click("Button3");
    QCOMPARE(takeText->text(), QStringLiteral("1"));
    QCOMPARE(f.State.Rows, (zufra::RowCounts{4, 5, 5}));
}

// Enter in a chip-count edit presses the open take box's "Брать", as the OK
// button first in the window's order; the focus stays in the panel, and the
// next Space is typed there, not a move.
void TestAccessibility::enterInAPanelKeepsTheFocusThere()
{
    TForm1 &f = *m_play->form;
    m_play->click("ToolButton1");
    m_play->click("P3");
    PlayFixture::type(f.SpinEdit2, QStringLiteral("1"));
    m_play->click("ToolButton4");
    PlayFixture::type(f.Editncol1, QStringLiteral("3"));
    key(Qt::Key_Return);
    QVERIFY(f.Button3->isVisible());
    QCOMPARE(focus(), f.Editncol1);
    key(Qt::Key_Space);
    QCOMPARE(f.Editncol1->text(), QStringLiteral("3 "));
    QCOMPARE(f.State.Rows, (zufra::RowCounts{4, 5, 6}));
}

void TestAccessibility::heldKeyIsOnePress_data()
{
    QTest::addColumn<QString>("focused"); // where the held key goes
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("pressed"); // the controls it presses
    QTest::newRow("Enter in the take box")
        << "SpinEdit2" << int(Qt::Key_Return) << QStringList{"BitBtn2"};
    QTest::newRow("Enter on the move button")
        << "Button3" << int(Qt::Key_Return) << QStringList{"Button3"};
    QTest::newRow("Space on the move button")
        << "Button3" << int(Qt::Key_Space) << QStringList{"Button3"};
    QTest::newRow("Enter on a row button") << "P2" << int(Qt::Key_Return) << QStringList{"P2"};
    QTest::newRow("Space on a row button") << "P2" << int(Qt::Key_Space) << QStringList{"P2"};
    QTest::newRow("Space on Брать") << "BitBtn2" << int(Qt::Key_Space) << QStringList{"BitBtn2"};
}

// A held key goes down once, repeats as the system repeats it (a press and
// a release each, marked as repeats), and comes up once: one press.
void TestAccessibility::heldKeyIsOnePress()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(QStringList, pressed);
    TForm1 &f = *m_play->form;
    m_play->click("ToolButton1");
    m_play->click("P3");
    PlayFixture::type(f.SpinEdit2, QStringLiteral("1"));
    m_play->click("BitBtn2");
    QVERIFY(f.Button3->isVisible());

    QStringList clicks;
    for (QAbstractButton *button : f.findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::clicked, this,
                [&clicks, button] { clicks << button->objectName(); });
    for (PanelButton *button : f.findChildren<PanelButton *>())
        connect(button, &PanelButton::clicked, this,
                [&clicks, button] { clicks << button->objectName(); });

    m_play->child<QWidget>(focused.toLatin1())->setFocus(Qt::TabFocusReason);
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 8; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    QCOMPARE(clicks, pressed);
}

void TestAccessibility::everyFocusShowsAMark()
{
    TForm1 &f = *m_play->form;
    openEverything();
    m_play->click("Button4"); // the restore question, with "ДА" and "НЕТ"
    QList<QWidget *> focusable;
    for (QWidget *widget : f.findChildren<QWidget *>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
            widget->focusProxy() == nullptr)
            focusable << widget;
    }
    QVERIFY(focusable.size() > 10);
    // However the focus came there: by the program, or by a key.
    for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::TabFocusReason}) {
        for (QWidget *widget : focusable) {
            f.setFocus(Qt::OtherFocusReason);
            const QImage without = widget->grab().toImage();
            widget->setFocus(reason);
            QCOMPARE(QApplication::focusWidget(), widget);
            QVERIFY2(widget->grab().toImage() != without, qPrintable(widget->objectName()));
        }
    }
    for (const char *name : {"ToolButton1", "ToolButton3", "P1", "Button3", "BitBtn2"})
        QVERIFY2(focusable.contains(m_play->child<QWidget>(name)), name);
}

void TestAccessibility::enterOnButtons_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("handled"); // what shows that its handler ran

    QTest::newRow("toolbar button") << "ToolButton4"
                                    << "Panel2";
    QTest::newRow("row button") << "P2"
                                << "GroupBox4";
}

void TestAccessibility::enterOnButtons()
{
    QFETCH(QString, focused);
    QFETCH(QString, handled);
    for (const Qt::Key pressed : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        init();
        m_play->click("ToolButton1"); // the row buttons show
        QWidget *button = m_play->child<QWidget>(focused.toLatin1());
        QWidget *shown = m_play->child<QWidget>(handled.toLatin1());
        QVERIFY(!shown->isVisible());
        button->setFocus(Qt::TabFocusReason);
        key(pressed);
        QVERIFY2(shown->isVisible(), qPrintable(QKeySequence(pressed).toString()));
    }
}

void TestAccessibility::rowButtonsTellCountAndChoice()
{
    TForm1 &f = *m_play->form;
    m_play->typeCounts("1", "5", "22");
    m_play->click("Button1");
    m_play->click("ToolButton1");
    const auto description = [](QWidget *w) {
        return accessible(w)->text(QAccessible::Description);
    };
    QCOMPARE(description(f.P1), QStringLiteral("1 фишка"));
    QCOMPARE(description(f.P2), QStringLiteral("5 фишек"));
    QCOMPARE(description(f.P3), QStringLiteral("22 фишки"));
    QVERIFY(!accessible(f.P2)->state().checked);
    QVERIFY(accessible(f.P2)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    accessible(f.P2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(f.GroupBox4->isVisible()); // as a click
    QVERIFY(accessible(f.P2)->state().checked);
    QVERIFY(accessible(f.P2)->state().checkable);
    QVERIFY(!accessible(f.P1)->state().checked);
    QCOMPARE(description(f.P2), QStringLiteral("5 фишек, выбран"));

    // A move lets the row go and changes its count.
    m_play->type(m_play->spinInput(), QStringLiteral("2"));
    m_play->click("BitBtn2");
    m_play->click("Button3");
    QTRY_COMPARE(description(f.P2), QStringLiteral("3 фишки"));
    QVERIFY(!accessible(f.P2)->state().checked);
}

void TestAccessibility::takeBoxReportsWhatItShows()
{
    TForm1 &f = *m_play->form;
    QAccessibleValueInterface *value = accessible(f.SpinEdit2)->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 1);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 1000);
    f.GroupBox4->show();
    PlayFixture::type(f.SpinEdit2, QStringLiteral("2"));
    QCOMPARE(value->currentValue().toInt(), 2);
    // Typed past the greatest value, it shows it until the focus leaves.
    PlayFixture::type(f.SpinEdit2, QStringLiteral("5000"));
    QCOMPARE(value->currentValue().toInt(), 5000);
    f.BitBtn2->setFocus();
    QCOMPARE(value->currentValue().toInt(), 1000);
    PlayFixture::type(f.SpinEdit2, QStringLiteral("-"));
    QVERIFY(!value->currentValue().isValid());
    // A number set from outside is typed into the box.
    value->setCurrentValue(7.0);
    QCOMPARE(f.SpinEdit2->text(), QStringLiteral("7"));
    QCOMPARE(value->currentValue().toInt(), 7);
}

void TestAccessibility::boardReadsWhatItShows()
{
    TForm1 &f = *m_play->form;
    QCOMPARE(board(), QString());
    m_play->click("ToolButton1");
    QTRY_COMPARE(board(), QStringLiteral("1 ряд: 4\n2 ряд: 5\n3 ряд: 6\n"
                                         "Гюф   !   Из какого ряда берешь?"));
    QAccessibleTextInterface *text = accessible(f.Canvas)->textInterface();
    QCOMPARE(text->characterCount(), int(board().size()));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(12, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("2 ряд: 5\n"));
    // A line sits where its text is drawn.
    const QRect line = text->characterRect(10);
    QCOMPARE(f.Canvas->mapFromGlobal(line.topLeft()), QPoint(50, 104));
    QCOMPARE(text->offsetAtPoint(f.Canvas->mapToGlobal(QPoint(52, 106))), 9);

    // "режим игры" clears the board.
    m_play->click("ToolButton3");
    QTRY_COMPARE(board(), QString());
}

void TestAccessibility::boardReadsMessagesAndResult()
{
    // The events that carry these reach the bus only, where the robustness
    // test checks them; offscreen there is no accessibility bridge.
    m_play->typeCounts("0", "0", "2");
    m_play->click("Button1");
    m_play->click("ToolButton1");
    m_play->click("P1");
    QCOMPARE(board().split(u'\n').last(), QStringLiteral("В ЭТОМ РЯДУ ФИШЕК НЕТ"));
    m_play->click("P3");
    QVERIFY(!board().contains(u"ФИШЕК НЕТ"));
    m_play->type(m_play->spinInput(), QStringLiteral("3"));
    m_play->click("BitBtn2");
    QCOMPARE(board().split(u'\n').last(), QStringLiteral("В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ"));
    m_play->type(m_play->spinInput(), QStringLiteral("2"));
    m_play->click("BitBtn2");
    m_play->click("Button3");
    QCOMPARE(board(), QStringLiteral("1 ряд: 0\n2 ряд: 0\n3 ряд: 0\nВЫ ВЫИГРАЛИ!!!"));
}

void TestAccessibility::gameAgainstComputerByKeys()
{
    TForm1 &f = *m_play->form;
    // Mode: against the computer, the player first.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("режим игры")));
    key(Qt::Key_Space);
    QVERIFY(f.Panel1->isVisible());
    QVERIFY(tabTo(QAccessible::RadioButton, QStringLiteral("Два игрока")));
    key(Qt::Key_Down); // the arrows move within the group, Space chooses
    QCOMPARE(focus(), f.RadioButton2);
    key(Qt::Key_Space);
    QVERIFY(f.RadioButton2->isChecked());
    QVERIFY(tabTo(QAccessible::RadioButton, QStringLiteral("Игрок")));
    key(Qt::Key_Space);
    QCOMPARE(f.State.Turn, zufra::TTurn::turnHuman);
    key(Qt::Key_Return); // on a radio button Enter is the panel's OK
    QVERIFY(!f.GroupBox3->isEnabled());
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("Закрыть")));
    key(Qt::Key_Space);
    QVERIFY(!f.Panel1->isVisible());
    QCOMPARE(focus(), f.ToolButton3); // back where the panel was opened

    // Counts 3, 5, 7 and a name.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("количество фишек")));
    key(Qt::Key_Enter);
    for (const auto &[edit, digits] :
         {std::pair{"фишек в 1 ряду", "3"}, {"фишек в 2 ряду", "5"}, {"фишек в 3 ряду", "7"}}) {
        QVERIFY(tabTo(QAccessible::EditableText, QString::fromUtf8(edit)));
        typeDigits(QString::fromLatin1(digits));
    }
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("ОК")));
    key(Qt::Key_Space);
    QVERIFY(!f.Panel2->isVisible());
    QCOMPARE(focus(), f.ToolButton4);
    m_play->dialogs.answers = {{true, QStringLiteral("Ая")}};
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("регистрация")));
    key(Qt::Key_Space);
    QCOMPARE(f.State.HumanName, std::string("Ая"));

    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("игра")));
    key(Qt::Key_Space);
    QTRY_VERIFY(board().startsWith(QStringLiteral("1 ряд: 3\n2 ряд: 5\n3 ряд: 7")));
    QCOMPARE(playByKeys(), QStringLiteral("ВЫ ВЫИГРАЛИ!!!"));
    QCOMPARE(f.State.Rows, (zufra::RowCounts{0, 0, 0}));
    // After the win, a new game; the edits hold no chip, so it asks for
    // counts, and the focus is in the first edit, its text selected.
    QCOMPARE(focus(), f.ToolButton1);
    key(Qt::Key_Space);
    QVERIFY(f.Panel2->isVisible());
    QCOMPARE(focus(), f.Editncol1);
    for (const char *digits : {"1", "2", "3"}) {
        typeDigits(QString::fromLatin1(digits));
        key(Qt::Key_Tab); // the next edit, its text selected; then the toolbar
    }
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("ОК")));
    key(Qt::Key_Space);
    QCOMPARE(f.State.StartCounts, (zufra::RowCounts{1, 2, 3}));
    // Back to "игра", which opened the panel; the loser, the computer, begins.
    QCOMPARE(focus(), f.ToolButton1);
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.Button3);
    QCOMPARE(nameOf(f.Button3), QStringLiteral("БЕРЕТ КОМПЬЮТЕР"));
    QTRY_VERIFY(board().startsWith(QStringLiteral("1 ряд: 1\n2 ряд: 2\n3 ряд: 3")));
}

void TestAccessibility::twoPlayerGameByKeys()
{
    TForm1 &f = *m_play->form;
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("режим игры")));
    key(Qt::Key_Space);
    QVERIFY(tabTo(QAccessible::RadioButton, QStringLiteral("Два игрока")));
    key(Qt::Key_Space);
    QVERIFY(!f.State.VsComputer);
    QVERIFY(tabTo(QAccessible::RadioButton, QStringLiteral("1 Игрок")));
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    QCOMPARE(f.State.Turn, zufra::TTurn::turnSecondPlayer);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("OK")));
    key(Qt::Key_Space);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("Закрыть")));
    key(Qt::Key_Space);
    QCOMPARE(focus(), f.ToolButton3);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("игра")));
    key(Qt::Key_Space);
    // The second player begins on 4, 5, 6 and, playing well, wins.
    QTRY_VERIFY(board().startsWith(QStringLiteral("1 ряд: 4\n2 ряд: 5\n3 ряд: 6")));
    QCOMPARE(playByKeys(), QStringLiteral("ВЫИГРАЛ 2 ИГРОК!!!"));
    QCOMPARE(focus(), f.ToolButton1);
}

void TestAccessibility::chipCountRefusalByKeys()
{
    TForm1 &f = *m_play->form;
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("количество фишек")));
    key(Qt::Key_Space);
    // Tab enters the panel at its "ОК", then the edits in turn.
    for (const char *digits : {"2", "3", "1"}) {
        QVERIFY(tabTo(QAccessible::EditableText,
                      [](const QString &name) { return name.startsWith(u"фишек в "); }));
        const QWidget *edit = focus();
        typeDigits(QString::fromLatin1(digits));
        key(Qt::Key_Tab);
        QVERIFY(focus() != edit);
    }
    // Enter on the focused "ОК" clicks it.
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("ОК")));
    key(Qt::Key_Return);
    QCOMPARE(m_play->dialogs.takeShown(),
             QStringList{QStringLiteral("error: ") + QString::fromUtf8(zufra::kCountsOutOfOrder)});
    QCOMPARE(focus(), f.Editncol3);
    QCOMPARE(f.Editncol3->text(), QString());
    typeDigits(QStringLiteral("9"));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focus(), f.Button1);
    key(Qt::Key_Space);
    QVERIFY(!f.Panel2->isVisible());
    QCOMPARE(f.State.StartCounts, (zufra::RowCounts{2, 3, 9}));
}

void TestAccessibility::restoreByKeys()
{
    TForm1 &f = *m_play->form;
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("подсказка")));
    key(Qt::Key_Space);
    QVERIFY(f.Panel3->isVisible() && f.Memo2->isVisible());
    QVERIFY(tabTo(QAccessible::EditableText, QStringLiteral("таблица")));
    key(Qt::Key_Tab); // Tab leaves the memo and types nothing into it
    QCOMPARE(focus(), f.Button4);
    QVERIFY(!m_play->losingTable().join(u'\n').contains(u'\t'));
    key(Qt::Key_Space);
    QCOMPARE(m_play->dialogs.takeShown().size(), 1);
    // The restore button has hidden itself; the focus goes to "НЕТ", the
    // answer that changes nothing, never to "ДА". The report lies under the
    // question.
    QVERIFY(f.Memo7->isVisible());
    QCOMPARE(focus(), f.Button6);
    QCOMPARE(tabRound().contains(f.Memo2), false);
    QVERIFY(tabTo(QAccessible::Button, QStringLiteral("НЕТ")));
    key(Qt::Key_Space);
    QVERIFY(!f.Memo7->isVisible() && f.Button4->isVisible());
    QVERIFY(focus() && focus()->isVisible());
    QVERIFY(tabRound().contains(f.Memo2));
}

void TestAccessibility::helpWindowMemos()
{
    Tobigr help;
    QCOMPARE(nameOf(help.Memo1), QStringLiteral("правила игры"));
    QCOMPARE(nameOf(help.Memo2), QStringLiteral("о программе"));
    QVERIFY(help.Memo1->tabChangesFocus());
    QCOMPARE(accessible(&help)->text(QAccessible::Name), QStringLiteral("об игре"));
    QCOMPARE(accessible(&help)->role(), QAccessible::Window);
}

void TestAccessibility::helpWindowKeys_data()
{
    QTest::addColumn<int>("memo"); // which view shows: 1 the rules, 2 the information
    QTest::addColumn<int>("modifiers");
    QTest::newRow("rules, Tab") << 1 << int(Qt::NoModifier);
    QTest::newRow("rules, Shift+Tab") << 1 << int(Qt::ShiftModifier);
    QTest::newRow("information, Tab") << 2 << int(Qt::NoModifier);
    QTest::newRow("information, Shift+Tab") << 2 << int(Qt::ShiftModifier);
}

void TestAccessibility::helpWindowKeys()
{
    QFETCH(int, memo);
    QFETCH(int, modifiers);
    Tobigr help;
    Memo *shown = memo == 1 ? help.Memo1 : help.Memo2;
    (memo == 1 ? help.Memo2 : help.Memo1)->hide();
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    shown->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), shown);
    const QStringList before = shown->lines();

    // Tab leaves the memo, types nothing, and comes back to it.
    QTest::keyClick(help.windowHandle(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), &help);
    QTest::keyClick(help.windowHandle(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), shown);
    QCOMPARE(shown->lines(), before);

    // Escape closes it as the close button does: hidden, not destroyed.
    QTest::keyClick(help.windowHandle(), Qt::Key_Escape);
    QVERIFY(help.isHidden());
    QCOMPARE(shown->lines(), before);
}

void TestAccessibility::toolbarIsTheWindows()
{
    TForm1 &f = *m_play->form;
    QAccessibleInterface *window = accessible(&f);
    QAccessibleInterface *band = accessible(f.ControlBar1);
    QAccessibleInterface *board = accessible(f.Canvas);
    QCOMPARE(band->parent()->object(), &f);
    QVERIFY(window->indexOfChild(band) >= 0);
    QCOMPARE(window->child(window->indexOfChild(band))->object(), f.ControlBar1);
    // Before the board, as it lies above it.
    QCOMPARE(window->indexOfChild(band) + 1, window->indexOfChild(board));
    QCOMPARE(board->indexOfChild(band), -1);
    for (int i = 0; i < board->childCount(); ++i) {
        QCOMPARE(board->child(i)->parent()->object(), f.Canvas);
        QVERIFY(board->child(i)->object() != f.ControlBar1);
    }
    // Every child of the window knows its place.
    for (int i = 0; i < window->childCount(); ++i)
        QCOMPARE(window->indexOfChild(window->child(i)), i);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
