// What the board holds to be read: texts as drawn, taken away by whatever is
// painted over them, in reading order; and the changes told as whole lines.
#include "ui/boardcanvas.h"
#include "ui/boardmodel.h"
#include "ui/boardtext.h"

#include <QtTest>

namespace {

// Gives the texts in the order runs() hands them out, so a comparison checks reading order as well
// as content. The tests below draw "4  " and expect "4": a run comes without its trailing blanks.
QStringList texts(const BoardModel &board)
{
    QStringList result;
    for (const BoardModel::Run &run : board.runs())
        result << run.text;
    return result;
}

} // namespace

class TestBoardText : public QObject {
    Q_OBJECT

private slots:
    void readingOrder();
    void coverTakesWholeText();
    void overwriteReplaces();
    void blanksAreNotRead();
    void revisionFollowsWhatCanBeRead();
    void lineChange_data();
    void lineChange();
    void canvasTellsOncePerHandler();
    void canvasClipsToItsSurface();
};

void TestBoardText::readingOrder()
{
    // The texts are written from the bottom up, and "result" before the "6" to its left, so the
    // expected list can't come from the order of writing. Rows sort by y first (80, 128, 152),
    // then by x within a row (50 before 150 at y 128).
    BoardModel board;
    board.write(QRect(50, 152, 120, 13), QStringLiteral("prompt"));
    board.write(QRect(150, 128, 80, 13), QStringLiteral("result"));
    board.write(QRect(50, 128, 20, 13), QStringLiteral("6  "));
    board.write(QRect(50, 80, 20, 13), QStringLiteral("4  "));
    QCOMPARE(texts(board), (QStringList{"4", "6", "result", "prompt"}));
}

void TestBoardText::coverTakesWholeText()
{
    BoardModel board;
    board.write(QRect(50, 152, 240, 13), QStringLiteral("a long prompt"));
    board.write(QRect(50, 176, 100, 13), QStringLiteral("row message"));
    // The end of a game clears the prompt line only up to x 250.
    board.erase(QRect(50, 152, 200, 24));
    // The prompt spans x 50 to 289 and the erased part ends at x 249. Its last 40 pixels are
    // untouched, yet the whole text goes: a text partly covered is no longer readable and is never
    // cut short.
    QCOMPARE(texts(board), QStringList{"row message"});
    // A rectangle beside a text leaves it.
    board.erase(QRect(150, 176, 10, 24));
    // The row message ends at x 149 and the rectangle starts at x 150. They touch without sharing
    // a pixel, which doesn't count as covering.
    QCOMPARE(texts(board), QStringList{"row message"});
    // Shares exactly one pixel with the message, its bottom right corner at 149,188 (176 + 13 - 1
    // = 188). That is enough to take the text away.
    board.erase(QRect(149, 188, 10, 10));
    QCOMPARE(texts(board), QStringList{});
}

void TestBoardText::overwriteReplaces()
{
    BoardModel board;
    board.write(QRect(50, 80, 30, 13), QStringLiteral("16  "));
    board.write(QRect(50, 80, 20, 13), QStringLiteral("4  "));
    // The new text is only 20 wide against the old 30, but any overlap removes the old one, so no
    // "16" stays beside the "4".
    QCOMPARE(texts(board), QStringList{"4"});
}

void TestBoardText::blanksAreNotRead()
{
    BoardModel board;
    board.write(QRect(50, 80, 20, 13), QStringLiteral("   "));
    QCOMPARE(texts(board), QStringList{});
    // A text of blanks adds nothing to read, so it must not count as a change either.
    QCOMPARE(board.revision(), 0);
}

void TestBoardText::revisionFollowsWhatCanBeRead()
{
    BoardModel board;
    board.erase(QRect(0, 0, 100, 100));
    // Erasing where no text stands leaves the revision alone, even though pixels may be painted.
    QCOMPARE(board.revision(), 0);
    board.write(QRect(50, 80, 20, 13), QStringLiteral("4  "));
    // Kept for comparison, as the test relies only on the revision growing and not on the size of
    // the step.
    const int written = board.revision();
    QVERIFY(written > 0);
    board.erase(QRect(124, 80, 8, 8)); // a chip beside the count
    QCOMPARE(board.revision(), written);
    board.erase(QRect(50, 80, 50, 16));
    QVERIFY(board.revision() > written);
}

