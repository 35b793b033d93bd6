// The window's own small controls: the panel button's click, the label that
// follows its caption, the OK button, the band that spans its parent.
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Checks the small controls one at a time, each test function building its own widgets as locals,
// with no fixture and no members to share. Mouse and paste events go in through Qt Test, and the
// results are read from signals, geometry, painted pixels or text. The click and paste tests take
// their cases from the _data slot of the same name, and the others are single runs.
class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void panelButtonClicks_data();
    void panelButtonClicks();
    void panelButtonColor();
    void labelFollowsCaption();
    void bitBtnCaptionAndGlyph();
    void controlBarSpansParent();
    void oneLineEdit_data();
    void oneLineEdit();
};

void TestWidgets::panelButtonClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");
    QTest::newRow("released inside") << int(Qt::LeftButton) << QPoint(10, 8) << 1;
    // The panel is 33 by 17, so x = 60 lies beyond its right edge while (10, 8) is well inside.
    QTest::newRow("released outside") << int(Qt::LeftButton) << QPoint(60, 8) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(10, 8) << 0;
}

void TestWidgets::panelButtonClicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);
    QWidget window;
    auto *panel = new PanelButton(&window);
    panel->setGeometry(8, 80, 33, 17);
    window.show();
    // The spy records only what is emitted after its creation, so it must stand before the press.
    QSignalSpy clicked(panel, &PanelButton::clicked);
    // Press and release are sent apart, both to the panel, so that the release can fall at another
    // point than the press.
    QTest::mousePress(panel, Qt::MouseButton(button), {}, QPoint(10, 8));
    QTest::mouseRelease(panel, Qt::MouseButton(button), {}, releaseAt);
    QCOMPARE(clicked.count(), clicks);
    // Tab reaches it; the mouse leaves the focus where it was.
    QCOMPARE(panel->focusPolicy(), Qt::TabFocus);
    QVERIFY(!panel->hasFocus());
}

void TestWidgets::panelButtonColor()
{
    PanelButton panel;
    panel.setCaption(QStringLiteral("1 ряд"));
    panel.setColor(colorOf(ColorName::clBlue));
    QCOMPARE(panel.color(), QColor(0, 0, 255));
    panel.resize(33, 17);
    // grab() paints the widget without its being shown. Reading a pixel proves that the colour is
    // painted, not merely stored.
    QCOMPARE(panel.grab().toImage().pixelColor(3, 3), QColor(0, 0, 255));
    panel.setColor(colorOf(ColorName::clBtnFace));
    QCOMPARE(panel.color(), colorOf(ColorName::clBtnFace));
    QCOMPARE(panel.caption(), QStringLiteral("1 ряд"));
}

void TestWidgets::labelFollowsCaption()
{
    installFontSubstitutes();
    Label label;
    label.setFont(controlFont(-19));
    // The width of 63 is there to be overridden: setting the text fits the width to the caption,
    // while the corner (40, 32) and the height 24 stay as given.
    label.setGeometry(40, 32, 63, 24);
    label.setText(QStringLiteral("Игрок-компьютер"));
    const int wide = label.width();
    QCOMPARE(wide, label.fontMetrics().horizontalAdvance(label.text()));
    QCOMPARE(label.geometry().topLeft(), QPoint(40, 32));
    QCOMPARE(label.height(), 24);
    label.setCaption(QStringLiteral("Два"));
    // The label must shrink as well as grow, and for setCaption() as for setText().
    QVERIFY(label.width() < wide);
    QCOMPARE(label.width(), label.fontMetrics().horizontalAdvance(QStringLiteral("Два")));
}

void TestWidgets::bitBtnCaptionAndGlyph()
{
    BitBtn button;
    QCOMPARE(button.text(), QStringLiteral("OK"));
    const QIcon icon = button.icon();
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    QVERIFY(normal != disabled);
    // The mark is green when it can be pressed, grey when not.
    const auto hasColour = [](const QImage &image, auto test) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255 && test(image.pixelColor(x, y)))
                    return true;
        return false;
    };
    QVERIFY(hasColour(normal, [](QColor c) { return c.green() > 100 && c.red() < 50; }));
    // Grey has equal channels, and the 30 allows a slight tint. Grey 128 fails the test, as 128 >
    // 158 is false, but a green of 128 with red 0 passes it, as 128 > 30.
    QVERIFY(!hasColour(disabled, [](QColor c) { return c.green() > c.red() + 30; }));
}

