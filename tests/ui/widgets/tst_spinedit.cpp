// The take box's spin edit: what typing, pasting, stepping and leaving it do
// to its text.
#include "ui/widgets/spinedit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

// How a step is asked for.
enum class Step { Key, ArrowClick, Wheel };

// Drives a SpinEdit with key, mouse, wheel, clipboard and focus events, then compares its text
// with what is expected. Qt Test calls init() before each test function and each of its data rows
// and cleanup() after, so each row starts with a new window, the range 1 to 1000 and the focus in
// the box. A slot ending in _data fills the table that the slot of the same name reads with
// QFETCH. Two rules run through the tables: the range is not applied while the box keeps the
// focus, and a step or leaving the box for another control brings a number into it.
class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAtOne();
    void typing_data();
    void typing();
    void pasteKeepsAnyText_data();
    void pasteKeepsAnyText();
    void pasteKeepsOneLine_data();
    void pasteKeepsOneLine();
    void stepping_data();
    void stepping();
    void arrowButtons();
    void everyStepIsOne_data();
    void everyStepIsOne();
    void menuBar_data();
    void menuBar();
    void leaving_data();
    void leaving();
    void anotherWindowTakingFocusChangesNothing();

private:
    // The three raw pointers are children of m_window and die with it. Between cleanup() and the
    // next init() they dangle, so only test functions may use them.
    SpinEdit *m_spin = nullptr;
    QLineEdit *m_other = nullptr;
    QMenuBar *m_menuBar = nullptr;
    std::unique_ptr<QWidget> m_window;
};

void TestSpinEdit::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_spin = new SpinEdit(m_window.get());
    m_spin->setRange(1, 1000);
    m_other = new QLineEdit(m_window.get());
    m_menuBar = new QMenuBar(m_window.get());
    m_menuBar->addMenu(QStringLiteral("справка"))->addAction(QStringLiteral("об игре"));
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_spin);
    layout->addWidget(m_other);
    m_window->show();
    // Qt names a focus widget only within the active window, so the window must be active before
    // the box is given the focus. When a check here fails, Qt Test does not run the test function.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_spin->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_spin);
}

void TestSpinEdit::cleanup()
{
    m_window.reset();
}

void TestSpinEdit::startsAtOne()
{
    // A box of its own, since init() has already called setRange() on m_spin: the limits 1 and
    // 1000 must come from the constructor.
    SpinEdit fresh;
    QCOMPARE(fresh.text(), QStringLiteral("1"));
    QCOMPARE(fresh.value(), 1);
    QCOMPARE(fresh.minValue(), 1);
    QCOMPARE(fresh.maxValue(), 1000);
}

void TestSpinEdit::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // The separator comes from the default locale, so the row types "1.5" or "1,5" as the locale
    // has it.
    const QString point = QLocale().decimalPoint();
    QTest::newRow("digits") << "250"
                            << "250";
    // Characters are judged one by one, not the number they make: "+-5" is no number and still
    // stays.
    QTest::newRow("signs") << "+-5"
                           << "+-5";
    const QString decimal = "1" + point + "5";
    QTest::newRow("decimal separator") << decimal << decimal;
    QTest::newRow("letters refused") << "1a2b"
                                     << "12";
    QTest::newRow("blank refused") << "1 2"
                                   << "12";
    QTest::newRow("other signs refused") << "7*/="
                                         << "7";
    QTest::newRow("beyond the range while typing") << "5000"
                                                   << "5000";
}

void TestSpinEdit::typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Emptied first, or the 1 that the box starts with would be part of the compared text.
    m_spin->setText(QString());
    QTest::keyClicks(m_spin, typed);
    QCOMPARE(m_spin->text(), shown);
}

// The filter seen in typing() acts on keys only. Letters and blanks that it refuses there stay
// when they come from the clipboard.
void TestSpinEdit::pasteKeepsAnyText_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::newRow("letters") << "abc";
    QTest::newRow("blanks and digits") << " 12 ";
    QTest::newRow("Cyrillic") << "пять";
}

void TestSpinEdit::pasteKeepsAnyText()
{
    QFETCH(QString, pasted);
    QApplication::clipboard()->setText(pasted);
    m_spin->setText(QString());
    QTest::keySequence(m_spin, QKeySequence::Paste);
    QCOMPARE(m_spin->text(), pasted);
}

