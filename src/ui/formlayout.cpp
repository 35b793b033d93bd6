/*
 * Holds the design of the main window and its controls as constant tables and hands them out
 * read-only. TForm1::buildControls takes the window's own values from windowDesign(), has
 * buildFormControls() make the widgets, then walks formLayout() beside the returned widgets and
 * pairs them by index. The order of the rows is therefore a contract between table, builder and
 * form. Memo rows carry the address of a function that supplies their text instead of the text
 * itself, so the table holds no string lists and a text is fetched only when that function is
 * called.
 */
#include "ui/formlayout.h"

#include "store/knowledge.h"

#include <algorithm>
#include <array>

namespace {

using K = ControlKind;
using C = ColorName;

// Stands in the parent column for controls that lie directly on the window's client area. The
// window's own name below is taken from the same constant, so the two cannot drift apart when the
// name changes.
constexpr const char *W = kWindowName;

// The four numbers after the caption are left, top, client width and client height. The height
// leaves out the menu bar: TForm1::buildControls adds the bar's size hint, so a bar 22 pixels high
// gives a window 683 by 393. ControlBar1 is also 683 wide and starts at 0, so a new client width
// has to be carried over to its row. The blank that opens the caption is part of the title.
constexpr WindowDesign kWindow{W, " Зуфра", 215, 148, 683, 371, C::clGreen, C::clWindowText, -11};

// clang-format off
const ControlDesign kControls[] = {
//   name           kind              parent         left top  w    h    caption             colour             font colour        font  shown  enabled tab  image lines
    {"Label7",      K::Label,         W,             40,  32,  63,  24,  "Label7",           C::clGreen,        C::clYellow,       -19,  false, true,  -1},
    {"Label8",      K::Label,         W,             48,  56,  39,  13,  "Label8",           C::clGreen,        C::clYellow,       -11,  false, true,  -1},
    {"Panel4",      K::Panel,         W,             432, 32,  249, 297, nullptr,            C::clBtnFace,      C::clWindowText,   -11,  false, true,  11},
    {"Memo4",       K::Memo,          "Panel4",      8,   152, 233, 57,  nullptr,            C::clWindow,       C::clWindowText,   -11,  true,  true,  0,   -1,   &zufra::InitialGameReport},
    {"Memo5",       K::Memo,          "Panel4",      8,   8,   233, 145, nullptr,            C::clWindow,       C::clWindowText,   -11,  true,  true,  1,   -1,   &zufra::InitialLosingTable},
    {"Memo6",       K::Memo,          "Panel4",      8,   216, 49,  73,  nullptr,            C::clWindow,       C::clWindowText,   -11,  true,  true,  2,   -1,   &zufra::InitialPositionRecord},
    {"GroupBox4",   K::GroupBox,      W,             0,   200, 153, 49,  "Сколько берешь?",  C::clMoneyGreen,   C::clGreen,        -11,  false, true,  1},
    {"SpinEdit2",   K::SpinEdit,      "GroupBox4",   8,   16,  57,  22,  "1",                C::clWindow,       C::clGreen,        -11,  true,  true,  0},
    {"BitBtn2",     K::BitBtn,        "GroupBox4",   72,  16,  65,  25,  "Брать",            C::clBtnFace,      C::clGreen,        -11,  true,  true,  1},
    {"Button3",     K::PushButton,    W,             0,   176, 153, 25,  nullptr,            C::clBtnFace,      C::clRed,          -11,  false, true,  2},
    {"Panel1",      K::Panel,         W,             272, 160, 161, 201, nullptr,            C::clInactiveCaptionText, C::clWindowText, -11, false, true, 0},
    {"GroupBox2",   K::GroupBox,      "Panel1",      8,   8,   145, 73,  "Режим игры",       C::clSkyBlue,      C::clNavy,         -11,  true,  true,  0},
    {"RadioButton1", K::RadioButton,  "GroupBox2",   8,   24,  113, 17,  "Два игрока",       C::clSkyBlue,      C::clNavy,         -11,  true,  true,  0},
    {"RadioButton2", K::RadioButton,  "GroupBox2",   8,   48,  129, 17,  "Игрок-компьютер",  C::clSkyBlue,      C::clNavy,         -11,  true,  true,  1},
    {"GroupBox3",   K::GroupBox,      "Panel1",      8,   80,  145, 81,  "Право первого хода", C::clSkyBlue,    C::clGreen,        -11,  true,  false, 1},
    {"Label5",      K::Label,         "GroupBox3",   96,  24,  39,  13,  "Label5",           C::clSkyBlue,      C::clBlack,        -11,  false, true,  -1},
    {"Label6",      K::Label,         "GroupBox3",   96,  48,  39,  13,  "Label6",           C::clSkyBlue,      C::clBlack,        -11,  false, true,  -1},
    {"RadioButton3", K::RadioButton,  "GroupBox3",   8,   24,  65,  17,  "Игрок",            C::clSkyBlue,      C::clGreen,        -11,  true,  true,  0},
    {"RadioButton4", K::RadioButton,  "GroupBox3",   8,   48,  89,  17,  "Компьютер",        C::clSkyBlue,      C::clGreen,        -11,  true,  true,  1},
    {"BitBtn1",     K::BitBtn,        "Panel1",      8,   168, 57,  25,  nullptr,            C::clBtnFace,      C::clWindowText,   -11,  true,  false, 2},
    {"Button2",     K::PushButton,    "Panel1",      80,  168, 75,  25,  "Закрыть",          C::clBtnFace,      C::clWindowText,   -11,  true,  true,  3},
    {"P1",          K::PanelButton,   W,             8,   80,  33,  17,  "1 ряд",            C::clBtnFace,      C::clRed,          -11,  false, true,  3},
    {"P2",          K::PanelButton,   W,             8,   104, 33,  17,  "2 ряд",            C::clBtnFace,      C::clRed,          -11,  false, true,  4},
    {"P3",          K::PanelButton,   W,             8,   128, 33,  17,  "3 ряд",            C::clBtnFace,      C::clRed,          -11,  false, true,  5},
    {"Panel2",      K::Panel,         W,             152, 224, 121, 137, nullptr,            C::clMoneyGreen,   C::clWindowText,   -11,  false, true,  6},
    {"Label1",      K::Label,         "Panel2",      0,   0,   113, 13,  "Количество фишек", C::clMoneyGreen,   C::clNavy,         -11,  true,  true,  -1},
    {"Label2",      K::Label,         "Panel2",      8,   24,  39,  16,  "1 ряд",            C::clMoneyGreen,   C::clRed,          -13,  true,  true,  -1},
    {"Label3",      K::Label,         "Panel2",      8,   48,  39,  16,  "2 ряд",            C::clMoneyGreen,   C::clRed,          -13,  true,  true,  -1},
    {"Label4",      K::Label,         "Panel2",      8,   72,  39,  16,  "3 ряд",            C::clMoneyGreen,   C::clRed,          -13,  true,  true,  -1},
    {"Button1",     K::PushButton,    "Panel2",      56,  104, 41,  25,  "ОК",               C::clBtnFace,      C::clWindowText,   -13,  true,  true,  0},
    {"Editncol1",   K::LineEdit,      "Panel2",      56,  24,  41,  21,  "4",                C::clWindow,       C::clBlue,         -11,  true,  true,  1},
    {"Editncol2",   K::LineEdit,      "Panel2",      56,  48,  41,  21,  "5",                C::clWindow,       C::clBlue,         -11,  true,  true,  2},
    {"Editncol3",   K::LineEdit,      "Panel2",      56,  72,  41,  21,  "6",                C::clWindow,       C::clBlue,         -11,  true,  true,  3},
    {"ControlBar1", K::ControlBar,    W,             0,   0,   683, 30,  nullptr,            C::clBtnFace,      C::clWindowText,   -11,  true,  true,  7},
    {"ToolBar1",    K::ToolBar,       "ControlBar1", 11,  2,   662, 22,  nullptr,            C::clBtnFace,      C::clWindowText,   -11,  true,  true,  0},
    {"ToolButton1", K::ToolButton,    "ToolBar1",    0,   0,   59,  22,  "игра",             C::clBtnFace,      C::clWindowText,   -11,  true,  true,  -1,  0},
    {"ToolButton2", K::ToolSeparator, "ToolBar1",    59,  0,   8,   22,  nullptr,            C::clBtnFace,      C::clWindowText,   -11,  true,  true,  -1},
    {"ToolButton3", K::ToolButton,    "ToolBar1",    67,  0,   139, 22,  "режим игры",       C::clBtnFace,      C::clWindowText,   -11,  true,  true,  -1,  1},
    {"ToolButton4", K::ToolButton,    "ToolBar1",    206, 0,   139, 22,  "количество фишек", C::clBtnFace,      C::clWindowText,   -11,  true,  true,  -1,  2},
    {"ToolButton5", K::ToolButton,    "ToolBar1",    345, 0,   139, 22,  "регистрация",      C::clBtnFace,      C::clWindowText,   -11,  true,  true,  -1,  3},
    {"ToolButton6", K::ToolButton,    "ToolBar1",    484, 0,   139, 22,  "подсказка",        C::clBtnFace,      C::clWindowText,   -11,  true,  true,  -1,  4},
    {"Panel3",      K::Panel,         W,             432, 32,  249, 329, nullptr,            C::clRed,          C::clWindowText,   -11,  false, true,  8},
    {"SvButton4",   K::PushButton,    "Panel3",      88,  280, 75,  17,  "Закрыть",          C::clBtnFace,      C::clWindowText,   -11,  true,  true,  0},
    {"Memo1",       K::Memo,          "Panel3",      8,   8,   233, 185, nullptr,            C::clMoneyGreen,   C::clWindowText,   -11,  true,  true,  1,   -1,   &zufra::BuiltinLosingTable},
    {"Button4",     K::PushButton,    "Panel3",      8,   304, 233, 17,  "восстановить начальные параметры", C::clBtnFace, C::clWindowText, -11, true, true, 2},
    {"Panel5",      K::Panel,         W,             360, 56,  65,  97,  nullptr,            C::clBtnFace,      C::clWindowText,   -11,  false, true,  9},
    {"Memo3",       K::Memo,          "Panel5",      8,   8,   49,  73,  nullptr,            C::clWindow,       C::clWindowText,   -11,  true,  true,  0,   -1,   &zufra::BuiltinPositionRecord},
    {"Memo2",       K::Memo,          W,             440, 224, 233, 89,  nullptr,            C::clWindow,       C::clWindowText,   -11,  false, true,  10,  -1,   &zufra::BuiltinGameReport},
    {"Button5",     K::PushButton,    W,             440, 312, 81,  25,  "ДА",               C::clBtnFace,      C::clWindowText,   -11,  false, true,  12},
    {"Button6",     K::PushButton,    W,             600, 312, 75,  25,  "НЕТ",              C::clBtnFace,      C::clWindowText,   -11,  false, true,  13},
    {"Memo7",       K::Memo,          W,             440, 224, 233, 89,  nullptr,            C::clSkyBlue,      C::clRed,          -11,  false, true,  14,  -1,   &RestoreQuestionLines},
};
// clang-format on

} // namespace

