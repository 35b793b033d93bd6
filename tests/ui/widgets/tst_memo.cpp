// Pasting into the multi-line boxes of both windows, above all from a
// clipboard that holds nothing: the program must live on.
#include "scripteddialogs.h"

#include "ui/help/spravka.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The two key ways take their data from the clipboard; a drop carries its own in the events.
enum class Paste { CtrlV, ShiftInsert, Drop };

// The two kinds of box: of lines of its own, and over a knowledge list.
QStringList linesOf(const QWidget *box)
{
    if (const auto *memo = qobject_cast<const ListMemo *>(box))
        return memo->lines();
    // The box must be one of the two kinds, as the cast is not checked. memo() returns null for
    // anything else, and the test checks for that first.
    return qobject_cast<const Memo *>(box)->lines();
}

void caretToEnd(QWidget *box)
{
    if (auto *memo = qobject_cast<ListMemo *>(box))
        memo->moveCaret(ListMemo::Move::End);
    else
        qobject_cast<Memo *>(box)->moveCursor(QTextCursor::End);
}

QWidget *viewportOf(QWidget *box)
{
    // A scroll area receives drag and drop events on its viewport, so they are sent there and not
    // to the box itself.
    return qobject_cast<QAbstractScrollArea *>(box)->viewport();
}

} // namespace

class TestMemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pasteOfNothing_data();
    void pasteOfNothing();
    void pasteOfTextStillWorks();
    void pastedTextIsListLines_data();
    void pastedTextIsListLines();

private:
    QWidget *memo(const QString &window, const QString &name) const;
    static void paste(QWidget *target, Paste how, const QMimeData *dropped);

    QTemporaryDir m_folder;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<Tobigr> m_help;
};

void TestMemo::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestMemo::init()
{
    // Every test, and every row of one, starts with new windows, so lines pasted in one row cannot
    // show up in the next.
    m_form = std::make_unique<TForm1>(m_dialogs);
    m_help = std::make_unique<Tobigr>();
    m_form->setHelpWindow(m_help.get());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMemo::cleanup()
{
    // The form was given a plain pointer to the help window, so the form goes first and never
    // holds a pointer to a destroyed window.
    m_form.reset();
    m_help.reset();
    // No test here may open a dialog. m_dialogs lives for the whole run.
    QCOMPARE(m_dialogs.shown, QStringList{});
}

QWidget *TestMemo::memo(const QString &window, const QString &name) const
{
    // Both windows have a "Memo1" and a "Memo2", so the name alone does not identify a box. Any
    // window name but "obigr" means the main form.
    QWidget *owner = window == QLatin1String("obigr") ? static_cast<QWidget *>(m_help.get())
                                                      : static_cast<QWidget *>(m_form.get());
    QWidget *box = owner->findChild<QWidget *>(name);
    // A missing widget and one of another class both give null, so a wrong name fails the caller's
    // check and is not dereferenced.
    return qobject_cast<Memo *>(box) || qobject_cast<ListMemo *>(box) ? box : nullptr;
}

void TestMemo::paste(QWidget *target, Paste how, const QMimeData *dropped)
{
    switch (how) {
    case Paste::CtrlV:
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Paste::Drop: {
        const QPoint at(target->width() / 2, target->height() / 2);
        // The three events follow the order of a real drag: enter, move, drop. Each is delivered
        // directly, without a drag session of the platform, and the drop is sent whether or not
        // the first two were accepted.
        QDragEnterEvent enter(at, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewportOf(target), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewportOf(target), &move);
        QDropEvent drop(at, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewportOf(target), &drop);
        break;
    }
    }
}

void TestMemo::pasteOfNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Paste>("how");

    const QList<std::pair<const char *, const char *>> memos{
        {"Form1", "Memo1"}, {"Form1", "Memo2"}, {"Form1", "Memo3"},
        {"Form1", "Memo4"}, {"Form1", "Memo5"}, {"Form1", "Memo6"},
        {"Form1", "Memo7"}, {"obigr", "Memo1"}, {"obigr", "Memo2"},
    };
    const QList<std::pair<const char *, Paste>> ways{
        {"Ctrl+V", Paste::CtrlV}, {"Shift+Insert", Paste::ShiftInsert}, {"drop", Paste::Drop}};
    // Nine boxes and three ways give 27 rows, with names such as "Form1 Memo1 Ctrl+V".
    for (const auto &[window, name] : memos) {
        for (const auto &[way, how] : ways)
            QTest::addRow("%s %s %s", window, name, way) << window << name << how;
    }
}

void TestMemo::pasteOfNothing()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(Paste, how);

    QWidget *target = memo(window, name);
    QVERIFY(target != nullptr);
    // The box as a user reaches it: its window active, its holders shown.
    QWidget *top = target->window();
    top->show();
    // A box inside a hidden panel is not visible and cannot hold the focus, so each holder up to
    // the window is shown. The loop ends because window() is an ancestor of the box, or the box
    // itself.
    for (QWidget *w = target; w != top; w = w->parentWidget())
        w->show();
    top->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(top));
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    caretToEnd(target);

    // Data with no format at all, as a clipboard that nobody ever filled.
    QApplication::clipboard()->setMimeData(new QMimeData);
    const QMimeData empty;
    // Taken after the box is shown and compared with itself later, so the test does not depend on
    // what the box holds at the start.
    const QStringList before = linesOf(target);
    paste(target, how, &empty);
    QCOMPARE(linesOf(target), before);
}

void TestMemo::pasteOfTextStillWorks()
{
    ListMemo *target = m_form->Memo3;
    target->setLines({"8", "2"});
    target->setFocus();
    target->moveCaret(ListMemo::Move::End);
    QApplication::clipboard()->setText(QStringLiteral("4"));
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // The end of the list is the start of a new line, so "4" becomes a third line and is not
    // joined to "2".
    QCOMPARE(target->lines(), (QStringList{"8", "2", "4"}));
}

// What is pasted into a memo becomes lines of its list: a line separator
// breaks the line, as a line feed does, and a NUL is no character of a line.
void TestMemo::pastedTextIsListLines_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("lines");
    // "\r\n" counts as one break and leaves no empty line between "a" and "b", while a lone "\r"
    // or "\n" breaks the line too.
    QTest::newRow("lines") << "a\r\nb\rc\nd" << QStringList{"8", "a", "b", "c", "d"};
    QTest::newRow("line separator")
        << "a" + QString(QChar::LineSeparator) + "b" << QStringList{"8", "a", "b"};
    QTest::newRow("NUL") << QString("Ва") + QChar(0) + "ся" << QStringList{"8", "Вася"};
    // This character marks the cut end of a long line. Pasted with no rest belonging to it, it is
    // dropped and only "a" remains.
    QTest::newRow("a copied \"…\" without its rest")
        << "a" + QString(QChar::ObjectReplacementCharacter) << QStringList{"8", "a"};
}

void TestMemo::pastedTextIsListLines()
{
    QFETCH(QString, pasted);
    QFETCH(QStringList, lines);
    ListMemo *target = m_form->Memo1;
    m_form->ToolButton6->click(); // "подсказка": the panel shows its memos
    target->setLines({"8"});
    target->setFocus();
    target->moveCaret(ListMemo::Move::End);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(target->lines(), lines);
}

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
