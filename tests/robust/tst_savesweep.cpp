// Every save of the knowledge files, failed or killed at each of its system
// calls in turn: one open, write, flush, rename or removal made to fail with
// EIO, or the process killed there, by strace. After each, the next start (a
// process of the same user) must find exactly the set before the save or the
// set it was writing, tell nothing, leave no other file in the game's folder
// nor a journal in the state folder, and give the next position learned a
// number the table does not hold yet. The sets are written here from the
// game's own rules, not taken from the store.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileSet = std::array<QByteArray, 3>; // table, report, record

const char *const kFiles[3] = {"pdsk.txt", "othcet.txt", "pozicia.txt"};
const char *const kCalls[] = {"openat",    "pwrite64",  "fdatasync", "fsync",   "renameat",
                              "renameat2", "fallocate", "ftruncate", "unlinkat"};

QByteArray cp1251(const QStringList &lines)
{
    QStringEncoder encoder("windows-1251");
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += QByteArray(encoder.encode(line)) + "\r\n";
    return bytes;
}

QString row(int number, int a, int b, int c)
{
    return QStringLiteral("   %1%2%3%4%5%6%7")
        .arg(number)
        .arg(QString(16, QLatin1Char(' ')))
        .arg(a)
        .arg(QString(12, QLatin1Char(' ')))
        .arg(b)
        .arg(QString(11, QLatin1Char(' ')))
        .arg(c);
}

QStringList initialTable()
{
    QStringList table{QStringLiteral("    Проигрышные позиции в игре"),
                      QStringLiteral("  №№          1 ряд     2 ряд     3 ряд ")};
    const int positions[8][3] = {{0, 1, 1}, {0, 2, 2}, {1, 2, 3}, {0, 3, 3},
                                 {0, 4, 4}, {1, 4, 5}, {0, 5, 5}, {2, 4, 6}};
    for (int i = 0; i < 8; ++i)
        table << row(i + 1, positions[i][0], positions[i][1], positions[i][2]);
    return table;
}

const QStringList kInitialReport{QStringLiteral("Позиция №6 проиграна Шэму"),
                                 QStringLiteral("Позиция №7 проиграна Гюфу"),
                                 QStringLiteral("Позицию №8 выиграл Тоу   ")};
const QString kLearnedLine = QStringLiteral("Позицию №9 выиграл Гюф   ");

// The initial lists on disk; once 0, 6, 6 is learned as position 9; and then
// with a line typed into the report.
FileSet initialSet()
{
    return {cp1251(initialTable()), cp1251(kInitialReport), "8\r\n2\r\n4\r\n6\r\n"};
}
FileSet learnedSet()
{
    return {cp1251(initialTable() << row(9, 0, 6, 6)),
            cp1251(kInitialReport + QStringList{kLearnedLine}), "9\r\n0\r\n6\r\n6\r\n"};
}
FileSet notedSet()
{
    FileSet set = learnedSet();
    set[1] = cp1251(kInitialReport + QStringList{kLearnedLine, QStringLiteral("заметка")});
    return set;
}

bool seed(const QString &folder, const FileSet &set)
{
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(kFiles[i]));
        if (!file.open(QIODevice::WriteOnly) || file.write(set[i]) != set[i].size())
            return false;
    }
    return true;
}

FileSet onDisk(const QString &folder)
{
    FileSet set;
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(kFiles[i]));
        set[i] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    return set;
}

struct Run {
    QString result; // "saved", "failed: ...", or "killed"
    QByteArray trace;
};

// Where a sweep runs: the game's folder and the state folder of the user it
// runs as, and that user: the test's own, or nobody through strace -u (with
// sudo -n where the test is not root). The sweeper is copied where nobody
// may run it, as the build tree may lie in a folder only its owner enters.
struct Place {
    QTemporaryDir folder;
    QTemporaryDir state;
    bool asNobody = false;

    Place() = default;
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;
    ~Place();
};

QString sweeperCopy()
{
    static QTemporaryDir dir;
    static const QString copy = [] {
        const QString path = dir.filePath(QStringLiteral("robust_sweeper"));
        if (!QFile::copy(QStringLiteral(ROBUST_SWEEPER), path))
            return QString();
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return path;
    }();
    return copy;
}

