// The main window against its table of controls: places, parents, texts,
// colours, fonts, state at start, tab and stacking order; the Enter key.
#include "scripteddialogs.h"

#include "store/knowledge.h"
#include "ui/assist/accessibility.h"
#include "ui/board/boardcanvas.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/formlayout.h"
#include "ui/widgets/images.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

QString qs(const char *utf8)
{
    // Captions and names in the tables are UTF-8 literals, many of them Cyrillic, which a Latin-1
    // conversion would garble.
    return QString::fromUtf8(utf8);
}

// The colour roles that paint a control of each kind: its background and its
// text.
struct Roles {
    // Naming the roles lets controls() read the two colours from a widget's palette without
    // knowing its class.
    QPalette::ColorRole background;
    QPalette::ColorRole text;
    bool fillsItself; // paints its own background from the palette
};

Roles rolesOf(const QWidget *widget)
{
    // Radio buttons are neither of these two classes, so they fall through to the window roles at
    // the end, where their caption colour is kept.
    if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget))
        return {QPalette::Button, QPalette::ButtonText, false};
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const SpinEdit *>(widget) ||
        qobject_cast<const Memo *>(widget) || qobject_cast<const ListMemo *>(widget))
        return {QPalette::Base, QPalette::Text, false};
    // The toolbar's separator paints a line on its bar, no ground of its own.
    if (widget->objectName() == QLatin1String("ToolButton2"))
        return {QPalette::Window, QPalette::WindowText, false};
    // The remaining kinds, such as labels, panels, group boxes and radio buttons, have to fill
    // their own background; controls() checks autoFillBackground() for these.
    return {QPalette::Window, QPalette::WindowText, true};
}

// The caption or text that a control shows.
QString captionOf(QWidget *widget)
{
    // The casts try one widget family after another. QAbstractButton covers push, tool and radio
    // buttons alike.
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *panel = qobject_cast<PanelButton *>(widget))
        return panel->caption();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *spin = qobject_cast<SpinEdit *>(widget))
        return spin->text();
    // Panels, bars and memos have no caption; the empty string matches the "" they have in kLooks.
    // The text of memos is compared line by line in controls().
    return {};
}

QStringList toLines(const std::vector<std::string> &lines)
{
    QStringList result;
    for (const std::string &line : lines)
        result << QString::fromStdString(line);
    return result;
}

// Room that a control needs beside its caption: frames, indicators, pictures.
int captionRoom(QWidget *widget, ControlKind kind)
{
    // Asks the widget's own style, so the room for a radio button's indicator matches what is
    // really drawn beside the text.
    QStyle *style = widget->style();
    switch (kind) {
    case ControlKind::RadioButton:
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget);
    case ControlKind::BitBtn:
        return okGlyphSize().width() + 8;
    case ControlKind::ToolButton:
        // A 16 pixel picture and 6 pixels of margin: ToolButton1, 59 wide, has 37 left for its
        // caption.
        return 16 + 6;
    case ControlKind::GroupBox:
        return 16;
    case ControlKind::PushButton:
        return 4;
    default:
        return 2;
    }
}

// The window's controls as the design gives them, written apart from the
// table the window is built from, so that a wrong number there shows here.
// inWindowX, inWindowY: the place in the client area where the design names
// it for a control inside a panel or group box; -1 where it does not.
struct Designed {
    // Doubles as the key: the tests find the widget by this object name, and placeOf() finds the
    // row by it.
    const char *name;
    // "Form1" stands for the canvas that fills the window, as control() resolves it; another name
    // must be that of a row in this table.
    const char *parent;
    // Relative to the parent. For labels the width is not compared, since it follows the caption.
    int left, top, width, height;
    // A second statement of the place, to cross-check left and top. BitBtn1 lies at 8, 168 in
    // Panel1, which lies at 272, 160, so these must be 280 and 328.
    int inWindowX, inWindowY;
    // Orders children of one parent among themselves, so the same number may occur under different
    // parents. Rows with -1 are left out of the tab tests.
    int tab; // within the parent; -1: none
};

