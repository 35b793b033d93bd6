// A process killed while it saves the knowledge files leaves each of them
// whole: byte for byte the content before the cut save or the one it was
// writing, never a cut or a mix; and the files are replaced in their order.
#include "savecontents.h"

#include "store/knowledge.h"
#include "store/textlist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
        for (int file = 0; file < robust::kFileCount; ++file)
            onDisk[file] = readFile(folder.filePath(kFiles[file])) == versions[file][1] ? 1 : 0;
    }

    std::mt19937 random(4711);
    std::uniform_int_distribution<qint64> delayUs(0, std::max<qint64>(2000, saveUs * 5 / 2));
    int kills = 0;
    int cutBetweenFiles = 0; // kills that left some files replaced and others not
    int afterWholeSaves = 0; // kills after at least one whole save
    QElapsedTimer clock;
    clock.start();
    for (; kills < kKills && clock.elapsed() < kBudgetMs; ++kills) {
        QProcess saver;
        QVERIFY(startSaver(saver, folder.path()));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        QVERIFY(kill(saver));

        // Save n (from 1) writes version n % 2, file by file in their order.
        const int saves = wholeSaves(saver);
        afterWholeSaves += saves > 0;
        std::array<int, robust::kFileCount> before = onDisk;
        if (saves > 0)
            before.fill(saves % 2);
        const int cut = (saves + 1) % 2;
        bool anyCut = false;    // a file that holds the cut save's version only
        bool anyBefore = false; // a file that holds the version before it only
        for (int file = 0; file < robust::kFileCount; ++file) {
            const QByteArray bytes = readFile(folder.filePath(kFiles[file]));
            const bool isBefore = bytes == versions[file][before[file]];
            const bool isCut = bytes == versions[file][cut];
            QVERIFY2(isBefore || isCut,
                     qPrintable(QStringLiteral("kill %1 after %2 saves: %3 holds %4 bytes, neither "
                                               "version %5 (%6 bytes) nor %7 (%8 bytes)")
                                    .arg(kills)
                                    .arg(saves)
                                    .arg(kFiles[file])
                                    .arg(bytes.size())
                                    .arg(before[file])
                                    .arg(versions[file][before[file]].size())
                                    .arg(cut)
                                    .arg(versions[file][cut].size())));
            // The cut save had replaced a leading run of the files.
            QVERIFY2(!(isCut && !isBefore && anyBefore),
                     qPrintable(QStringLiteral("kill %1: %2 replaced before a file ahead of it")
                                    .arg(kills)
                                    .arg(kFiles[file])));
            anyCut = anyCut || (isCut && !isBefore);
            anyBefore = anyBefore || (isBefore && !isCut);
            onDisk[file] = isCut ? cut : before[file];
        }
        const bool mixed = anyCut && anyBefore;
        cutBetweenFiles += mixed;
    }

    // A save writes into an unnamed file and names it only just before the
    // rename, so a kill leaves a temporary file behind only in that moment:
    // a handful at most, where one per cut save would be well over a hundred.
    const QStringList leftovers =
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const qsizetype leftBehind = leftovers.size() - robust::kFileCount;
    qInfo("%d kills in %lld ms (one save %lld us); %d after whole saves, %d between two files "
          "of a save; %lld temporary files left behind",
          kills, clock.elapsed(), saveUs, afterWholeSaves, cutBetweenFiles,
          static_cast<long long>(leftBehind));
    QVERIFY(kills >= kKills / 2);
    QVERIFY2(leftBehind <= 15, qPrintable(leftovers.join(QLatin1Char(' '))));
    // The kills did fall inside saves and after whole ones.
    QVERIFY(cutBetweenFiles > 0);
    QVERIFY(afterWholeSaves > 0);

    // One ordinary save takes away what the kills left, and only that: names
    // that merely look like a temporary file's stay.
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
    QStringList expected = lookAlikes;
    for (const char *name : kFiles)
        expected << name;
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             expected);
    for (int file = 0; file < robust::kFileCount; ++file)
        QCOMPARE(readFile(folder.filePath(kFiles[file])), versions[file][0]);
}

QTEST_GUILESS_MAIN(TestKilledSave)
#include "tst_killedsave.moc"