void TestSpinEdit::pasteKeepsOneLine_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::newRow("line feed") << "6\n";
    // The part after the break is dropped, not joined on: the box shows 6, not 67.
    QTest::newRow("CR LF and more") << "6\r\n7";
    QTest::newRow("paragraph separator") << "6" + QString(QChar::ParagraphSeparator);
    // Built from a QString and a QChar because a QString can hold a NUL, while a plain literal
    // would be read only up to it. The text is three characters long, and the last 0 must not turn
    // the 6 into 60.
    QTest::newRow("NUL") << QString("6") + QChar(0) + "0";
}

// A count pasted with a line break is the count before it, as in a one-line
// box.
void TestSpinEdit::pasteKeepsOneLine()
{
    QFETCH(QString, pasted);
    QApplication::clipboard()->setText(pasted);
    m_spin->setText(QString());
    QTest::keySequence(m_spin, QKeySequence::Paste);
    QCOMPARE(m_spin->text(), QStringLiteral("6"));
    QCOMPARE(m_spin->number(), 6);
}

void TestSpinEdit::stepping_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");

    QTest::newRow("up") << "5" << int(Qt::Key_Up) << "6";
    QTest::newRow("down") << "5" << int(Qt::Key_Down) << "4";
    QTest::newRow("up at the top") << "1000" << int(Qt::Key_Up) << "1000";
    QTest::newRow("down at the bottom") << "1" << int(Qt::Key_Down) << "1";
    // The step is taken first and its result brought into the range: 5000 - 1 = 4999 becomes 1000.
    // The other order would give 999. Likewise the next row: -5 + 1 = -4 becomes 1, not 2.
    QTest::newRow("down from above the range") << "5000" << int(Qt::Key_Down) << "1000";
    QTest::newRow("up from below the range") << "-5" << int(Qt::Key_Up) << "1";
    // Text that does not read as a whole number steps as if it were 1, so Up gives 1 + 1 = 2. In
    // the "abc" row Down gives 1 - 1 = 0, which the range lifts back to 1.
    QTest::newRow("empty counts as 1") << "" << int(Qt::Key_Up) << "2";
    QTest::newRow("lone sign counts as 1") << "-" << int(Qt::Key_Up) << "2";
    QTest::newRow("decimal counts as 1") << "7.5" << int(Qt::Key_Up) << "2";
    QTest::newRow("pasted text counts as 1") << "abc" << int(Qt::Key_Down) << "1";
    // Blanks in front do not spoil the number, and the step writes the text anew without them: "
    // 9" becomes "10".
    QTest::newRow("leading blanks are a number") << "  9" << int(Qt::Key_Up) << "10";
    QTest::newRow("page keys do not step") << "5" << int(Qt::Key_PageUp) << "5";
}

void TestSpinEdit::stepping()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QString, after);
    m_spin->setText(before);
    QTest::keyClick(m_spin, Qt::Key(key));
    QCOMPARE(m_spin->text(), after);
}

void TestSpinEdit::arrowButtons()
{
    // The arrows stand at the right end, the up arrow in the upper half.
    const QPoint up(m_spin->width() - 5, m_spin->height() / 4);
    // The product is taken before the division. In whole numbers 3 / 4 alone is 0, which would put
    // the click at the top edge, on the up arrow.
    const QPoint down(m_spin->width() - 5, m_spin->height() * 3 / 4);
    m_spin->setText(QStringLiteral("10"));
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, up);
    QCOMPARE(m_spin->text(), QStringLiteral("11"));
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, down);
    // Two clicks, from 11 over 10 to 9, so a click that follows another at once counts as a step
    // of its own.
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, down);
    QCOMPARE(m_spin->text(), QStringLiteral("9"));
    m_spin->setText(QStringLiteral("1000"));
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, up);
    QCOMPARE(m_spin->text(), QStringLiteral("1000"));
}

void TestSpinEdit::everyStepIsOne_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after"); // from 5

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+Up") << Step::Key << true << ctrl << "6";
    QTest::newRow("Ctrl+Down") << Step::Key << false << ctrl << "4";
    QTest::newRow("Shift+Up") << Step::Key << true << int(Qt::ShiftModifier) << "6";
    QTest::newRow("Ctrl+click on the up arrow") << Step::ArrowClick << true << ctrl << "6";
    QTest::newRow("Ctrl+click on the down arrow") << Step::ArrowClick << false << ctrl << "4";
    // The wheel does not step at all: all three wheel rows expect the 5 they start from, though
    // the box has the focus.
    QTest::newRow("wheel up") << Step::Wheel << true << 0 << "5";
    QTest::newRow("wheel down") << Step::Wheel << false << 0 << "5";
    QTest::newRow("Ctrl+wheel up") << Step::Wheel << true << ctrl << "5";
}