// clang-format off
const Designed kDesign[] = {
    {"ControlBar1",  "Form1",       0,   0,   683, 30,  -1,  -1,  7},
    {"ToolBar1",     "ControlBar1", 11,  2,   662, 22,  -1,  -1,  0},
    {"ToolButton1",  "ToolBar1",    0,   0,   59,  22,  -1,  -1,  -1},
    {"ToolButton2",  "ToolBar1",    59,  0,   8,   22,  -1,  -1,  -1},
    {"ToolButton3",  "ToolBar1",    67,  0,   139, 22,  -1,  -1,  -1},
    {"ToolButton4",  "ToolBar1",    206, 0,   139, 22,  -1,  -1,  -1},
    {"ToolButton5",  "ToolBar1",    345, 0,   139, 22,  -1,  -1,  -1},
    {"ToolButton6",  "ToolBar1",    484, 0,   139, 22,  -1,  -1,  -1},
    {"Label7",       "Form1",       40,  32,  63,  24,  -1,  -1,  -1},
    {"Label8",       "Form1",       48,  56,  39,  13,  -1,  -1,  -1},
    {"P1",           "Form1",       8,   80,  33,  17,  -1,  -1,  3},
    {"P2",           "Form1",       8,   104, 33,  17,  -1,  -1,  4},
    {"P3",           "Form1",       8,   128, 33,  17,  -1,  -1,  5},
    {"Button3",      "Form1",       0,   176, 153, 25,  -1,  -1,  2},
    {"GroupBox4",    "Form1",       0,   200, 153, 49,  -1,  -1,  1},
    {"SpinEdit2",    "GroupBox4",   8,   16,  57,  22,  8,   216, 0},
    {"BitBtn2",      "GroupBox4",   72,  16,  65,  25,  72,  216, 1},
    {"Panel1",       "Form1",       272, 160, 161, 201, -1,  -1,  0},
    {"GroupBox2",    "Panel1",      8,   8,   145, 73,  280, 168, 0},
    {"RadioButton1", "GroupBox2",   8,   24,  113, 17,  288, 192, 0},
    {"RadioButton2", "GroupBox2",   8,   48,  129, 17,  288, 216, 1},
    {"GroupBox3",    "Panel1",      8,   80,  145, 81,  280, 240, 1},
    {"Label5",       "GroupBox3",   96,  24,  39,  13,  -1,  -1,  -1},
    {"Label6",       "GroupBox3",   96,  48,  39,  13,  -1,  -1,  -1},
    {"RadioButton3", "GroupBox3",   8,   24,  65,  17,  -1,  -1,  0},
    {"RadioButton4", "GroupBox3",   8,   48,  89,  17,  -1,  -1,  1},
    {"BitBtn1",      "Panel1",      8,   168, 57,  25,  280, 328, 2},
    {"Button2",      "Panel1",      80,  168, 75,  25,  352, 328, 3},
    {"Panel2",       "Form1",       152, 224, 121, 137, -1,  -1,  6},
    {"Label1",       "Panel2",      0,   0,   113, 13,  152, 224, -1},
    {"Label2",       "Panel2",      8,   24,  39,  16,  -1,  -1,  -1},
    {"Label3",       "Panel2",      8,   48,  39,  16,  -1,  -1,  -1},
    {"Label4",       "Panel2",      8,   72,  39,  16,  -1,  -1,  -1},
    {"Editncol1",    "Panel2",      56,  24,  41,  21,  208, 248, 1},
    {"Editncol2",    "Panel2",      56,  48,  41,  21,  208, 272, 2},
    {"Editncol3",    "Panel2",      56,  72,  41,  21,  208, 296, 3},
    {"Button1",      "Panel2",      56,  104, 41,  25,  208, 328, 0},
    {"Panel3",       "Form1",       432, 32,  249, 329, -1,  -1,  8},
    {"Memo1",        "Panel3",      8,   8,   233, 185, 440, 40,  1},
    {"SvButton4",    "Panel3",      88,  280, 75,  17,  520, 312, 0},
    {"Button4",      "Panel3",      8,   304, 233, 17,  440, 336, 2},
    {"Memo2",        "Form1",       440, 224, 233, 89,  -1,  -1,  10},
    {"Button5",      "Form1",       440, 312, 81,  25,  -1,  -1,  12},
    {"Button6",      "Form1",       600, 312, 75,  25,  -1,  -1,  13},
    {"Memo7",        "Form1",       440, 224, 233, 89,  -1,  -1,  14},
    {"Panel4",       "Form1",       432, 32,  249, 297, -1,  -1,  11},
    {"Memo5",        "Panel4",      8,   8,   233, 145, -1,  -1,  1},
    {"Memo4",        "Panel4",      8,   152, 233, 57,  -1,  -1,  0},
    {"Memo6",        "Panel4",      8,   216, 49,  73,  -1,  -1,  2},
    {"Panel5",       "Form1",       360, 56,  65,  97,  -1,  -1,  9},
    {"Memo3",        "Panel5",      8,   8,   49,  73,  -1,  -1,  0},
};
// clang-format on

// What each control shows when the window opens, as the design's control
// table gives it: its caption or text (the move button's from start-up, the
// OK kind's own "OK"), its colour and its font's colour and height (a control
// without a colour takes its parent's, but panels and buttons are clBtnFace
// and edits, spin edits and memos clWindow; without a font, its parent's),
// whether it shows within its container, whether it is enabled.
struct Look {
    const char *name;
    const char *caption;
    // The colour as painted, with inheritance already worked out: RadioButton1 has the clSkyBlue
    // of its group box written out here.
    ColorName color;
    ColorName fontColor;
    // Negative, as in the design: -11 means a font 11 pixels high, so controls() compares the
    // pixel size with the negated value.
    int fontHeight;
    // The control's own flag, not whether it can be seen: SpinEdit2 is true here although its
    // GroupBox4 is hidden at start.
    bool shown;
    // Also the control's own flag: RadioButton3 is true inside GroupBox3, which is disabled as a
    // whole.
    bool enabled;
};

using C = ColorName;

