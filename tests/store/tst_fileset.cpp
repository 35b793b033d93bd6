#include "core/error.h"
#include "store/filedescriptor.h"
#include "store/fileset.h"
#include "store/knowledge.h"

#include "storetest.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zufra;
using storetest::errorOf;
using storetest::folderEntries;
using storetest::readBytes;
using storetest::writeBytes;

namespace {

const QStringList kNames = {"pdsk.txt", "othcet.txt", "pozicia.txt"};

SetBytes tableOnly(const char *bytes)
{
    SetBytes files;
    files[0] = bytes;
    return files;
}

SetBytes allThree(const QByteArray &table, const QByteArray &report, const QByteArray &record)
{
    return {table.toStdString(), report.toStdString(), record.toStdString()};
}

struct stat statOf(const QString &name)
{
    struct stat st = {};
    ::lstat(name.toLocal8Bit().constData(), &st);
    return st;
}

void writeOldSet()
{
    QVERIFY(writeBytes("pdsk.txt", "old table\r\n"));
    QVERIFY(writeBytes("othcet.txt", "old report\r\n"));
    QVERIFY(writeBytes("pozicia.txt", "8\r\n2\r\n4\r\n6\r\n"));
}

QList<QByteArray> currentSet()
{
    return {readBytes("pdsk.txt"), readBytes("othcet.txt"), readBytes("pozicia.txt")};
}

const QList<QByteArray> kOldSet{"old table\r\n", "old report\r\n", "8\r\n2\r\n4\r\n6\r\n"};
const QList<QByteArray> kNewSet{"new table\r\nrow 9\r\n", "new report\r\n", "9\r\n0\r\n6\r\n6\r\n"};

SetBytes newSet()
{
    return allThree(kNewSet[0], kNewSet[1], kNewSet[2]);
}

} // namespace

class TestFileSet : public QObject {
    Q_OBJECT

private slots:
    void init() { m_folder.enter(); }
    void cleanup() { m_folder.leave(); }

    void saveCreatesPlainFile_data();
    void saveCreatesPlainFile();
    void saveWritesInPlace();
    void saveFailure_data();
    void saveFailure();
    void saveFailsMidway();
    void saveAsUser_data();
    void saveAsUser();
    void saveThroughLink_data();
    void saveThroughLink();

    void journalOfEachKind();
    void failedSaveKeepsEarlierJournal_data();
    void failedSaveKeepsEarlierJournal();
    void unchangedSetIsNotWritten();
    void startFinishesACutSave_data();
    void startFinishesACutSave();
    void journalLeftAlone_data();
    void journalLeftAlone();
    void staleJournalGoes();
    void unusableStateFolder_data();
    void unusableStateFolder();
    void recordInTheGameFolderIsNotRead();

private:
    void saveLearnedThenCut();

    storetest::WorkingFolder m_folder;
};

void TestFileSet::saveCreatesPlainFile_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");

    QTest::newRow("022") << 0022 << 0644;
    QTest::newRow("077") << 0077 << 0600;
    QTest::newRow("000") << 0000 << 0666;
}

void TestFileSet::saveCreatesPlainFile()
{
    QFETCH(int, mask);
    QFETCH(int, mode);

    const mode_t previous = ::umask(static_cast<mode_t>(mask));
    SaveSet(tableOnly("a\r\n"), SaveKind::Final);
    ::umask(previous);
    QCOMPARE(int(statOf("pdsk.txt").st_mode & 0777), mode);
    QCOMPARE(readBytes("pdsk.txt"), QByteArray("a\r\n"));
    QCOMPARE(folderEntries(), QStringList{"pdsk.txt"});
    QCOMPARE(m_folder.journals(), QStringList{});
}

