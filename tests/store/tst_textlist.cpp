#include "game/error.h"
#include "store/textlist.h"

#include "storetest.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zufra;
using storetest::errorOf;
using storetest::folderEntries;
using storetest::fromQt;
using storetest::readBytes;
using storetest::toQt;
using storetest::writeBytes;

namespace {

// What stands in the working folder under the name a test uses.
enum class Obstacle { None, RegularFile, Folder, Fifo, LinkToFile, LinkToFolder, DanglingLink };

void makeObstacle(Obstacle obstacle, const QString &name)
{
    const QByteArray path = name.toLocal8Bit();
    switch (obstacle) {
    case Obstacle::None:
        break;
    case Obstacle::RegularFile:
        QVERIFY(writeBytes(name, "old\r\n"));
        break;
    case Obstacle::Folder:
        QVERIFY(QDir().mkdir(name));
        break;
    case Obstacle::Fifo:
        QCOMPARE(::mkfifo(path.constData(), 0666), 0);
        break;
    case Obstacle::LinkToFile:
        QVERIFY(writeBytes("real.txt", "old\r\n"));
        QCOMPARE(::symlink("real.txt", path.constData()), 0);
        break;
    case Obstacle::LinkToFolder:
        QVERIFY(QDir().mkdir("realdir"));
        QCOMPARE(::symlink("realdir", path.constData()), 0);
        break;
    case Obstacle::DanglingLink:
        QCOMPARE(::symlink("nowhere.txt", path.constData()), 0);
        break;
    }
}

mode_t modeOf(const QString &name)
{
    struct stat st {};
    ::stat(name.toLocal8Bit().constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

class TestTextList : public QObject {
    Q_OBJECT

private slots:
    void init() { m_folder.enter(); }
    void cleanup() { m_folder.leave(); }

    void roundTrip_data();
    void roundTrip();
    void everyByteButBreaksSurvives();
    void unencodableBecomesQuestionMark();
    void listIndexOutOfBounds();

    void fileExists_data();
    void fileExists();
    void loadFailure_data();
    void loadFailure();

    void saveCreatesPlainFile_data();
    void saveCreatesPlainFile();
    void saveReplacesKeepingMode();
    void saveWritesThroughLink();
    void saveFailure_data();
    void saveFailure();
    void saveFailsMidway();
    void saveRefusesReadOnlyFile();

private:
    storetest::WorkingFolder m_folder;
};

// A file read from the given bytes gives these lines, and writing them back
// gives the saved bytes.
void TestTextList::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("crlf") << QByteArray("ab\r\ncd\r\n") << QStringList{"ab", "cd"}
                          << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("lone lf") << QByteArray("ab\ncd\n") << QStringList{"ab", "cd"}
                             << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("lone cr") << QByteArray("ab\rcd\r") << QStringList{"ab", "cd"}
                             << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"}
                           << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("no final break")
        << QByteArray("ab\r\ncd") << QStringList{"ab", "cd"} << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QByteArray();
    QTest::newRow("one break") << QByteArray("\r\n") << QStringList{""} << QByteArray("\r\n");
    QTest::newRow("empty lines inside")
        << QByteArray("a\r\n\r\n\nb") << QStringList{"a", "", "", "b"}
        << QByteArray("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("cr cr lf") << QByteArray("a\r\r\n") << QStringList{"a", ""}
                              << QByteArray("a\r\n\r\n");
    QTest::newRow("lf cr") << QByteArray("a\n\rb") << QStringList{"a", "", "b"}
                           << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("blanks kept") << QByteArray("  a  \r\n \r\n") << QStringList{"  a  ", " "}
                                 << QByteArray("  a  \r\n \r\n");
    QTest::newRow("nul ends text") << QByteArray("ab\r\ncd\0ef\r\ngh", 14)
                                   << QStringList{"ab", "cd"} << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("nul first") << QByteArray("\0ab\r\n", 5) << QStringList{} << QByteArray();
    QTest::newRow("cp1251") << QByteArray("\xc3\xfe\xf4   \r\n\xb9\xb9")
                            << QStringList{"Гюф   ", "№№"}
                            << QByteArray("\xc3\xfe\xf4   \r\n\xb9\xb9\r\n");
}

void TestTextList::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);

    QVERIFY(writeBytes("list.txt", file));
    StringList list({"stale"});
    LoadFromFile(list, "list.txt");
    QCOMPARE(toQt(list.lines()), lines);
    QCOMPARE(toQt(ParseTextList(file.toStdString())), lines);

    SaveToFile(list, "list.txt");
    QCOMPARE(readBytes("list.txt"), saved);
    QCOMPARE(QByteArray::fromStdString(FormatTextList(list.lines())), saved);
}

void TestTextList::everyByteButBreaksSurvives()
{
    QByteArray line;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r')
            line += static_cast<char>(byte);
    QVERIFY(writeBytes("bytes.txt", line + "\r\n" + line));

    StringList list;
    LoadFromFile(list, "bytes.txt");
    QCOMPARE(list.count(), 2);
    SaveToFile(list, "bytes.txt");
    QCOMPARE(readBytes("bytes.txt"), line + "\r\n" + line + "\r\n");
}

void TestTextList::unencodableBecomesQuestionMark()
{
    SaveToFile(StringList({"café €", "\xff", "中"}), "list.txt");
    QCOMPARE(readBytes("list.txt"), QByteArray("caf? \x88\r\n?\r\n?\r\n"));
}

void TestTextList::listIndexOutOfBounds()
{
    StringList list({"8", "2"});
    QCOMPARE(errorOf([&] { list.get(2); }), QString("List index out of bounds (2)"));
    QCOMPARE(errorOf([&] { list.put(-1, "x"); }), QString("List index out of bounds (-1)"));
    list.put(1, "x");
    QCOMPARE(list.get(1), std::string("x"));
}

void TestTextList::fileExists_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<bool>("exists");