// How a command runs as root here: itself when the test is root, else under
// sudo -n; empty when neither can be had.
std::optional<QStringList> asRoot()
{
    if (::geteuid() == 0)
        return QStringList{};
    if (QProcess::execute(QStringLiteral("sudo"), {QStringLiteral("-n"), QStringLiteral("true")}) ==
        0)
        return QStringList{QStringLiteral("sudo"), QStringLiteral("-n")};
    return std::nullopt;
}

// What nobody made goes back to the test's user, so that the folders go.
Place::~Place()
{
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    if (!asNobody)
        return;
    QStringList command = asRoot().value_or(QStringList{});
    command << QStringLiteral("chown") << QStringLiteral("-R") << QString::number(::geteuid())
            << state.path();
    QProcess::execute(command.takeFirst(), command);
}

Run sweep(const Place &place, const QString &kind, const QStringList &straceOptions)
{
    QProcess process;
    QStringList command;
    if (place.asNobody)
        command << *asRoot();
    command << QStringLiteral("strace") << QStringLiteral("-f") << QStringLiteral("-qq");
    if (place.asNobody)
        command << QStringLiteral("-u") << QStringLiteral("nobody");
    command << straceOptions;
    if (!straceOptions.contains(QStringLiteral("-o")))
        command << QStringLiteral("-o") << QStringLiteral("/dev/null");
    // sudo keeps no environment: it is given on the command line.
    command << QStringLiteral("env") << QStringLiteral("XDG_STATE_HOME=") + place.state.path()
            << QStringLiteral("ASAN_OPTIONS=detect_leaks=0") // no leak check under a tracer
            << sweeperCopy() << place.folder.path() << kind;
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {QStringLiteral("hung"), {}};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QByteArray err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::CrashExit || out.isEmpty())
        return {QStringLiteral("killed"), err};
    return {out, err};
}

// What the program's start makes of the folder, and the number the next
// position learned there would get: 0 when that number stands in the table.
struct Start {
    FileSet files;
    QStringList others; // files beside the three, and journals left
    QString error;
    int nextNumber = 0;
};

Start nextStart(const Place &place)
{
    Start start;
    const Run run = sweep(place, QStringLiteral("start"), {});
    if (run.result != QLatin1String("loaded"))
        start.error = run.result;
    start.files = onDisk(place.folder.path());
    start.others =
        QDir(place.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char *name : kFiles)
        start.others.removeOne(QLatin1String(name));
    for (const QString &left :
         QDir(place.state.path() + QStringLiteral("/zufra"))
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        start.others << QStringLiteral("journal ") + left;
    // The number of each row of the table, as its first word, and the number
    // the record gives the next position.
    std::map<int, int> rows;
    const QList<QByteArray> table = start.files[0].split('\n');
    int count = 0;
    for (qsizetype i = 2; i < table.size(); ++i) {
        if (table[i].trimmed().isEmpty())
            continue;
        ++count;
        ++rows[table[i].trimmed().split(' ').value(0).toInt()];
    }
    const int next = start.files[2].split('\r').value(0).toInt() + 1;
    start.nextNumber = rows.count(next) == 0 && rows.size() == std::size_t(count) ? next : 0;
    return start;
}

bool prepare(Place &place, const FileSet &before, bool inPlace)
{
    if (!place.folder.isValid() || !place.state.isValid() || !seed(place.folder.path(), before))
        return false;
    if (!inPlace)
        return true;
    place.asNobody = true;
    for (const char *name : kFiles)
        if (::chmod(QFile::encodeName(place.folder.filePath(QLatin1String(name))).constData(),
                    0666) != 0)
            return false;
    const QStringList root = *asRoot();
    const auto run = [&](QStringList command) {
        command = root + command;
        return QProcess::execute(command.takeFirst(), command) == 0;
    };
    // The state folder is nobody's own, as every user has one.
    return ::chmod(QFile::encodeName(place.state.path()).constData(), 0755) == 0 &&
           ::chmod(QFile::encodeName(place.folder.path()).constData(), 0555) == 0 &&
           run({QStringLiteral("chown"), QStringLiteral("nobody"), place.state.path()});
}

// How many calls of each kind the process makes before the save and in it,
// from a trace of a run without faults.
std::map<QString, std::pair<int, int>> callsOfSave(const QByteArray &trace)
{
    std::map<QString, std::pair<int, int>> calls;
    int markers = 0;
    static const QRegularExpression call(QStringLiteral("^(?:\\[pid +\\d+\\] |\\d+ +)?(\\w+)\\("));
    for (const QByteArray &line : trace.split('\n')) {
        const QRegularExpressionMatch match = call.match(QString::fromLatin1(line));
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        if (name == QLatin1String("chdir") && !line.contains("chdir(\".\")"))
            continue;
        if (line.contains("chdir(\".\")")) {
            ++markers;
            continue;
        }
        if (markers == 0)
            ++calls[name].first;
        else if (markers == 1)
            ++calls[name].second;
    }
    return calls;
}

} // namespace

