#include "core/error.h"
#include "store/textlist.h"

#include "storetest.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

ino_t inodeOf(const QString &name)
{
    struct stat st = {};
    ::stat(name.toLocal8Bit().constData(), &st);
    return st.st_ino;
}

mode_t modeOf(const QString &name)
{
    struct stat st = {};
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
    void editsKeepTheOtherLines();
    void oneLineIsOneLine_data();
    void oneLineIsOneLine();
    void replaceRange_data();
    void replaceRange();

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
    void saveAsUser_data();
    void saveAsUser();
    void saveThroughLink_data();
    void saveThroughLink();
    void saveRemovesStaleTemps();
    void saveFilesAsASet_data();
    void saveFilesAsASet();
    void unfinishedSetIsFinished_data();
    void unfinishedSetIsFinished();
    void saveInAFolderThatCannotBeRead();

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
    // A NUL byte is skipped: the lines after it are read as usual, and a
    // zeroed block, as a crash leaves one, costs no line.
    QTest::newRow("nul inside a line")
        << QByteArray("ab\r\ncd\0ef\r\ngh", 14) << QStringList{"ab", "cdef", "gh"}
        << QByteArray("ab\r\ncdef\r\ngh\r\n");
    QTest::newRow("nul first") << QByteArray("\0ab\r\n", 5) << QStringList{"ab"}
                               << QByteArray("ab\r\n");
    QTest::newRow("nul between cr and lf")
        << QByteArray("a\r\0\nb", 5) << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("nul after a last line without break")
        << QByteArray("ab\r\ncd\0", 7) << QStringList{"ab", "cd"} << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("zeroed tail") << QByteArray("ab\r\ncd\r\n") + QByteArray(4096, '\0')
                                 << QStringList{"ab", "cd"} << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("zeroed block between lines")
        << QByteArray("ab\r\n") + QByteArray(512, '\0') + "cd\r\n"
        << QStringList{"ab", "cd"} << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("zeroes only") << QByteArray(4096, '\0') << QStringList{} << QByteArray();
    // Long enough for whole words of ASCII between the characters that grow.
    QTest::newRow("cp1251 across words")
        << QByteArray("0123456789\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9"
                      "abcdefgh\x85\x85\rij")
        << QStringList{"0123456789АБВГДЕЖЗИЙabcdefgh……", "ij"}
        << QByteArray("0123456789\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9"
                      "abcdefgh\x85\x85\r\nij\r\n");
    QTest::newRow("breaks inside a word")
        << QByteArray("ab\ncd\re\r\nfghijklmnop\n") << QStringList{"ab", "cd", "e", "fghijklmnop"}
        << QByteArray("ab\r\ncd\r\ne\r\nfghijklmnop\r\n");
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

// Lines replaced by longer and shorter ones, and added, leave the others as
// they were.
void TestTextList::editsKeepTheOtherLines()
{
    StringList list(std::vector<std::string>{"8", "2", "4", "6"});
    list.put(1, "Позиция №10");
    list.put(0, "");
    list.add("last");
    list.put(3, "66");
    QCOMPARE(toQt(list.lines()), (QStringList{"", "Позиция №10", "4", "66", "last"}));
    QCOMPARE(QString::fromStdString(list.get(1)), QStringLiteral("Позиция №10"));
    QCOMPARE(QByteArray::fromStdString(list.fileBytes()),
             QByteArray("\r\n\xcf\xee\xe7\xe8\xf6\xe8\xff \xb9"
                        "10\r\n4\r\n66\r\nlast\r\n"));
    list.release();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.fileBytes(), std::string());
}

