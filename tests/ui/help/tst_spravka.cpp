/*
 * Tests the help window with its two memos, one for the rules and one about the program. The first
 * tests build the window alone and compare its design, its texts and its behaviour on closing and
 * resizing. The rules are checked both by shape, such as lengths, blanks and quotes, and word for
 * word against a table kept here. The last tests attach the window to the main window and trigger
 * the menu items N5 and N6, which share this one window and switch its visible memo and its
 * height.
 */
#include "scripteddialogs.h"

#include "ui/help/spravka.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/memo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Most tests build their own window, so text typed or sizes changed in one do not reach the next.
class TestSpravka : public QObject {
    Q_OBJECT

private slots:
    void designedWindow();
    void memos_data();
    void memos();
    void rulesShape_data();
    void rulesShape();
    void rulesQuotes_data();
    void rulesQuotes();
    void rulesColumnsAlign();
    void rulesVerbatim_data();
    void rulesVerbatim();
    void aboutText();
    void outerHeightKeepsWidthAndPlace();
    void closeOnlyHidesAndKeepsTyping();

    // The two menu choices of the main window.
    void menuChoices_data();
    void menuChoices();
    void menuChoiceBringsItToTheFront();
    void menuChoiceAfterUserResizeSetsOnlyTheHeight();
};

namespace {

// Reads the lines anew from the memo, so it returns what the window holds now, including typed
// text.
QStringList rules(const Tobigr &window)
{
    return window.Memo1->lines();
}

int leadingBlanks(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

int trailingBlanks(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(line.size() - 1 - n) == QLatin1Char(' '))
        ++n;
    return n;
}

// The rules as the window must show them, line by line, every blank counted.
// clang-format off
const char *const kRules[] = {
        "                                                 игра ЗУФРА",
        "                              (китайская народная игра)",
        "      Имеется три ряда фишек(или чего-нибудь другого). ",
        "Двое играющих поочередно берут фишки из этих рядов,",
        "причем за один раз играющий может взять любое число ",
        "фишек из одного (обзательно только из одного!) ряда. ",
        "Выигравшим считается тот, кто заберет последнюю фишку.",
        "",
        " Существует стратегия беспроигрышной игры-\"не ",
        "оказаться в проигрышной позиции\". Покажем 8",
        "проигрышных позиций. ",
        "",
        "ПРОИГРЫШНЫЕ ПОЗИЦИИ В ИГРЕ",
        "№позиции 1   2   3   4   5   6   7    8",
        "1ряд           0   0   1   0   0   1   0   2   ",
        "2ряд           1   2   2   3   4   4   5   4",
        "3ряд           1   2   3   3   4   5   5   6 ",
        "",
        "Здесь, например, в позиции № 6 в 1ряду-1фишка,во ",
        "2ряду-4 фишки,в 3ряду-5 фишек,и.т.д. ",
        "",
        " Остальные позиции  найти Вам поможет компьютер.",
        "Для этого надо играть в режиме \"игрок-компьютер\" , с",
        "правом первого хода \"компьютер\". Если компьютер про-",
        "играет, значит у него была проигрышная позиция,  он",
        "эту позицию запишет.Это можно посмотреть, щелкнув",
        "кнопку \"подсказка\".",
        "",
        "Для пробы даем еще 2 позиции:",
        " девятая   0   6    6",
        " десятая   3   4    7",
        " ",
        "Мы знаем 15 проигрышных позиций!",
        "            ",
        "                 ИЩИТЕ!",
        "          Желаем успехов!",
        "  ",
        "",
        "  ",
        "    ",
};
// clang-format on

} // namespace

void TestSpravka::designedWindow()
{
    Tobigr window;
    QCOMPARE(window.objectName(), QStringLiteral("obigr"));
    QVERIFY(window.isWindow());
    // The window is not shown in this test, so the geometry below is the designed one, before a
    // window system has had a say.
    QVERIFY(window.isHidden());
    QCOMPARE(window.windowTitle(), QStringLiteral("об игре"));
    QCOMPARE(window.frameGeometry(), QRect(201, 128, 328, 519));
    QCOMPARE(window.outerHeight(), 519);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(192, 220, 192));
    QVERIFY(window.autoFillBackground());

    // MS Sans Serif where it is installed; elsewhere its stand-in is named
    // outright, and the text is drawn in that face.
    const QString designed = QStringLiteral("MS Sans Serif");
    const QString face =
        QFontDatabase::families().contains(designed) ? designed : QStringLiteral("Liberation Sans");
    const QFont font = window.font();
    QCOMPARE(font.family(), face);
    // font.family() tells only what was asked for; QFontInfo tells which face is really used.
    QCOMPARE(QFontInfo(font).family(), face);
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(font.bold(), false);

    const QIcon icon = window.windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    // Drawn by us: a question mark in its own colours, not a blank square.
    const QImage image = icon.pixmap(16, 16).toImage();
    // One opaque pixel and one navy pixel are enough to tell the drawn icon from an empty one.
    QCOMPARE(image.pixelColor(8, 8).alpha(), 255);
    QCOMPARE(image.pixelColor(8, 12), QColor(0, 0, 128));
}