// clang-format off
const Look kLooks[] = {
    {"ControlBar1",  "",                                 C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolBar1",     "",                                 C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolButton1",  "игра",                             C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolButton2",  "",                                 C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolButton3",  "режим игры",                       C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolButton4",  "количество фишек",                 C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolButton5",  "регистрация",                      C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"ToolButton6",  "подсказка",                        C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"Label7",       "Label7",                           C::clGreen,               C::clYellow,     -19, false, true},
    {"Label8",       "Label8",                           C::clGreen,               C::clYellow,     -11, false, true},
    {"P1",           "1 ряд",                            C::clBtnFace,             C::clRed,        -11, false, true},
    {"P2",           "2 ряд",                            C::clBtnFace,             C::clRed,        -11, false, true},
    {"P3",           "3 ряд",                            C::clBtnFace,             C::clRed,        -11, false, true},
    {"Button3",      "БЕРЕТ ИГРОК",                      C::clBtnFace,             C::clRed,        -11, false, true},
    {"GroupBox4",    "Сколько берешь?",                  C::clMoneyGreen,          C::clGreen,      -11, false, true},
    {"SpinEdit2",    "1",                                C::clWindow,              C::clGreen,      -11, true,  true},
    {"BitBtn2",      "Брать",                            C::clBtnFace,             C::clGreen,      -11, true,  true},
    {"Panel1",       "",                                 C::clInactiveCaptionText, C::clWindowText, -11, false, true},
    {"GroupBox2",    "Режим игры",                       C::clSkyBlue,             C::clNavy,       -11, true,  true},
    {"RadioButton1", "Два игрока",                       C::clSkyBlue,             C::clNavy,       -11, true,  true},
    {"RadioButton2", "Игрок-компьютер",                  C::clSkyBlue,             C::clNavy,       -11, true,  true},
    {"GroupBox3",    "Право первого хода",               C::clSkyBlue,             C::clGreen,      -11, true,  false},
    {"Label5",       "Label5",                           C::clSkyBlue,             C::clBlack,      -11, false, true},
    {"Label6",       "Label6",                           C::clSkyBlue,             C::clBlack,      -11, false, true},
    {"RadioButton3", "Игрок",                            C::clSkyBlue,             C::clGreen,      -11, true,  true},
    {"RadioButton4", "Компьютер",                        C::clSkyBlue,             C::clGreen,      -11, true,  true},
    {"BitBtn1",      "OK",                               C::clBtnFace,             C::clWindowText, -11, true,  false},
    {"Button2",      "Закрыть",                          C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"Panel2",       "",                                 C::clMoneyGreen,          C::clWindowText, -11, false, true},
    {"Label1",       "Количество фишек",                 C::clMoneyGreen,          C::clNavy,       -11, true,  true},
    {"Label2",       "1 ряд",                            C::clMoneyGreen,          C::clRed,        -13, true,  true},
    {"Label3",       "2 ряд",                            C::clMoneyGreen,          C::clRed,        -13, true,  true},
    {"Label4",       "3 ряд",                            C::clMoneyGreen,          C::clRed,        -13, true,  true},
    {"Editncol1",    "4",                                C::clWindow,              C::clBlue,       -11, true,  true},
    {"Editncol2",    "5",                                C::clWindow,              C::clBlue,       -11, true,  true},
    {"Editncol3",    "6",                                C::clWindow,              C::clBlue,       -11, true,  true},
    {"Button1",      "ОК",                               C::clBtnFace,             C::clWindowText, -13, true,  true},
    {"Panel3",       "",                                 C::clRed,                 C::clWindowText, -11, false, true},
    {"Memo1",        "",                                 C::clMoneyGreen,          C::clWindowText, -11, true,  true},
    {"SvButton4",    "Закрыть",                          C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"Button4",      "восстановить начальные параметры", C::clBtnFace,             C::clWindowText, -11, true,  true},
    {"Memo2",        "",                                 C::clWindow,              C::clWindowText, -11, false, true},
    {"Button5",      "ДА",                               C::clBtnFace,             C::clWindowText, -11, false, true},
    {"Button6",      "НЕТ",                              C::clBtnFace,             C::clWindowText, -11, false, true},
    {"Memo7",        "",                                 C::clSkyBlue,             C::clRed,        -11, false, true},
    {"Panel4",       "",                                 C::clBtnFace,             C::clWindowText, -11, false, true},
    {"Memo5",        "",                                 C::clWindow,              C::clWindowText, -11, true,  true},
    {"Memo4",        "",                                 C::clWindow,              C::clWindowText, -11, true,  true},
    {"Memo6",        "",                                 C::clWindow,              C::clWindowText, -11, true,  true},
    {"Panel5",       "",                                 C::clBtnFace,             C::clWindowText, -11, false, true},
    {"Memo3",        "",                                 C::clWindow,              C::clWindowText, -11, true,  true},
};
// clang-format on

const Designed &placeOf(const QString &name)
{
    // A linear search over a small table. The reference stays valid because the table is static.
    for (const Designed &design : kDesign) {
        if (name == qs(design.name))
            return design;
    }
    // qFatal() ends the program, so the function needs no return value for an unknown name.
    // everyControlDesigned() checks that both tables hold the same names.
    qFatal("no place designed for %s", qPrintable(name));
}

// The lines each memo holds at start, when no file was loaded.
std::vector<std::string> memoLines(const QString &name)
{
    // Memo1 to Memo3 begin with the built-in lists and Memo4 to Memo6 hold the initial ones, so
    // mixing up the two sets shows as a failure.
    if (name == u"Memo1")
        return zufra::BuiltinLosingTable();
    if (name == u"Memo2")
        return zufra::BuiltinGameReport();
    if (name == u"Memo3")
        return zufra::BuiltinPositionRecord();
    if (name == u"Memo4")
        return zufra::InitialGameReport();
    if (name == u"Memo5")
        return zufra::InitialLosingTable();
    if (name == u"Memo6")
        return zufra::InitialPositionRecord();
    // Reached by Memo7, the question. The trailing and double blanks belong to the text and are
    // compared too.
    return {"Если хотите оставить только ", "8 проигрышных позиций, то ",
            "нажмите на кнопку ДА, а если ", "не хотите  ничего менять, то",
            "нажмите на кнопку НЕТ"};
}

bool isLabel(const QString &name)
{
    // Goes by the name and not the class, so it holds just for controls named "Label" and a
    // number.
    return name.startsWith(QLatin1String("Label"));
}

// The controls in the order Tab visits them by the design: each parent's
// children by their tab order, a child's own children where it stands.
void appendInTabOrder(const char *parent, QStringList &order)
{
    std::vector<const Designed *> children;
    for (const Designed &design : kDesign) {
        // string_view compares the characters; comparing two char pointers with == would compare
        // addresses.
        if (design.parent == std::string_view(parent) && design.tab >= 0)
            children.push_back(&design);
    }
    // The table is not written in tab order: ControlBar1 comes first in it but has tab 7, after
    // Panel1 with tab 0.
    std::sort(children.begin(), children.end(),
              [](const Designed *a, const Designed *b) { return a->tab < b->tab; });
    for (const Designed *child : children) {
        order << qs(child->name);
        // Descends before going on to the next sibling. From the window this gives Panel1,
        // GroupBox2, RadioButton1, RadioButton2, GroupBox3 and so on, then GroupBox4, SpinEdit2,
        // BitBtn2, then Button3. A control that is nobody's parent ends the recursion.
        appendInTabOrder(child->name, order);
    }
}

} // namespace

