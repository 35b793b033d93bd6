// Start-up and close of the real window with one knowledge file damaged in
// turn: whatever the file holds, the window comes up, tells what it could not
// take, and writes back exactly what it loaded, losing no line of it.
#include "scripteddialogs.h"

#include "game/gamestate.h"
#include "game/turncycle.h"
#include "store/cp1251.h"
#include "store/knowledge.h"
#include "store/textlist.h"
#include "ui/help/spravka.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/spinedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <random>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray cp1251(const QString &text)
{
    return QByteArray::fromStdString(zufra::Utf8ToCp1251(text.toStdString()));
}

QStringList toList(const std::vector<std::string> &lines)
{
    QStringList result;
    for (const std::string &line : lines)
        result << QString::fromStdString(line);
    return result;
}

// The file as the program writes a list: CR LF after every line.
QByteArray asFile(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += cp1251(line) + "\r\n";
    return bytes;
}

// 20 MB from a fixed seed, so that every run sees the same bytes. With NULs
// the text ends at the first of them; without, every byte is text.
QByteArray randomBytes(bool withNul)
{
    constexpr qsizetype kSize = 20 * 1024 * 1024;
    std::mt19937 random(20240607);
    QByteArray bytes(kSize, Qt::Uninitialized);
    for (char &byte : bytes) {
        auto value = static_cast<unsigned char>(random() >> 24);
        if (!withNul && value == 0)
            value = 1;
        byte = static_cast<char>(value);
    }
    return bytes;
}

// What the folder holds before the damage: a valid file of each kind.
struct KnowledgeFile {
    const char *name;
    QStringList seeded;
    QStringList builtin;
};

const QList<KnowledgeFile> &knowledgeFiles()
{
    static const QList<KnowledgeFile> files{
        {zufra::kLosingTableFile,
         {"    Проигрышные позиции в игре", "   1                0            1           1",
          "   9                0            6           6"},
         toList(zufra::BuiltinLosingTable())},
        {zufra::kGameReportFile,
         {"Позиция №6 проиграна Шэму", "Позицию №9 выиграл Гюф   "},
         toList(zufra::BuiltinGameReport())},
        {zufra::kPositionRecordFile, {"10", "0", "6", "6"}, toList(zufra::BuiltinPositionRecord())},
    };
    return files;
}

using Counters = QList<qint32>; // PositionCount, then LastPosition 1..3

// Which list of the window holds which file.
QStringList listOf(TForm1 &form, const QString &file)
{
    zufra::Knowledge lists = form.knowledge();
    if (file == zufra::kLosingTableFile)
        return toList(lists.LosingTable.lines());
    if (file == zufra::kGameReportFile)
        return toList(lists.GameReport.lines());
    return toList(lists.PositionRecord.lines());
}

// Clicks and typing as a person does them, on the window's named controls.
void click(TForm1 &form, const char *name)
{
    auto *widget = form.findChild<QWidget *>(QString::fromLatin1(name));
    QVERIFY2(widget != nullptr, name);
    if (qobject_cast<QRadioButton *>(widget) != nullptr)
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    else
        QTest::mouseClick(widget, Qt::LeftButton);
}

void type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    QTest::keyClicks(widget, text);
}

} // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startAndCloseWithDamagedFile_data();
    void startAndCloseWithDamagedFile();
    void stoppedLoadLearnsNothing();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previous;
};

void TestDamagedFiles::init()
{
    m_previous = QDir::currentPath();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir::setCurrent(m_folder->path()));
}

void TestDamagedFiles::cleanup()
{
    QDir::setCurrent(m_previous);
    m_folder.reset();
}

