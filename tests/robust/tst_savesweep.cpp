// Every save of the knowledge files, failed or killed at each of its system
// calls in turn: one open, write, fsync or rename made to fail with EIO, or
// the process killed there, by strace. After each, the next start must find
// exactly the set before the save or the set it was writing, tell a failure
// unless the set was finished, leave no other file, and give the next
// position learned a number the table does not hold yet. The sets are
// written here from the game's own rules, not taken from the store.
#include "core/error.h"
#include "game/gamestate.h"
#include "game/learning.h"
#include "store/knowledge.h"
#include "store/textlist.h"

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
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileSet = std::array<QByteArray, 3>; // table, report, record

const char *const kFiles[3] = {"pdsk.txt", "othcet.txt", "pozicia.txt"};
const char *const kCalls[] = {"openat", "write", "fsync", "rename"};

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

Run sweep(const QString &folder, const QString &kind, const QStringList &straceOptions)
{
    QProcess process;
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-qq")};
    arguments << straceOptions << QStringLiteral(ROBUST_SWEEPER) << folder << kind;
    // A sanitized build's leak check cannot run under a tracer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("strace"), arguments);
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
    QStringList others; // files beside the three
    QString error;
    int nextNumber = 0;
};

Start nextStart(const QString &folder)
{
    Start start;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    zufra::StringList lists[3];
    zufra::Knowledge knowledge{lists[0], lists[1], lists[2]};
    zufra::KnowledgeOutcome outcome;
    zufra::TGameState state;
    zufra::SetStartupDefaults(state);
    try {
        zufra::LoadKnowledge(knowledge, outcome);
        if (const std::string damage = zufra::ReadPositionRecord(state, lists[2], lists[0]);
            !damage.empty())
            start.error = QString::fromStdString(damage);
        // 1, 6, 7 passes against both 2, 4, 6 and 0, 6, 6.
        state.StartCounts = {1, 6, 7};
        state.StartTexts = {"1", "6", "7"};
        zufra::RecordLosingPosition(state, knowledge, outcome);
    } catch (const zufra::Error &error) {
        start.error = QString::fromStdString(error.what());
    }
    QDir::setCurrent(previous);
    start.files = onDisk(folder);
    start.others = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char *name : kFiles)
        start.others.removeOne(QLatin1String(name));
    // The number of each row of the table, as its first word.
    std::map<int, int> rows;
    for (int i = 2; i < lists[0].count(); ++i)
        ++rows[QString::fromStdString(lists[0].get(i))
                   .section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty)
                   .toInt()];
    const int learned = state.PositionCount;
    start.nextNumber =
        rows[learned] == 1 && rows.size() == std::size_t(lists[0].count() - 2) ? learned : 0;
    return start;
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
    QTemporaryDir plain;
    QVERIFY(seed(plain.path(), before));
    QString traced = QStringList(std::begin(kCalls), std::end(kCalls)).join(QLatin1Char(','));
    const Run reference = sweep(plain.path(), kind,
                                {QStringLiteral("-e"), QStringLiteral("trace=%1,chdir").arg(traced),
                                 QStringLiteral("-o"), QStringLiteral("/dev/stderr")});
    QCOMPARE(reference.result, QStringLiteral("saved"));
    QVERIFY(onDisk(plain.path()) == after);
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
                QTemporaryDir folder;
                QVERIFY(seed(folder.path(), before));
                const Run run =
                    sweep(folder.path(), kind,
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                           QStringLiteral("inject=%1:%2:when=%3")
                               .arg(QLatin1String(name), fault)
                               .arg(first + n)});
                const Start start = nextStart(folder.path());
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
// write: the save writes each file in place, the record first. A failed call
// (a full disk at the room's reservation included) puts every file back and
// is told; a kill leaves each file its old or its new bytes (a shrunk one may
// keep NULs at its end, which read as nothing), never a cut one, and never a
// number given twice. Run as nobody, so that the folder stops the save.
void TestSaveSweep::inPlaceNeverTears_data()
{
    everyCallOfASave_data();
}

