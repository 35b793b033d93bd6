/*
 * Clicks and types through the hint panel of a real TForm1, then checks what the user sees, what
 * the lists in memory hold and what lands on disk. init() sets up a temporary working folder,
 * scripted dialogs and a shown window for every test or data row, and cleanup() takes them down.
 * Tests act through press(), read the panel's condition with state(), and compare takeShown() with
 * the boxes they expect. Typed text goes from the memos into the knowledge lists, and from there
 * into the three files at a restore or a close.
 */
#include "playfixture.h"
#include "scripteddialogs.h"

#include "game/gamestate.h"
#include "store/knowledge.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

// The hint panel and the restore question, driven through the real window in
// a fresh working folder of its own.
namespace {

// What a box's document holds, as it is painted: its blocks, but the empty
// one after the last break.
QStringList shownLines(const ListMemo *memo)
{
    // Splitting "a\nb\n" gives "a", "b" and an empty string, and that last one is dropped. A split
    // without flags yields at least one element, even for empty text, so constLast() has something
    // to read.
    QStringList lines = memo->text().split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList toQt(const std::vector<std::string> &lines)
{
    // fromStdString() reads the bytes as UTF-8, so the lists in memory are compared as UTF-8;
    // Windows-1251 appears just in the files.
    QStringList result;
    for (const std::string &line : lines)
        result << QString::fromStdString(line);
    return result;
}

} // namespace

// Runs each scenario on a window of its own, so lists changed or files written by one test cannot
// reach the next.
class TestHint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void states_data();
    void states();
    void questionCoversReport();
    void restoreBringsBackInitialLists();
    void restoreShowsInTheBoxes();
    void restoreFailingOnAFileKeepsTheQuestion();
    void noLeavesListsAndFilesAlone();
    void typingReachesTheFilesAtClose();
    void learnedRowShowsAtOnce_data();
    void learnedRowShowsAtOnce();
    void longLinesShownAndSavedWhole();

private:
    // A failed check inside press() returns from press() alone; the calling test goes on unless it
    // asks QTest::currentTestFailed().
    void press(const QString &control);
    QString state() const;
    // These two return copies, so a test can keep one from before a click and compare it with the
    // list afterwards.
    std::vector<std::string> losingTable() { return m_form->knowledge().LosingTable.lines(); }
    std::vector<std::string> gameReport() { return m_form->knowledge().GameReport.lines(); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previousFolder;
    // Declared before the window, which is built on a reference to it and reports its boxes there,
    // so members destroyed in reverse order keep the dialogs alive longer than the window.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

namespace {

const QString kWarning = QStringLiteral(
    "warning: Вы на самом деле хотите вернуть начальные проигрышные позиции в игре?");

qint64 fileSize(const char *name)
{
    // The name is relative, so it is looked up in the working folder that init() has set; the same
    // holds for fileBytes().
    return QFileInfo(QString::fromLatin1(name)).size();
}

QByteArray fileBytes(const char *name)
{
    // A file that cannot be opened gives an empty array, so a missing file fails the comparison
    // with the expected bytes and does not stop the test here.
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool shown(const QWidget *widget)
{
    // Looks at the widget and its parents up to the window, so a control inside a hidden panel
    // counts as not shown even if it was never hidden itself.
    return widget->isVisibleTo(widget->window());
}

} // namespace

void TestHint::initTestCase()
{
    // Closing the window in a test must not end the test's event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestHint::init()
{
    // The working folder has to be in place before the window exists, because the knowledge files
    // are named relative to it. A new empty folder also means the window starts with no files to
    // load.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<TForm1>(*m_dialogs);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Drops whatever was recorded during start-up, so a test's first takeShown() holds the boxes
    // of its own clicks.
    m_dialogs->takeShown();
}

void TestHint::cleanup()
{
    // The window goes before the dialogs it refers to, and the working folder is left before
    // QTemporaryDir deletes it, since some platforms refuse to remove a current directory.
    m_form.reset();
    m_dialogs.reset();
    QDir::setCurrent(m_previousFolder);
    m_folder.reset();
}

// A click as a person makes it, on the control by its name.
void TestHint::press(const QString &control)
{
    // The lookup is by object name through all descendants. The control must also be shown, so a
    // test cannot click something a user could not reach in that state.
    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    QVERIFY2(shown(widget), qPrintable(control + " is not on screen"));
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Closed, Open or Confirming, read from the controls; anything else names
// the controls as they stand.
QString TestHint::state() const
{
    const TForm1 &f = *m_form;
    // Measured against Panel3 and not the window: with the panel closed, both buttons would count
    // as hidden against the window, and Closed could not tell whether they are ready for the next
    // opening.
    const bool buttons = f.Button4->isVisibleTo(f.Panel3) && f.SvButton4->isVisibleTo(f.Panel3);
    const bool question = shown(f.Memo7) && shown(f.Button5) && shown(f.Button6);
    // Not the negation of the line above: if one of the three controls is shown and the others are
    // not, both flags are false and the state falls through to the listing at the end.
    const bool noQuestion = !shown(f.Memo7) && !shown(f.Button5) && !shown(f.Button6);
    const bool panel = shown(f.Panel3) && shown(f.Memo2);
    const bool noPanel = !shown(f.Panel3) && !shown(f.Memo2);
    if (noPanel && buttons && noQuestion)
        return QStringLiteral("Closed");
    if (panel && buttons && noQuestion)
        return QStringLiteral("Open");
    if (panel && !f.Button4->isVisibleTo(f.Panel3) && !f.SvButton4->isVisibleTo(f.Panel3) &&
        question)
        return QStringLiteral("Confirming");
    return QStringLiteral(
               "panel %1, report %2, Button4 %3, SvButton4 %4, Memo7 %5, Button5 %6, Button6 %7")
        .arg(shown(f.Panel3))
        .arg(shown(f.Memo2))
        .arg(f.Button4->isVisibleTo(f.Panel3))
        .arg(f.SvButton4->isVisibleTo(f.Panel3))
        .arg(shown(f.Memo7))
        .arg(shown(f.Button5))
        .arg(shown(f.Button6));
}

void TestHint::states_data()
{
    // Each row gives the clicks in order, the state they must end in, and how many times the
    // warning box must have appeared on the way.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("warnings");

    const QString hint = QStringLiteral("ToolButton6");
    const QString close = QStringLiteral("SvButton4");
    const QString restore = QStringLiteral("Button4");
    const QString yes = QStringLiteral("Button5");
    const QString no = QStringLiteral("Button6");

    QTest::newRow("at start") << QStringList{} << "Closed" << 0;
    QTest::newRow("hint opens") << QStringList{hint} << "Open" << 0;
    QTest::newRow("hint again changes nothing") << QStringList{hint, hint} << "Open" << 0;
    QTest::newRow("close") << QStringList{hint, close} << "Closed" << 0;
    QTest::newRow("reopen") << QStringList{hint, close, hint} << "Open" << 0;
    QTest::newRow("restore asks") << QStringList{hint, restore} << "Confirming" << 1;
    QTest::newRow("hint while asking changes nothing")
        << QStringList{hint, restore, hint} << "Confirming" << 1;
    QTest::newRow("yes") << QStringList{hint, restore, yes} << "Open" << 1;
    QTest::newRow("no") << QStringList{hint, restore, no} << "Open" << 1;
    QTest::newRow("no, then close") << QStringList{hint, restore, no, close} << "Closed" << 1;
    // Each press of the restore button asks anew, so two presses with a "НЕТ" between them make
    // two warnings.
    QTest::newRow("asked twice") << QStringList{hint, restore, no, restore} << "Confirming" << 2;
}

void TestHint::states()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, expected);
    QFETCH(int, warnings);

    for (const QString &control : clicks) {
        press(control);
        // press() can fail without ending this function, so the loop stops here and the first
        // missing control is the one reported.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(state(), expected);
    // QStringList(2, kWarning) is a list of two equal warnings and a count of 0 is an empty list,
    // so the comparison also rules out failure boxes.
    QCOMPARE(m_dialogs->takeShown(), QStringList(warnings, kWarning));
}

void TestHint::questionCoversReport()
{
    press(QStringLiteral("ToolButton6"));
    press(QStringLiteral("Button4"));
    QCOMPARE(state(), QStringLiteral("Confirming"));

    TForm1 &f = *m_form;
    // With the same parent and the same rectangle, the later child in the list is painted above,
    // so the question hides the report completely without the report having to be hidden.
    QCOMPARE(f.Memo7->parentWidget(), f.Memo2->parentWidget());
    QCOMPARE(f.Memo7->geometry(), f.Memo2->geometry());
    const QObjectList &siblings = f.Memo2->parentWidget()->children();
    QVERIFY(siblings.indexOf(f.Memo7) > siblings.indexOf(f.Memo2));
    QCOMPARE(f.Memo7->lines(), (QStringList{
                                   QStringLiteral("Если хотите оставить только "),
                                   QStringLiteral("8 проигрышных позиций, то "),
                                   QStringLiteral("нажмите на кнопку ДА, а если "),
                                   QStringLiteral("не хотите  ничего менять, то"),
                                   QStringLiteral("нажмите на кнопку НЕТ"),
                               }));

    // On screen the question's sky blue stands where the report would be.
    const QRect area = f.Memo2->geometry();
    const QImage image = f.grab().toImage();
    // Geometry is relative to the parent, while the grabbed image starts at the window's corner,
    // above the menu bar; the offset turns one into the other.
    const QPoint offset = f.Memo2->parentWidget()->mapTo(&f, QPoint(0, 0));
    // The points lie 3 pixels inside the rectangle, clear of a thin frame at its edge.
    for (const QPoint corner : {area.topLeft() + QPoint(3, 3), area.bottomRight() - QPoint(3, 3),
                                area.bottomLeft() + QPoint(3, -3)})
        QCOMPARE(image.pixelColor(corner + offset), QColor(166, 202, 240));

    press(QStringLiteral("Button6"));
    const QImage after = f.grab().toImage();
    // After "НЕТ" the same spot shows the report's own base colour, so the question is really gone
    // from the screen.
    QCOMPARE(after.pixelColor(area.bottomRight() - QPoint(3, 3) + offset),
             f.Memo2->palette().color(QPalette::Base));
}

void TestHint::restoreBringsBackInitialLists()
{
    // What start-up held, a typed line and a learned row are all replaced.
    m_form->knowledge().LosingTable.add("   9                0            6           6");
    // Row 0 is overwritten and not appended, so the restore has to replace existing rows as well
    // as drop added ones.
    m_form->knowledge().GameReport.put(0, "изменено");
    press(QStringLiteral("ToolButton6"));
    press(QStringLiteral("Button4"));
    press(QStringLiteral("Button5"));

    QCOMPARE(m_dialogs->takeShown(), QStringList{kWarning});
    QCOMPARE(fileSize(zufra::kLosingTableFile), 458);
    QCOMPARE(fileSize(zufra::kGameReportFile), 81);
    // One number to a line with CR LF breaks: position 8 and its three rows 2, 4 and 6.
    QCOMPARE(fileBytes(zufra::kPositionRecordFile), QByteArray("8\r\n2\r\n4\r\n6\r\n"));
    QCOMPARE(losingTable(), zufra::InitialLosingTable());
    QCOMPARE(gameReport(), zufra::InitialGameReport());
    QCOMPARE(m_form->knowledge().PositionRecord.lines(), zufra::InitialPositionRecord());
    QCOMPARE(m_form->Memo2->lines().constLast(), QStringLiteral("Позицию №8 выиграл Тоу   "));
    QCOMPARE(state(), QStringLiteral("Open"));
}

// Typed into the open panel, then restored: the boxes show the initial lists
// as read back, and what is typed next goes into them.
void TestHint::restoreShowsInTheBoxes()
{
    press(QStringLiteral("ToolButton6"));
    ListMemo *table = m_form->Memo1;
    table->setFocus();
    table->moveCaret(ListMemo::Move::Start);
    QTest::keyClicks(table, "typed ");
    // The typed "typed " ends in one blank and the heading starts with four, which makes the five
    // blanks here. Checking the list now proves that the restore has something to undo.
    QCOMPARE(losingTable().front(), std::string("typed     Проигрышные позиции в игре"));
    press(QStringLiteral("Button4"));
    press(QStringLiteral("Button5"));
    QCOMPARE(m_dialogs->takeShown(), QStringList{kWarning});

    QCOMPARE(shownLines(table), toQt(zufra::InitialLosingTable()));
    QCOMPARE(shownLines(m_form->Memo2), toQt(zufra::InitialGameReport()));
    // The end of the text lies after the last line break, so "new" becomes a line of its own and
    // the list grows by exactly one.
    table->moveCaret(ListMemo::Move::End);
    QTest::keyClicks(table, "new");
    QCOMPARE(losingTable().back(), std::string("new"));
    QCOMPARE(losingTable().size(), zufra::InitialLosingTable().size() + 1);
}

void TestHint::restoreFailingOnAFileKeepsTheQuestion()
{
    // A folder with the report's name makes creating that file fail, while the other two names
    // stay free.
    QVERIFY(QDir().mkdir(QString::fromLatin1(zufra::kGameReportFile)));
    const std::vector<std::string> table = losingTable();
    const std::vector<std::string> report = gameReport();
    press(QStringLiteral("ToolButton6"));
    press(QStringLiteral("Button4"));
    // Takes the warning that came with the question off the record, so the next check sees the
    // failure box alone.
    m_dialogs->takeShown();

    press(QStringLiteral("Button5"));
    QCOMPARE(m_dialogs->takeShown(),
             QStringList{QStringLiteral("failure: Cannot create file othcet.txt")});
    QCOMPARE(state(), QStringLiteral("Confirming"));
    // The three files are one set: none was written, nothing was read back.
    QVERIFY(!QFileInfo::exists(QString::fromLatin1(zufra::kLosingTableFile)));
    QVERIFY(!QFileInfo::exists(QString::fromLatin1(zufra::kPositionRecordFile)));
    QCOMPARE(losingTable(), table);
    QCOMPARE(gameReport(), report);

    // Once the folder is gone, "ДА" again completes the restore.
    QVERIFY(QDir().rmdir(QString::fromLatin1(zufra::kGameReportFile)));
    // The question is still up, so "ДА" can be pressed directly. The warning belongs to the
    // restore button, hence no box this time.
    press(QStringLiteral("Button5"));
    QCOMPARE(m_dialogs->takeShown(), QStringList{});
    QCOMPARE(state(), QStringLiteral("Open"));
    QCOMPARE(gameReport(), zufra::InitialGameReport());
}

void TestHint::noLeavesListsAndFilesAlone()
{
    m_form->knowledge().LosingTable.add("строка");
    const std::vector<std::string> table = losingTable();
    const std::vector<std::string> report = gameReport();
    press(QStringLiteral("ToolButton6"));
    press(QStringLiteral("Button4"));
    press(QStringLiteral("Button6"));

    QCOMPARE(losingTable(), table);
    QCOMPARE(gameReport(), report);
    // The folder was empty at the start, so no files here means that neither the added row nor the
    // refused restore wrote anything.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{});
    QVERIFY(shown(m_form->Memo2));
}

void TestHint::typingReachesTheFilesAtClose()
{
    press(QStringLiteral("ToolButton6"));
    for (ListMemo *memo : {m_form->Memo1, m_form->Memo2}) {
        memo->setFocus();
        memo->moveCaret(ListMemo::Move::Start);
        QTest::keyClicks(memo, "1 ");
        // keyClicks() types plain ASCII, so the Cyrillic letter is sent as the text of a key event
        // with an unknown key code.
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QStringLiteral("ж"),
                            Qt::NoModifier);
    }
    QVERIFY(m_form->close());

    // "ж" is byte 230 in Windows-1251.
    QVERIFY(fileBytes(zufra::kLosingTableFile).startsWith("1 \xe6    "));
    // The byte after the typed text is 0xCF, "П" in Windows-1251, the first letter of the report's
    // own line: typing has pushed it right and not replaced it.
    QVERIFY(fileBytes(zufra::kGameReportFile).startsWith("1 \xe6\xcf"));
}

// A position learned while the panel is open shows in its boxes at once, on
// the screen, after whatever the user left there.
void TestHint::learnedRowShowsAtOnce_data()
{
    QTest::addColumn<QString>("typed");        // at the end of the table, before the game
    QTest::addColumn<QStringList>("tableEnd"); // the table's last lines as shown
    const QString row = QStringLiteral("   9                0            6           6");
    QTest::newRow("nothing typed")
        << QString()
        << QStringList{QStringLiteral("   8                2            4           6 "), row};
    QTest::newRow("a last line typed without its break")
        << QStringLiteral("мой")
        << QStringList{QStringLiteral("   8                2            4           6 мой"), row};
}

void TestHint::learnedRowShowsAtOnce()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, tableEnd);
    // This window belongs to the fixture, which can play a game up to a learned position; m_form
    // from init() takes no part.
    PlayFixture f;
    f.click("ToolButton6");
    ListMemo *table = f.form->Memo1;
    if (!typed.isEmpty()) {
        table->setFocus();
        table->setCaret({9, int(table->shownText(9).size())});
        QTest::keyClick(table, Qt::Key_Delete); // the last line's break
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, table, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    f.learnPosition();
    QCOMPARE(f.state().PositionCount, 9);

    QVERIFY(table->isVisible() && f.form->Memo2->isVisible());
    // mid(9) runs to the end of the table, so this also shows that nothing follows the learned
    // row, and that it starts a new line even where the user deleted the last break.
    QCOMPARE(shownLines(table).mid(9), tableEnd);
    QCOMPARE(shownLines(f.form->Memo2).constLast(), QStringLiteral("Позицию №9 выиграл Гюф   "));
    QCOMPARE(shownLines(table), table->lines());
    QCOMPARE(shownLines(f.form->Memo2), f.form->Memo2->lines());
}

// Files whose lines are far too long to lay out: the panel shows them, and
// the close writes every byte back as it was read.
void TestHint::longLinesShownAndSavedWhole()
{
    // The window reads the files at its start, so the one from init() must go and a new one be
    // made after the files are written.
    m_form.reset();
    // A megabyte of the report line in Windows-1251, one without a blank, and
    // a short line after each.
    QByteArray report;
    // The number is the length so far: "№0" makes 11 bytes, so the next word is "№11". The words
    // differ, which would expose a piece that was lost or moved.
    while (report.size() < (1 << 20))
        report += "\xcf\xee\xe7\xe8\xf6\xe8\xfe \xb9" + QByteArray::number(report.size()) + " ";
    const QByteArray files[] = {
        "   1                0            1           1\r\n" + QByteArray(1 << 20, 'x') +
            "\r\n   2                0            2           2\r\n",
        report + "\r\nlast\r\n",
        "8\r\n2\r\n4\r\n6\r\n",
    };
    for (int i = 0; i < 3; ++i) {
        // The file object closes at the end of each turn, so all bytes are on disk before the
        // window opens.
        QFile file(QString::fromLatin1(zufra::kKnowledgeFiles[std::size_t(i)]));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(files[i]), qint64(files[i].size()));
    }
    m_form = std::make_unique<TForm1>(*m_dialogs);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    press(QStringLiteral("ToolButton6"));
    QCOMPARE(state(), QStringLiteral("Open"));
    (void)m_form->grab(); // painted
    // The list in memory keeps all 1048576 characters; the cutting checked below concerns what the
    // box shows.
    QCOMPARE(losingTable().at(1), std::string(1 << 20, 'x'));
    QCOMPARE(m_form->Memo1->lineCount() >= 3, true);
    for (const ListMemo *memo : {m_form->Memo1, m_form->Memo2}) {
        QVERIFY(memo->hasCutLines());
        // A limit in terms of kShownLength proves that the megabyte line is not in the displayed
        // text.
        QVERIFY(memo->text().size() < 3 * ListMemo::kShownLength);
    }
    // The boxes hold shortened lines here, so equal files prove that the close does not write the
    // shown text back in place of the full lines.
    QVERIFY(m_form->close());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fileBytes(zufra::kKnowledgeFiles[std::size_t(i)]), files[i]);
}

QTEST_MAIN(TestHint)
#include "tst_hint.moc"