void TestSpravka::memos_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("lineCount");

    QTest::newRow("rules") << "Memo1" << QRect(0, 0, 313, 481) << 40;
    QTest::newRow("information") << "Memo2" << QRect(0, 8, 313, 177) << 10;
}

void TestSpravka::memos()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, lineCount);

    Tobigr window;
    // Looks the memo up by object name, and the comparison below ties that name to the public
    // pointer.
    auto *memo = window.findChild<Memo *>(name);
    QVERIFY(memo);
    QCOMPARE(memo, name == QLatin1String("Memo1") ? window.Memo1 : window.Memo2);
    QCOMPARE(memo->parentWidget(), &window);
    QCOMPARE(memo->geometry(), geometry);
    QCOMPARE(memo->lines().size(), lineCount);
    // The window is hidden, so isVisible() would be false for both memos. This asks whether the
    // memo would show along with its window, and both do until a menu choice hides one.
    QVERIFY(memo->isVisibleTo(&window));
    // The memos accept typing, which the test on closing depends on.
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // clWindow, not the window's green; the window's regular font.
    QCOMPARE(memo->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QCOMPARE(memo->font(), window.font());
}

void TestSpravka::rulesShape_data()
{
    QTest::addColumn<int>("line"); // counted from 1
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("trailing");

    // 49 blanks and the 10 characters of the title make 59.
    QTest::newRow("1 centred title") << 1 << 59 << 49 << 0;
    QTest::newRow("2 subtitle") << 2 << 55 << 30 << 0;
    QTest::newRow("3 indented") << 3 << 55 << 6 << 1;
    QTest::newRow("4 no blank at the ends") << 4 << 51 << 0 << 0;
    QTest::newRow("8 empty") << 8 << 0 << 0 << 0;
    QTest::newRow("9 leading and trailing") << 9 << 46 << 1 << 1;
    QTest::newRow("14 column heads") << 14 << 39 << 0 << 0;
    QTest::newRow("15 row 1") << 15 << 47 << 0 << 3;
    QTest::newRow("16 row 2") << 16 << 44 << 0 << 0;
    QTest::newRow("17 row 3") << 17 << 45 << 0 << 1;
    QTest::newRow("22") << 22 << 48 << 1 << 0;
    QTest::newRow("30 ninth") << 30 << 21 << 1 << 0;
    // A single blank is at once leading and trailing, so both columns hold 1.
    QTest::newRow("32 one blank") << 32 << 1 << 1 << 1;
    QTest::newRow("34 twelve blanks") << 34 << 12 << 12 << 12;
    QTest::newRow("35 search") << 35 << 23 << 17 << 0;
    QTest::newRow("36 wishes") << 36 << 25 << 10 << 0;
    QTest::newRow("37 two blanks") << 37 << 2 << 2 << 2;
    QTest::newRow("38 empty") << 38 << 0 << 0 << 0;
    QTest::newRow("39 two blanks") << 39 << 2 << 2 << 2;
    QTest::newRow("40 four blanks") << 40 << 4 << 4 << 4;
}

void TestSpravka::rulesShape()
{
    QFETCH(int, line);
    QFETCH(int, length);
    QFETCH(int, leading);
    QFETCH(int, trailing);

    Tobigr window;
    const QStringList lines = rules(window);
    // Checked before at(), which must not be called with an index beyond the list.
    QCOMPARE(lines.size(), 40);
    const QString text = lines.at(line - 1);
    QCOMPARE(text.size(), length);
    QCOMPARE(leadingBlanks(text), leading);
    QCOMPARE(trailingBlanks(text), trailing);
}

void TestSpravka::rulesQuotes_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fragment");

    // The fragments pick out places where escaping or collapsed blanks would show, such as quotes
    // and double blanks.
    QTest::newRow("9 opening quote") << 9 << QStringLiteral("игры-\"не ");
    QTest::newRow("10 closing quote") << 10 << QStringLiteral("позиции\". Покажем 8");
    QTest::newRow("14 wider last column") << 14 << QStringLiteral("№позиции 1   2   3");
    QTest::newRow("14 last gap") << 14 << QStringLiteral("7    8");
    QTest::newRow("15 eleven blanks") << 15 << QStringLiteral("1ряд           0   0");
    QTest::newRow("22 double blank") << 22 << QStringLiteral("позиции  найти");
    QTest::newRow("23 quoted mode") << 23 << QStringLiteral("\"игрок-компьютер\" , с");
    QTest::newRow("24 quoted mover") << 24 << QStringLiteral("\"компьютер\". Если");
    QTest::newRow("25 double blank") << 25 << QStringLiteral("позиция,  он");
    QTest::newRow("27 quoted button") << 27 << QStringLiteral("кнопку \"подсказка\".");
    QTest::newRow("31 tenth") << 31 << QStringLiteral(" десятая   3   4    7");
}