class TestSaveSweep : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCallOfASave_data();
    void everyCallOfASave();
    void inPlaceNeverTears_data();
    void inPlaceNeverTears();
};

void TestSaveSweep::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");
}

void TestSaveSweep::everyCallOfASave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FileSet>("before");
    QTest::addColumn<FileSet>("after");

    QTest::newRow("learning save") << "learn" << initialSet() << learnedSet();
    QTest::newRow("close save") << "close" << learnedSet() << notedSet();
    QTest::newRow("restore") << "restore" << learnedSet() << initialSet();
}

void TestSaveSweep::everyCallOfASave()
{
    QFETCH(QString, kind);
    QFETCH(FileSet, before);
    QFETCH(FileSet, after);

    // A run without faults, traced, to find the save's calls.
    Place plain;
    QVERIFY(prepare(plain, before, false));
    QString traced = QStringList(std::begin(kCalls), std::end(kCalls)).join(QLatin1Char(','));
    const Run reference = sweep(plain, kind,
                                {QStringLiteral("-e"), QStringLiteral("trace=%1,chdir").arg(traced),
                                 QStringLiteral("-o"), QStringLiteral("/dev/stderr")});
    QCOMPARE(reference.result, QStringLiteral("saved"));
    QVERIFY(onDisk(plain.folder.path()) == after);
    const auto calls = callsOfSave(reference.trace);

    QStringList table{
        QStringLiteral("| %1 | call | fault | the save | next start | files beside | next number |")
            .arg(kind, -7),
        QStringLiteral("|---|---|---|---|---|---|---|")};
    int runs = 0;
    for (const char *name : kCalls) {
        const auto found = calls.find(QLatin1String(name));
        if (found == calls.end())
            continue;
        const auto [first, count] = found->second;
        for (int n = 1; n <= count; ++n) {
            for (const QString &fault :
                 {QStringLiteral("error=EIO"), QStringLiteral("signal=SIGKILL")}) {
                Place place;
                QVERIFY(prepare(place, before, false));
                const Run run =
                    sweep(place, kind,
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                           QStringLiteral("inject=%1:%2:when=%3")
                               .arg(QLatin1String(name), fault)
                               .arg(first + n)});
                const Start start = nextStart(place);
                const bool isOld = start.files == before;
                const bool isNew = start.files == after;
                const QString set = isNew   ? QStringLiteral("new")
                                    : isOld ? QStringLiteral("old")
                                            : QStringLiteral("MIXED");
                const QString what = run.result.startsWith(QLatin1String("failed"))
                                         ? QStringLiteral("told: ") + run.result.mid(8)
                                         : run.result;
                table << QStringLiteral("| %1 | %2 #%3 | %4 | %5 | %6 | %7 | %8 |")
                             .arg(kind)
                             .arg(QLatin1String(name))
                             .arg(n)
                             .arg(fault.section(QLatin1Char('='), 1))
                             .arg(what)
                             .arg(set +
                                  (start.error.isEmpty() ? QString() : " (" + start.error + ")"))
                             .arg(start.others.isEmpty() ? QStringLiteral("none")
                                                         : start.others.join(' '))
                             .arg(start.nextNumber);
                ++runs;
                const QString where = QStringLiteral("%1 at %2 #%3 (%4): ")
                                          .arg(fault, QLatin1String(name))
                                          .arg(n)
                                          .arg(run.result);
                QVERIFY2(isOld || isNew, qPrintable(where + "a mixed set"));
                QVERIFY2(start.error.isEmpty(), qPrintable(where + start.error));
                QVERIFY2(start.others.isEmpty(), qPrintable(where + start.others.join(' ')));
                QVERIFY2(start.nextNumber > 0, qPrintable(where + "a number given twice"));
                // A save that says it saved has saved; one that did not tell
                // and was not killed has finished the set itself.
                if (run.result == QLatin1String("saved"))
                    QVERIFY2(isNew, qPrintable(where + "said saved, but the old set stands"));
                QVERIFY2(run.result == QLatin1String("saved") ||
                             run.result == QLatin1String("killed") ||
                             run.result.startsWith(QLatin1String("failed")),
                         qPrintable(where + "ended otherwise"));
            }
        }
    }
    qInfo().noquote() << "\n" + table.join(QLatin1Char('\n'));
    QVERIFY(runs > 0);
}

