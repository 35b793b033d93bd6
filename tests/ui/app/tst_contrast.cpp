// Readable and findable in the desktop's theme: the real windows, every panel
// open, grabbed as they show. Each text that the design colours must stand
// out from what it stands on by at least 3:1, or by as much as the design's
// own two colours allow where they give less; each focusable control must
// show a focus mark of at least 3:1 against the pixels it covers. Run in the
// light scheme (tst_contrast) and in qt6ct's "darker" one (tst_contrast_dark),
// where the window keeps the design's light scheme and the desktop's boxes
// follow the desktop. Every measurement is printed, as a table. During a
// game "регистрация" and the mode panel's OK are disabled, and the restore
// question hides "Закрыть" and the restore button: those four marks are
// measured while they show.
#include "ui/app/programwindows.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

QRgb dominant(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The design's colours, as its light scheme has them.
constexpr QRgb kBtnFace = qRgb(239, 239, 239);
constexpr QRgb kWindow = qRgb(255, 255, 255);
constexpr QRgb kWindowText = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kMoneyGreen = qRgb(192, 220, 192);
constexpr QRgb kSkyBlue = qRgb(166, 202, 240);

bool darkRun()
{
    return qEnvironmentVariable("ZUFRA_THEME") == QLatin1String("dark");
}

void printRow(const char *kind, const QString &name, QRgb fore, QRgb ground, double ratio,
              const QString &note = {})
{
    std::printf("%s | %-5s | %-26s | %s on %s | %5.2f:1 %s\n", kind, darkRun() ? "dark" : "light",
                qPrintable(name), qPrintable(hex(fore)), qPrintable(hex(ground)), ratio,
                qPrintable(note));
}

// What the focus adds to a control: the pixels that it changed by at least
// 3:1, the commonest of their new and their old colours.
struct FocusMark {
    int strong = -1; // -1: the control could not be measured
    QRgb mark = 0;
    QRgb ground = 0;
    QString failure;
};

FocusMark measureFocus(QWidget *widget, QWidget *otherWindow)
{
    FocusMark result;
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) {
        result.failure = QStringLiteral("not shown and enabled");
        return result;
    }
    QWidget *window = widget->window();
    // Without the focus, then with it, as Tab brings it. A window that is
    // itself a stop of Tab is without the focus while another is active.
    if (widget == window) {
        otherWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(otherWindow))
            return result;
        widget->setFocus(Qt::OtherFocusReason);
    } else {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return result;
        window->setFocus(Qt::OtherFocusReason);
    }
    QCoreApplication::processEvents();
    const QImage before = grabbed(widget);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return result;
    widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (!widget->hasFocus()) {
        result.failure = QStringLiteral("takes no focus");
        return result;
    }
    const QImage after = grabbed(widget);

    QHash<QRgb, int> marks;
    QHash<QRgb, int> grounds;
    result.strong = 0;
    for (int y = 0; y < std::min(after.height(), before.height()); ++y) {
        for (int x = 0; x < std::min(after.width(), before.width()); ++x) {
            if (contrast(after.pixel(x, y), before.pixel(x, y)) >= 3.0) {
                ++result.strong;
                ++marks[after.pixel(x, y)];
                ++grounds[before.pixel(x, y)];
            }
        }
    }
    const auto commonest = [](const QHash<QRgb, int> &counts) {
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                best = it.key();
            }
        return best | 0xff000000u;
    };
    result.mark = commonest(marks);
    result.ground = commonest(grounds);
    return result;
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void designedTexts_data();
    void designedTexts();
    void focusMarks_data();
    void focusMarks();
    void menuBarByKeys_data();
    void menuBarByKeys();
    void boxesFollowTheDesktop();

private:
    QWidget *control(const QString &name) const;

    QTemporaryDir m_folder;
    QString m_previous;
    std::unique_ptr<ProgramWindows> m_windows;
    QTimer m_boxCloser;
    QRgb m_boxGround = 0;
    bool m_boxSeen = false;
    QHash<QString, FocusMark> m_earlyMarks;
};

QWidget *TestContrast::control(const QString &name) const
{
    if (name == QLatin1String("obigr"))
        return &m_windows->obigr;
    return m_windows->Form1.findChild<QWidget *>(name);
}