// Checks a newly built window against the two tables above, which are written by hand, and in some
// tests against formLayout(). A changed control therefore needs its row changed here too. Tests
// that press keys activate the window first through showActive().
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void colorTable_data();
    void colorTable();
    void window();
    void controls_data();
    void controls();
    void everyControlDesigned();
    void captionsFit_data();
    void captionsFit();
    void onlyMenuAndToolbarVisibleAtStart();
    void stackingOrder_data();
    void stackingOrder();
    void tabOrder();
    void placesAsDesigned_data();
    void placesAsDesigned();
    void tabOrderAsDesigned();
    void tabInChipCountPanelStartsAtOk();
    void resizingMovesNoControl();
    void enterKey_data();
    void enterKey();
    void enterLeavesTheTakeBoxAsTyped_data();
    void enterLeavesTheTakeBoxAsTyped();

private:
    QWidget *control(const char *name) const;
    // The temporary UTF-8 bytes live until the call has returned, long enough for the lookup by
    // pointer.
    QWidget *control(const QString &name) const { return control(name.toUtf8().constData()); }
    void showActive();

    // One folder serves the whole run. It has to stay free of knowledge files, because controls()
    // expects the lists a window has when nothing was loaded.
    QTemporaryDir m_folder;
    // Shared by all windows of the run and declared before m_form, so it outlives the window that
    // refers to it. init() empties its record.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestLayout::initTestCase()
{
    // Showing the window loads the knowledge files of the working folder.
    QVERIFY(m_folder.isValid());
    // Set once, before init() makes the first window, and kept for the whole run.
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestLayout::init()
{
    m_dialogs.shown.clear();
    m_form = std::make_unique<TForm1>(m_dialogs);
    // Applied before the window is shown, so the checks of places, captions and tab order see the
    // window as it is after this call.
    makeAccessible(*m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestLayout::cleanup()
{
    // The window is destroyed first, so a box raised while it goes down is still caught by the
    // comparison below, which lets no test of this class end with a dialog shown.
    m_form.reset();
    QCOMPARE(m_dialogs.shown, QStringList{});
}

QWidget *TestLayout::control(const char *name) const
{
    // The window's name stands for the canvas, its central widget: controls listed under "Form1"
    // are children of that canvas, not of the TForm1 object.
    if (name == std::string_view(kWindowName))
        return m_form->centralWidget();
    // Gives null for an unknown name, so tests that look up a control from a table must have the
    // name right.
    return m_form->findChild<QWidget *>(qs(name));
}

void TestLayout::showActive()
{
    // QApplication::focusWidget() is null while no window is active, so tests that compare the
    // focus have to call this first. A failure here returns to the caller, which goes on.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestLayout::colorTable_data()
{
    QTest::addColumn<ColorName>("name");
    QTest::addColumn<QColor>("expected");
    // The system colours clBtnFace, clWindow and clWindowText follow the application's palette, so
    // their expected values are read from it; the other names have fixed values.
    const QPalette palette = QApplication::palette();
    QTest::newRow("clGreen") << ColorName::clGreen << QColor(0, 128, 0);
    QTest::newRow("clNavy") << ColorName::clNavy << QColor(0, 0, 128);
    QTest::newRow("clRed") << ColorName::clRed << QColor(255, 0, 0);
    QTest::newRow("clBlue") << ColorName::clBlue << QColor(0, 0, 255);
    QTest::newRow("clYellow") << ColorName::clYellow << QColor(255, 255, 0);
    QTest::newRow("clBlack") << ColorName::clBlack << QColor(0, 0, 0);
    QTest::newRow("clMoneyGreen") << ColorName::clMoneyGreen << QColor(192, 220, 192);
    QTest::newRow("clSkyBlue") << ColorName::clSkyBlue << QColor(166, 202, 240);
    QTest::newRow("clBtnFace") << ColorName::clBtnFace << palette.color(QPalette::Button);
    QTest::newRow("clWindow") << ColorName::clWindow << palette.color(QPalette::Base);
    QTest::newRow("clWindowText") << ColorName::clWindowText << palette.color(QPalette::WindowText);
    // A fixed grey, although the name sounds like a system colour; Panel1 is painted with it.
    QTest::newRow("clInactiveCaptionText")
        << ColorName::clInactiveCaptionText << QColor(212, 208, 200);
}

void TestLayout::colorTable()
{
    QFETCH(ColorName, name);
    QFETCH(QColor, expected);
    QCOMPARE(colorOf(name), expected);
}

void TestLayout::window()
{
    TForm1 &form = *m_form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral(" Зуфра"));
    QCOMPARE(form.pos(), QPoint(215, 148));
    QCOMPARE(form.centralWidget(), static_cast<QWidget *>(form.Canvas));
    // The size of the client area alone; the menu bar comes on top of it in the window's height.
    QCOMPARE(form.Canvas->size(), QSize(683, 371));
    // This point falls inside the place of Panel1, which is hidden at start, so the bare green of
    // the canvas must be there.
    QCOMPARE(form.Canvas->snapshot().pixelColor(300, 200), QColor(0, 128, 0));
    QCOMPARE(form.Canvas->brushColor(), QColor(0, 128, 0));
    QCOMPARE(form.Canvas->canvasFont().pixelSize(), 11);
    QVERIFY(form.Canvas->canvasFont().bold());
    QCOMPARE(form.font().pixelSize(), 11);
    QVERIFY(form.font().bold());
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));

    // The menu: one item with two commands, none with an accelerator.
    QCOMPARE(form.menuBar(), form.MainMenu1);
    QCOMPARE(form.MainMenu1->actions().size(), 1);
    // Comparing with the action of N2 proves that the single entry of the menu bar opens that
    // submenu.
    QCOMPARE(form.MainMenu1->actions().first(), form.N2->menuAction());
    QCOMPARE(form.N2->title(), QStringLiteral("справка"));
    // An exact list, so an added separator or command fails here, as does a changed order.
    QCOMPARE(form.N2->actions(), (QList<QAction *>{form.N5, form.N6}));
    QCOMPARE(form.N5->objectName(), QStringLiteral("N5"));
    QCOMPARE(form.N5->text(), QStringLiteral("об игре"));
    QCOMPARE(form.N6->objectName(), QStringLiteral("N6"));
    QCOMPARE(form.N6->text(), QStringLiteral("о программе"));
    // The window's bold font must not pass on to the menu bar.
    QVERIFY(!form.MainMenu1->font().bold());

    // Captions in MS Sans Serif reach a font that holds Cyrillic.
    const QFontInfo info(form.Label1->font());
    // QFontInfo tells which font was really found, where QFont would just repeat the family asked
    // for. The test therefore needs Liberation Sans installed.
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    QVERIFY(info.bold());
    QVERIFY(QFontMetrics(form.Label1->font()).inFontUcs4(U'ж'));
}

void TestLayout::controls_data()
{
    QTest::addColumn<int>("row");
    // The control's name is the row's tag, so a failure report names the control.
    for (std::size_t row = 0; row < std::size(kLooks); ++row)
        QTest::newRow(kLooks[row].name) << int(row);
}

// Each control where the design puts it, with its caption, colours and font,
// shown and enabled as at start; all written from the design, not read from
// the table that builds the window.
void TestLayout::controls()
{
    QFETCH(int, row);
    const Look &look = kLooks[row];
    const QString name = qs(look.name);
    const Designed &place = placeOf(name);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY2(widget, "no control of that name");
    // For a control under "Form1" this expects the canvas as its parent.
    QCOMPARE(widget->parentWidget(), control(place.parent));

    const QRect designed(place.left, place.top, place.width, place.height);
    if (qobject_cast<Label *>(widget)) {
        // A label keeps its place and height; its width follows the caption.
        QCOMPARE(widget->pos(), designed.topLeft());
        QCOMPARE(widget->height(), designed.height());
        // The width must be the size hint for the present caption and font, so the width in the
        // table is ignored for labels.
        QCOMPARE(widget->width(), widget->sizeHint().width());
    } else {
        QCOMPARE(widget->geometry(), designed);
    }

    // isHidden() reads the control's own flag; isVisible() would be false for everything inside a
    // closed panel.
    QCOMPARE(!widget->isHidden(), look.shown);
    // Asks relative to the parent, so a disabled group box does not make its enabled radio buttons
    // look disabled.
    QCOMPARE(widget->isEnabledTo(widget->parentWidget()), look.enabled);
    QCOMPARE(captionOf(widget), qs(look.caption));

    const Roles roles = rolesOf(widget);
    const QPalette palette = widget->palette();
    // The Active group is named explicitly, since GroupBox3 and BitBtn1 start disabled and the
    // palette's current group would give their greyed colours.
    QCOMPARE(palette.color(QPalette::Active, roles.background), colorOf(look.color));
    QCOMPARE(palette.color(QPalette::Active, roles.text), colorOf(look.fontColor));
    if (roles.fillsItself)
        QVERIFY(widget->autoFillBackground());
    QCOMPARE(widget->font().pixelSize(), -look.fontHeight);
    QVERIFY(widget->font().bold());

    if (auto *memo = qobject_cast<Memo *>(widget))
        QCOMPARE(memo->lines(), toLines(memoLines(name)));
    if (auto *memo = qobject_cast<ListMemo *>(widget))
        QCOMPARE(memo->lines(), toLines(memoLines(name)));
    // The empty caption leaves out ToolButton2, the separator, which has no picture and is missing
    // from the list of names below.
    if (auto *button = qobject_cast<QToolButton *>(widget); button && look.caption[0] != 0) {
        // The toolbar's images by the order of its buttons.
        const int image = int(
            QStringList{"ToolButton1", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6"}
                .indexOf(name));
        // ToolButton3 is second in the list, so it must carry image 1. Comparing the pixels
        // catches two pictures swapped.
        QCOMPARE(button->icon().pixmap(16, 16).toImage(), toolbarImage(image).toImage());
    }
    if (name.startsWith(u"BitBtn"))
        QVERIFY(!qobject_cast<QPushButton *>(widget)->icon().isNull());
}

// The window holds the design's controls and no others.
void TestLayout::everyControlDesigned()
{
    // Three lists of names: from the table that builds the window, from kLooks and from kDesign.
    QStringList built;
    for (const ControlDesign &design : formLayout())
        built << qs(design.name);
    QStringList designed;
    for (const Look &look : kLooks)
        designed << qs(look.name);
    QStringList placed;
    for (const Designed &design : kDesign)
        placed << qs(design.name);
    // The tables are in different orders, so the names are sorted first. Equal sorted lists then
    // rule out a missing name, an extra one and one entered twice.
    built.sort();
    designed.sort();
    placed.sort();
    QCOMPARE(built, designed);
    QCOMPARE(placed, designed);
}

void TestLayout::captionsFit_data()
{
    QTest::addColumn<QString>("name");
    for (const ControlDesign &design : formLayout()) {
        // Labels are left out because their width follows the caption, so it fits by construction.
        if (design.caption && design.kind != ControlKind::Label)
            QTest::newRow(design.name) << qs(design.name);
    }
    // Two buttons whose captions do not come from the design's caption field: one is set at
    // start-up, the other belongs to its kind. They are added by name so that their texts are
    // measured too.
    QTest::newRow("Button3") << QStringLiteral("Button3");
    QTest::newRow("BitBtn1") << QStringLiteral("BitBtn1");
}

void TestLayout::captionsFit()
{
    QFETCH(QString, name);
    // Needed for the kind, which decides how much room beside the caption captionRoom() asks for.
    const ControlDesign *design = findControlDesign(name.toStdString());
    QWidget *widget = m_form->findChild<QWidget *>(name);
    // Measured in the widget's own bold font, with the caption it shows now and not the one in the
    // table.
    const int needed = widget->fontMetrics().horizontalAdvance(captionOf(widget));
    QVERIFY2(
        needed + captionRoom(widget, design->kind) <= widget->width(),
        qPrintable(QStringLiteral("%1 pixels of caption in %2").arg(needed).arg(widget->width())));
    // The line must fit in height as well, which is tight for controls 17 pixels high such as P1.
    QVERIFY(widget->fontMetrics().height() <= widget->height());
}

void TestLayout::onlyMenuAndToolbarVisibleAtStart()
{
    QVERIFY(m_form->MainMenu1->isVisible());
    QStringList visible;
    for (const ControlDesign &design : formLayout()) {
        // isVisible() takes the parents into account, so a control that is not hidden itself but
        // stands in a closed panel is rightly missing from the list.
        if (control(design.name)->isVisible())
            visible << qs(design.name);
    }
    // The names come in the order of formLayout(), so this comparison depends on the bar and its
    // buttons standing there in this order.
    QCOMPARE(visible, (QStringList{"ControlBar1", "ToolBar1", "ToolButton1", "ToolButton2",
                                   "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6"}));
}

void TestLayout::stackingOrder_data()
{
    // Within each parent, the order of creation is the stacking order: what
    // comes later lies above. The orders as the design gives them; where it
    // names none (a group box's two buttons, the toolbar's), left to right.
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("order");
    // Memo7 is last and so lies above Memo2, which has the same rectangle; this is how the
    // question covers the report.
    QTest::newRow("Form1") << "Form1"
                           << QStringList{"Label7",      "Label8", "Panel4", "GroupBox4", "Button3",
                                          "Panel1",      "P1",     "P2",     "P3",        "Panel2",
                                          "ControlBar1", "Panel3", "Panel5", "Memo2",     "Button5",
                                          "Button6",     "Memo7"};
    QTest::newRow("Panel3") << "Panel3" << QStringList{"SvButton4", "Memo1", "Button4"};
    QTest::newRow("Panel1") << "Panel1"
                            << QStringList{"GroupBox2", "GroupBox3", "BitBtn1", "Button2"};
    QTest::newRow("GroupBox3") << "GroupBox3"
                               << QStringList{"Label5", "Label6", "RadioButton3", "RadioButton4"};
    QTest::newRow("Panel2") << "Panel2"
                            << QStringList{"Label1",  "Label2",    "Label3",    "Label4",
                                           "Button1", "Editncol1", "Editncol2", "Editncol3"};
    QTest::newRow("Panel4") << "Panel4" << QStringList{"Memo4", "Memo5", "Memo6"};
    QTest::newRow("Panel5") << "Panel5" << QStringList{"Memo3"};
    QTest::newRow("GroupBox2") << "GroupBox2" << QStringList{"RadioButton1", "RadioButton2"};
    QTest::newRow("GroupBox4") << "GroupBox4" << QStringList{"SpinEdit2", "BitBtn2"};
    QTest::newRow("ControlBar1") << "ControlBar1" << QStringList{"ToolBar1"};
    QTest::newRow("ToolBar1") << "ToolBar1"
                              << QStringList{"ToolButton1", "ToolButton2", "ToolButton3",
                                             "ToolButton4", "ToolButton5", "ToolButton6"};
}

void TestLayout::stackingOrder()
{
    QFETCH(QString, parent);
    QFETCH(QStringList, order);
    // Lets through just the names of kDesign, so helper widgets that a parent may have besides its
    // designed children do not disturb the comparison.
    const auto designed = [](const QString &name) {
        return std::any_of(std::begin(kDesign), std::end(kDesign),
                           [&](const Designed &d) { return name == qs(d.name); });
    };
    QStringList actual;
    // Qt paints siblings in the order of children(), and raise() and lower() move a widget within
    // that list, so reading it gives the stacking as it is now.
    for (QObject *child : control(parent)->children()) {
        if (child->isWidgetType() && designed(child->objectName()))
            actual << child->objectName();
    }
    QCOMPARE(actual, order);
    // Labels lie lowest in their parents.
    QCOMPARE(m_form->Canvas->children().first()->objectName(), QStringLiteral("Label7"));
}

void TestLayout::tabOrder()
{
    // Positions in the window's focus chain.
    std::map<QWidget *, int> position;
    int index = 0;
    // The focus chain is a ring, so the walk ends when it is back at the window. Hidden controls
    // are in it as well, which lets closed panels be checked.
    for (QWidget *w = m_form->nextInFocusChain(); w != m_form.get(); w = w->nextInFocusChain())
        position.emplace(w, index++);

    // The control that Tab reaches first at or under each control, by the
    // design's tab orders.
    const auto takesTab = [](QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) != 0; };
    const auto childrenOf = [](const char *parent) {
        std::vector<const Designed *> children;
        for (const Designed &child : kDesign) {
            if (child.parent == std::string_view(parent) && child.tab >= 0)
                children.push_back(&child);
        }
        std::sort(children.begin(), children.end(),
                  [](auto *a, auto *b) { return a->tab < b->tab; });
        return children;
    };
    // A std::function, because the lambda has to call itself. It gives the control itself if it
    // takes Tab, else the first stop among its children in tab order, else null.
    std::function<QWidget *(const Designed &)> firstStop =
        [&](const Designed &design) -> QWidget * {
        QWidget *widget = control(design.name);
        if (takesTab(widget))
            return widget;
        for (const Designed *child : childrenOf(design.name)) {
            if (QWidget *stop = firstStop(*child))
                return stop;
        }
        return nullptr;
    };

    // Controls without children of their own never appear as a parent, so the set holds just the
    // containers. The check then runs within one container at a time.
    std::set<std::string> parents;
    for (const Designed &design : kDesign)
        parents.insert(design.parent);
    for (const std::string &parent : parents) {
        // Positions count from 0, so starting at -1 lets the first child pass.
        int last = -1;
        QString lastName;
        for (const Designed *design : childrenOf(parent.c_str())) {
            // A container counts by its first stop: if GroupBox4 does not take Tab itself, it
            // stands where SpinEdit2 does. Children that offer no stop are skipped.
            QWidget *stop = firstStop(*design);
            if (!stop)
                continue;
            const int at = position.at(stop);
            // Strictly greater, so Tab must reach the siblings in the order of their tab numbers,
            // even if others come between them.
            QVERIFY2(at > last, qPrintable(qs(design->name) + " comes before " + lastName));
            last = at;
            lastName = qs(design->name);
        }
    }
    // The spin edit comes before its button, in the middle of the window's
    // chain: Panel1's controls before it, Button3 after.
    QVERIFY(position.at(m_form->Button2) < position.at(m_form->SpinEdit2));
    QVERIFY(position.at(m_form->BitBtn2) < position.at(m_form->Button3));
}

void TestLayout::placesAsDesigned_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kDesign)); ++i)
        QTest::newRow(kDesign[i].name) << i;
}