// A text given to a list as one line is kept as its file would read it back:
// cut at each line break, its NULs dropped. Whether it comes by add, put or
// assign, the list then equals what its saved bytes read back as.
void TestTextList::oneLineIsOneLine_data()
{
    QTest::addColumn<QByteArray>("given"); // UTF-8
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("plain") << QByteArray("Вася") << QStringList{"Вася"};
    QTest::newRow("empty") << QByteArray() << QStringList{""};
    QTest::newRow("lone lf inside") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("lone cr inside") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("cr lf inside") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("lf cr inside") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("pasted name with its break")
        << QByteArray("Позицию №9 выиграл Вася\n") << QStringList{"Позицию №9 выиграл Вася", ""};
    QTest::newRow("cr lf at the end") << QByteArray("6\r\n") << QStringList{"6", ""};
    QTest::newRow("lone cr at the end") << QByteArray("6\r") << QStringList{"6", ""};
    QTest::newRow("break only") << QByteArray("\n") << QStringList{"", ""};
    QTest::newRow("nul inside") << QByteArray("Ва\0ся", 9) << QStringList{"Вася"};
    QTest::newRow("nul only") << QByteArray("\0", 1) << QStringList{""};
    QTest::newRow("nul between cr and lf") << QByteArray("a\r\0\nb", 5) << QStringList{"a", "b"};
    QTest::newRow("line separator") << QByteArray("a\u2028b") << QStringList{"a", "b"};
    QTest::newRow("paragraph separator") << QByteArray("a\u2029b") << QStringList{"a", "b"};
    QTest::newRow("other three-byte characters stay")
        << QByteArray("a\u2026\u2116\u2030b") << QStringList{"a\u2026\u2116\u2030b"};
}

void TestTextList::oneLineIsOneLine()
{
    QFETCH(QByteArray, given);
    QFETCH(QStringList, lines);
    const std::string text = given.toStdString();
    QCOMPARE(toQt(SplitLine(text)), lines);

    const QStringList around{"before", "after"};
    StringList added({"before"});
    added.add(text);
    added.add("after");
    StringList put({"before", "old", "after"});
    put.put(1, text);
    const StringList assigned({"before", text, "after"});
    const StringList constructed(std::vector<std::string>{"before", text, "after"});
    StringList reassigned({"stale"});
    reassigned.assign({"before", text, "after"});
    StringList replaced({"before", "old", "after"});
    replaced.replace(1, 0, 1, 3, text);
    const QStringList expected = QStringList{"before"} + lines + QStringList{"after"};
    for (const StringList *list : std::initializer_list<const StringList *>{
             &added, &put, &assigned, &constructed, &reassigned, &replaced}) {
        QCOMPARE(toQt(list->lines()), expected);
        QCOMPARE(toQt(ParseTextList(list->fileBytes())), expected);
        QCOMPARE(QByteArray::fromStdString(FormatTextList(fromQt(expected))),
                 QByteArray::fromStdString(list->fileBytes()));
    }
}

// A range of the list's text, each line followed by its break, replaced by
// a text: lines kept, cut, joined, taken out and added as the file's text
// would have them.
void TestTextList::replaceRange_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("text"); // UTF-8
    QTest::addColumn<QStringList>("after");

    const QStringList four{"l0", "l1", "l2", "l3"};
    QTest::newRow("typed inside a line")
        << four << 1 << 1 << 1 << 1 << QByteArray("x") << QStringList{"l0", "lx1", "l2", "l3"};
    // "Позиция " is 15 bytes of UTF-8, "№" 3 more.
    QTest::newRow("a character of three bytes typed over")
        << QStringList{"Позиция №10"} << 0 << 15 << 0 << 18 << QByteArray("N")
        << QStringList{"Позиция N10"};
    QTest::newRow("a line broken")
        << four << 2 << 1 << 2 << 1 << QByteArray("\n") << QStringList{"l0", "l1", "l", "2", "l3"};
    QTest::newRow("two lines joined")
        << four << 1 << 2 << 2 << 0 << QByteArray() << QStringList{"l0", "l1l2", "l3"};
    QTest::newRow("lines taken out")
        << four << 1 << 0 << 3 << 0 << QByteArray() << QStringList{"l0", "l3"};
    QTest::newRow("across lines, typed over")
        << four << 0 << 1 << 2 << 1 << QByteArray("x") << QStringList{"lx2", "l3"};
    QTest::newRow("three lines into one") << four << 1 << 1 << 1 << 1 << QByteArray("p1\r\np2\np3")
                                          << QStringList{"l0", "lp1", "p2", "p31", "l2", "l3"};
    QTest::newRow("split as one line is")
        << QStringList{"ab"} << 0 << 1 << 0 << 1 << QByteArray("\0x\u2028y\u4e2d", 9)
        << QStringList{"ax", "y?b"};
    QTest::newRow("typed after the last break")
        << QStringList{"a"} << 1 << 0 << 1 << 0 << QByteArray("b") << QStringList{"a", "b"};
    QTest::newRow("a break after the last break")
        << QStringList{"a"} << 1 << 0 << 1 << 0 << QByteArray("\n") << QStringList{"a", ""};
    QTest::newRow("the last break taken")
        << QStringList{"a"} << 0 << 1 << 1 << 0 << QByteArray() << QStringList{"a"};
    QTest::newRow("an empty last line taken")
        << QStringList{"a", ""} << 1 << 0 << 2 << 0 << QByteArray() << QStringList{"a"};
    QTest::newRow("everything typed over, with a break")
        << four << 0 << 0 << 4 << 0 << QByteArray("x\n") << QStringList{"x"};
    QTest::newRow("everything taken") << four << 0 << 0 << 4 << 0 << QByteArray() << QStringList{};
    QTest::newRow("into an empty list")
        << QStringList{} << 0 << 0 << 0 << 0 << QByteArray("a\nb") << QStringList{"a", "b"};
}

