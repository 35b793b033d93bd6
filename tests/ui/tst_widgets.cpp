// The window's own small controls: the panel button's click, the label that
// follows its caption, the OK button, the band that spans its parent.
#include "ui/widgets.h"

#include <QSignalSpy>
#include <QTest>

// The controls are tested by themselves, without the main window. The tests send mouse events, set
// properties or resize the parent, then read back geometry, colours and signals.
class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void panelButtonClicks_data();
    void panelButtonClicks();
    void panelButtonColor();
    void labelFollowsCaption();
    void bitBtnCaptionAndGlyph();
    void controlBarSpansParent();
};

void TestWidgets::panelButtonClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");
    QTest::newRow("released inside") << int(Qt::LeftButton) << QPoint(10, 8) << 1;
    // The panel is 33 wide, so x = 60 lies outside it while x = 10 lies inside.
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
    QSignalSpy clicked(panel, &PanelButton::clicked);
    // The press is inside in every row; only the button and the place of release vary. A click
    // needs the left button and a release over the panel.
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
    // grab paints the panel without showing it. The point is close to the corner but in from the
    // edge, to meet the fill and not the border or the caption.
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
    label.setGeometry(40, 32, 63, 24);
    // Setting the text replaces the width of 63 by that of the text. The top left corner and the
    // height must stay, so the label grows to the right only.
    label.setText(QStringLiteral("Игрок-компьютер"));
    const int wide = label.width();
    QCOMPARE(wide, label.fontMetrics().horizontalAdvance(label.text()));
    QCOMPARE(label.geometry().topLeft(), QPoint(40, 32));
    QCOMPARE(label.height(), 24);
    // setCaption has to fit the width just as setText does, and here it must shrink it.
    label.setCaption(QStringLiteral("Два"));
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
    // In a grey pixel red and green are nearly equal. A lead of more than 30 for green would mean
    // that the mark still looks pressable.
    QVERIFY(!hasColour(disabled, [](QColor c) { return c.green() > c.red() + 30; }));
}

void TestWidgets::controlBarSpansParent()
{
    QWidget parent;
    parent.resize(683, 371);
    auto *bar = new ControlBar(&parent);
    bar->setGeometry(0, 0, 683, 30);
    // The parent must be shown first: Qt holds back resize events of a hidden widget until it is
    // shown, and the bar could not follow.
    parent.show();
    parent.resize(900, 400);
    // The width follows the parent, wider here and narrower below, while the height of 30 stays.
    QCOMPARE(bar->geometry(), QRect(0, 0, 900, 30));
    parent.resize(300, 200);
    QCOMPARE(bar->geometry(), QRect(0, 0, 300, 30));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