void TestLayout::placesAsDesigned()
{
    QFETCH(int, index);
    const Designed &design = kDesign[index];
    QWidget *widget = m_form->findChild<QWidget *>(qs(design.name));
    QVERIFY2(widget, "no control of that name");
    QCOMPARE(widget->parentWidget(), control(design.parent));

    const QRect designed(design.left, design.top, design.width, design.height);
    // Of a label just the place and the height are compared here; controls() also checks its
    // width, against the size hint.
    if (isLabel(qs(design.name))) {
        // The width follows the caption.
        QCOMPARE(widget->pos(), designed.topLeft());
        QCOMPARE(widget->height(), designed.height());
    } else {
        QCOMPARE(widget->geometry(), designed);
    }
    // -1 marks rows without a stated place in the window. For the others mapTo() adds up the
    // offsets of all parents: RadioButton1 is at 272 + 8 + 8 = 288 across and 160 + 8 + 24 = 192
    // down.
    if (design.inWindowX >= 0)
        QCOMPARE(widget->mapTo(m_form->Canvas, QPoint(0, 0)),
                 QPoint(design.inWindowX, design.inWindowY));
}

void TestLayout::tabOrderAsDesigned()
{
    // Of the controls that take the focus by Tab, in the window's chain.
    QStringList designed;
    // The full expected order, containers included; those that do not take Tab are filtered out
    // below.
    appendInTabOrder(kWindowName, designed);
    const auto takesTab = [](QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) != 0; };
    // A control that stopped taking Tab would drop out of both lists and the comparison would
    // still pass, which is why some boxes are looked for by name at the end.
    QStringList expected;
    for (const QString &name : designed) {
        if (takesTab(control(name)))
            expected << name;
    }
    QStringList actual;
    for (QWidget *w = m_form->nextInFocusChain(); w != m_form.get(); w = w->nextInFocusChain()) {
        // The filter by name leaves out inner widgets that the design does not list, such as the
        // line edit inside a spin edit.
        if (takesTab(w) && designed.contains(w->objectName()))
            actual << w->objectName();
    }
    // Compares one sequence for the whole window, where tabOrder() looks at the children of one
    // parent at a time.
    QCOMPARE(actual, expected);
    // The boxes a user types into are all among them.
    for (const char *name : {"SpinEdit2", "Editncol1", "Editncol3", "Memo1", "Memo7", "Button1"})
        QVERIFY2(expected.contains(qs(name)), name);
}