// The file itself is written: the same inode, its mode and owner kept, a
// file that shrinks cut to its new end.
void TestFileSet::saveWritesInPlace()
{
    QVERIFY(writeBytes("pdsk.txt", "a much longer old table\r\n"));
    QCOMPARE(::chmod("pdsk.txt", 0640), 0);
    const struct stat before = statOf("pdsk.txt");
    SaveSet(tableOnly("new\r\n"), SaveKind::Final);
    const struct stat after = statOf("pdsk.txt");
    QCOMPARE(readBytes("pdsk.txt"), QByteArray("new\r\n"));
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(int(after.st_mode & 0777), 0640);
    QCOMPARE(folderEntries(), QStringList{"pdsk.txt"});
}

// What stands as the report stops the save before anything changes, also for
// root: the table and the record stay, nothing is left in either folder.
void TestFileSet::saveFailure_data()
{
    QTest::addColumn<QString>("obstacle");

    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a folder") << "link to a folder";
    QTest::newRow("fifo without a reader") << "fifo";
    QTest::newRow("fifo with a reader") << "fifo with a reader";
    QTest::newRow("link to /dev/null") << "link to /dev/null";
}

void TestFileSet::saveFailure()
{
    QFETCH(QString, obstacle);
    QVERIFY(writeBytes("pdsk.txt", "old table\r\n"));
    QVERIFY(writeBytes("pozicia.txt", "8\r\n"));
    std::optional<FileDescriptor> reader;
    if (obstacle == "folder") {
        QVERIFY(QDir().mkdir("othcet.txt"));
    } else if (obstacle == "link to a folder") {
        QVERIFY(QDir().mkdir("real"));
        QCOMPARE(::symlink("real", "othcet.txt"), 0);
    } else if (obstacle == "link to /dev/null") {
        QCOMPARE(::symlink("/dev/null", "othcet.txt"), 0);
    } else {
        QCOMPARE(::mkfifo("othcet.txt", 0666), 0);
        if (obstacle == "fifo with a reader")
            reader.emplace(::open("othcet.txt", O_RDONLY | O_NONBLOCK));
    }
    const QStringList entries = folderEntries();

    QCOMPARE(errorOf([] { SaveSet(newSet(), SaveKind::Final); }),
             QString("Cannot create file othcet.txt"));
    QCOMPARE(readBytes("pdsk.txt"), QByteArray("old table\r\n"));
    QCOMPARE(readBytes("pozicia.txt"), QByteArray("8\r\n"));
    QCOMPARE(folderEntries(), entries);
    QCOMPARE(m_folder.journals(), QStringList{});
}

// The file size limit refuses the room for the table after the journal could
// be written: no file changes, and no journal stays.
void TestFileSet::saveFailsMidway()
{
    writeOldSet();
    SetBytes files = newSet();
    files[0] = std::string(200, 'x') + "\r\n";

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString error = errorOf([&] { SaveSet(files, SaveKind::Learned); });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(error, QString("Cannot create file pdsk.txt"));
    QCOMPARE(currentSet(), kOldSet);
    QCOMPARE(m_folder.journals(), QStringList{});
}

// A user who may write the files but not make new ones in their folder, and
// one who meets others' files in a sticky folder: every file is written where
// it stands, as a plain write would, and a file the user may not write is
// not replaced behind the user's back. Run as nobody where the test is root,
// since root may write anything.
void TestFileSet::saveAsUser_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // -1: no file yet
    QTest::addColumn<bool>("saved");

    QTest::newRow("shared file in a closed folder") << 0555 << 0666 << true;
    QTest::newRow("read-only file in a closed folder") << 0555 << 0444 << false;
    QTest::newRow("no file in a closed folder") << 0555 << -1 << false;
    QTest::newRow("read-only file in an open folder") << 0777 << 0444 << false;
    QTest::newRow("shared file in an open folder") << 0777 << 0666 << true;
    QTest::newRow("no file in an open folder") << 0777 << -1 << true;
    QTest::newRow("shared file in a sticky folder") << 01777 << 0666 << true;
    QTest::newRow("read-only file in a sticky folder") << 01777 << 0444 << false;
}