void TestSpravka::rulesQuotes()
{
    QFETCH(int, line);
    QFETCH(QString, fragment);

    Tobigr window;
    // The whole line is given as the message, since a bare failure would not show how the text
    // differs.
    QVERIFY2(rules(window).at(line - 1).contains(fragment), qPrintable(rules(window).at(line - 1)));
}

void TestSpravka::rulesColumnsAlign()
{
    Tobigr window;
    const QStringList lines = rules(window);

    // Quotes stand in the five lines that quote, nowhere else.
    QList<int> quoted;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1Char('"')))
            quoted.append(i + 1);
    }
    // Line numbers from 1. A quote that is doubled within one of these lines is not noticed here;
    // the word for word test covers that.
    QCOMPARE(quoted, (QList<int>{9, 10, 23, 24, 27}));

    // The three rows of the table put their numbers in the same columns.
    auto digitColumns = [](const QString &line) {
        QList<int> columns;
        // Starts behind the four characters of the row label, whose own digit at column 0 would
        // otherwise be counted. After 11 blanks the first number of a row stands at column 15.
        for (int i = 4; i < line.size(); ++i) {
            if (line.at(i).isDigit())
                columns.append(i);
        }
        return columns;
    };
    // Eight single digits, one per position. Without this the comparisons below would also hold
    // for three rows without numbers.
    QCOMPARE(digitColumns(lines.at(14)).size(), 8);
    QCOMPARE(digitColumns(lines.at(15)), digitColumns(lines.at(14)));
    QCOMPARE(digitColumns(lines.at(16)), digitColumns(lines.at(14)));
}

void TestSpravka::aboutText()
{
    Tobigr window;
    const QString text = window.Memo2->lines().join(QLatin1Char('\n'));
    // The file names and the version may stand anywhere in the text; only their presence is
    // required.
    for (const char *needle : {"pdsk.txt", "othcet.txt", "pozicia.txt", "1.0.0"})
        QVERIFY2(text.contains(QLatin1String(needle)), needle);
}

void TestSpravka::outerHeightKeepsWidthAndPlace()
{
    Tobigr window;
    window.show();
    // The frame a window system adds is known only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Where the platform draws a frame, the designed size includes it.
    QCOMPARE(window.frameGeometry(), QRect(201, 128, 328, 519));
    // Sets the height with the frame included; the place and the width of the frame must not move.
    window.setOuterHeight(230);
    QCOMPARE(window.outerHeight(), 230);
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(201, 128));
    QCOMPARE(window.frameGeometry().width(), 328);
}

void TestSpravka::closeOnlyHidesAndKeepsTyping()
{
    Tobigr window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Memo1->setFocus();
    window.Memo1->moveCursor(QTextCursor::Start);
    QTest::keyClicks(window.Memo1, "abc");
    // keyClicks() works with Latin characters, so the Cyrillic letter is sent as the text of an
    // event without a known key.
    QTest::sendKeyEvent(QTest::Click, window.Memo1, Qt::Key_unknown, QStringLiteral("ж"),
                        Qt::NoModifier);

    QVERIFY(window.close());
    QVERIFY(window.isHidden());
    // With this attribute set, closing would delete the window, and showing it again would use a
    // dead object.
    QVERIFY(!window.testAttribute(Qt::WA_DeleteOnClose));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Four typed characters, then 4 of the 49 blanks the title line began with: the old text was
    // pushed along, not replaced.
    QCOMPARE(window.Memo1->lines().constFirst().left(8), QStringLiteral("abcж    "));
    QCOMPARE(window.Memo1->lines().size(), 40);
}

namespace {

// The main window with the help window attached, in a folder of its own so
// that no knowledge file of another run is read.
struct Windows {
    // The folder is changed before the main window is built, because its knowledge files are
    // looked for in the current folder.
    Windows()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        form = std::make_unique<TForm1>(dialogs);
        form->setHelpWindow(&help);
    }
    // The main window goes first, while the temporary folder is still current. The process then
    // leaves that folder before QTemporaryDir removes it, as some systems refuse to delete a
    // folder in use.
    ~Windows()
    {
        form.reset();
        QDir::setCurrent(previousFolder);
    }