void TestTextList::replaceRange()
{
    QFETCH(QStringList, before);
    QFETCH(int, first);
    QFETCH(int, from);
    QFETCH(int, last);
    QFETCH(int, to);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, after);
    StringList list(fromQt(before));
    list.replace(first, std::size_t(from), last, std::size_t(to), text.toStdString());
    QCOMPARE(toQt(list.lines()), after);
}

void TestTextList::listIndexOutOfBounds()
{
    StringList list({"8", "2"});
    QCOMPARE(errorOf([&] { list.get(2); }), QString("List index out of bounds (2)"));
    QCOMPARE(errorOf([&] { list.put(-1, "x"); }), QString("List index out of bounds (-1)"));
    list.put(1, "x");
    QCOMPARE(list.get(1), std::string("x"));
    // A range past the end, behind its start, or past a line's bytes.
    QCOMPARE(errorOf([&] { list.replace(3, 0, 3, 0, "y"); }),
             QString("List index out of bounds (3)"));
    QCOMPARE(errorOf([&] { list.replace(1, 0, 0, 0, "y"); }),
             QString("List index out of bounds (0)"));
    QCOMPARE(errorOf([&] { list.replace(0, 2, 1, 0, "y"); }),
             QString("List index out of bounds (2)"));
    QCOMPARE(errorOf([&] { list.replace(1, 1, 1, 0, "y"); }),
             QString("List index out of bounds (0)"));
    QCOMPARE(toQt(list.lines()), (QStringList{"8", "x"}));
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

// A user who may write the file but not its folder: no temporary file can be
// made beside it, so the file itself is written, as a plain write would. Where
// the folder allows, the file is still replaced whole by a rename (a new
// inode). Run as nobody, since root may write anything.
void TestTextList::saveAsUser_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // -1: no file yet
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("shared file in a closed folder") << 0555 << 0666 << true << true;
    QTest::newRow("read-only file in a closed folder") << 0555 << 0444 << false << false;
    QTest::newRow("no file in a closed folder") << 0555 << -1 << false << false;
    QTest::newRow("read-only file in an open folder") << 0777 << 0444 << false << false;
    QTest::newRow("shared file in an open folder") << 0777 << 0666 << true << false;
    QTest::newRow("no file in an open folder") << 0777 << -1 << true << false;
    // Others' files in a sticky folder cannot be renamed over, only written.
    QTest::newRow("shared file in a sticky folder") << 01777 << 0666 << true << true;
    QTest::newRow("read-only file in a sticky folder") << 01777 << 0444 << false << false;
}

