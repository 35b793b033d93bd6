// A process killed while it saves the knowledge files leaves, once the next
// start has finished what it left, the three files byte for byte the set
// before the cut save or the one it was writing, never a cut or a mix, no
// other file beside them, and no journal left in the state folder.
#include "savecontents.h"

#include "store/knowledge.h"
#include "store/textlist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <csignal>
#include <random>
#include <thread>

namespace {

const char *const kFiles[robust::kFileCount] = {zufra::kLosingTableFile, zufra::kGameReportFile,
                                                zufra::kPositionRecordFile};

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

// The saver, started in the folder and ready to save.
bool startSaver(QProcess &saver, const QString &folder)
{
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    saver.start(QStringLiteral(ROBUST_SAVER), {folder});
    return saver.waitForStarted() && saver.waitForReadyRead(10000) &&
           saver.readLine().trimmed() == "ready";
}

bool kill(QProcess &saver)
{
    return ::kill(static_cast<pid_t>(saver.processId()), SIGKILL) == 0 &&
           saver.waitForFinished(10000) && saver.exitStatus() == QProcess::CrashExit;
}

// What the program's start does with the files before it reads them.
void startInFolder(const QString &folder)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    zufra::StringList lists[robust::kFileCount];
    zufra::Knowledge knowledge{lists[0], lists[1], lists[2]};
    zufra::LoadKnowledge(knowledge);
    QDir::setCurrent(previous);
}

int wholeSaves(QProcess &saver)
{
    return static_cast<int>(saver.readAllStandardOutput().count("saved\n"));
}

} // namespace

class TestKilledSave : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesWholeFiles();
};

void TestKilledSave::killedWhileSavingLeavesWholeFiles()
{
    constexpr int kKills = 300;
    // Past this the loop stops early rather than run into ctest's timeout on a
    // slow disk; what it did by then is still checked.
    constexpr qint64 kBudgetMs = 45000;

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The saver and the starts here share a state folder of their own.
    QTemporaryDir state;
    QVERIFY(state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const QDir journals(state.filePath(QStringLiteral("zufra")));
    const auto journalCount = [&] {
        return journals.entryList(QDir::Files | QDir::Hidden | QDir::System).size();
    };
    QByteArray versions[robust::kFileCount][2];
    std::array<int, robust::kFileCount> onDisk{}; // the version each file holds
    for (int file = 0; file < robust::kFileCount; ++file) {
        for (int version = 0; version < 2; ++version)
            versions[file][version] = QByteArray::fromStdString(robust::savedBytes(file, version));
        QFile seed(folder.filePath(kFiles[file]));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        QCOMPARE(seed.write(versions[file][0]), versions[file][0].size());
    }

    // How long one save takes here, so that the kills spread over the first
    // few saves whatever the disk.
    qint64 saveUs = 0;
    {
        QProcess saver;
        QVERIFY(startSaver(saver, folder.path()));
        QElapsedTimer clock;
        clock.start();
        int saves = 0;
        while (saves < 4 && saver.waitForReadyRead(10000))
            saves += wholeSaves(saver);
        saveUs = clock.nsecsElapsed() / 1000 / std::max(saves, 1);
        QVERIFY(kill(saver));
        startInFolder(folder.path());
        for (int file = 0; file < robust::kFileCount; ++file)
            onDisk[file] = readFile(folder.filePath(kFiles[file])) == versions[file][1] ? 1 : 0;
    }

    std::mt19937 random(4711);
    std::uniform_int_distribution<qint64> delayUs(0, std::max<qint64>(2000, saveUs * 5 / 2));
    const int first = onDisk[0];
    for (int file = 1; file < robust::kFileCount; ++file)
        QCOMPARE(onDisk[file], first);
    int version = first; // the version the three files hold
    int kills = 0;
    int finishedAtStart = 0; // kills after a save's journal was in place, before it went
    int afterWholeSaves = 0; // kills after at least one whole save
    QElapsedTimer clock;
    clock.start();
    for (; kills < kKills && clock.elapsed() < kBudgetMs; ++kills) {
        QProcess saver;
        QVERIFY(startSaver(saver, folder.path()));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        QVERIFY(kill(saver));

        // Save n (from 1) writes version n % 2.
        const int saves = wholeSaves(saver);
        afterWholeSaves += saves > 0;
        const int before = saves > 0 ? saves % 2 : version;
        const int cut = (saves + 1) % 2;
        // The next start finishes what the kill left, and only then are the
        // files read.
        finishedAtStart += journalCount() > 0;
        startInFolder(folder.path());
        QCOMPARE(journalCount(), 0);
        const QStringList entries =
            QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        QCOMPARE(entries, (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
        int found = -1;
        for (const int candidate : {before, cut}) {
            bool whole = true;
            for (int file = 0; file < robust::kFileCount; ++file)
                whole =
                    whole && readFile(folder.filePath(kFiles[file])) == versions[file][candidate];
            if (whole)
                found = candidate;
        }
        QVERIFY2(found >= 0,
                 qPrintable(QStringLiteral("kill %1 after %2 saves: the files are neither the set "
                                           "of version %3 nor that of %4 (%5, %6, %7 bytes)")
                                .arg(kills)
                                .arg(saves)
                                .arg(before)
                                .arg(cut)
                                .arg(readFile(folder.filePath(kFiles[0])).size())
                                .arg(readFile(folder.filePath(kFiles[1])).size())
                                .arg(readFile(folder.filePath(kFiles[2])).size())));
        version = found;
    }

    qInfo("%d kills in %lld ms (one save %lld us); %d after whole saves, %d finished at the "
          "next start",
          kills, clock.elapsed(), saveUs, afterWholeSaves, finishedAtStart);
    QVERIFY(kills >= kKills / 2);
    // The kills did fall inside saves and after whole ones.
    QVERIFY(finishedAtStart > 0);
    QVERIFY(afterWholeSaves > 0);

    // One ordinary save after all that writes the set and touches nothing
    // else: names that merely look like a temporary file's stay.
    const QStringList lookAlikes{".pdsk.txt.ABCDEFGH", ".pdsk.txt.abcdefg", ".pdsk.txt.backup"};
    for (const QString &name : lookAlikes) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    zufra::StringList lists[robust::kFileCount];
    for (int file = 0; file < robust::kFileCount; ++file)
        lists[file].assign(robust::savedLines(file, 0));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    zufra::SaveKnowledge({lists[0], lists[1], lists[2]});
    QDir::setCurrent(previous);
    QStringList expected = lookAlikes + QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"};
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             expected);
    for (int file = 0; file < robust::kFileCount; ++file)
        QCOMPARE(readFile(folder.filePath(kFiles[file])), versions[file][0]);
    QCOMPARE(journalCount(), 0);
    qunsetenv("XDG_STATE_HOME");
}

QTEST_GUILESS_MAIN(TestKilledSave)
#include "tst_killedsave.moc"
