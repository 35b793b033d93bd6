// The program's real dialogs, answered the way a user answers them: a timer
// finds the modal dialog once it is up, reads it and clicks its buttons.
#include "ui/app/programwindows.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

// What a dialog showed.
struct Seen {
    QString title;
    QString text; // a message box's text, an input box's prompt
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answerer lists only visible buttons here, with "&" removed, while question() stores the
    // captions as they are. The order is that of the lookup, not the order on screen.
    QStringList buttons;
    QString value; // an input box's text when it opened
};

// Ok and Cancel are clicked as standard buttons, whatever their captions. Escape is sent as a key.
// Cancel given to a box without such a button closes the box instead.
enum class Answer { Ok, Cancel, Escape };

// Records each focus that the watched controls take, with the edit's text
// at that moment, and runs onHide as a box it filters hides.
class FocusSpy : public QObject {
public:
    // The spy keeps a reference to the caller's list, so the list must outlive it. Only the
    // controls passed here are watched from the start; a box whose hiding matters is added later,
    // by installing the spy on it as an event filter.
    FocusSpy(QStringList &focused, QList<QWidget *> watched) : m_focused(focused)
    {
        for (QWidget *widget : watched)
            widget->installEventFilter(this);
    }

    // Runs at most once for each time it is set, since the filter empties it before calling it.
    std::function<void()> onHide;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The text is read while the focus arrives, so the entry tells whether the edit was
            // changed before or after it took the focus: an edit holding "0" gives "edit: 0", and
            // one already cleared gives "edit: ".
            if (auto *edit = qobject_cast<QLineEdit *>(object))
                m_focused << QStringLiteral("edit: ") + edit->text();
            else if (auto *button = qobject_cast<QPushButton *>(object))
                m_focused << QStringLiteral("button: ") + button->text();
        } else if (event->type() == QEvent::Hide && onHide) {
            // The member is emptied first and the taken function then called. The callback may
            // process events, and a second Hide delivered meanwhile finds nothing to run. The
            // function being run stays alive as the temporary that exchange returned.
            std::exchange(onHide, {})();
        }
        // The spy only observes: returning false lets the event go on to its widget, so focus and
        // hiding work as usual.
        return false;
    }

private:
    QStringList &m_focused;
};