    QTest::newRow("missing") << Obstacle::None << false;
    QTest::newRow("regular file") << Obstacle::RegularFile << true;
    QTest::newRow("folder") << Obstacle::Folder << false;
    QTest::newRow("fifo") << Obstacle::Fifo << false;
    QTest::newRow("link to file") << Obstacle::LinkToFile << true;
    QTest::newRow("link to folder") << Obstacle::LinkToFolder << false;
    QTest::newRow("dangling link") << Obstacle::DanglingLink << false;
}

void TestTextList::fileExists()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(bool, exists);
    makeObstacle(obstacle, "pdsk.txt");
    QCOMPARE(FileExists("pdsk.txt"), exists);
}

// The list keeps its lines when the file cannot be read; a pipe is refused
// without waiting for a writer.
void TestTextList::loadFailure_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("name");

    QTest::newRow("missing") << Obstacle::None << "pdsk.txt";
    QTest::newRow("missing in folder") << Obstacle::None << "sub/../pdsk.txt";
    QTest::newRow("folder") << Obstacle::Folder << "pdsk.txt";
    QTest::newRow("fifo") << Obstacle::Fifo << "pdsk.txt";
    QTest::newRow("under a file") << Obstacle::RegularFile << "pdsk.txt/x";
    QTest::newRow("unreadable") << Obstacle::None << "/proc/self/mem";
}

void TestTextList::loadFailure()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, name);
    makeObstacle(obstacle, "pdsk.txt");

    StringList list({"kept"});
    QCOMPARE(errorOf([&] { LoadFromFile(list, name.toStdString()); }), "Cannot open file " + name);
    QCOMPARE(toQt(list.lines()), QStringList{"kept"});
}

void TestTextList::saveCreatesPlainFile_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");

    QTest::newRow("022") << 0022 << 0644;
    QTest::newRow("077") << 0077 << 0600;
    QTest::newRow("000") << 0000 << 0666;
}

void TestTextList::saveCreatesPlainFile()
{
    QFETCH(int, mask);
    QFETCH(int, mode);

    const mode_t previous = ::umask(static_cast<mode_t>(mask));
    SaveToFile(StringList({"a"}), "list.txt");
    ::umask(previous);
    QCOMPARE(int(modeOf("list.txt")), mode);
    QCOMPARE(folderEntries(), QStringList{"list.txt"});
}