void TestDamagedFiles::startAndCloseWithDamagedFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("folder");        // a folder takes the file's name
    QTest::addColumn<QByteArray>("bytes");   // else the file holds these
    QTest::addColumn<QStringList>("loaded"); // the list after the showing
    QTest::addColumn<QStringList>("atShow"); // boxes at the showing
    QTest::addColumn<Counters>("counters");

    const QByteArray random = randomBytes(true);
    const QByteArray randomText = randomBytes(false);
    const QStringList randomLoaded = toList(zufra::ReadTextList(random.toStdString()).lines());
    const QStringList randomTextLoaded =
        toList(zufra::ReadTextList(randomText.toStdString()).lines());
    const Counters seededCounters{10, 0, 6, 6};
    const Counters builtinCounters{8, 2, 4, 6};
    // The record's first unreadable line told, and the seeded table's last
    // position, 9 (0, 6, 6), taken in its place.
    const auto refused = [](const QString &line, int number = 9) {
        const QString what = line.isNull() ? "в нем нет строки 1."
                             : line.size() > 40
                                 ? "в строке 1 стоит «" + line.left(40) + "…», а должно быть число."
                                 : "в строке 1 стоит «" + line + "», а должно быть число.";
        return QStringList{
            "failure: Файл pozicia.txt испорчен: " + what +
            QString(" Игра взяла последнюю позицию из таблицы проигрышных позиций: №%1 (0, 6, 6). "
                    "Следующая проигрышная позиция будет записана под №%2, и тогда файл будет "
                    "исправлен")
                .arg(number)
                .arg(number + 1)};
    };
    const Counters tableCounters{9, 0, 6, 6};

    for (const KnowledgeFile &known : knowledgeFiles()) {
        const QString file = known.name;
        const bool record = file == zufra::kPositionRecordFile;
        const auto row = [&](const char *damage) {
            return &QTest::newRow(qPrintable(file + ": " + damage));
        };
        const auto counters = [&](const Counters &fromRecord) {
            return record ? fromRecord : seededCounters;
        };
        const auto boxes = [&](const QStringList &fromRecord) {
            return record ? fromRecord : QStringList{};
        };

        // A folder is no file to load: the built-in list stays.
        *row("folder") << file << true << QByteArray() << known.builtin << QStringList{}
                       << counters(builtinCounters);
        *row("20 MB of random bytes")
            << file << false << random << randomLoaded << boxes(refused(randomLoaded.value(0)))
            << counters(tableCounters);
        *row("20 MB of random bytes without NUL")
            << file << false << randomText << randomTextLoaded
            << boxes(refused(randomTextLoaded.value(0))) << counters(tableCounters);
        // A NUL is skipped; the lines after it are read all the same.
        *row("NUL byte after the lines")
            << file << false << asFile(known.seeded) + '\0' + "hidden tail\r\nmore\r\n"
            << known.seeded + QStringList{"hidden tail", "more"} << QStringList{} << seededCounters;
        *row("two lines") << file << false << QByteArray("10\r\n0\r\n") << QStringList{"10", "0"}
                          << boxes({refused(QString(), 10)
                                        .first()
                                        .replace("в нем нет строки 1", "в нем нет строки 3")})
                          << counters({10, 0, 6, 6});
        *row("abc") << file << false << QByteArray("abc") << QStringList{"abc"}
                    << boxes(refused("abc")) << counters(tableCounters);
        *row("empty") << file << false << QByteArray() << QStringList{} << boxes(refused({}))
                      << counters(tableCounters);
    }
}

void TestDamagedFiles::startAndCloseWithDamagedFile()
{
    QFETCH(QString, file);
    QFETCH(bool, folder);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, atShow);
    QFETCH(Counters, counters);

    for (const KnowledgeFile &known : knowledgeFiles()) {
        if (known.name != file)
            QVERIFY(writeFile(known.name, asFile(known.seeded)));
    }
    if (folder)
        QVERIFY(QDir().mkdir(file));
    else
        QVERIFY(writeFile(file, bytes));

    // As the program builds its windows.
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    Tobigr obigr;
    obigr.setAttribute(Qt::WA_QuitOnClose, false);
    form.setHelpWindow(&obigr);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(dialogs.takeShown(), atShow);
    QCOMPARE(listOf(form, file), loaded);
    for (const KnowledgeFile &known : knowledgeFiles()) {
        if (known.name != file)
            QCOMPARE(listOf(form, known.name), known.seeded);
    }
    QCOMPARE((Counters{form.State.PositionCount, form.State.LastPosition[1],
                       form.State.LastPosition[2], form.State.LastPosition[3]}),
             counters);

    if (folder) {
        // The close is refused and the window stays for another try.
        QVERIFY(!form.close());
        QCOMPARE(dialogs.takeShown(), QStringList{"failure: Cannot create file " + file});
        QVERIFY(form.isVisible());
        QVERIFY(QDir().rmdir(file));
    }
    QVERIFY(form.close());
    QCOMPARE(dialogs.takeShown(), QStringList{});
    QVERIFY(!form.isVisible());

    // Every list is on disk as it was loaded, the damaged one included.
    QCOMPARE(readFile(file), asFile(loaded));
    for (const KnowledgeFile &known : knowledgeFiles()) {
        if (known.name != file)
            QCOMPARE(readFile(known.name), asFile(known.seeded));
    }
}