void TestTextList::saveAsUser()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, saved);
    QFETCH(bool, inPlace);
    // Without root the save runs as the owner of folder and file, for whom a
    // sticky folder is an open one.
    if ((folderMode & S_ISVTX) != 0 && ::geteuid() != 0)
        QSKIP("only root can save as another user into a sticky folder");

    // The test's own folder must let nobody through to the shared one.
    QCOMPARE(::chmod(".", 0755), 0);
    QVERIFY(QDir().mkdir("shared"));
    const QString name = "shared/pdsk.txt";
    const QByteArray old = "old table\r\n";
    if (fileMode >= 0) {
        QVERIFY(writeBytes(name, old));
        QCOMPARE(::chmod(name.toLocal8Bit().constData(), static_cast<mode_t>(fileMode)), 0);
    }
    QCOMPARE(::chmod("shared", static_cast<mode_t>(folderMode)), 0);
    const ino_t before = inodeOf(name);

    const std::optional<bool> answer = storetest::asNobody([&] {
        const auto save = [&] { SaveToFile(StringList({"new", "rows"}), name.toStdString()); };
        return errorOf(save).isEmpty();
    });
    ::chmod("shared", 0755);
    if (!answer)
        QSKIP("no unprivileged user to run the save as");
    QCOMPARE(*answer, saved);
    QCOMPARE(readBytes(name), saved          ? QByteArray("new\r\nrows\r\n")
                              : fileMode < 0 ? readBytes(name)
                                             : old);
    QCOMPARE(QFileInfo::exists(name), saved || fileMode >= 0);
    if (saved && fileMode >= 0)
        QCOMPARE(inodeOf(name) == before, inPlace);
    QCOMPARE(QDir("shared").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QFileInfo::exists(name) ? QStringList{"pdsk.txt"} : QStringList{});
}

// Links are written through as a plain open would: one that names a missing
// file makes that file and stays a link; one to a character device writes
// into it.
void TestTextList::saveThroughLink_data()
{
    QTest::addColumn<QStringList>("links"); // name, target; then the next pair
    QTest::addColumn<QString>("written");   // the file that gets the bytes; empty for a device
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("dangling link") << QStringList{"pdsk.txt", "table.txt"} << "table.txt"
                                   << QStringList{"pdsk.txt", "table.txt"};
    QTest::newRow("dangling link into a folder")
        << QStringList{"pdsk.txt", "sub/table.txt"} << "sub/table.txt"
        << QStringList{"pdsk.txt", "sub"};
    QTest::newRow("chain of links ending nowhere")
        << QStringList{"pdsk.txt", "middle.txt", "middle.txt", "table.txt"} << "table.txt"
        << QStringList{"middle.txt", "pdsk.txt", "table.txt"};
    QTest::newRow("link to /dev/null")
        << QStringList{"pdsk.txt", "/dev/null"} << QString() << QStringList{"pdsk.txt"};
}

void TestTextList::saveThroughLink()
{
    QFETCH(QStringList, links);
    QFETCH(QString, written);
    QFETCH(QStringList, entries);
    QVERIFY(QDir().mkdir("sub"));
    if (!entries.contains("sub"))
        QVERIFY(QDir().rmdir("sub"));
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        QCOMPARE(
            ::symlink(links[i + 1].toLocal8Bit().constData(), links[i].toLocal8Bit().constData()),
            0);

    // Twice: the second save finds what the first one made.
    for (const char *line : {"first", "second"}) {
        QCOMPARE(errorOf([&] { SaveToFile(StringList({line}), "pdsk.txt"); }), QString());
        QVERIFY(QFileInfo("pdsk.txt").isSymLink());
        if (!written.isEmpty())
            QCOMPARE(readBytes(written), QByteArray(line) + "\r\n");
        QCOMPARE(folderEntries(), entries);
    }
}

