#include "core/error.h"
#include "store/textlist.h"

#include "storetest.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <cstdint>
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
    void readInPiecesAsWhole();
    void editsOfALongListAsRead_data();
    void editsOfALongListAsRead();
    void oneLineIsOneLine_data();
    void oneLineIsOneLine();
    void replaceRange_data();
    void replaceRange();

    void fileExists_data();
    void fileExists();
    void loadFailure_data();
    void loadFailure();
    void tooBigIsTold_data();
    void tooBigIsTold();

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
    QCOMPARE(toQt(ReadTextList(file.toStdString()).lines()), lines);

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
    QCOMPARE(QByteArray::fromStdString(FormatTextList(list.lines())),
             line + "\r\n" + line + "\r\n");
}

void TestTextList::unencodableBecomesQuestionMark()
{
    const StringList list({"café €", "\xff", "中"});
    QCOMPARE(QByteArray::fromStdString(FormatTextList(list.lines())),
             QByteArray("caf? \x88\r\n?\r\n?\r\n"));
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

// A file is read a piece at a time; wherever a piece ends, inside a CR LF,
// between a CR, its NULs and its LF, inside a letter's line or a line longer
// than a piece, the lines are those of the whole bytes read at once.
void TestTextList::readInPiecesAsWhole()
{
    const std::string breaks[] = {"\r\n", "\n", "\r", "\r\0\0\n", "\r\0x", "\0"};
    std::string file;
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    for (int line = 0; file.size() < (std::size_t(3) << 20); ++line) {
        const std::uint32_t kind = next(1000);
        if (line == 1000 || line == 50000)
            file += std::string(600000, 'w'); // longer than a piece
        else if (kind < 300)
            file += "\xcf\xee\xe7\xe8\xf6\xe8\xfe \xb9" + std::to_string(next(100000));
        else
            file += std::string(next(60), ' ') + std::to_string(next(1000));
        file += breaks[next(6)];
    }
    QVERIFY(writeBytes("pieces.txt", QByteArray::fromStdString(file)));
    StringList list;
    LoadFromFile(list, "pieces.txt");
    const std::vector<std::string> whole = ReadTextList(file).lines();
    QVERIFY(whole.size() > 10000);
    QCOMPARE(list.count(), int(whole.size()));
    QVERIFY(list.lines() == whole);
}

// A list read from a file of many lines, as a long table comes, takes edits
// anywhere in it as a list built line by line does: its room is the file's
// own, which an edit has to grow or give back.
void TestTextList::editsOfALongListAsRead_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    // Plain lines are copied in runs; the others are decoded line by line.
    QTest::newRow("plain lines") << QByteArray("\r\n");
    QTest::newRow("lines decoded") << QByteArray("\xb9\n");
}

void TestTextList::editsOfALongListAsRead()
{
    QFETCH(QByteArray, lineEnd);
    constexpr int kLines = 200000; // more than four megabytes
    const std::string end = lineEnd.toStdString();
    const std::string shownEnd = end == "\r\n" ? "" : "№";
    std::string file;
    std::vector<std::string> expected;
    for (int i = 0; i < kLines; ++i) {
        const std::string line = "   " + std::to_string(i) + std::string(16, ' ') + "0";
        file += line + (end == "\r\n" ? "\r\n" : "\xb9\n");
        expected.push_back(line + shownEnd);
    }
    QVERIFY(writeBytes("long.txt", QByteArray::fromStdString(file)));
    StringList list;
    LoadFromFile(list, "long.txt");
    QCOMPARE(list.count(), kLines);
    QCOMPARE(list.at(kLines - 1), std::string_view(expected.back()));

    const std::string huge(3 << 20, 'x');
    list.put(100, huge); // more than the room the file left
    expected[100] = huge;
    list.replace(5, 1, 7, 2, "a\nb"); // three lines into two
    expected[5] = expected[5].substr(0, 1) + "a";
    expected[6] = "b" + expected[7].substr(2);
    expected.erase(expected.begin() + 7);
    list.add("learned");
    expected.push_back("learned");
    list.put(98, ""); // the huge line, now line 98, cut short
    expected[98] = "";
    list.replace(0, 0, 0, 0, "\n"); // a line before all
    expected.insert(expected.begin(), "");
    QCOMPARE(list.lines(), expected);
    QCOMPARE(list.fileBytes(), FormatTextList(expected));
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
        QCOMPARE(toQt(ReadTextList(list->fileBytes()).lines()), expected);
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

// A file too big to hold is named with the reason, and the list keeps its
// lines: a sparse 4 GiB file by its size, and one within the size under a
// memory limit by the memory it would take. The limited load runs in a child,
// whose answer is whether it saw the expected message.
void TestTextList::tooBigIsTold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("memoryLimit"); // 0: none
    QTest::addColumn<QString>("reason");

    QTest::newRow("sparse 4 GiB") << (qint64(4) << 30) << qint64(0)
                                  << QString("4294967296 байт, больше чем 1073741824 байт, "
                                             "которые игра может прочитать");
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own reservations do not live under an address limit.
    QTest::newRow("256 MiB under a memory limit")
        << (qint64(256) << 20) << (qint64(128) << 20)
        << QString("для его 268435456 байт не хватило памяти");
#endif
}

void TestTextList::tooBigIsTold()
{
    QFETCH(qint64, size);
    QFETCH(qint64, memoryLimit);
    QFETCH(QString, reason);
    QVERIFY(writeBytes("pdsk.txt", "row\r\n"));
    QCOMPARE(::truncate("pdsk.txt", size), 0);
    const QString expected =
        "Файл pdsk.txt слишком велик: " + reason + ". Он не прочитан и не будет перезаписан";
    const auto load = [&] {
        StringList list({"kept"});
        const QString error = errorOf([&] { LoadFromFile(list, "pdsk.txt"); });
        return error == expected && list.lines() == std::vector<std::string>{"kept"};
    };
    if (memoryLimit == 0) {
        QVERIFY(load());
        return;
    }
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // What the process maps now, and the limit on top.
        QFile maps("/proc/self/statm");
        maps.open(QIODevice::ReadOnly);
        const qint64 pages = maps.readAll().split(' ').value(0).toLongLong();
        limit.rlim_cur = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + memoryLimit);
        ::_exit(::setrlimit(RLIMIT_AS, &limit) == 0 && load() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_APPLESS_MAIN(TestTextList)
#include "tst_textlist.moc"