void TestLayout::tabInChipCountPanelStartsAtOk()
{
    showActive();
    // The panel is hidden at start, and a hidden control cannot receive the focus.
    m_form->Panel2->show();
    // The last edit by tab order, with tab 3, so the next Tab leaves the panel.
    m_form->Editncol3->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_form->Editncol3);
    // The toolbar's buttons, which follow the panel in the window's order,
    // come between; then the panel again, from its "ОК".
    QTest::keyClick(m_form->Editncol3, Qt::Key_Tab);
    // The toolbar has five buttons besides its separator, so five steps are enough. The loop stops
    // as soon as the focus is on something else, and does nothing if no tool button takes it.
    for (int i = 0; i < 5 && qobject_cast<QToolButton *>(QApplication::focusWidget()); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // "ОК" has tab 0 in its panel although its place is below the edits, so it comes before
    // Editncol1 with tab 1.
    QCOMPARE(QApplication::focusWidget(), m_form->Button1);
    QTest::keyClick(m_form->Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->Editncol1);
}

void TestLayout::resizingMovesNoControl()
{
    // One size larger than the design, one smaller and then the design's own, so the controls are
    // also checked after the way back.
    for (const QSize size : {QSize(900, 520), QSize(400, 250), QSize(683, 371)}) {
        // The window's height includes the menu bar, so that is added to leave the wanted size for
        // the canvas.
        m_form->resize(size.width(), size.height() + m_form->MainMenu1->height());
        // A resize may arrive later through the event loop, so the size is waited for and not read
        // at once.
        QTRY_COMPARE(m_form->Canvas->size(), size);
        for (const ControlDesign &design : formLayout()) {
            QWidget *widget = control(design.name);
            if (design.kind == ControlKind::Label)
                QCOMPARE(widget->pos(), QPoint(design.left, design.top));
            else if (design.kind == ControlKind::ControlBar)
                QCOMPARE(widget->geometry(), QRect(0, 0, size.width(), design.height));
            else
                QCOMPARE(widget->geometry(),
                         QRect(design.left, design.top, design.width, design.height));
        }
    }
}