// Temporary files of a save killed before its rename go with the next whole
// save of that file; names that only look alike, and other files' ones, stay.
void TestTextList::saveRemovesStaleTemps()
{
    const QStringList stale{".pdsk.txt.abcdefgh", ".pdsk.txt.0123456z"};
    const QStringList kept{".pdsk.txt.ABCDEFGH",  ".pdsk.txt.abcdefg",    ".pdsk.txt.abcdefghi",
                           ".pdsk.txt.abc-efgh",  ".othcet.txt.abcdefgh", "pdsk.txt.abcdefgh",
                           "..pdsk.txt.abcdefgh", ".pdsk.txtxabcdefgh"};
    for (const QString &name : stale + kept)
        QVERIFY(writeBytes(name, "cut\r\n"));
    // Only files are removed: a folder or a link of the pattern stays.
    QVERIFY(QDir().mkdir(".pdsk.txt.folder00"));
    QCOMPARE(::symlink("pdsk.txt", ".pdsk.txt.link0000"), 0);

    SaveToFile(StringList({"new"}), "pdsk.txt");
    QCOMPARE(readBytes("pdsk.txt"), QByteArray("new\r\n"));
    QStringList expected =
        kept + QStringList{"pdsk.txt", ".pdsk.txt.folder00", ".pdsk.txt.link0000"};
    expected.sort();
    QCOMPARE(folderEntries(), expected);
}

// Several files saved as one set: when one of them cannot be written, none
// changes, whether the others would have been renamed into place or, in a
// folder the user may not write, written in place. Run as nobody, so that the
// closed folder and the read-only file stop the save as they stop a user.
void TestTextList::saveFilesAsASet_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("second"); // what stands as b.txt: "shared", "read-only", "folder"
    QTest::addColumn<bool>("saved");

    QTest::newRow("open folder, both shared") << 0777 << "shared" << true;
    QTest::newRow("open folder, second a folder") << 0777 << "folder" << false;
    QTest::newRow("open folder, second read-only") << 0777 << "read-only" << false;
    QTest::newRow("closed folder, both written in place") << 0555 << "shared" << true;
    QTest::newRow("closed folder, second read-only") << 0555 << "read-only" << false;
    QTest::newRow("closed folder, second a folder") << 0555 << "folder" << false;
}

void TestTextList::saveFilesAsASet()
{
    QFETCH(int, folderMode);
    QFETCH(QString, second);
    QFETCH(bool, saved);

    QCOMPARE(::chmod(".", 0755), 0);
    QVERIFY(QDir().mkdir("shared"));
    const QByteArray old = "old\r\n";
    QVERIFY(writeBytes("shared/a.txt", old));
    QCOMPARE(::chmod("shared/a.txt", 0666), 0);
    if (second == "folder") {
        QVERIFY(QDir().mkdir("shared/b.txt"));
    } else {
        QVERIFY(writeBytes("shared/b.txt", old));
        QCOMPARE(::chmod("shared/b.txt", second == "shared" ? 0666 : 0444), 0);
    }
    QCOMPARE(::chmod("shared", static_cast<mode_t>(folderMode)), 0);

    const std::optional<bool> answer = storetest::asNobody([] {
        return errorOf([] {
                   SaveFiles({{"shared/a.txt", "new a\r\n"}, {"shared/b.txt", "new b\r\n"}});
               })
            .isEmpty();
    });
    ::chmod("shared", 0755);
    if (!answer)
        QSKIP("no unprivileged user to run the save as");
    QCOMPARE(*answer, saved);
    QCOMPARE(readBytes("shared/a.txt"), saved ? QByteArray("new a\r\n") : old);
    if (second != "folder")
        QCOMPARE(readBytes("shared/b.txt"), saved ? QByteArray("new b\r\n") : old);
    QCOMPARE(QDir("shared").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"a.txt", "b.txt"}));
}