void TestFileSet::saveAsUser()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, saved);
    // Without root the save runs as the owner of folder and file, for whom a
    // sticky folder is an open one.
    if ((folderMode & S_ISVTX) != 0 && ::geteuid() != 0)
        QSKIP("only root can save as another user into a sticky folder");

    QCOMPARE(::chmod(".", 0755), 0);
    QVERIFY(QDir().mkdir("shared"));
    const QByteArray old = "old table\r\n";
    if (fileMode >= 0) {
        QVERIFY(writeBytes("shared/pdsk.txt", old));
        QCOMPARE(::chmod("shared/pdsk.txt", static_cast<mode_t>(fileMode)), 0);
    }
    QCOMPARE(::chmod("shared", static_cast<mode_t>(folderMode)), 0);
    const struct stat before = statOf("shared/pdsk.txt");

    const std::optional<bool> answer = storetest::asNobody([] {
        const QString back = QDir::currentPath();
        const bool saved =
            QDir::setCurrent("shared") &&
            errorOf([] { SaveSet(tableOnly("new\r\nrows\r\n"), SaveKind::Final); }).isEmpty();
        QDir::setCurrent(back);
        return saved;
    });
    ::chmod("shared", 0755);
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, saved);
    if (saved)
        QCOMPARE(readBytes("shared/pdsk.txt"), QByteArray("new\r\nrows\r\n"));
    else if (fileMode >= 0)
        QCOMPARE(readBytes("shared/pdsk.txt"), old);
    if (saved && fileMode >= 0) {
        QCOMPARE(statOf("shared/pdsk.txt").st_ino, before.st_ino);
        QCOMPARE(statOf("shared/pdsk.txt").st_uid, before.st_uid);
    }
    QCOMPARE(QDir("shared").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QFileInfo::exists("shared/pdsk.txt") ? QStringList{"pdsk.txt"} : QStringList{});
}

// Links in an ordinary folder are written through as a plain open would: one
// that names a missing file makes that file and stays a link.
void TestFileSet::saveThroughLink_data()
{
    QTest::addColumn<QStringList>("links"); // name, target; then the next pair
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("link to a file") << QStringList{"pdsk.txt", "table.txt"} << "table.txt"
                                    << QStringList{"pdsk.txt", "table.txt"};
    QTest::newRow("dangling link") << QStringList{"pdsk.txt", "table.txt"} << "table.txt"
                                   << QStringList{"pdsk.txt", "table.txt"};
    QTest::newRow("dangling link into a folder")
        << QStringList{"pdsk.txt", "sub/table.txt"} << "sub/table.txt"
        << QStringList{"pdsk.txt", "sub"};
    QTest::newRow("chain of links ending nowhere")
        << QStringList{"pdsk.txt", "middle.txt", "middle.txt", "table.txt"} << "table.txt"
        << QStringList{"middle.txt", "pdsk.txt", "table.txt"};
}

void TestFileSet::saveThroughLink()
{
    QFETCH(QStringList, links);
    QFETCH(QString, written);
    QFETCH(QStringList, entries);
    QVERIFY(QDir().mkdir("sub"));
    if (!entries.contains("sub"))
        QVERIFY(QDir().rmdir("sub"));
    if (QTest::currentDataTag() == QByteArray("link to a file"))
        QVERIFY(writeBytes("table.txt", "old\r\n"));
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        QCOMPARE(
            ::symlink(links[i + 1].toLocal8Bit().constData(), links[i].toLocal8Bit().constData()),
            0);

    // Twice: the second save finds what the first one made.
    for (const char *line : {"first\r\n", "second\r\n"}) {
        QCOMPARE(errorOf([&] { SaveSet(tableOnly(line), SaveKind::Final); }), QString());
        QVERIFY(QFileInfo("pdsk.txt").isSymLink());
        QCOMPARE(readBytes(written), QByteArray(line));
        QCOMPARE(folderEntries(), entries);
    }
}