void TestContrast::initTestCase()
{
    if (darkRun()) {
        // A missing theme fails, as every missing test tool does.
        QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/qt6ct/colors/darker.conf")),
                 "qt6ct is not installed (package qt6ct)");
        // The desktop's theme did take: its windows are dark.
        QVERIFY2(luminance(QApplication::palette().color(QPalette::Window).rgb()) < 0.1,
                 qPrintable(QApplication::palette().color(QPalette::Window).name()));
    }
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
    m_windows = std::make_unique<ProgramWindows>();
    TForm1 &form = m_windows->Form1;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Every box that opens is looked at and closed: the name inputs keep
    // their default names, the restore warning is only read.
    connect(&m_boxCloser, &QTimer::timeout, this, [this] {
        QWidget *box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible())
            return;
        if (qobject_cast<QMessageBox *>(box) != nullptr && !m_boxSeen) {
            m_boxSeen = true;
            const QImage image = grabbed(box);
            m_boxGround = dominant(image, image.rect());
        }
        box->close();
    });
    m_boxCloser.start(10);

    // Everything that can show, shown: both set-up panels, the names, a game
    // against the computer with the take box and the move button, the hint
    // panel with the restore question.
    form.ToolButton3->click();
    form.RadioButton2->click();
    form.ToolButton5->click();
    form.RadioButton3->click();
    // A game disables these two.
    m_boxCloser.stop();
    for (QWidget *early : std::initializer_list<QWidget *>{form.ToolButton5, form.BitBtn1})
        m_earlyMarks.insert(early->objectName(), measureFocus(early, &m_windows->obigr));
    m_boxCloser.start(10);
    form.ToolButton4->click();
    form.ToolButton1->click();
    form.P1->click();
    form.BitBtn2->click();
    form.ToolButton6->click();
    // The restore question hides these two.
    m_boxCloser.stop();
    for (QWidget *early : std::initializer_list<QWidget *>{form.SvButton4, form.Button4})
        m_earlyMarks.insert(early->objectName(), measureFocus(early, &m_windows->obigr));
    m_boxCloser.start(10);
    form.Button4->click();
    m_boxCloser.stop();
    QVERIFY(form.Button3->isVisible());
    QVERIFY(form.Memo7->isVisible());
    QVERIFY(form.Panel1->isVisible() && form.Panel2->isVisible() && form.GroupBox4->isVisible());
    m_windows->obigr.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_windows->obigr));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

void TestContrast::cleanupTestCase()
{
    m_windows.reset();
    QDir::setCurrent(m_previous);
}

void TestContrast::designedTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("area"); // in the control; empty: all but a 3-pixel rim
    QTest::addColumn<QRgb>("text");
    QTest::addColumn<QRgb>("ground");

    const QRect all;
    const QRect title(8, 0, 60, 12);    // a group box's title
    const QRect caption(18, 2, 40, 13); // a radio button's caption
    struct Row {
        const char *name;
        QRect area;
        QRgb text;
        QRgb ground;
    };
    const Row rows[] = {
        {"Label1", all, kNavy, kMoneyGreen},
        {"Label2", all, kRed, kMoneyGreen},
        {"Label3", all, kRed, kMoneyGreen},
        {"Label4", all, kRed, kMoneyGreen},
        {"Editncol1", all, kBlue, kWindow},
        {"Editncol2", all, kBlue, kWindow},
        {"Editncol3", all, kBlue, kWindow},
        {"Button1", all, kWindowText, kBtnFace},
        {"GroupBox2", title, kNavy, kSkyBlue},
        {"RadioButton1", caption, kNavy, kSkyBlue},
        {"RadioButton2", caption, kNavy, kSkyBlue},
        {"GroupBox3", title, kGreen, kSkyBlue},
        {"RadioButton3", caption, kGreen, kSkyBlue},
        {"RadioButton4", caption, kGreen, kSkyBlue},
        {"Label5", all, kBlack, kSkyBlue},
        {"Button2", all, kWindowText, kBtnFace},
        {"GroupBox4", title, kGreen, kMoneyGreen},
        {"SpinEdit2", QRect(3, 3, 30, 16), kGreen, kWindow},
        {"BitBtn2", QRect(22, 4, 40, 17), kGreen, kBtnFace},
        {"Button3", all, kRed, kBtnFace},
        {"P1", all, kRed, kBlue}, // the chosen row
        {"P2", all, kRed, kBtnFace},
        {"P3", all, kRed, kBtnFace},
        {"Label7", all, kYellow, kGreen},
        {"Label8", all, kYellow, kGreen},
        {"ToolButton1", QRect(22, 3, 30, 16), kWindowText, kBtnFace},
        {"ToolButton3", QRect(22, 3, 60, 16), kWindowText, kBtnFace},
        {"ToolButton4", QRect(22, 3, 90, 16), kWindowText, kBtnFace},
        {"ToolButton6", QRect(22, 3, 60, 16), kWindowText, kBtnFace},
        {"Memo1", all, kWindowText, kMoneyGreen},
        {"Memo7", all, kRed, kSkyBlue},
        {"Button5", all, kWindowText, kBtnFace},
        {"Button6", all, kWindowText, kBtnFace},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.area << row.text
                                << row.ground;
}

