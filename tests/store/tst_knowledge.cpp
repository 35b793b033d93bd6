#include "core/error.h"
#include "store/knowledge.h"

#include "storetest.h"

#include <QTest>

#include <QMap>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zufra;
using storetest::errorOf;
using storetest::folderEntries;
using storetest::readBytes;
using storetest::toQt;
using storetest::writeBytes;

namespace {

const QStringList kFileNames = {"pdsk.txt", "othcet.txt", "pozicia.txt"};

// The working lists as the program holds them at start.
struct Lists {
    StringList table{BuiltinLosingTable()};
    StringList report{BuiltinGameReport()};
    StringList record{BuiltinPositionRecord()};
    Knowledge knowledge{table, report, record};

    QList<QStringList> all() const
    {
        return {toQt(table.lines()), toQt(report.lines()), toQt(record.lines())};
    }
};

QList<QStringList> builtinLists()
{
    return {toQt(BuiltinLosingTable()), toQt(BuiltinGameReport()), toQt(BuiltinPositionRecord())};
}

QList<QStringList> initialLists()
{
    return {toQt(InitialLosingTable()), toQt(InitialGameReport()), toQt(InitialPositionRecord())};
}

} // namespace

class TestKnowledge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_folder.enter(); }
    void cleanup() { m_folder.leave(); }

    void constantsOnDisk_data();
    void constantsOnDisk();
    void firstSaveWritesBuiltinLists();
    void loadReadsThoseThatExist_data();
    void loadReadsThoseThatExist();
    void loadStopsAtUnreadableFile();
    void saveFailureChangesNoFile_data();
    void saveFailureChangesNoFile();
    void saveOutOfRoomChangesNoFile_data();
    void saveOutOfRoomChangesNoFile();
    void nulCostsNoLine_data();
    void nulCostsNoLine();
    void restoreWritesAndReadsBack();
    void restoreStopsAtFailingFile_data();
    void restoreStopsAtFailingFile();
    void outcomeOfEachFile_data();
    void outcomeOfEachFile();
    void restoreRenewsOutcome();

private:
    storetest::WorkingFolder m_folder;
    QList<QByteArray> m_initialFiles; // pdsk.txt, othcet.txt, pozicia.txt as restored
    QByteArray m_table14;             // the initial table and rows 9 to 12, as saved
};

// The fixtures were made by iconv from hand-typed text, apart from the code.
void TestKnowledge::initTestCase()
{
    for (const auto &name : kFileNames)
        m_initialFiles << readBytes(QFINDTESTDATA("data/" + name));
}

void TestKnowledge::constantsOnDisk_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray table = m_initialFiles[0];
    QByteArray report = m_initialFiles[1];
    QTest::newRow("initial table") << toQt(InitialLosingTable()) << 458 << table;
    QTest::newRow("initial report") << toQt(InitialGameReport()) << 81 << report;
    QTest::newRow("initial record")
        << toQt(InitialPositionRecord()) << 12 << QByteArray("8\r\n2\r\n4\r\n6\r\n");
    QTest::newRow("builtin table")
        << toQt(BuiltinLosingTable()) << 459 << table.insert(table.size() - 2, ' ');
    QTest::newRow("builtin report")
        << toQt(BuiltinGameReport()) << 78 << report.remove(report.size() - 5, 3);
    QTest::newRow("builtin record")
        << toQt(BuiltinPositionRecord()) << 12 << QByteArray("8\r\n2\r\n4\r\n6\r\n");
}

void TestKnowledge::constantsOnDisk()
{
    QFETCH(QStringList, lines);
    QFETCH(int, size);
    QFETCH(QByteArray, bytes);

    const QByteArray written =
        QByteArray::fromStdString(FormatTextList(StringList(storetest::fromQt(lines)).lines()));
    QCOMPARE(written.size(), size);
    QCOMPARE(written, bytes);
}