// A folder its user may not make files in, holding files the user may
// write: the save writes each file in place after its journal. A failed call
// (a full disk at the room's reservation included) is told, and a kill is
// not; either way the next start finds the old set or the new one, each file
// whole, and never a number given twice. Run as nobody, so that the folder
// stops the save from making files; as root in any folder, and through sudo
// as an ordinary user.
void TestSaveSweep::inPlaceNeverTears_data()
{
    everyCallOfASave_data();
}

void TestSaveSweep::inPlaceNeverTears()
{
    QFETCH(QString, kind);
    QFETCH(FileSet, before);
    QFETCH(FileSet, after);
    if (!asRoot())
        QSKIP("neither root nor sudo -n: nobody cannot be had");

    Place plain;
    QVERIFY(prepare(plain, before, true));
    const QString calls = QStringList(std::begin(kCalls), std::end(kCalls)).join(QLatin1Char(','));
    const Run reference = sweep(plain, kind,
                                {QStringLiteral("-e"), QStringLiteral("trace=%1,chdir").arg(calls),
                                 QStringLiteral("-o"), QStringLiteral("/dev/stderr")});
    QCOMPARE(reference.result, QStringLiteral("saved"));
    QVERIFY(onDisk(plain.folder.path()) == after);
    const auto counted = callsOfSave(reference.trace);

    QStringList table{QStringLiteral("| %1, in place | call | fault | the save | the next start | "
                                     "next number |")
                          .arg(kind),
                      QStringLiteral("|---|---|---|---|---|---|")};
    int runs = 0;
    for (const QString &name : calls.split(QLatin1Char(','))) {
        const auto found = counted.find(name);
        if (found == counted.end())
            continue;
        const auto [first, count] = found->second;
        const QString error = name == QLatin1String("fallocate") ? QStringLiteral("error=ENOSPC")
                                                                 : QStringLiteral("error=EIO");
        for (int n = 1; n <= count; ++n) {
            for (const QString &fault : {error, QStringLiteral("signal=SIGKILL")}) {
                Place place;
                QVERIFY(prepare(place, before, true));
                const Run run =
                    sweep(place, kind,
                          {QStringLiteral("-e"),
                           QStringLiteral("inject=%1:%2:when=%3").arg(name, fault).arg(first + n)});
                const Start start = nextStart(place);
                const bool isOld = start.files == before;
                const bool isNew = start.files == after;
                const QString where =
                    QStringLiteral("%1 at %2 #%3 (%4): ").arg(fault, name).arg(n).arg(run.result);
                const QString what = run.result.startsWith(QLatin1String("failed"))
                                         ? QStringLiteral("told: ") + run.result.mid(8)
                                         : run.result;
                table << QStringLiteral("| %1 | %2 #%3 | %4 | %5 | %6 | %7 |")
                             .arg(kind, name)
                             .arg(n)
                             .arg(fault.section(QLatin1Char('='), 1), what,
                                  isNew   ? QStringLiteral("new")
                                  : isOld ? QStringLiteral("old")
                                          : QStringLiteral("MIXED"))
                             .arg(start.nextNumber);
                ++runs;
                QVERIFY2(isOld || isNew, qPrintable(where + "a mixed or torn set"));
                QVERIFY2(start.error.isEmpty(), qPrintable(where + start.error));
                QVERIFY2(start.others.isEmpty(), qPrintable(where + start.others.join(' ')));
                QVERIFY2(start.nextNumber > 0, qPrintable(where + "a number given twice"));
                if (run.result == QLatin1String("saved"))
                    QVERIFY2(isNew, qPrintable(where + "said saved, but the old set stands"));
                QVERIFY2(run.result == QLatin1String("saved") ||
                             run.result == QLatin1String("killed") ||
                             run.result.startsWith(QLatin1String("failed")),
                         qPrintable(where + "ended otherwise"));
            }
        }
    }
    qInfo().noquote() << "\n" + table.join(QLatin1Char('\n'));
    QVERIFY(runs > 0);
}

QTEST_GUILESS_MAIN(TestSaveSweep)
#include "tst_savesweep.moc"