// Position is an index into the text before. Each change covers whole lines, together with the
// line break that has to come or go with them.
void TestBoardText::lineChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("unchanged") << "a\nb"
                               << "a\nb" << 0 << ""
                               << "";
    QTest::newRow("first text") << ""
                                << "a\nb" << 0 << ""
                                << "a\nb";
    QTest::newRow("all gone") << "a\nb"
                              << "" << 0 << "a\nb"
                              << "";
    // The last line has no break after it, so the break before it belongs to the change: position
    // 3 is the end of "a\nb".
    QTest::newRow("a line at the end") << "a\nb"
                                       << "a\nb\nmessage" << 3 << ""
                                       << "\nmessage";
    QTest::newRow("a line at the end gone") << "a\nb\nmessage"
                                            << "a\nb" << 3 << "\nmessage"
                                            << "";
    // With a line following, the break after the new line goes in instead, and position 2 is the
    // start of "c".
    QTest::newRow("a line in the middle") << "a\nc"
                                          << "a\nb\nc" << 2 << ""
                                          << "b\n";
    // The two equal lines at the front take 4 characters ("4\n5\n"), and the equal "p" at the end
    // stays out of the change.
    QTest::newRow("one line changed") << "4\n5\n6\np"
                                      << "4\n5\n2\np" << 4 << "6\n"
                                      << "2\n";
    QTest::newRow("first line changed") << "4\n5"
                                        << "3\n5" << 0 << "4\n"
                                        << "3\n";
    // One change has to hold both differences, so the equal "6" between them is removed and
    // inserted again. As the stretch reaches the last line, it begins with the break at position
    // 1.
    QTest::newRow("two apart, one stretch") << "4\n5\n6\np"
                                            << "4\n1\n6\nq" << 1 << "\n5\n6\np"
                                            << "\n1\n6\nq";
}

void TestBoardText::lineChange()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, position);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);

    // The leading :: is needed, since inside this method the plain name finds the test method
    // itself.
    const LineChange change = ::lineChange(before, after);
    QCOMPARE(change.position, position);
    QCOMPARE(change.removed, removed);
    QCOMPARE(change.inserted, inserted);
    // Applied to the text before, the change gives the text after.
    QString applied = before;
    // Checked apart from the replacement below, which uses only the length of removed and would
    // still give the right result if its characters were wrong.
    QCOMPARE(applied.mid(change.position, change.removed.size()), change.removed);
    applied.replace(change.position, change.removed.size(), change.inserted);
    QCOMPARE(applied, after);
}

void TestBoardText::canvasTellsOncePerHandler()
{
    BoardCanvas canvas;
    canvas.resize(683, 371);
    QSignalSpy changed(&canvas, &BoardCanvas::changed);
    canvas.textOut(50, 80, QStringLiteral("4  "));
    canvas.fillRect(50, 80, 100, 96);
    canvas.textOut(50, 80, QStringLiteral("3  "));
    // The signal waits for the event loop, so three drawings in a row have told nothing yet.
    QCOMPARE(changed.count(), 0); // not before the handler has returned
    // Runs the event loop until the one signal for all three drawings arrives.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(texts(canvas.model()), QStringList{"3"});

    // Chips alone change nothing that can be read.
    canvas.rectangle(124, 80, 132, 88);
    // A signal would come late, through the event loop, so the count is only meaningful after
    // giving it time. This also shows that the earlier drawings send no second signal.
    QTest::qWait(20);
    QCOMPARE(changed.count(), 1);
}

void TestBoardText::canvasClipsToItsSurface()
{
    BoardCanvas canvas;
    canvas.resize(200, 200);
    canvas.textOut(300, 80, QStringLiteral("beyond the edge"));
    // The text starts at x 300 on a surface 200 wide. None of it can be seen, so the model must
    // not offer it for reading.
    QCOMPARE(texts(canvas.model()), QStringList{});
}

QTEST_MAIN(TestBoardText)
#include "tst_boardtext.moc"