// A learned position's save leaves its journal as the durable copy of the new
// set; an end's save, or the next start, flushes the files and removes it. A
// hand edit made after that is what the next start reads.
void TestFileSet::journalOfEachKind()
{
    writeOldSet();
    SaveSet(newSet(), SaveKind::Learned);
    QCOMPARE(currentSet(), kNewSet);
    QCOMPARE(m_folder.journals().size(), 1);

    SaveSet(newSet(), SaveKind::Final);
    QCOMPARE(currentSet(), kNewSet);
    QCOMPARE(m_folder.journals(), QStringList{});

    QVERIFY(writeBytes("pdsk.txt", "edited by hand\r\n"));
    const SetRecovery recovery = RecoverSet();
    QCOMPARE(int(recovery.notice), int(SetRecovery::Notice::None));
    QCOMPARE(readBytes("pdsk.txt"), QByteArray("edited by hand\r\n"));
}

// A close that fails before its own journal leaves the learned position's
// journal, the only copy on disk of what the files were last given. One that
// fails after it, on a file it cannot make, and whose set is that journal's,
// has not written the journal again: the same file stands, not a new one
// renamed over it.
void TestFileSet::failedSaveKeepsEarlierJournal_data()
{
    QTest::addColumn<bool>("failsLate");
    QTest::newRow("before the journal") << false;
    QTest::newRow("after it") << true;
}

void TestFileSet::failedSaveKeepsEarlierJournal()
{
    QFETCH(bool, failsLate);
    writeOldSet();
    SaveSet(newSet(), SaveKind::Learned);
    const QStringList journal = m_folder.journals();
    QCOMPARE(journal.size(), 1);
    const QString path = m_folder.stateFolder() + "/" + journal[0];
    const QByteArray bytes = readBytes(path);
    const ino_t inode = statOf(path).st_ino;
    QVERIFY(QFile::remove("pozicia.txt"));
    if (failsLate)
        QCOMPARE(::symlink("nowhere/pozicia.txt", "pozicia.txt"), 0);
    else
        QVERIFY(QDir().mkdir("pozicia.txt"));

    QCOMPARE(errorOf([] { SaveSet(newSet(), SaveKind::Final); }),
             QString("Cannot create file pozicia.txt"));
    QCOMPARE(m_folder.journals(), journal);
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(statOf(path).st_ino, inode);
}