void TestLayout::enterKey_data()
{
    // Each row opens some panels, sets which controls are enabled, puts the focus on one of them
    // and names the button that Enter must click.
    QTest::addColumn<QStringList>("shown");   // controls shown first
    QTest::addColumn<QStringList>("enabled"); // then enabled ("-name": disabled)
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("clicked"); // empty: no button

    QTest::newRow("spin edit in the take box")
        << QStringList{"GroupBox4"} << QStringList{} << "SpinEdit2"
        << "BitBtn2";
    // BitBtn1 starts disabled, so rows in which it should answer have to enable it. Here Enter in
    // one panel clicks the button of another.
    QTest::newRow("chip-count edit, mode panel OK enabled")
        << QStringList{"Panel1", "Panel2"} << QStringList{"BitBtn1"} << "Editncol1"
        << "BitBtn1";
    QTest::newRow("both open: the take box's comes first")
        << QStringList{"Panel1", "Panel2", "GroupBox4"} << QStringList{"BitBtn1"} << "Editncol2"
        << "BitBtn2";
    // Without an enabled candidate Enter clicks nothing; the disabled button is not pressed all
    // the same.
    QTest::newRow("mode panel OK disabled")
        << QStringList{"Panel1", "Panel2"} << QStringList{} << "Editncol1"
        << "";
    // Disabling the group box disables BitBtn2 inside it, so Enter passes on to BitBtn1.
    QTest::newRow("take box disabled: the next one")
        << QStringList{"Panel1", "Panel2", "GroupBox4"} << QStringList{"BitBtn1", "-GroupBox4"}
        << "Editncol1"
        << "BitBtn1";
    QTest::newRow("radio button") << QStringList{"Panel1"} << QStringList{"BitBtn1"}
                                  << "RadioButton1"
                                  << "BitBtn1";
    // BitBtn1 is enabled here as well, so the row proves that the button with the focus goes
    // first.
    QTest::newRow("a focused push button clicks itself")
        << QStringList{"Panel1"} << QStringList{"BitBtn1"} << "Button2"
        << "Button2";
    // The take box is open on purpose: its button would be there to be clicked, but the memo keeps
    // the key.
    QTest::newRow("a memo takes the line break")
        << QStringList{"Panel3", "GroupBox4"} << QStringList{} << "Memo1"
        << "";
}