void TestContrast::designedTexts()
{
    QFETCH(QString, name);
    QFETCH(QRect, area);
    QFETCH(QRgb, text);
    QFETCH(QRgb, ground);

    QWidget *widget = control(name);
    QVERIFY2(widget != nullptr && widget->isVisible(), qPrintable(name));
    // The text as it shows without the focus mark.
    widget->window()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    const QImage image = grabbed(widget);
    const QRect rect = (area.isEmpty() ? image.rect().adjusted(3, 3, -3, -3) : area) & image.rect();
    QVERIFY(!rect.isEmpty());

    // What the text stands on is the rectangle's commonest colour; the text
    // is the pixel that stands out from it most.
    const QRgb shown = dominant(image, rect);
    QRgb fore = shown;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (contrast(image.pixel(x, y), shown) > contrast(fore, shown))
                fore = image.pixel(x, y) | 0xff000000u;
    const double ratio = contrast(fore, shown);
    const double designed = contrast(text, ground);
    printRow("text", name, fore, shown, ratio,
             designed < 3
                 ? QStringLiteral("(the design's colours give %1:1)").arg(designed, 0, 'f', 2)
                 : QString());

    // The ground is the design's, not the desktop's (a button's face may
    // shade a little).
    const int off =
        std::max({std::abs(qRed(shown) - qRed(ground)), std::abs(qGreen(shown) - qGreen(ground)),
                  std::abs(qBlue(shown) - qBlue(ground))});
    QVERIFY2(off <= 24,
             qPrintable(QStringLiteral("stands on %1, designed %2").arg(hex(shown), hex(ground))));
    QVERIFY2(ratio >= std::min(3.0, designed) - 0.05,
             qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
}

void TestContrast::focusMarks_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"ToolButton1",  "ToolButton3",  "ToolButton4",  "ToolButton6",  "P1",
          "P2",           "P3",           "SpinEdit2",    "BitBtn2",      "Button3",
          "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "Button2",
          "Button1",      "Editncol1",    "Editncol2",    "Editncol3",    "Memo1",
          "Memo7",        "Button5",      "Button6",      "obigr",        "ToolButton5",
          "BitBtn1",      "SvButton4",    "Button4"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestContrast::focusMarks()
{
    QFETCH(QString, name);
    QWidget *widget = control(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    // Those that only show (or take the focus) before the game or before the
    // restore question were measured then.
    const FocusMark found = m_earlyMarks.contains(name) ? m_earlyMarks.value(name)
                                                        : measureFocus(widget, &m_windows->Form1);
    QVERIFY2(found.strong >= 0, qPrintable(name + QStringLiteral(": ") + found.failure));
    printRow("focus", name, found.mark, found.ground,
             found.strong > 0 ? contrast(found.mark, found.ground) : 1.0,
             QStringLiteral("(%1 pixels)").arg(found.strong));
    // A mark along the control, not a speck: at least half its outline.
    const int least = widget == widget->window() ? 200 : widget->width() + widget->height();
    QVERIFY2(
        found.strong >= least,
        qPrintable(
            QStringLiteral("%1 pixels of at least 3:1, %2 wanted").arg(found.strong).arg(least)));
}

void TestContrast::menuBarByKeys_data()
{
    QTest::addColumn<bool>("f10");
    QTest::newRow("Alt") << false;
    QTest::newRow("F10") << true;
}

// Alt or F10 brings the keyboard to the menu bar, and its item lights up.
void TestContrast::menuBarByKeys()
{
    QFETCH(bool, f10);
    TForm1 &form = m_windows->Form1;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.setFocus(Qt::OtherFocusReason);
    QMenuBar *bar = form.MainMenu1;
    const QRect item = bar->actionGeometry(form.N2->menuAction());
    const QImage before = grabbed(bar).copy(item);

    QWindow *window = form.windowHandle();
    if (f10) {
        QTest::keyClick(window, Qt::Key_F10);
        QTRY_VERIFY(form.N2->isVisible());
    } else {
        QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
        QTRY_VERIFY(bar->hasFocus());
    }
    QCoreApplication::processEvents();
    const QImage after = grabbed(bar).copy(item);
    int strong = 0;
    QRgb lit = 0;
    QRgb ground = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (contrast(after.pixel(x, y), before.pixel(x, y)) >= 3.0) {
                ++strong;
                lit = after.pixel(x, y);
                ground = before.pixel(x, y);
            }
    printRow("menu", f10 ? QStringLiteral("menu bar by F10") : QStringLiteral("menu bar by Alt"),
             lit, ground, strong > 0 ? contrast(lit, ground) : 1.0,
             QStringLiteral("(%1 pixels)").arg(strong));
    // Out again, as the user leaves it.
    if (f10) {
        QTest::keyClick(form.N2, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Escape);
    } else {
        QTest::keyClick(window, Qt::Key_Escape);
    }
    QVERIFY2(strong >= item.width() + item.height(),
             qPrintable(QStringLiteral("%1 pixels lit").arg(strong)));
}

// The boxes are windows of their own and keep the desktop's palette.
void TestContrast::boxesFollowTheDesktop()
{
    QVERIFY(m_boxSeen);
    const QRgb desktop = QApplication::palette().color(QPalette::Window).rgb() | 0xff000000u;
    printRow("box", QStringLiteral("the restore warning's ground"), m_boxGround, desktop, 1.0);
    QCOMPARE(hex(m_boxGround), hex(desktop));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