// What a save of a.txt and b.txt leaves when it is cut after its record is in
// place, and what finishing it makes of that. A record that is not whole, or
// that names anything but temporary files beside their targets, was never a
// save's promise: it goes, and the temporary files with it.
void TestTextList::unfinishedSetIsFinished_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("temps"); // which temporary files still stand
    QTest::addColumn<bool>("bIsFolder");    // b.txt became a folder: no rename can finish
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QByteArray>("a"); // a.txt and b.txt afterwards
    QTest::addColumn<QByteArray>("b");

    const QByteArray whole = "zufra save\na.txt\n.a.txt.aaaaaaaa\nb.txt\n.b.txt.bbbbbbbb\nend\n";
    const QStringList both{".a.txt.aaaaaaaa", ".b.txt.bbbbbbbb"};
    QTest::newRow("cut before the first rename")
        << whole << both << false << true << QByteArray("new a") << QByteArray("new b");
    QTest::newRow("cut after the first rename")
        << whole << QStringList{".b.txt.bbbbbbbb"} << false << true << QByteArray("new a")
        << QByteArray("new b");
    QTest::newRow("cut after the last rename")
        << whole << QStringList{} << false << true << QByteArray("new a") << QByteArray("new b");
    QTest::newRow("record cut short") << whole.left(whole.size() - 4) << both << false << true
                                      << QByteArray("old a") << QByteArray("old b");
    QTest::newRow("record naming a file elsewhere")
        << QByteArray("zufra save\na.txt\nsub/.a.txt.aaaaaaaa\nend\n") << both << false << true
        << QByteArray("old a") << QByteArray("old b");
    QTest::newRow("record naming another file")
        << QByteArray("zufra save\na.txt\nb.txt\nend\n") << both << false << true
        << QByteArray("old a") << QByteArray("old b");
    QTest::newRow("a rename that cannot be made")
        << whole << both << true << false << QByteArray("new a") << QByteArray();
}

void TestTextList::unfinishedSetIsFinished()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, temps);
    QFETCH(bool, bIsFolder);
    QFETCH(bool, finished);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QVERIFY(writeBytes("a.txt", temps.contains(".a.txt.aaaaaaaa") ? "old a" : "new a"));
    if (bIsFolder)
        QVERIFY(QDir().mkdir("b.txt"));
    else
        QVERIFY(writeBytes("b.txt", temps.contains(".b.txt.bbbbbbbb") ? "old b" : "new b"));
    for (const QString &temp : temps)
        QVERIFY(writeBytes(temp, temp.startsWith(".a") ? "new a" : "new b"));
    QVERIFY(writeBytes(".zufra-save", record));

    QCOMPARE(CompletePendingSave("."), finished);
    if (!finished) {
        // Until it can be finished, the new bytes are read where they stand.
        QCOMPARE(PendingSource("b.txt"), std::string(".b.txt.bbbbbbbb"));
        QCOMPARE(PendingSource("a.txt"), std::string("a.txt"));
        QCOMPARE(readBytes("a.txt"), a);
        QVERIFY(QFileInfo::exists(".zufra-save"));
        QVERIFY(QFileInfo::exists(".b.txt.bbbbbbbb"));
        return;
    }
    RemoveStaleTemps({"a.txt", "b.txt"});
    QCOMPARE(readBytes("a.txt"), a);
    QCOMPARE(readBytes("b.txt"), b);
    QCOMPARE(folderEntries(), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(PendingSource("a.txt"), std::string("a.txt"));
}

// A folder of mode 0333 (write and search, no read): its user can make and
// rename files there but can neither flush it nor list it. The save goes
// through as well as that allows and leaves nothing behind.
void TestTextList::saveInAFolderThatCannotBeRead()
{
    QCOMPARE(::chmod(".", 0755), 0);
    QVERIFY(QDir().mkdir("shared"));
    QVERIFY(writeBytes("shared/a.txt", "old a\r\n"));
    QCOMPARE(::chmod("shared/a.txt", 0666), 0);
    QCOMPARE(::chmod("shared", 0333), 0);
    QVERIFY(FolderCanBeFlushed("shared") == (::geteuid() == 0));

    const std::optional<bool> answer = storetest::asNobody([] {
        return !FolderCanBeFlushed("shared") &&
               errorOf([] {
                   SaveFiles({{"shared/a.txt", "new a\r\n"}, {"shared/b.txt", "new b\r\n"}});
               }).isEmpty();
    });
    ::chmod("shared", 0755);
    if (!answer)
        QSKIP("no unprivileged user to run the save as");
    QVERIFY(*answer);
    QCOMPARE(readBytes("shared/a.txt"), QByteArray("new a\r\n"));
    QCOMPARE(readBytes("shared/b.txt"), QByteArray("new b\r\n"));
    QCOMPARE(QDir("shared").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"a.txt", "b.txt"}));
}

QTEST_APPLESS_MAIN(TestTextList)
#include "tst_textlist.moc"