    // Any name other than N5 triggers N6, so a misspelt item in the table would not be noticed.
    void choose(const QString &item)
    {
        (item == QLatin1String("N5") ? form->N5 : form->N6)->trigger();
    }

    QTemporaryDir folder;
    QString previousFolder;
    ScriptedDialogs dialogs;
    // Declared before the main window that is given its address, so it outlives that window.
    Tobigr help;
    std::unique_ptr<TForm1> form;
};

} // namespace

void TestSpravka::menuChoices_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("rules");

    // The menu sets 520 for the rules, one pixel more than the designed 519.
    QTest::newRow("rules first") << QStringList{"N5"} << "об игре" << 520 << true;
    QTest::newRow("information") << QStringList{"N6"} << "о программе" << 230 << false;
    // N6 changes the caption and N5 does not set it back, so the rules appear under the caption of
    // the information.
    QTest::newRow("information, then rules")
        << QStringList{"N6", "N5"} << "о программе" << 520 << true;
    QTest::newRow("rules, then information")
        << QStringList{"N5", "N6"} << "о программе" << 230 << false;
    QTest::newRow("rules twice") << QStringList{"N5", "N5"} << "об игре" << 520 << true;
}

void TestSpravka::menuChoices()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, caption);
    QFETCH(int, height);
    QFETCH(bool, rules);

    Windows windows;
    // The choices run one after the other on the same window, so what an earlier one left behind
    // shows in the result.
    for (const QString &item : choices)
        windows.choose(item);

    const Tobigr &help = windows.help;
    QVERIFY(help.isVisible());
    QCOMPARE(help.windowTitle(), caption);
    QCOMPARE(help.outerHeight(), height);
    QCOMPARE(help.frameGeometry().width(), 328);
    QCOMPARE(help.frameGeometry().topLeft(), QPoint(201, 128));
    // Exactly one memo may be visible: they overlap in the window, and the upper one would cover
    // the other.
    QCOMPARE(help.Memo1->isVisible(), rules);
    QCOMPARE(help.Memo2->isVisible(), !rules);
    // Opening help must not ask or report anything through a dialog.
    QVERIFY(windows.dialogs.shown.isEmpty());
}

void TestSpravka::menuChoiceBringsItToTheFront()
{
    Windows windows;
    windows.choose(QStringLiteral("N5"));
    QVERIFY(QTest::qWaitForWindowExposed(&windows.help));
    // The main window is brought to the front first, so that the next choice has to move the help
    // window there rather than find it in place.
    windows.form->show();
    windows.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(windows.form.get()));

    windows.choose(QStringLiteral("N6"));
    QVERIFY(QTest::qWaitForWindowActive(&windows.help));
    QVERIFY(windows.help.Memo2->isVisible());
    // The main window stays open behind the help window.
    QVERIFY(windows.form->isVisible());
}

void TestSpravka::menuChoiceAfterUserResizeSetsOnlyTheHeight()
{
    Windows windows;
    windows.choose(QStringLiteral("N5"));
    QVERIFY(QTest::qWaitForWindowExposed(&windows.help));
    windows.help.resize(400, 300);
    windows.help.move(50, 60);
    // Taken as a frame rectangle because the menu sets the outer height, while resize() above set
    // the size without the frame.
    const QRect resized = windows.help.frameGeometry();

    windows.choose(QStringLiteral("N6"));
    // The user's place and width stay; only the height becomes 230, and 520 after the next choice.
    QCOMPARE(windows.help.frameGeometry(), QRect(resized.topLeft(), QSize(resized.width(), 230)));
    windows.choose(QStringLiteral("N5"));
    QCOMPARE(windows.help.frameGeometry(), QRect(resized.topLeft(), QSize(resized.width(), 520)));
}

void TestSpravka::rulesVerbatim_data()
{
    QTest::addColumn<int>("line"); // from 1
    // One table row per line of the rules, so a report names each line that differs and not just
    // the first.
    for (int line = 1; line <= int(std::size(kRules)); ++line)
        QTest::addRow("line %d", line) << line;
}

void TestSpravka::rulesVerbatim()
{
    QFETCH(int, line);
    Tobigr window;
    const QStringList lines = rules(window);
    // Both lists must be equally long, or a surplus line in the window would go unnoticed.
    QCOMPARE(lines.size(), int(std::size(kRules)));
    // The table holds UTF-8 bytes, which have to be decoded before they can be compared with the
    // memo's text.
    QCOMPARE(lines.at(line - 1), QString::fromUtf8(kRules[line - 1]));
}

QTEST_MAIN(TestSpravka)
#include "tst_spravka.moc"