// Answers every modal dialog that opens while it lives, one after the other,
// with the same answer; an input box gets typed (or pasted) before OK.
class Answerer {
public:
    // Build this before the call that opens the dialog. That call blocks until the dialog closes,
    // and only the timer, fired by the dialog's own event loop, can answer it.
    Answerer(Answer answer, QString typed = {}, bool paste = false)
        : m_answer(answer), m_typed(std::move(typed)), m_paste(paste)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    QList<Seen> seen;

private:
    void poll()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        // A dialog may still be the active modal one at the next tick, so the mark on it prevents
        // a second answer. A new dialog has no such property, which reads as false, and so gets
        // its own answer and its own entry in seen.
        if (dialog == nullptr || !dialog->isVisible() || dialog->property("answered").toBool())
            return;
        // Marked before any key or click is sent, because these can run handlers and event loops
        // in which this timer fires again.
        dialog->setProperty("answered", true);
        Seen what;
        what.title = dialog->windowTitle();
        // The search goes through all descendants and also finds buttons that are not displayed,
        // hence the visibility test. Removing "&" drops the mnemonic mark, so "&OK" is recorded as
        // "OK".
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                what.buttons << button->text().remove(QLatin1Char('&'));
        }
        // Everything is read before the answer is given, since the dialog may be gone afterwards.
        // For a dialog of another kind, the text, icon and value keep their defaults.
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            what.text = box->text();
            what.icon = box->icon();
        } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            what.text = input->labelText();
            what.value = input->textValue();
        }
        seen << what;

        auto *edit = dialog->findChild<QLineEdit *>();
        if (m_answer == Answer::Escape) {
            // An input box gets Escape through its edit, where a user's key would arrive. The edit
            // leaves the key unhandled and it passes up to the dialog. A message box has no edit
            // and gets the key itself.
            QTest::keyClick(edit != nullptr ? static_cast<QWidget *>(edit) : dialog,
                            Qt::Key_Escape);
            return;
        }
        // With Cancel the edit is left alone, and Escape has returned already, so the typed text
        // of such rows never reaches the box.
        if (edit != nullptr && m_answer == Answer::Ok) {
            // The box opens with a default text. Selecting and deleting it first makes the result
            // exactly what is typed, and with an empty typed text it leaves the box empty.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            if (m_paste) {
                // Going through the clipboard puts line breaks and NULs through the edit's own
                // paste handling, which single key clicks would not do.
                QApplication::clipboard()->setText(m_typed);
                QTest::keySequence(edit, QKeySequence::Paste);
            } else {
                QTest::keyClicks(edit, m_typed);
            }
        }
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QAbstractButton *target = nullptr;
        // The lookup goes by role, not by caption, so it finds Cancel under the caption "Отмена"
        // too.
        if (buttons != nullptr)
            target = buttons->button(m_answer == Answer::Ok ? QDialogButtonBox::Ok
                                                            : QDialogButtonBox::Cancel);
        // Without the wanted button the dialog is closed, so that the blocked call returns and the
        // test can go on to its checks.
        if (target == nullptr) {
            dialog->close();
            return;
        }
        QTest::mouseClick(target, Qt::LeftButton);
    }

    Answer m_answer;
    QString m_typed;
    bool m_paste;
    QTimer m_timer;
};

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void messageBoxes_data();
    void messageBoxes();
    void inputBox_data();
    void inputBox();
    void registrationCancelled();
    void registrationPasted();
    void question_data();
    void question();
    void keysReachTheBoxAfterTheBlockedWindowTookFocus_data();
    void keysReachTheBoxAfterTheBlockedWindowTookFocus();
    void closingStepComesBeforeTheWindowIsActiveAgain_data();
    void closingStepComesBeforeTheWindowIsActiveAgain();
};

void TestDialogs::messageBoxes_data()
{
    QTest::addColumn<int>("which"); // 0 failure, 1 error, 2 warning, 3 message
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");

    QTest::newRow("failure box: a full stop, the program's title")
        << 0 << "'5 ' is not a valid integer value"
        << "Зуфра"
        << "'5 ' is not a valid integer value." << int(QMessageBox::Critical);
    QTest::newRow("failure box of a file")
        << 0 << "Cannot create file pdsk.txt"
        << "Зуфра"
        << "Cannot create file pdsk.txt." << int(QMessageBox::Critical);
    QTest::newRow("error box, the text as it is")
        << 1 << "нет ввода числа!"
        << "Ошибка"
        << "нет ввода числа!" << int(QMessageBox::Critical);
    QTest::newRow("warning box")
        << 2 << "Вы на самом деле хотите вернуть начальные проигрышные позиции в игре?"
        << "Предупреждение"
        << "Вы на самом деле хотите вернуть начальные проигрышные позиции в игре?"
        << int(QMessageBox::Warning);
    QTest::newRow("plain message") << 3 << "зарегистрируйтесь"
                                   << "Зуфра"
                                   << "зарегистрируйтесь" << int(QMessageBox::NoIcon);
}