void TestLayout::enterKey()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, enabled);
    QFETCH(QString, focus);
    QFETCH(QString, clicked);

    // A row to take from, should the take box's button run its handler.
    m_form->State.Rows[1] = 4;
    m_form->State.Rows[2] = 5;
    m_form->State.Rows[3] = 6;
    // Matches the row the take box would work on; the memo and mode panel cases do not depend on
    // it.
    m_form->State.ChosenRow = 1;
    showActive();
    for (const QString &name : shown)
        control(name)->show();
    // Runs after the panels are shown, so the states listed here are the ones in force when the
    // key comes.
    for (const QString &name : enabled) {
        const bool enable = !name.startsWith('-');
        // The marker is stripped from a copy, since the name in the list is const; the lookup
        // needs the bare name.
        control(QString(name).remove('-'))->setEnabled(enable);
    }

    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    // Spies on every push button of the window, those in closed panels too, so a click on a button
    // other than the expected one fails the test.
    for (QPushButton *button : m_form->findChildren<QPushButton *>())
        spies[button->objectName()] = std::make_unique<QSignalSpy>(button, &QPushButton::clicked);

    QWidget *target = control(focus);
    target->setFocus();
    // Makes sure the key goes where the row says: a control that is hidden or disabled would not
    // have taken the focus.
    QCOMPARE(QApplication::focusWidget(), target);
    // Counted before the key, so the last check can show that Enter adds a line to Memo1 when the
    // focus is there and changes nothing otherwise.
    const int blocks = m_form->Memo1->lineCount();
    QTest::keyClick(target, Qt::Key_Return);

    QStringList actual;
    for (const auto &[name, spy] : spies) {
        if (spy->count() > 0)
            actual << name;
    }
    // An empty name means no click at all, so it has to become an empty list and not a list with
    // one empty string.
    QCOMPARE(actual, clicked.isEmpty() ? QStringList{} : QStringList{clicked});
    QCOMPARE(m_form->Memo1->lineCount(), blocks + (focus == "Memo1" ? 1 : 0));
}

void TestLayout::enterLeavesTheTakeBoxAsTyped_data()
{
    QTest::addColumn<int>("chosenRow");
    QTest::addColumn<bool>("fits");
    // The number typed is 12 in both rows. Row 3 holds 20, so the take is possible; row 2 holds 5,
    // so it is refused.
    QTest::newRow("12 of 20: the move button shows") << 3 << true;
    QTest::newRow("12 of 5: refused, the focus stays to mend it") << 2 << false;
}

// Enter presses "Брать" and leaves the take box as the user typed in it: the
// number unchanged and not selected, the cursor where it was, and the focus in
// the box, so that the next digit typed lands there.
void TestLayout::enterLeavesTheTakeBoxAsTyped()
{
    QFETCH(int, chosenRow);
    QFETCH(bool, fits);
    m_form->State.Rows[1] = 4;
    m_form->State.Rows[2] = 5;
    m_form->State.Rows[3] = 20;
    m_form->State.ChosenRow = chosenRow;
    showActive();
    m_form->GroupBox4->show();
    m_form->SpinEdit2->setFocus();
    // The spin edit keeps its text in an inner line edit, which is where the selection and the
    // cursor position can be read.
    auto *edit = m_form->SpinEdit2->findChild<QLineEdit *>();
    QVERIFY(edit);
    // The box starts with "1". End puts the cursor behind it and clears a selection, so typing "2"
    // gives "12" and does not replace the digit.
    QTest::keyClick(m_form->SpinEdit2, Qt::Key_End);
    QTest::keyClicks(m_form->SpinEdit2, "2");
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QVERIFY(!edit->hasSelectedText());

    QTest::keyClick(m_form->SpinEdit2, Qt::Key_Return);
    // Button3 appears when the number can be taken, which proves that Enter really ran the handler
    // and that it read 12.
    QCOMPARE(m_form->Button3->isVisible(), fits); // what "Брать" found of 12
    QCOMPARE(QApplication::focusWidget(), m_form->SpinEdit2);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QVERIFY(!edit->hasSelectedText());
    // Behind the second digit, where typing left it; a handler that rewrote the text would tend to
    // move it.
    QCOMPARE(edit->cursorPosition(), 2);
    // One more digit brings the conditions together: with the focus elsewhere, a selection or a
    // moved cursor, the text would not become "123".
    QTest::keyClicks(m_form->SpinEdit2, "3");
    QCOMPARE(edit->text(), QStringLiteral("123"));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
