// The program's two windows as main() starts them, with the event loop
// running: what closing each of them does to the program.
#include "store/cp1251.h"
#include "store/knowledge.h"
#include "ui/app/programwindows.h"
#include "ui/widgets/memo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// Runs the main window and the help window under a real event loop, with a timer that plays the
// user's steps one per tick. The steps note what they see in a shared list, which is compared only
// after the loop has ended, together with the exit code and the three files written in a temporary
// folder. Closing the help window must leave the loop running, and closing the main one must end
// it.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines as a knowledge file holds them.
QByteArray fileOf(const std::vector<std::string> &lines)
{
    QByteArray bytes;
    for (const std::string &line : lines)
        bytes += QByteArray::fromStdString(zufra::Utf8ToCp1251(line)) + "\r\n";
    return bytes;
}

// Any value but 0 will do: it tells the watchdog's exit from a normal end of the loop.
constexpr int kGaveUp = 99;

} // namespace

class TestProgramWindows : public QObject {
    Q_OBJECT

private slots:
    void closingTheWindows();
};

void TestProgramWindows::closingTheWindows()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));

    // The three trailing spaces are part of the check: they must come through the memo into the
    // report file.
    const std::string won = "Позицию №9 выиграл Гюф   ";
    QStringList seen;
    int exitCode = -1;
    {
        // The windows, the steps and the timer live in this block. The timer is declared after
        // what its handler refers to, so it is destroyed before them.
        ProgramWindows windows;
        TForm1 &form = windows.Form1;
        Tobigr &help = windows.obigr;

        // The user's steps, one at each tick of the loop.
        const std::vector<std::function<void()>> steps{
            [&] { form.N5->trigger(); },
            [&] {
                seen << QStringLiteral("help shown: %1").arg(help.isVisible());
                help.close();
            },
            [&] {
                // Still in the loop a moment later: the program runs on.
                seen << QStringLiteral("after closing help: main %1, help %2")
                            .arg(form.isVisible())
                            .arg(help.isVisible());
                // The memo takes its text as a whole list, so the new line goes onto a copy that
                // is then set back.
                QStringList report = form.Memo2->lines();
                report << QString::fromStdString(won);
                form.Memo2->setLines(report);
                form.N6->trigger();
            },
            [&] {
                seen << QStringLiteral("help shown again: %1").arg(help.isVisible());
                // The help window is still open here, so the loop has to end on the main window's
                // closing alone.
                form.close();
            },
        };
        std::size_t next = 0;
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, [&] {
            // Ticks that come after the last step find next equal to 4 and do nothing.
            if (next < steps.size())
                steps[next++]();
        });
        ticks.start(100);
        // If closing the main window did not end the loop, exec() would never return. Four ticks
        // of 100 ms need about 0.4 s, far below this limit of 20 s.
        QTimer::singleShot(20000, [] { QApplication::exit(kGaveUp); });

        form.show();
        exitCode = QApplication::exec();
        seen << QStringLiteral("steps run: %1").arg(next);
    }
    QCOMPARE(exitCode, 0); // not ended by the watchdog
    QCOMPARE(seen, (QStringList{"help shown: 1", "after closing help: main 1, help 0",
                                "help shown again: 1", "steps run: 4"}));

    std::vector<std::string> report = zufra::BuiltinGameReport();
    report.push_back(won);
    QCOMPARE(readFile("pdsk.txt"), fileOf(zufra::BuiltinLosingTable()));
    QCOMPARE(readFile("othcet.txt"), fileOf(report));
    // The line added to the report leaves the position record at its built-in four values.
    QCOMPARE(readFile("pozicia.txt"), QByteArray("8\r\n2\r\n4\r\n6\r\n"));
    QVERIFY(QDir::setCurrent(previous));
}

QTEST_MAIN(TestProgramWindows)
#include "tst_programwindows.moc"