void TestSaveSweep::inPlaceNeverTears()
{
    QFETCH(QString, kind);
    QFETCH(FileSet, before);
    QFETCH(FileSet, after);
    if (::geteuid() != 0)
        QSKIP("only root can run the save as nobody");
    const auto prepared = [&](QTemporaryDir &folder) {
        if (!seed(folder.path(), before))
            return false;
        for (const char *name : kFiles)
            if (::chmod(QFile::encodeName(folder.filePath(QLatin1String(name))).constData(),
                        0666) != 0)
                return false;
        return ::chmod(QFile::encodeName(folder.path()).constData(), 0555) == 0;
    };
    const QStringList asNobody{QStringLiteral("-u"), QStringLiteral("nobody")};

    QTemporaryDir plain;
    QVERIFY(prepared(plain));
    const QString calls = QStringLiteral("openat,pwrite64,fsync,fallocate,ftruncate");
    const Run reference = sweep(
        plain.path(), kind,
        asNobody + QStringList{QStringLiteral("-e"), QStringLiteral("trace=%1,chdir").arg(calls),
                               QStringLiteral("-o"), QStringLiteral("/dev/stderr")});
    QCOMPARE(reference.result, QStringLiteral("saved"));
    QVERIFY(onDisk(plain.path()) == after);
    const auto counted = callsOfSave(reference.trace);

    QStringList table{QStringLiteral("| %1, in place | call | fault | the save | each file after "
                                     "the next start | next number |")
                          .arg(kind),
                      QStringLiteral("|---|---|---|---|---|---|")};
    for (const QString &name : calls.split(QLatin1Char(','))) {
        const auto found = counted.find(name);
        if (found == counted.end())
            continue;
        const auto [first, count] = found->second;
        const QString error = name == QLatin1String("fallocate") ? QStringLiteral("error=ENOSPC")
                                                                 : QStringLiteral("error=EIO");
        for (int n = 1; n <= count; ++n) {
            for (const QString &fault : {error, QStringLiteral("signal=SIGKILL")}) {
                QTemporaryDir folder;
                QVERIFY(prepared(folder));
                const Run run =
                    sweep(folder.path(), kind,
                          asNobody + QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                 QStringLiteral("-e"),
                                                 QStringLiteral("inject=%1:%2:when=%3")
                                                     .arg(name, fault)
                                                     .arg(first + n)});
                const Start start = nextStart(folder.path());
                QStringList each;
                bool allOld = true;
                bool allNew = true;
                const QString where =
                    QStringLiteral("%1 at %2 #%3 (%4): ").arg(fault, name).arg(n).arg(run.result);
                for (int i = 0; i < 3; ++i) {
                    QByteArray bytes = start.files[i];
                    const bool tail = bytes.endsWith('\0');
                    while (bytes.endsWith('\0'))
                        bytes.chop(1);
                    const bool isOld = bytes == before[i] && !tail;
                    const bool isNew = bytes == after[i];
                    allOld = allOld && isOld;
                    allNew = allNew && isNew && !tail;
                    each << (isNew && before[i] != after[i]
                                 ? QStringLiteral("new") +
                                       (tail ? QStringLiteral(" (NULs)") : QString())
                             : isOld ? QStringLiteral("old")
                                     : QStringLiteral("TORN"));
                    QVERIFY2(isOld || isNew,
                             qPrintable(where + QLatin1String(kFiles[i]) + " torn"));
                }
                const QString what = run.result.startsWith(QLatin1String("failed"))
                                         ? QStringLiteral("told: ") + run.result.mid(8)
                                         : run.result;
                table << QStringLiteral("| %1 | %2 #%3 | %4 | %5 | %6 | %7 |")
                             .arg(kind, name)
                             .arg(n)
                             .arg(fault.section(QLatin1Char('='), 1), what,
                                  each.join(QStringLiteral(", ")))
                             .arg(start.nextNumber);
                QVERIFY2(start.error.isEmpty(), qPrintable(where + start.error));
                QVERIFY2(start.nextNumber > 0, qPrintable(where + "a number given twice"));
                // A write that failed puts the old set back; a restore's
                // read-back that failed comes after the whole new set.
                if (run.result == QLatin1String("saved") ||
                    run.result.startsWith(QLatin1String("failed: Cannot open")))
                    QVERIFY2(allNew, qPrintable(where + "not all is new"));
                else if (run.result != QLatin1String("killed"))
                    QVERIFY2(run.result.startsWith(QLatin1String("failed: Cannot create")) &&
                                 allOld,
                             qPrintable(where + "a failure that did not put the old set back"));
            }
        }
    }
    qInfo().noquote() << "\n" + table.join(QLatin1Char('\n'));
}

QTEST_GUILESS_MAIN(TestSaveSweep)
#include "tst_savesweep.moc"