void TestTextList::saveReplacesKeepingMode()
{
    QVERIFY(writeBytes("list.txt", "old\r\n"));
    QCOMPARE(::chmod("list.txt", 0640), 0);
    SaveToFile(StringList({"new"}), "list.txt");
    QCOMPARE(readBytes("list.txt"), QByteArray("new\r\n"));
    QCOMPARE(int(modeOf("list.txt")), 0640);
    QCOMPARE(folderEntries(), QStringList{"list.txt"});
}

void TestTextList::saveWritesThroughLink()
{
    makeObstacle(Obstacle::LinkToFile, "pdsk.txt");
    SaveToFile(StringList({"new"}), "pdsk.txt");
    QVERIFY(QFileInfo("pdsk.txt").isSymLink());
    QCOMPARE(readBytes("real.txt"), QByteArray("new\r\n"));
    QCOMPARE(folderEntries(), (QStringList{"pdsk.txt", "real.txt"}));
}

// Failures that stop root too. Whatever stood there stays, and no temporary
// file is left behind.
void TestTextList::saveFailure_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("folder") << Obstacle::Folder << "pdsk.txt" << QStringList{"pdsk.txt"};
    QTest::newRow("link to folder")
        << Obstacle::LinkToFolder << "pdsk.txt" << QStringList{"pdsk.txt", "realdir"};
    QTest::newRow("fifo") << Obstacle::Fifo << "pdsk.txt" << QStringList{"pdsk.txt"};
    QTest::newRow("under a file") << Obstacle::RegularFile << "pdsk.txt/x"
                                  << QStringList{"pdsk.txt"};
    QTest::newRow("missing folder") << Obstacle::None << "sub/pdsk.txt" << QStringList{};
    QTest::newRow("folder on proc") << Obstacle::None << "/proc/zufra-pdsk.txt" << QStringList{};
}

void TestTextList::saveFailure()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    makeObstacle(obstacle, "pdsk.txt");
    const QByteArray before = readBytes("pdsk.txt");
    const bool wasFolder = QFileInfo("pdsk.txt").isDir();

    QCOMPARE(errorOf([&] { SaveToFile(StringList({"new"}), name.toStdString()); }),
             "Cannot create file " + name);
    QCOMPARE(folderEntries(), entries);
    QCOMPARE(readBytes("pdsk.txt"), before);
    QCOMPARE(QFileInfo("pdsk.txt").isDir(), wasFolder);
}

// The file size limit cuts the write short after a few bytes: the old file
// must stay whole.
void TestTextList::saveFailsMidway()
{
    const QByteArray old = "old table\r\nrow 1\r\n";
    QVERIFY(writeBytes("pdsk.txt", old));
    const StringList big(std::vector<std::string>(100, std::string(46, 'x')));

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString error = errorOf([&] { SaveToFile(big, "pdsk.txt"); });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(error, QString("Cannot create file pdsk.txt"));
    QCOMPARE(readBytes("pdsk.txt"), old);
    QCOMPARE(folderEntries(), QStringList{"pdsk.txt"});
}

// A file the user made read-only is not replaced behind the user's back.
void TestTextList::saveRefusesReadOnlyFile()
{
    if (::geteuid() == 0)
        QSKIP("root may write any file");
    QVERIFY(writeBytes("pdsk.txt", "old\r\n"));
    QCOMPARE(::chmod("pdsk.txt", 0444), 0);
    QCOMPARE(errorOf([&] { SaveToFile(StringList({"new"}), "pdsk.txt"); }),
             QString("Cannot create file pdsk.txt"));
    QCOMPARE(readBytes("pdsk.txt"), QByteArray("old\r\n"));
    QCOMPARE(folderEntries(), QStringList{"pdsk.txt"});
}

QTEST_APPLESS_MAIN(TestTextList)
#include "tst_textlist.moc"