void TestWidgets::controlBarSpansParent()
{
    QWidget parent;
    parent.resize(683, 371);
    auto *bar = new ControlBar(&parent);
    bar->setGeometry(0, 0, 683, 30);
    // Shown before the resizing, because Qt holds back the resize event of a hidden widget until
    // it is shown.
    parent.show();
    parent.resize(900, 400);
    // Only the width follows the parent, from 683 to 900 and then down to 300. The height stays
    // 30.
    QCOMPARE(bar->geometry(), QRect(0, 0, 900, 30));
    parent.resize(300, 200);
    QCOMPARE(bar->geometry(), QRect(0, 0, 300, 30));
}

void TestWidgets::oneLineEdit_data()
{
    QTest::addColumn<QString>("before");
    // Equal values of from and to mean a bare cursor with nothing selected. The expected cursor is
    // from plus the length of what the paste keeps.
    QTest::addColumn<int>("from"); // the selection that the paste replaces
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");

    const QString ls(QChar::LineSeparator);
    const QString ps(QChar::ParagraphSeparator);
    // Joined apart from the rows, which clang-format 14 and 19 lay out alike
    // only without an operator among them.
    const QString lineSeparated = "Вася" + ls + "Петя";
    const QString withNul = QString("6") + QChar(0) + "7";
    QTest::newRow("name with a line feed") << "" << 0 << 0 << "Вася\n"
                                           << "Вася" << 4;
    QTest::newRow("two lines") << "" << 0 << 0 << "Вася\r\nПетя"
                               << "Вася" << 4;
    QTest::newRow("a lone CR") << "" << 0 << 0 << "6\r7"
                               << "6" << 1;
    QTest::newRow("line separator") << "" << 0 << 0 << lineSeparated << "Вася" << 4;
    QTest::newRow("paragraph separator") << "" << 0 << 0 << "Вася" + ps << "Вася" << 4;
    QTest::newRow("NUL") << "" << 0 << 0 << withNul << "6" << 1;
    QTest::newRow("over the default name") << "Тоу" << 0 << 3 << "Шэм\n"
                                           << "Шэм" << 3;
    QTest::newRow("into the middle") << "abcd" << 2 << 2 << "X\nY"
                                     << "abXcd" << 3;
    // "bc" is selected and gives way to the "X" before the break: "a" + "X" + "d", with the cursor
    // at 1 + 1 = 2.
    QTest::newRow("over part, the rest stays") << "abcd" << 1 << 3 << "X\nY"
                                               << "aXd" << 2;
    // With the same letter on both sides the text cannot tell where the paste went in, so the
    // cursor matters here: 1 + 1 = 2.
    QTest::newRow("beside its own letters") << "aa" << 1 << 1 << "a\na"
                                            << "aaa" << 2;
    // Nothing stands before the break, so nothing goes in and the cursor stays at 2.
    QTest::newRow("a break first keeps nothing") << "ab" << 2 << 2 << "\nc"
                                                 << "ab" << 2;
    QTest::newRow("no break, all of it") << "6" << 1 << 1 << " 7"
                                         << "6 7" << 3;
}

// A one-line edit keeps what a paste brings up to its first line break or
// NUL, and what stood around it.
void TestWidgets::oneLineEdit()
{
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, cursor);

    QLineEdit edit;
    edit.setText(before);
    keepToOneLine(&edit);
    edit.show();
    // The second argument is a length, not an end. With length 0 the call only places the cursor.
    edit.setSelection(from, to - from);
    QApplication::clipboard()->setText(pasted);
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), after);
    QCOMPARE(edit.cursorPosition(), cursor);

    // Text set by the program is held to one line too: what the paste kept.
    edit.setText(pasted);
    // Cuts the kept part out of the expected text. For "abXcd" with from 2 and cursor 3, mid(2, 1)
    // is "X", which is also what setting "X\nY" must leave.
    QCOMPARE(edit.text(), after.mid(from, cursor - from));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