void TestKnowledge::firstSaveWritesBuiltinLists()
{
    Lists lists;
    LoadKnowledge(lists.knowledge);
    QCOMPARE(lists.all(), builtinLists());

    SaveKnowledge(lists.knowledge);
    QCOMPARE(folderEntries(), (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
    QCOMPARE(readBytes("pdsk.txt").size(), 459);
    QCOMPARE(readBytes("othcet.txt").size(), 78);
    QCOMPARE(readBytes("pozicia.txt").size(), 12);
}

// A missing file, or a folder in its place, leaves its list as it was.
void TestKnowledge::loadReadsThoseThatExist_data()
{
    QTest::addColumn<QList<bool>>("present");

    QTest::newRow("none") << QList<bool>{false, false, false};
    QTest::newRow("only record") << QList<bool>{false, false, true};
    QTest::newRow("only report") << QList<bool>{false, true, false};
    QTest::newRow("table and record") << QList<bool>{true, false, true};
    QTest::newRow("all") << QList<bool>{true, true, true};
}

void TestKnowledge::loadReadsThoseThatExist()
{
    QFETCH(QList<bool>, present);
    const QList<QStringList> fromFile = {{"table"}, {"report", "", "end"}, {"9", "0", "6", "6"}};
    QList<QStringList> expected = builtinLists();
    for (int i = 0; i < 3; ++i) {
        if (present[i]) {
            QVERIFY(writeBytes(kFileNames[i], fromFile[i].join("\n").toUtf8()));
            expected[i] = fromFile[i];
        } else {
            QVERIFY(QDir().mkdir(kFileNames[i]));
        }
    }

    Lists lists;
    LoadKnowledge(lists.knowledge);
    QCOMPARE(lists.all(), expected);
}

// othcet.txt exists but cannot be read: pdsk.txt has been read, the report and
// the record keep what they held.
void TestKnowledge::loadStopsAtUnreadableFile()
{
    QVERIFY(writeBytes("pdsk.txt", "table\r\n"));
    QCOMPARE(::symlink("/proc/self/mem", "othcet.txt"), 0);
    QVERIFY(writeBytes("pozicia.txt", "9\r\n0\r\n6\r\n6\r\n"));

    Lists lists;
    QCOMPARE(errorOf([&] { LoadKnowledge(lists.knowledge); }),
             QString("Cannot open file othcet.txt"));
    QCOMPARE(
        lists.all(),
        (QList<QStringList>{{"table"}, toQt(BuiltinGameReport()), toQt(BuiltinPositionRecord())}));
}

// A folder in the way of one file: no file changes, neither those before it
// nor those after it, and a later save writes all three.
void TestKnowledge::saveFailureChangesNoFile_data()
{
    QTest::addColumn<int>("failing");

    QTest::newRow("table") << 0;
    QTest::newRow("report") << 1;
    QTest::newRow("record") << 2;
}

void TestKnowledge::saveFailureChangesNoFile()
{
    QFETCH(int, failing);
    for (int i = 0; i < 3; ++i) {
        if (i == failing)
            QVERIFY(QDir().mkdir(kFileNames[i]));
        else
            QVERIFY(writeBytes(kFileNames[i], "old\r\n"));
    }

    Lists lists;
    lists.table.add("   9                0            6           6");
    QCOMPARE(errorOf([&] { SaveKnowledge(lists.knowledge); }),
             "Cannot create file " + kFileNames[failing]);
    for (int i = 0; i < 3; ++i)
        if (i != failing)
            QCOMPARE(readBytes(kFileNames[i]), QByteArray("old\r\n"));
    QCOMPARE(folderEntries().size(), 3);

    QVERIFY(QDir().rmdir(kFileNames[failing]));
    SaveKnowledge(lists.knowledge);
    QCOMPARE(readBytes("pdsk.txt").size(), 459 + 48);
    QCOMPARE(folderEntries().size(), 3);
}

// A save that runs out of room while it writes the report, after the table's
// bytes went through: the table, the report and the record all stay as they
// were, and no temporary file is left. The limit on a file's size cuts the
// write anywhere; a small tmpfs, mounted where root may, is a full disk.
void TestKnowledge::saveOutOfRoomChangesNoFile_data()
{
    QTest::addColumn<bool>("fullDisk"); // else the file size limit
    QTest::addColumn<bool>("inPlace");  // a folder its user may not make files in

    QTest::newRow("file size limit") << false << false;
    QTest::newRow("full file system") << true << false;
    // Each file written in place, its room taken before its first byte:
    // the full disk refuses the report, and the record, written first, is
    // put back.
    QTest::newRow("full file system, written in place") << true << true;
}

void TestKnowledge::saveOutOfRoomChangesNoFile()
{
    QFETCH(bool, fullDisk);
    QFETCH(bool, inPlace);
    // Unmounted on every way out, after leaving it.
    struct Mount {
        QString path;
        ~Mount()
        {
            if (!path.isEmpty()) {
                QDir::setCurrent(path + "/..");
                ::umount2(path.toLocal8Bit().constData(), MNT_DETACH);
            }
        }
    } mount;
    if (fullDisk) {
        QVERIFY(QDir().mkdir("disk"));
        const QString path = QDir::current().absoluteFilePath("disk");
        if (::geteuid() != 0 ||
            ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs can be mounted here (root only)");
        mount.path = path;
        QVERIFY(QDir::setCurrent(path));
    }
    const QList<QByteArray> old{"old table\r\n", "old report\r\n", "9\r\n0\r\n6\r\n6\r\n"};
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeBytes(kFileNames[i], old[i]));

    Lists lists;
    lists.table.add("   10                0            6           9");
    // Far more than the 64 KiB of the disk and the limit below.
    for (int i = 0; i < 4000; ++i)
        lists.report.add("Позицию №" + std::to_string(i) + " выиграл Вася");
    lists.record.assign({"10", "0", "6", "9"});

    QString error;
    if (inPlace) {
        for (const QString &name : kFileNames)
            QCOMPARE(::chmod(name.toLocal8Bit().constData(), 0666), 0);
        QCOMPARE(::chmod("..", 0755), 0);
        QCOMPARE(::chmod(".", 0555), 0);
        const std::optional<bool> told = storetest::asNobody([&] {
            return errorOf([&] { SaveKnowledge(lists.knowledge); }) ==
                   "Cannot create file othcet.txt";
        });
        ::chmod(".", 0755);
        if (!told)
            QSKIP("no unprivileged user to run the save as");
        QVERIFY(*told);
        error = "Cannot create file othcet.txt";
    } else if (fullDisk) {
        error = errorOf([&] { SaveKnowledge(lists.knowledge); });
    } else {
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit limited = previous;
        limited.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        error = errorOf([&] { SaveKnowledge(lists.knowledge); });
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

    QCOMPARE(error, QString("Cannot create file othcet.txt"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readBytes(kFileNames[i]), old[i]);
    QCOMPARE(folderEntries(), (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

// A NUL byte costs no line: one inside row 5 of a table of 14 rows (654
// bytes), or a zeroed block where a crash left one, and the next close writes
// every row back, without the NULs.
void TestKnowledge::nulCostsNoLine_data()
{
    QTest::addColumn<QByteArray>("file");

    QByteArray table = m_initialFiles[0];
    for (const char *number : {"9", "10", "11", "12"})
        table += QByteArray::fromStdString(LosingTableRow(number, "0", "6", "6")) + "\r\n";
    QCOMPARE(table.size(), 653);
    const qsizetype row5 = table.indexOf("   5 ");
    QTest::newRow("nul inside row 5") << QByteArray(table).insert(row5 + 10, '\0');
    QTest::newRow("zeroed tail") << table + QByteArray(4096, '\0');
    QTest::newRow("zeroed block after row 7")
        << QByteArray(table).insert(table.indexOf("   8 "), QByteArray(512, '\0'));
    QTest::newRow("zeroed block and no final break")
        << table.left(table.size() - 2) + QByteArray(100, '\0');
    m_table14 = table;
}

void TestKnowledge::nulCostsNoLine()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeBytes("pdsk.txt", file));

    Lists lists;
    const KnowledgeOutcome outcome = LoadKnowledge(lists.knowledge);
    QCOMPARE(lists.table.count(), 14);
    SaveKnowledge(lists.knowledge, outcome);
    QCOMPARE(readBytes("pdsk.txt"), m_table14);
}

void TestKnowledge::restoreWritesAndReadsBack()
{
    QVERIFY(writeBytes("pdsk.txt", "learned\r\n"));
    QVERIFY(writeBytes("othcet.txt", ""));
    Lists lists;
    KnowledgeOutcome outcome = LoadKnowledge(lists.knowledge);
    lists.record.put(0, "12");

    RestoreKnowledge(lists.knowledge, outcome);
    QCOMPARE(lists.all(), initialLists());
    QCOMPARE(readBytes("pdsk.txt"), m_initialFiles[0]);
    QCOMPARE(readBytes("othcet.txt"), m_initialFiles[1]);
    QCOMPARE(readBytes("pozicia.txt"), m_initialFiles[2]);
    QCOMPARE(folderEntries().size(), 3);
}

// A file that cannot be created ends the restore there, before any file
// changes: the three are written as one set, and nothing is read back.
void TestKnowledge::restoreStopsAtFailingFile_data()
{
    QTest::addColumn<int>("failing");

    QTest::newRow("table") << 0;
    QTest::newRow("report") << 1;
    QTest::newRow("record") << 2;
}

void TestKnowledge::restoreStopsAtFailingFile()
{
    QFETCH(int, failing);
    QVERIFY(QDir().mkdir(kFileNames[failing]));

    Lists lists;
    lists.table.add("edited");
    const QList<QStringList> before = lists.all();
    KnowledgeOutcome outcome;
    QCOMPARE(errorOf([&] { RestoreKnowledge(lists.knowledge, outcome); }),
             "Cannot create file " + kFileNames[failing]);
    QCOMPARE(lists.all(), before);
    for (int i = 0; i < 3; ++i)
        if (i != failing)
            QVERIFY(!QFileInfo::exists(kFileNames[i]));
    QCOMPARE(folderEntries().size(), 1);
}

// What each file became at load, and so which files the next save may
// replace: a file loading never read is never written, whatever its list holds.
void TestKnowledge::outcomeOfEachFile_data()
{
    QTest::addColumn<QStringList>(
        "standing"); // per file: "file", "missing", "folder", "unreadable"
    QTest::addColumn<QList<FileOutcome>>("outcome");

    using enum FileOutcome;
    QTest::newRow("all read") << QStringList{"file", "file", "file"}
                              << QList<FileOutcome>{Loaded, Loaded, Loaded};
    QTest::newRow("none there") << QStringList{"missing", "missing", "folder"}
                                << QList<FileOutcome>{Missing, Missing, Missing};
    QTest::newRow("table unreadable") << QStringList{"unreadable", "file", "file"}
                                      << QList<FileOutcome>{Failed, NotReached, NotReached};
    QTest::newRow("report unreadable") << QStringList{"file", "unreadable", "file"}
                                       << QList<FileOutcome>{Loaded, Failed, NotReached};
    QTest::newRow("record unreadable") << QStringList{"missing", "file", "unreadable"}
                                       << QList<FileOutcome>{Missing, Loaded, Failed};
}

void TestKnowledge::outcomeOfEachFile()
{
    QFETCH(QStringList, standing);
    QFETCH(QList<FileOutcome>, outcome);
    QMap<QString, QByteArray> before;
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = kFileNames[i].toLocal8Bit();
        if (standing[i] == "file")
            QVERIFY(writeBytes(kFileNames[i], "from file\r\n"));
        else if (standing[i] == "folder")
            QVERIFY(QDir().mkdir(kFileNames[i]));
        else if (standing[i] == "unreadable")
            QCOMPARE(::symlink("/proc/self/mem", name.constData()), 0);
    }

    Lists lists;
    KnowledgeOutcome told;
    const QString error = errorOf([&] { LoadKnowledge(lists.knowledge, told); });
    const bool stopped = outcome.contains(FileOutcome::Failed);
    QCOMPARE(error.isEmpty(), !stopped);
    QCOMPARE(QList<FileOutcome>(told.files.begin(), told.files.end()), outcome);
    QCOMPARE(told.mayLearn(), !stopped);

    // The save writes what may be written, over files read and missing ones;
    // a folder in the way is the one failure left.
    if (standing.contains("folder"))
        QVERIFY(QDir().rmdir(kFileNames[2]));
    for (const QString &name : kFileNames)
        before[name] = QFileInfo(name).isSymLink() ? QByteArray("<link>") : readBytes(name);
    for (auto &list : {&lists.table, &lists.report, &lists.record})
        list->add("learned");
    SaveKnowledge(lists.knowledge, told);
    for (int i = 0; i < 3; ++i) {
        const bool written =
            outcome[i] == FileOutcome::Loaded || outcome[i] == FileOutcome::Missing;
        QCOMPARE(told.maySave(static_cast<std::size_t>(i)), written);
        if (written)
            QVERIFY(readBytes(kFileNames[i]).endsWith("learned\r\n"));
        else if (outcome[i] == FileOutcome::Failed)
            QVERIFY(QFileInfo(kFileNames[i]).isSymLink());
        else
            QCOMPARE(readBytes(kFileNames[i]), before[kFileNames[i]]);
    }
}

// Before any load nothing may be saved; a restore that reads the files back
// makes every list savable, one stopped at a write leaves the outcome alone.
void TestKnowledge::restoreRenewsOutcome()
{
    KnowledgeOutcome told;
    QVERIFY(!told.mayLearn());
    Lists lists;
    SaveKnowledge(lists.knowledge, told);
    QCOMPARE(folderEntries(), QStringList{});

    QCOMPARE(::symlink("/proc/self/mem", "othcet.txt"), 0);
    QCOMPARE(errorOf([&] { LoadKnowledge(lists.knowledge, told); }),
             QString("Cannot open file othcet.txt"));
    const KnowledgeOutcome stopped = told;
    QVERIFY(QFile::remove("othcet.txt"));
    QVERIFY(QDir().mkdir("pozicia.txt"));
    QCOMPARE(errorOf([&] { RestoreKnowledge(lists.knowledge, told); }),
             QString("Cannot create file pozicia.txt"));
    QVERIFY(told == stopped);

    QVERIFY(QDir().rmdir("pozicia.txt"));
    RestoreKnowledge(lists.knowledge, told);
    QVERIFY(told == KnowledgeOutcome::allLoaded());
    QCOMPARE(lists.all(), initialLists());
}

QTEST_APPLESS_MAIN(TestKnowledge)
#include "tst_knowledge.moc"