void TestDialogs::messageBoxes()
{
    QFETCH(int, which);
    QFETCH(QString, given);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);

    // The owner is never shown here. The tests about focus, further down, show and activate
    // theirs.
    QWidget owner;
    QtDialogs dialogs(&owner);
    Answerer answerer(Answer::Ok);
    switch (which) {
    case 0:
        dialogs.failureBox(given);
        break;
    case 1:
        dialogs.messageDlg(given, Dialogs::Kind::Error);
        break;
    case 2:
        dialogs.messageDlg(given, Dialogs::Kind::Warning);
        break;
    default:
        dialogs.showMessage(given);
        break;
    }
    // Exactly one box may open: a second one would be answered as well and would make this 2.
    QCOMPARE(answerer.seen.size(), 1);
    const Seen &seen = answerer.seen.first();
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), icon);
    // The whole list is compared, so an additional visible button fails the test too.
    QCOMPARE(seen.buttons, QStringList{"OK"});
}

void TestDialogs::inputBox_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("result");

    // The trailing blanks are part of the expected result: the text must come back untrimmed.
    QTest::newRow("OK gives the text") << Answer::Ok << "Petya   " << false << "Petya   ";
    // The box is one line: a paste keeps what comes before its first break.
    QTest::newRow("pasted name and a break") << Answer::Ok << "Вася\n" << true << "Вася";
    QTest::newRow("pasted two lines") << Answer::Ok << "Вася\r\nПетя" << true << "Вася";
    // The text is joined from pieces because a plain literal would end at the NUL. As with a line
    // break, only the part before it is expected.
    QTest::newRow("pasted NUL") << Answer::Ok << QString("Ва") + QChar(0) + "ся" << true << "Ва";
    // An emptied box confirmed with OK differs from a cancelled one: the first gives the empty
    // text, the second the default.
    QTest::newRow("OK on an emptied box gives the empty text") << Answer::Ok << "" << false << "";
    QTest::newRow("Cancel gives the default") << Answer::Cancel << "Petya" << false << "Гюф   ";
    QTest::newRow("Escape gives the default") << Answer::Escape << "Petya" << false << "Гюф   ";
}

void TestDialogs::inputBox()
{
    QFETCH(Answer, answer);
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QString, result);

    QWidget owner;
    QtDialogs dialogs(&owner);
    Answerer answerer(answer, typed, paste);
    const QString given = dialogs.inputBox(QStringLiteral("регистрация"),
                                           QStringLiteral("Введите имя"), QStringLiteral("Гюф   "));
    QCOMPARE(given, result);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QStringLiteral("регистрация"));
    QCOMPARE(answerer.seen.first().text, QStringLiteral("Введите имя"));
    QCOMPARE(answerer.seen.first().value, QStringLiteral("Гюф   "));
    QCOMPARE(answerer.seen.first().buttons, (QStringList{"OK", "Отмена"}));
}

// "регистрация" asks again while a name is empty: cancelling keeps the
// default names, so it ends after one box per name.
void TestDialogs::registrationCancelled()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // Relative file names now lead into an empty temporary folder, not into the folder the test
    // was started from.
    QVERIFY(QDir::setCurrent(folder.path()));
    {
        // The block destroys the windows while the temporary folder is still the current one. Only
        // then is the previous folder restored.
        ProgramWindows windows;
        windows.Form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.Form1));
        Answerer answerer(Answer::Cancel);
        // The click returns only after the button's handler has finished, dialogs included, so the
        // checks below can follow directly.
        QTest::mouseClick(windows.Form1.ToolButton5, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1); // against the computer: the human's name only
        QCOMPARE(answerer.seen.first().title, QStringLiteral("регистрация"));
        QCOMPARE(answerer.seen.first().value, QStringLiteral("Гюф"));
        QCOMPARE(QString::fromStdString(windows.Form1.State.HumanName), QStringLiteral("Гюф"));
        QCOMPARE(windows.Form1.Label5->caption(), QStringLiteral("Гюф"));
    }
    QVERIFY(QDir::setCurrent(previous));
}

