// Closing the main window when the files cannot be written: the first failure
// shows the error box alone and the window stays; from then on a close asks
// whether to leave without saving, "Нет" keeping the window. The save after
// a position learned says nothing when it fails, and the close tries again.
#include "playfixture.h"

#include "store/knowledge.h"
#include "ui/mainwindow/knowledgekeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

Q_DECLARE_METATYPE(zufra::KnowledgeOutcome)

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kAllThree = u("Не удалось сохранить файлы pdsk.txt, othcet.txt и pozicia.txt.\n"
                            "Закрыть программу без сохранения?");

} // namespace

class TestClosing : public QObject {
    Q_OBJECT

private slots:
    void learnedSaveFailureIsToldOnce();
    void closeAfterAFailedSave();
    void folderBackAfterAFailure();
    void restoreAfterAFailure();
    void questionNamesTheSavedFiles_data();
    void questionNamesTheSavedFiles();
};

// A restore that writes the files is a save that went through: nothing of the
// failed close is left to ask about.
void TestClosing::restoreAfterAFailure()
{
    PlayFixture f;
    QVERIFY(QDir().mkdir("pdsk.txt"));
    QVERIFY(!f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});
    QVERIFY(f.form->keeper().closeFailed());

    QVERIFY(QDir().rmdir("pdsk.txt"));
    f.click("ToolButton6");
    f.click("Button4");
    f.click("Button5");
    QCOMPARE(f.dialogs.takeShown(),
             QStringList{u("warning: Вы на самом деле хотите вернуть начальные проигрышные "
                           "позиции в игре?")});
    QVERIFY(QFile::exists("pdsk.txt"));
    QVERIFY(!f.form->keeper().closeFailed());
}

// The folder named pdsk.txt stops every save at its first file. The first
// learned position that cannot be written is told, a second one is not.
void TestClosing::learnedSaveFailureIsToldOnce()
{
    PlayFixture f;
    QVERIFY(QDir().mkdir("pdsk.txt"));
    f.learnPosition();
    QCOMPARE(f.positionRecord(), (QStringList{"9", "0", "6", "6"}));
    QCOMPARE(f.dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});
    QVERIFY(!QFile::exists("pozicia.txt"));
    f.learnPosition();
    QCOMPARE(f.positionRecord(), (QStringList{"10", "0", "6", "6"}));
    QCOMPARE(f.dialogs.takeShown(), QStringList());

    QVERIFY(!f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});
    QVERIFY(f.form->isVisible());

    QVERIFY(QDir().rmdir("pdsk.txt"));
    QVERIFY(f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList());
    QCOMPARE(QFile::exists("pdsk.txt") && QFile::exists("othcet.txt"), true);
    QFile record("pozicia.txt");
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), QByteArray("10\r\n0\r\n6\r\n6\r\n"));
}

// The working folder removed under the running program: nothing can bring it
// back, and the user is not trapped.
void TestClosing::closeAfterAFailedSave()
{
    PlayFixture f;
    const QString folder = QDir::currentPath();
    QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(!f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});
    QVERIFY(f.form->isVisible());

    // "Нет", the default, and a second time: the window stays.
    for (int i = 0; i < 2; ++i) {
        f.dialogs.questionAnswers = {false};
        QVERIFY(!f.form->close());
        QCOMPARE(f.dialogs.takeShown(), QStringList{"question: " + kAllThree});
        QVERIFY(f.form->isVisible());
    }
    f.dialogs.questionAnswers = {true};
    QVERIFY(f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList{"question: " + kAllThree});
    QVERIFY(!f.form->isVisible());
    QVERIFY(!QFileInfo::exists(folder));
}

// Once the folder can be written again, the next close saves without a word.
void TestClosing::folderBackAfterAFailure()
{
    PlayFixture f;
    const QString folder = QDir::currentPath();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList{"failure: Cannot create file pdsk.txt"});

    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(f.form->close());
    QCOMPARE(f.dialogs.takeShown(), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

void TestClosing::questionNamesTheSavedFiles_data()
{
    using zufra::FileOutcome;
    QTest::addColumn<zufra::KnowledgeOutcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::newRow("all three loaded or missing")
        << zufra::KnowledgeOutcome{{FileOutcome::Loaded, FileOutcome::Missing, FileOutcome::Loaded}}
        << kAllThree;
    QTest::newRow("the record could not be read: it is not saved")
        << zufra::KnowledgeOutcome{{FileOutcome::Loaded, FileOutcome::Loaded, FileOutcome::Failed}}
        << u("Не удалось сохранить файлы pdsk.txt и othcet.txt.\n"
             "Закрыть программу без сохранения?");
    QTest::newRow("loading stopped after the table")
        << zufra::KnowledgeOutcome{{FileOutcome::Missing, FileOutcome::Failed,
                                    FileOutcome::NotReached}}
        << u("Не удалось сохранить файл pdsk.txt.\nЗакрыть программу без сохранения?");
}

void TestClosing::questionNamesTheSavedFiles()
{
    QFETCH(zufra::KnowledgeOutcome, outcome);
    QFETCH(QString, text);
    QCOMPARE(KnowledgeKeeper::unsavedQuestion(outcome), text);
}

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