// A close of files that hold its bytes already writes nothing, once no
// journal is pending: the files keep their times. After a learned position's
// save the journal is pending, and the close flushes the files and removes it.
void TestFileSet::unchangedSetIsNotWritten()
{
    writeOldSet();
    const timespec old[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
    for (const QString &name : kNames)
        QCOMPARE(::utimensat(AT_FDCWD, name.toLocal8Bit().constData(), old, 0), 0);
    SaveSet(allThree(kOldSet[0], kOldSet[1], kOldSet[2]), SaveKind::Final);
    for (const QString &name : kNames)
        QCOMPARE(statOf(name).st_mtim.tv_sec, old[1].tv_sec);
    QCOMPARE(m_folder.journals(), QStringList{});

    SaveSet(newSet(), SaveKind::Learned);
    QCOMPARE(m_folder.journals().size(), 1);
    SaveSet(newSet(), SaveKind::Final);
    QCOMPARE(currentSet(), kNewSet);
    QCOMPARE(m_folder.journals(), QStringList{});
    QVERIFY(statOf("pdsk.txt").st_mtim.tv_sec != old[1].tv_sec);
}

void TestFileSet::saveLearnedThenCut()
{
    writeOldSet();
    SaveSet(newSet(), SaveKind::Learned);
    QCOMPARE(m_folder.journals().size(), 1);
}

// What a cut after the journal can leave in the folder, and what the start
// makes of it: the new set, with the journal gone. A file the start cannot
// write now is read from the journal, which stays.
void TestFileSet::startFinishesACutSave_data()
{
    QTest::addColumn<QList<QByteArray>>("left"); // the files as the cut left them
    QTest::addColumn<bool>("reportWritable");

    QTest::newRow("cut before the first file") << kOldSet << true;
    QTest::newRow("cut after the table")
        << QList<QByteArray>{kNewSet[0], kOldSet[1], kOldSet[2]} << true;
    QTest::newRow("table torn to its old size")
        << QList<QByteArray>{kNewSet[0].left(kOldSet[0].size()), kOldSet[1], kOldSet[2]} << true;
    QTest::newRow("report lost, record new")
        << QList<QByteArray>{kNewSet[0], QByteArray(), kNewSet[2]} << true;
    QTest::newRow("report cannot be written now") << kOldSet << false;
}

void TestFileSet::startFinishesACutSave()
{
    QFETCH(QList<QByteArray>, left);
    QFETCH(bool, reportWritable);
    saveLearnedThenCut();
    for (int i = 0; i < 3; ++i) {
        if (left[i].isNull())
            QVERIFY(QFile::remove(kNames[i]));
        else
            QVERIFY(writeBytes(kNames[i], left[i]));
    }
    if (!reportWritable) {
        QVERIFY(QFile::remove("othcet.txt"));
        QVERIFY(QDir().mkdir("othcet.txt"));
    }

    StringList table, report, record;
    Knowledge lists{table, report, record};
    KnowledgeOutcome outcome;
    std::string notice = "not set";
    LoadKnowledge(lists, outcome, &notice);
    QCOMPARE(notice, std::string());
    QCOMPARE(outcome, KnowledgeOutcome::allLoaded());
    QCOMPARE(QByteArray::fromStdString(table.fileBytes()), kNewSet[0]);
    QCOMPARE(QByteArray::fromStdString(report.fileBytes()), kNewSet[1]);
    QCOMPARE(QByteArray::fromStdString(record.fileBytes()), kNewSet[2]);
    QCOMPARE(readBytes("pdsk.txt"), kNewSet[0]);
    QCOMPARE(readBytes("pozicia.txt"), kNewSet[2]);
    if (reportWritable) {
        QCOMPARE(readBytes("othcet.txt"), kNewSet[1]);
        QCOMPARE(m_folder.journals(), QStringList{});
    } else {
        QCOMPARE(m_folder.journals().size(), 1);
    }
}

// A journal that cannot be the player's own whole one is neither applied nor
// removed, and the start tells so once, naming it.
void TestFileSet::journalLeftAlone_data()
{
    QTest::addColumn<QString>("damage");

    QTest::newRow("cut short") << "cut short";
    QTest::newRow("one byte changed") << "one byte changed";
    QTest::newRow("a link") << "a link";
    QTest::newRow("a fifo") << "a fifo";
    QTest::newRow("another user's") << "another user's";
}

void TestFileSet::journalLeftAlone()
{
    QFETCH(QString, damage);
    if (damage == "another user's" && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    saveLearnedThenCut();
    const QString journal = m_folder.stateFolder() + "/" + m_folder.journals().value(0);
    QByteArray bytes = readBytes(journal);
    if (damage == "cut short") {
        QVERIFY(writeBytes(journal, bytes.left(bytes.size() - 5)));
    } else if (damage == "one byte changed") {
        bytes[bytes.indexOf("new table") + 1] = 'E';
        QVERIFY(writeBytes(journal, bytes));
    } else if (damage == "a link") {
        QVERIFY(writeBytes(m_folder.stateFolder() + "/elsewhere", bytes));
        QVERIFY(QFile::remove(journal));
        QCOMPARE(::symlink("elsewhere", journal.toLocal8Bit().constData()), 0);
    } else if (damage == "a fifo") {
        QVERIFY(QFile::remove(journal));
        QCOMPARE(::mkfifo(journal.toLocal8Bit().constData(), 0600), 0);
    } else {
        QCOMPARE(::chown(journal.toLocal8Bit().constData(), 65534, 65534), 0);
    }
    QList<QByteArray> cut{kNewSet[0], kOldSet[1], kOldSet[2]};
    QVERIFY(writeBytes("othcet.txt", kOldSet[1]));
    QVERIFY(writeBytes("pozicia.txt", kOldSet[2]));

    const SetRecovery recovery = RecoverSet();
    QCOMPARE(int(recovery.notice), int(SetRecovery::Notice::JournalLeftAlone));
    QCOMPARE(QString::fromStdString(NoticeText(recovery)),
             "Запись незаконченного сохранения " + journal +
                 " повреждена или чужая; она оставлена как есть, файлы прочитаны без неё.");
    QCOMPARE(currentSet(), cut);
    QVERIFY(QFileInfo::exists(journal) || QFileInfo(journal).isSymLink());
}

// A journal names its folder by path and inode: a folder moved since (or
// another folder that now has the inode of one that is gone) finds none, and
// nothing of it is used.
void TestFileSet::staleJournalGoes()
{
    saveLearnedThenCut();
    QVERIFY(writeBytes("pdsk.txt", kOldSet[0]));
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(".."));
    QVERIFY(QDir().rename(here, here + "-moved"));
    QVERIFY(QDir::setCurrent(here + "-moved"));

    const SetRecovery recovery = RecoverSet();
    QCOMPARE(int(recovery.notice), int(SetRecovery::Notice::None));
    QCOMPARE(readBytes("pdsk.txt"), kOldSet[0]);
    QCOMPARE(m_folder.journals().size(), 1);
    QVERIFY(QDir::setCurrent(".."));
    QVERIFY(QDir().rename(here + "-moved", here));
    QVERIFY(QDir::setCurrent(here));
}

// A state folder that is not the player's alone is never used: the save still
// writes the files, in place, and the start says the set cannot be kept whole.
void TestFileSet::unusableStateFolder_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("writable by others") << "writable by others";
    QTest::newRow("a link to a folder") << "a link";
    QTest::newRow("a file") << "a file";
}