// Loading stops at an unreadable report, so the record is never read and the
// counters come from the built-in one (8; 2, 4, 6). A game the computer began
// from 0, 6, 6 and lost would be numbered 9 a second time in a table that
// already goes to 10: nothing is recorded, and close writes the table alone.
void TestDamagedFiles::stoppedLoadLearnsNothing()
{
    QStringList table = toList(zufra::InitialLosingTable());
    table << "   9                0            6           6"
          << "   10                0            6           6";
    const QByteArray tableBytes = asFile(table);
    const QByteArray recordBytes = "10\r\n0\r\n6\r\n6\r\n";
    QVERIFY(writeFile(zufra::kLosingTableFile, tableBytes));
    // Unreadable for root as well: it opens, but reading it fails.
    QCOMPARE(::symlink("/proc/self/mem", zufra::kGameReportFile), 0);
    QVERIFY(writeFile(zufra::kPositionRecordFile, recordBytes));

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(dialogs.takeShown(),
             QStringList{"failure: Cannot open file " + QString(zufra::kGameReportFile)});
    QCOMPARE(form.State.PositionCount, 8);
    const QStringList report = listOf(form, zufra::kGameReportFile);

    // Counts 0, 6, 6 accepted; against the computer, the computer first.
    click(form, "ToolButton4");
    type(form.Editncol1, "0");
    type(form.Editncol2, "6");
    type(form.Editncol3, "6");
    click(form, "Button1");
    click(form, "ToolButton3");
    click(form, "RadioButton2");
    click(form, "RadioButton4");
    click(form, "BitBtn1");
    click(form, "Button2");
    click(form, "ToolButton1");
    QVERIFY(form.State.ComputerMovedFirst);
    for (int guard = 0; guard < 100 && !zufra::AllRowsEmpty(form.State.Rows); ++guard) {
        if (form.State.Turn == zufra::TTurn::turnComputer) {
            click(form, "Button3");
            continue;
        }
        // The human's winning reply: take the rows' exclusive-or to zero.
        const zufra::RowCounts &rows = form.State.Rows;
        const int sum = rows[1] ^ rows[2] ^ rows[3];
        int row = 1;
        while ((rows[row] ^ sum) >= rows[row])
            ++row;
        click(form, row == 1 ? "P1" : row == 2 ? "P2" : "P3");
        type(form.SpinEdit2, QString::number(rows[row] - (rows[row] ^ sum)));
        click(form, "BitBtn2");
        click(form, "Button3");
    }
    QVERIFY(zufra::AllRowsEmpty(form.State.Rows));
    QCOMPARE(form.State.Turn, zufra::TTurn::turnComputer); // the human took the last chip

    QCOMPARE(form.State.PositionCount, 8);
    QCOMPARE(listOf(form, zufra::kLosingTableFile), table);
    QCOMPARE(listOf(form, zufra::kGameReportFile), report);
    QCOMPARE(listOf(form, zufra::kPositionRecordFile), toList(zufra::BuiltinPositionRecord()));

    QVERIFY(form.close());
    QCOMPARE(dialogs.takeShown(), QStringList{});
    QCOMPARE(readFile(zufra::kLosingTableFile), tableBytes);
    QVERIFY(QFileInfo(zufra::kGameReportFile).isSymLink());
    QCOMPARE(readFile(zufra::kPositionRecordFile), recordBytes);
}

QTEST_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