// A name pasted with a line break into "регистрация" is the name before it.
void TestDialogs::registrationPasted()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    {
        ProgramWindows windows;
        windows.Form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.Form1));
        Answerer answerer(Answer::Ok, QStringLiteral("Вася\r\n"), true);
        QTest::mouseClick(windows.Form1.ToolButton5, Qt::LeftButton);
        // One box is enough, because the name left after the paste is not empty and is not asked
        // for again.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(QString::fromStdString(windows.Form1.State.HumanName), QStringLiteral("Вася"));
        QCOMPARE(windows.Form1.Label5->caption(), QStringLiteral("Вася"));
    }
    QVERIFY(QDir::setCurrent(previous));
}

void TestDialogs::question_data()
{
    QTest::addColumn<QString>("answer"); // a key, or the caption of the button clicked
    QTest::addColumn<bool>("result");
    QTest::newRow("Enter takes the default, \"Нет\"") << "Enter" << false;
    QTest::newRow("Escape is \"Нет\"") << "Escape" << false;
    QTest::newRow("\"Нет\" clicked") << "Нет" << false;
    QTest::newRow("\"Да\" clicked") << "Да" << true;
}

void TestDialogs::question()
{
    QFETCH(QString, answer);
    QFETCH(bool, result);

    QWidget owner;
    QtDialogs dialogs(&owner);
    Seen seen;
    QString defaultButton;
    QTimer timer;
    // Answerer does not fit here: it knows only OK, Cancel and Escape, while this box is answered
    // by caption or by Enter, and its default button has to be read as well.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text();
        // Read while the box is still open, like the fields above. A box without a default button
        // gives an empty text, which fails the comparison at the end.
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        if (answer == QLatin1String("Enter") || answer == QLatin1String("Escape")) {
            // Enter goes to the box, not to a button, so what it triggers is the box's default
            // button.
            QTest::keyClick(box,
                            answer == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            // The caption must match exactly. A text that no button carries would click nothing
            // and leave the box open.
            if (button->text() == answer)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    timer.start(10);
    const QString text = QStringLiteral("Не удалось сохранить файл pdsk.txt.\n"
                                        "Закрыть программу без сохранения?");
    QCOMPARE(dialogs.question(text), result);
    QCOMPARE(seen.title, QStringLiteral("Зуфра"));
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), int(QMessageBox::Question));
    // The order of the buttons depends on the platform's style, so both sides are compared sorted:
    // "Да" comes before "Нет".
    seen.buttons.sort();
    QCOMPARE(seen.buttons, (QStringList{"Да", "Нет"}));
    QCOMPARE(defaultButton, QStringLiteral("Нет"));
}

void TestDialogs::keysReachTheBoxAfterTheBlockedWindowTookFocus_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("key");
    // Enter and Space take different ways: Enter can trigger the dialog's default button, while
    // Space presses the button that has the focus. The name input is tried with Enter only, since
    // Space would type a blank into it.
    QTest::newRow("error box, Enter") << 0 << int(Qt::Key_Return);
    QTest::newRow("error box, Space") << 0 << int(Qt::Key_Space);
    QTest::newRow("name input, Enter") << 1 << int(Qt::Key_Return);
}

