// Start-up and shutdown: the knowledge files read at the first showing and
// written at close, the failure box, and what a failed close leaves.
#include "scripteddialogs.h"

#include "store/cp1251.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/memo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// An empty result means either an empty file or one that did not open, so the tests ask
// QFileInfo::exists when absence is the point.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here returns from this helper only: the test is marked as failed, but its body
// runs on after the call. Without the Text flag, CR LF reaches the disk as given.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// UTF-8 text as the bytes of a knowledge file.
QByteArray cp1251(const QString &text)
{
    return QByteArray::fromStdString(zufra::Utf8ToCp1251(text.toStdString()));
}

// Relative names, so they resolve in the temporary folder that init() makes current.
const QStringList kFiles{"pdsk.txt", "othcet.txt", "pozicia.txt"};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds init() and cleanup() by name and runs them around each test function and each
    // data row, so no row sees the files of another.
    void init();
    void cleanup();

    void firstRunUsesBuiltinListsAndCreatesFiles();
    void savedFilesAreLoadedAtShow_data();
    void savedFilesAreLoadedAtShow();
    void positionRecordGivesCounters();
    void createDefaultsAndButtonCaption();
    void showLoadsOnlyOnce();
    void closeThatCannotWriteKeepsWindowOpen();
    void closedBeforeShownWritesNothing();
    void unreadableFileIsNeverOverwritten();
    void failureInHandlerShowsBox();

private:
    // Builds the window at the first call, so a test can put files in the folder before the window
    // exists.
    TForm1 &form();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previous;
    // Declared before m_form and so destroyed after it. It serves all the tests, which is why
    // init() clears what it has recorded.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestStartup::init()
{
    m_previous = QDir::currentPath();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_dialogs.shown.clear();
}

void TestStartup::cleanup()
{
    // The window goes first, while the temporary folder is still current; then the process leaves
    // the folder, and only then is it deleted.
    m_form.reset();
    QDir::setCurrent(m_previous);
    m_folder.reset();
}

TForm1 &TestStartup::form()
{
    if (!m_form)
        m_form = std::make_unique<TForm1>(m_dialogs);
    return *m_form;
}

void TestStartup::firstRunUsesBuiltinListsAndCreatesFiles()
{
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    // The built-in record has four lines, 8, 2, 4 and 6: the position count, then the last
    // position's rows 1 to 3.
    QCOMPARE(form().State.PositionCount, 8);
    QCOMPARE(form().State.LastPosition[1], 2);
    QCOMPARE(form().State.LastPosition[2], 4);
    QCOMPARE(form().State.LastPosition[3], 6);
    for (const QString &name : kFiles)
        QVERIFY(!QFileInfo::exists(name));

    QVERIFY(form().close());
    QCOMPARE(m_dialogs.shown, QStringList{});
    QCOMPARE(QFileInfo("pdsk.txt").size(), 459);
    // One byte a character in CP1251, № included: lines of 25, 25 and 22 characters, each with CR
    // LF, give 27 + 27 + 24 = 78.
    QCOMPARE(QFileInfo("othcet.txt").size(), 78);
    QCOMPARE(readFile("pozicia.txt"), QByteArray("8\r\n2\r\n4\r\n6\r\n"));
    QVERIFY(readFile("pdsk.txt").endsWith("   8                2            4           6 \r\n"));
    QCOMPARE(readFile("othcet.txt"),
             cp1251("Позиция №6 проиграна Шэму\r\nПозиция №7 проиграна Гюфу\r\n"
                    "Позицию №8 выиграл Тоу\r\n"));
}

void TestStartup::savedFilesAreLoadedAtShow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("table") << "pdsk.txt" << cp1251("    Проигрышные позиции\r\n   9    0 6 6\r\n")
                           << "Memo1" << QStringList{"    Проигрышные позиции", "   9    0 6 6"};
    // The last LF ends "x" and starts no third line. The 28 bytes read are written back as 30, as
    // both LFs become CR LF.
    QTest::newRow("report, LF ends") << "othcet.txt" << cp1251("Позиция №9 проиграна Гюфу\nx\n")
                                     << "Memo2" << QStringList{"Позиция №9 проиграна Гюфу", "x"};
    // No bytes mean no lines, not one empty line, and the file is written back empty.
    QTest::newRow("empty report") << "othcet.txt" << QByteArray() << "Memo2" << QStringList{};
    // The empty second line must stay, or the numbers after it would move up. The last 6 has no
    // line end when read and gains one when written.
    QTest::newRow("record with an empty line") << "pozicia.txt" << QByteArray("10\r\n\r\n6\r\n6")
                                               << "Memo3" << QStringList{"10", "", "6", "6"};
}

void TestStartup::savedFilesAreLoadedAtShow()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, memo);
    QFETCH(QStringList, lines);
    writeFile(file, bytes);

    ListMemo *box = form().findChild<ListMemo *>(memo);
    QVERIFY(box);
    const QStringList builtin = box->lines();
    QVERIFY(builtin != lines); // loaded at the showing, not at creation
    form().show();
    QCOMPARE(box->lines(), lines);

    // Written back as read, with CR LF after every line.
    QVERIFY(form().close());
    QByteArray expected;
    for (const QString &line : lines)
        expected += cp1251(line) + "\r\n";
    QCOMPARE(readFile(file), expected);
}