// The reference is to a constant that lasts as long as the program, so a caller may keep it, as
// TForm1::buildControls does while it sets up the window.
const WindowDesign &windowDesign()
{
    return kWindow;
}

// A parent's row stands before the rows of its children; keep it so when adding or moving one.
// Left and top count from the parent: RadioButton3 at 8, 24 lies in GroupBox3 at 8, 80, which lies
// in Panel1 at 272, 160, so it starts at 288, 264 on the client area. Tab numbers begin again at 0
// within each parent and do not follow the order of the rows: Panel1 is 0 among the window's
// children although Panel4 and GroupBox4 come earlier. Labels and the toolbar's buttons have -1.
std::span<const ControlDesign> formLayout()
{
    // The span takes its length from the array, so a new row needs no count changed elsewhere. It
    // owns nothing, which is fine for an array that is never destroyed before the program ends. A
    // row marked as shown is still unseen while its parent is hidden: Memo4 appears only together
    // with Panel4. Some rows share a place, such as Memo2 and Memo7 with the same rectangle, and
    // both start hidden.
    return kControls;
}

// Gives the row of a control by its name, or null when no row has it, so the result has to be
// tested before use. The window is described apart from the table and is not searched here.
const ControlDesign *findControlDesign(std::string_view name)
{
    // Compares the text of the names, not their addresses, and minds case: "Panel1" finds its row,
    // "panel1" does not. The search stops at the first match, so a second row with the same name
    // would never be found; names have to stay unique.
    const auto found =
        std::find_if(std::begin(kControls), std::end(kControls),
                     [&](const ControlDesign &design) { return design.name == name; });
    // The pointer leads into the table itself, not to a copy, and stays valid while the program
    // runs.
    return found == std::end(kControls) ? nullptr : &*found;
}

// The text of Memo7, which the table refers to by this function's address. The list is built at
// the first call and later calls return the same one, so the reference stays good and nothing is
// built if no one asks. The lines are broken by hand, one entry for each line. They name the
// buttons ДА and НЕТ, the captions of Button5 and Button6 in the table, so a change to either
// caption has to be made here too.
const std::vector<std::string> &RestoreQuestionLines()
{
    // clang-format off
    static const std::vector<std::string> lines{
        "Если хотите оставить только ",
        "8 проигрышных позиций, то ",
        "нажмите на кнопку ДА, а если ",
        "не хотите  ничего менять, то",
        "нажмите на кнопку НЕТ",
    };
    // clang-format on
    return lines;
}