// A click on the blocked main window, as KWin and GNOME hand it the keyboard
// on Wayland: the window is activated under the open box. The box must have
// the keyboard again, and the key close it.
void TestDialogs::keysReachTheBoxAfterTheBlockedWindowTookFocus()
{
    QFETCH(int, which);
    QFETCH(int, key);

    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    QtDialogs dialogs(&owner);

    QString focusAfterClick;
    bool pressed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // Waits until the box really has the focus. Otherwise the box's first activation, still on
        // its way, could be mistaken for its taking the keyboard back.
        if (pressed || box == nullptr || !box->isVisible() ||
            QGuiApplication::focusWindow() != box->windowHandle())
            return;
        // Set before events are processed, since this timer can fire again in there and would
        // repeat the click.
        pressed = true;
        owner.activateWindow();
        // Lets the owner's activation, and the box's reaction to it, take place before the focus
        // is read.
        QCoreApplication::processEvents();
        QWindow *focus = QGuiApplication::focusWindow();
        // Kept as words so that a failed comparison names the window that had the keyboard.
        focusAfterClick = focus == nullptr                ? QStringLiteral("none")
                          : focus == box->windowHandle()  ? QStringLiteral("the box")
                          : focus == owner.windowHandle() ? QStringLiteral("the blocked window")
                                                          : focus->title();
        // As the keyboard sends it: to the window that has the focus.
        QTest::keyClick(focus, Qt::Key(key));
    });
    poll.start(10);
    // If the key does not close the box, this does so after 3 seconds, and the test fails instead
    // of hanging.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    giveUp.start(3000);

    if (which == 0)
        dialogs.messageDlg(QStringLiteral("Ошибка ввода"), Dialogs::Kind::Error);
    else
        dialogs.inputBox(QStringLiteral("регистрация"), QStringLiteral("Введите имя"),
                         QStringLiteral("Гюф"));
    QVERIFY(pressed);
    QCOMPARE(focusAfterClick, QStringLiteral("the box"));
    // A single-shot timer is no longer active once it has fired, so an active one means that the
    // box closed before the 3 seconds were over.
    QVERIFY2(giveUp.isActive(), "the key did not reach the box");
}

void TestDialogs::closingStepComesBeforeTheWindowIsActiveAgain_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << int(Answer::Ok);
    QTest::newRow("Escape") << int(Answer::Escape);
}

// A handler's step after an error box, such as moving the focus to the edit
// to be typed again, runs before the window under the box is active again.
// The window manager may give that window the keyboard as soon as the box
// hides, before the box's loop returns: the window then gives the focus back
// to the control that held it when the box opened, and a screen reader says
// that control on the way. Here the window is activated the moment the box
// hides.
void TestDialogs::closingStepComesBeforeTheWindowIsActiveAgain()
{
    QFETCH(int, answer);

    QWidget owner;
    auto *pressed = new QPushButton(QStringLiteral("ОК"), &owner);
    auto *edit = new QLineEdit(QStringLiteral("0"), &owner);
    edit->move(0, 40);
    owner.resize(300, 200);
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    // This is the control that holds the focus when the box opens, and so the one the window would
    // return it to. The spy is made afterwards, so this first focus is not recorded.
    pressed->setFocus();
    QtDialogs dialogs(&owner);

    QStringList focusedAfterTheBox;
    FocusSpy spy(focusedAfterTheBox, {pressed, edit});
    QWidget *opened = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // Only the first box seen is taken, and the filter is installed once. This timer starts
        // earlier and ticks at 5 ms against Answerer's 10, to have the filter in place before the
        // box is answered.
        if (opened != nullptr || box == nullptr)
            return;
        opened = box;
        box->installEventFilter(&spy);
        spy.onHide = [&owner] {
            owner.activateWindow();
            QCoreApplication::processEvents();
        };
    });
    watch.start(5);
    Answerer answerer{Answer(answer)};

    int steps = 0;
    bool boxWasUp = false;
    dialogs.messageDlg(QStringLiteral("Ошибка ввода"), Dialogs::Kind::Error, [&] {
        ++steps;
        // Whether the box is still visible is noted inside the step, because that shows the step
        // ran before the box hid. After messageDlg returns, opened is only compared with null, as
        // the box may no longer exist.
        boxWasUp = opened != nullptr && opened->isVisible();
        edit->clear();
        edit->setFocus();
    });
    QVERIFY(opened != nullptr);
    // The focus may settle only after some more events, so this check retries for a while.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // A single entry with an empty text proves two things. The button did not get the focus back,
    // which would add "button: ОК", and the edit was already cleared when it took the focus, or
    // the entry would be "edit: 0".
    QCOMPARE(focusedAfterTheBox, QStringList{QStringLiteral("edit: ")});
    QCOMPARE(steps, 1);
    QVERIFY(boxWasUp);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