void TestStartup::positionRecordGivesCounters()
{
    writeFile("pozicia.txt", "10\r\n0\r\n6\r\n6\r\n");
    form().show();
    QCOMPARE(form().State.PositionCount, 10);
    QCOMPARE(form().State.LastPosition[1], 0);
    QCOMPARE(form().State.LastPosition[2], 6);
    QCOMPARE(form().State.LastPosition[3], 6);
    QCOMPARE(m_dialogs.shown, QStringList{});
}

void TestStartup::createDefaultsAndButtonCaption()
{
    const zufra::TGameState &state = form().State;
    QCOMPARE(state.Name1, std::string("Тоу   "));
    QCOMPARE(state.Name2, std::string("Шэм   "));
    QCOMPARE(state.HumanName, std::string("Гюф   "));
    QVERIFY(state.VsComputer);
    QCOMPARE(state.Turn, zufra::TTurn::turnHuman);
    QCOMPARE(state.PositionCount, 0); // the record is read at the showing
    QCOMPARE(form().Button3->text(), QStringLiteral("БЕРЕТ ИГРОК"));
    // Before the window is shown, isVisible() is false for every child, so only isHidden() tells
    // that the button itself was hidden.
    QVERIFY(form().Button3->isHidden());
}

void TestStartup::showLoadsOnlyOnce()
{
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().Memo1->setLines({"typed by the user"});
    // A second loading would show in two ways: a count of 20 instead of 8, and the typed line in
    // Memo1 gone.
    writeFile("pozicia.txt", "20\r\n1\r\n2\r\n3\r\n");

    // Iconised and shown again, as after a click on the taskbar.
    form().showMinimized();
    form().hide();
    form().showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QCOMPARE(form().State.PositionCount, 8);
    QCOMPARE(form().Memo1->lines(), QStringList{"typed by the user"});
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(form().Memo3->lines(), (QStringList{"8", "2", "4", "6"}));
}

void TestStartup::closeThatCannotWriteKeepsWindowOpen()
{
    // A folder holding the file's name makes creating the file fail, whatever the user's rights.
    QVERIFY(QDir().mkdir("pdsk.txt"));
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QCOMPARE(m_dialogs.shown, QStringList{}); // a folder is no file to load

    QVERIFY(!form().close());
    // takeShown() also empties the list, so the check after the second close sees only what that
    // close reports.
    QCOMPARE(m_dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});
    QVERIFY(form().isVisible());
    // Saving stopped at the first file.
    QVERIFY(!QFileInfo::exists("othcet.txt"));
    QVERIFY(!QFileInfo::exists("pozicia.txt"));

    // With the name free again, the same window saves all three files from the start; the record's
    // four digits with CR LF make 12 bytes.
    QVERIFY(QDir().rmdir("pdsk.txt"));
    QVERIFY(form().close());
    QCOMPARE(m_dialogs.shown, QStringList{});
    QCOMPARE(QFileInfo("pdsk.txt").size(), 459);
    QCOMPARE(QFileInfo("othcet.txt").size(), 78);
    QCOMPARE(QFileInfo("pozicia.txt").size(), 12);
}

void TestStartup::closedBeforeShownWritesNothing()
{
    // A window started iconised and closed before it was ever shown.
    writeFile("othcet.txt", "kept\r\n");
    // A save here would replace "kept" with the built-in report.
    QVERIFY(form().close());
    QCOMPARE(m_dialogs.shown, QStringList{});
    QVERIFY(!QFileInfo::exists("pdsk.txt"));
    QVERIFY(!QFileInfo::exists("pozicia.txt"));
    QCOMPARE(readFile("othcet.txt"), QByteArray("kept\r\n"));
}

void TestStartup::unreadableFileIsNeverOverwritten()
{
    // A report that exists but cannot be read, even by root; the record after
    // it is never reached by the loading.
    QCOMPARE(::symlink("/proc/self/mem", "othcet.txt"), 0);
    writeFile("pozicia.txt", "10\r\n0\r\n6\r\n6\r\n");
    writeFile("pdsk.txt", "table\r\n");
    form().show();
    QCOMPARE(m_dialogs.takeShown(), QStringList{"failure: Cannot open file othcet.txt"});
    QCOMPARE(form().Memo1->lines(), QStringList{"table"});
    // The record is read as it stands: the built-in one.
    QCOMPARE(form().State.PositionCount, 8);

    form().Memo1->setLines({"table", "learned"});
    // Only the table, which was loaded, is saved. A saved record would have put the built-in 8, 2,
    // 4, 6 over the user's 10, 0, 6, 6.
    QVERIFY(form().close());
    QCOMPARE(m_dialogs.shown, QStringList{});
    QCOMPARE(readFile("pdsk.txt"), QByteArray("table\r\nlearned\r\n"));
    QVERIFY(QFileInfo("othcet.txt").isSymLink());
    QCOMPARE(readFile("pozicia.txt"), QByteArray("10\r\n0\r\n6\r\n6\r\n"));
}

void TestStartup::failureInHandlerShowsBox()
{
    // A handler's failure reaches the box through the guard, and the program
    // runs on: here the restore, blocked by a folder named as its first file.
    form().show();
    QVERIFY(QDir().mkdir("pdsk.txt"));
    // click() works on a hidden button too, so the restore question need not be opened first.
    form().Button5->click();
    QCOMPARE(m_dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});
    QVERIFY(form().isVisible());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
