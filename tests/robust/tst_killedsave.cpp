// A process killed while it saves the knowledge files leaves each of them
// whole: byte for byte the old content or the new one, never a cut or a mix.
#include "savecontents.h"

#include "store/knowledge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    for (int file = 0; file < robust::kFileCount; ++file) {
        for (int version = 0; version < 2; ++version)
            versions[file][version] = QByteArray::fromStdString(robust::savedBytes(file, version));
        QFile seed(folder.filePath(kFiles[file]));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        QCOMPARE(seed.write(versions[file][0]), versions[file][0].size());
    }

    // A kill lands anywhere from before the first save to a few saves in.
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    int seen[robust::kFileCount][2] = {};
    int kills = 0;
    QElapsedTimer clock;
    clock.start();
    for (; kills < kKills && clock.elapsed() < kBudgetMs; ++kills) {
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(ROBUST_SAVER), {folder.path()});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        QVERIFY(saver.waitForReadyRead(10000));
        QCOMPARE(saver.readLine().trimmed(), QByteArray("ready"));

        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        QCOMPARE(::kill(static_cast<pid_t>(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished(10000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit); // killed, not ended of itself

        for (int file = 0; file < robust::kFileCount; ++file) {
            const QByteArray bytes = readFile(folder.filePath(kFiles[file]));
            const int version = bytes == versions[file][0]   ? 0
                                : bytes == versions[file][1] ? 1
                                                             : -1;
            QVERIFY2(
                version >= 0,
                qPrintable(QStringLiteral("kill %1: %2 holds %3 bytes, neither version (%4 or %5)")
                               .arg(kills)
                               .arg(kFiles[file])
                               .arg(bytes.size())
                               .arg(versions[file][0].size())
                               .arg(versions[file][1].size())));
            ++seen[file][version];
        }
    }

    // Temporary files of saves cut short are left beside the named ones.
    const QStringList leftovers =
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    qInfo("%d kills in %lld ms; table old/new %d/%d, report %d/%d, record %d/%d; "
          "%lld temporary files left behind",
          kills, clock.elapsed(), seen[0][0], seen[0][1], seen[1][0], seen[1][1], seen[2][0],
          seen[2][1], static_cast<long long>(leftovers.size() - robust::kFileCount));
    QVERIFY(kills >= kKills / 2);
    // The kills fell both before and after whole saves, so both versions were
    // on disk at some kill: the loop did test the moments in between.
    for (int file = 0; file < robust::kFileCount; ++file) {
        QVERIFY2(seen[file][0] > 0 && seen[file][1] > 0, kFiles[file]);
    }
}

QTEST_GUILESS_MAIN(TestKilledSave)
#include "tst_killedsave.moc"