void TestSpinEdit::everyStepIsOne()
{
    QFETCH(Step, step);
    QFETCH(bool, up);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    m_spin->setText(QStringLiteral("5"));
    switch (step) {
    case Step::Key:
        QTest::keyClick(m_spin, up ? Qt::Key_Up : Qt::Key_Down, mods);
        break;
    case Step::ArrowClick: {
        const QPoint at(m_spin->width() - 5, m_spin->height() * (up ? 1 : 3) / 4);
        QTest::mouseClick(m_spin, Qt::LeftButton, mods, at);
        break;
    }
    case Step::Wheel: {
        const QPointF at(m_spin->width() / 2.0, m_spin->height() / 2.0);
        // An angle delta of 120 is one notch of a common wheel, positive when turned away from the
        // user. The pixel delta stays null, as with a plain mouse.
        QWheelEvent wheel(at, m_spin->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
        // sendEvent() returns only after the event is handled and does not take ownership, so an
        // event on the stack will do and the text can be compared at once.
        QApplication::sendEvent(m_spin, &wheel);
        break;
    }
    }
    QCOMPARE(m_spin->text(), after);
}

// A tap of Alt lends the focus to the menu bar; that is no leaving of the box.
// Going on from the menu bar to another control is.
void TestSpinEdit::menuBar_data()
{
    QTest::addColumn<bool>("thenOtherControl");
    QTest::addColumn<QString>("left");
    QTest::newRow("Alt tapped and Escape back") << false << "5000";
    QTest::newRow("Alt tapped, then a click on another control") << true << "1000";
}

void TestSpinEdit::menuBar()
{
    QFETCH(bool, thenOtherControl);
    QFETCH(QString, left);
    m_spin->setText(QStringLiteral("5000"));
    // keyClick() sends the press and the release with no other key between them, which makes it a
    // tap of Alt.
    QTest::keyClick(m_spin, Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), m_menuBar);
    // 5000 is above the top, so finding it unchanged shows that the move to the menu bar did not
    // apply the range.
    QCOMPARE(m_spin->text(), QStringLiteral("5000"));
    if (thenOtherControl) {
        QTest::mouseClick(m_other, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), m_other);
    } else {
        // The key goes to the menu bar, which holds the focus now, and Escape hands the focus back
        // to the box.
        QTest::keyClick(m_menuBar, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), m_spin);
    }
    QCOMPARE(m_spin->text(), left);

    // Back in the box after the menu bar, leaving it works as before.
    m_spin->setFocus(Qt::MouseFocusReason);
    // The rows above end with 5000 or 1000, so the 1 expected below can only come from this 0
    // being brought into the range.
    m_spin->setText(QStringLiteral("0"));
    m_other->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_spin->text(), QStringLiteral("1"));
}

void TestSpinEdit::leaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");

    QTest::newRow("in range stays") << "7"
                                    << "7";
    QTest::newRow("above becomes the top") << "5000"
                                           << "1000";
    QTest::newRow("zero becomes the bottom") << "0"
                                             << "1";
    QTest::newRow("negative becomes the bottom") << "-3"
                                                 << "1";
    // In this and the next three rows the text is no whole number. Leaving does not replace it by
    // 1, though a step would count it as 1.
    QTest::newRow("empty stays") << ""
                                 << "";
    QTest::newRow("lone sign stays") << "-"
                                     << "-";
    QTest::newRow("decimal stays") << "1.5"
                                   << "1.5";
    QTest::newRow("pasted text stays") << "abc"
                                       << "abc";
    // A leading $ marks hexadecimal: $FFFF is 65535, above the range, and becomes 1000.
    QTest::newRow("hexadecimal is a number") << "$FFFF"
                                             << "1000";
    // The largest signed 32-bit number is 2147483647. A longer one does not read as a number, so
    // it stays as typed and does not become 1000.
    QTest::newRow("out of 32 bits stays") << "99999999999"
                                          << "99999999999";
}

void TestSpinEdit::leaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    m_spin->setText(typed);
    QCOMPARE(m_spin->text(), typed); // nothing changes while it has the focus
    m_other->setFocus(Qt::TabFocusReason);
    // Guards the rows whose text stays: without a real move of the focus they would pass with
    // nothing tested.
    QCOMPARE(QApplication::focusWidget(), m_other);
    QCOMPARE(m_spin->text(), left);
}

void TestSpinEdit::anotherWindowTakingFocusChangesNothing()
{
    m_spin->setText(QStringLiteral("5000"));
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes from the window system and may take a while. Without the wait the text
    // could be compared before the box's window had lost it.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(m_spin->text(), QStringLiteral("5000"));
}

// Expands to a main() that creates the QApplication and runs the slots. The .moc include after it
// is needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