void TestFileSet::unusableStateFolder()
{
    QFETCH(QString, kind);
    const QByteArray state = QFile::encodeName(m_folder.stateFolder());
    if (kind == "writable by others") {
        QVERIFY(QDir().mkpath(m_folder.stateFolder()));
        QCOMPARE(::chmod(state.constData(), 0777), 0);
    } else if (kind == "a link") {
        QVERIFY(QDir().mkpath(m_folder.stateFolder() + "-real"));
        QCOMPARE(::symlink((state + "-real").constData(), state.constData()), 0);
    } else {
        QVERIFY(writeBytes(m_folder.stateFolder(), "not a folder"));
    }
    writeOldSet();

    const SetRecovery recovery = RecoverSet();
    QCOMPARE(int(recovery.notice), int(SetRecovery::Notice::CannotKeepWhole));
    QCOMPARE(QString::fromStdString(NoticeText(recovery)),
             "Папка " + m_folder.stateFolder() +
                 " недоступна: в этой папке три файла знаний сохраняются по одному, и сбой "
                 "питания при сохранении может оставить их разными.");
    SaveSet(newSet(), SaveKind::Learned);
    QCOMPARE(currentSet(), kNewSet);
    QCOMPARE(QDir(m_folder.stateFolder() + "-real").isEmpty(), true);
}

// What anyone may put into the game's folder is never read as a journal.
void TestFileSet::recordInTheGameFolderIsNotRead()
{
    writeOldSet();
    QVERIFY(writeBytes(".zufra-save", "zufra save\npdsk.txt\n.pdsk.txt.aaaaaaaa\nend\n"));
    QVERIFY(writeBytes(".pdsk.txt.aaaaaaaa", "planted\r\n"));
    const SetRecovery recovery = RecoverSet();
    QCOMPARE(int(recovery.notice), int(SetRecovery::Notice::None));
    SaveSet(newSet(), SaveKind::Final);
    QCOMPARE(currentSet(), kNewSet);
    QCOMPARE(readBytes(".pdsk.txt.aaaaaaaa"), QByteArray("planted\r\n"));
    QCOMPARE(folderEntries(), (QStringList{".pdsk.txt.aaaaaaaa", ".zufra-save", "othcet.txt",
                                           "pdsk.txt", "pozicia.txt"}));
}

QTEST_APPLESS_MAIN(TestFileSet)
#include "tst_fileset.moc"
