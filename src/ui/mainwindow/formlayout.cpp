/*
 * Holds the main window's design as one table of controls, fixed while compiling, and hands it out
 * for building the window or for looking up a control by name. A row gives its parent by name, and
 * the NAMED and HANDLED macros tie it to a TForm1 member through bound and bindMember. The
 * compiler then copies the rows with the parents' row numbers filled in and checks member classes,
 * click handlers and row order by static_assert. Callers see only the finished copy, as a
 * read-only view, so they may ask for it at any time and in any order.
 */
#include "ui/mainwindow/formlayout.h"

#include "store/knowledge.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace {

using K = ControlKind;
using C = ColorName;

// Short form for the parent column of the table. A row with this parent lies directly in the
// client area, and withParents gives it the parent row -1.
constexpr const char *W = kWindowName;

// The client area is 683 wide and 371 high. ControlBar1 in the table repeats the width of 683 so
// that it spans the window at start; change the two together.
constexpr WindowDesign kWindow{W, " Зуфра", 215, 148, 683, 371, C::clGreen, C::clWindowText, -11};

// Whether a member of class T can hold the control the builder makes for the
// kind.
template <typename T> constexpr bool holds(ControlKind kind)
{
    // is_base_of_v<T, X> is true when T is X or one of its bases. A member declared as a base of
    // Panel can therefore hold a Panel, but a member of a class derived from Panel cannot, which
    // is the direction the cast in bindMember needs. The test wants complete classes, so the
    // widget headers must stay included.
    switch (kind) {
    case K::Panel:
        return std::is_base_of_v<T, Panel>;
    case K::PanelButton:
        return std::is_base_of_v<T, PanelButton>;
    case K::ControlBar:
        return std::is_base_of_v<T, ControlBar>;
    case K::ToolBar:
        return std::is_base_of_v<T, QToolBar>;
    case K::ToolButton:
        return std::is_base_of_v<T, QToolButton>;
    case K::ToolSeparator:
        return std::is_base_of_v<T, ToolSeparator>;
    case K::GroupBox:
        // Tested against GroupBox, the class makeControl creates for this kind, and not against
        // QGroupBox.
        return std::is_base_of_v<T, GroupBox>;
    case K::RadioButton:
        return std::is_base_of_v<T, QRadioButton>;
    case K::PushButton:
        return std::is_base_of_v<T, QPushButton>;
    case K::BitBtn:
        return std::is_base_of_v<T, BitBtn>;
    case K::LineEdit:
        return std::is_base_of_v<T, QLineEdit>;
    case K::SpinEdit:
        return std::is_base_of_v<T, SpinEdit>;
    case K::Memo:
        return std::is_base_of_v<T, Memo>;
    case K::ListMemo:
        return std::is_base_of_v<T, ListMemo>;
    case K::Label:
        return std::is_base_of_v<T, Label>;
    }
    // A kind without a case above ends here, and membersHold then fails for a row of that kind
    // that names a member. A new ControlKind needs its case both here and in the builder's
    // makeControl.
    return false;
}

// These are the kinds a HANDLED row may have. A kind left out, such as Label or LineEdit, stops
// the build when its row gives a click handler.
constexpr bool clickable(ControlKind kind)
{
    return kind == K::PanelButton || kind == K::ToolButton || kind == K::RadioButton ||
           kind == K::PushButton || kind == K::BitBtn;
}

// The class a member points to: for a member declared as Panel * the expression has the type Panel
// *&, and taking off first the reference and then the pointer leaves Panel. The order matters,
// since remove_pointer does nothing to a reference. declval stands only inside decltype, so no
// form is ever made.
template <auto member>
using MemberClass =
    std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<TForm1 &>().*member)>>;

// Each member gets its own instance of this function, and all instances share one signature. That
// lets the table keep them as plain function pointers although the members have different classes.
template <auto member> void bindMember(TForm1 &form, QWidget *control)
{
    // The cast is not checked at run time. It holds because membersHold compares the member's
    // class with the row's kind, and so only as long as the control passed in was really made for
    // that kind.
    form.*member = static_cast<MemberClass<member> *>(control);
}

// Both macros build their ControlMember here, so each row that uses them counts as named, and
// handled alone tells the two apart.
template <auto member, bool handled> constexpr ControlMember bound()
{
    // The order follows the fields of ControlMember: bind, holds, named, handled. The two flags
    // are both bool, so swapping them would compile without a word.
    return {&bindMember<member>, &holds<MemberClass<member>>, true, handled};
}

// The name written once: as the objectName, the member and, by the naming of
// handlers, the handler of its click.
// clang-format off
#define NAMED(name) #name, bound<&TForm1::name, false>(), nullptr
// HANDLED(Button2) expands to "Button2", bound<&TForm1::Button2, true>(), &TForm1::Button2Click.
// These fill the first three fields of ControlDesign, so those fields must keep their places.
// NAMED fills the same three, with nullptr as the handler.
#define HANDLED(name) #name, bound<&TForm1::name, true>(), &TForm1::name##Click
// clang-format on

// The row named name; the end of rows when there is none.
constexpr std::size_t rowOf(std::span<const ControlDesign> rows, std::string_view name)
{
    std::size_t row = 0;
    // The bound is tested first, so no row past the end is read. The string_view makes this a
    // comparison of characters; comparing two const char * would compare addresses.
    while (row < rows.size() && std::string_view(rows[row].name) != name)
        ++row;
    // Without a match this equals rows.size(), one past the last row. parentsFirst and
    // findControlDesign both depend on that value.
    return row;
}

// The rows with each parent's row filled in.
template <std::size_t n>
constexpr std::array<ControlDesign, n> withParents(const ControlDesign (&rows)[n])
{
    // The braces give each element a definite value before the loop overwrites it, and parentRow
    // can then be set in the copy while the rows as written stay constant.
    std::array<ControlDesign, n> result{};
    for (std::size_t row = 0; row < n; ++row) {
        result[row] = rows[row];
        const std::string_view parent = rows[row].parent;
        // Panel4 is row 2, so Memo4 gets the parent row 2, while Label7, whose parent is W, gets
        // -1. A misspelt parent gives n, which is greater than the number of any row, so
        // parentsFirst turns it down.
        result[row].parentRow = parent == W ? -1 : static_cast<int>(rowOf(rows, parent));
    }
    return result;
}

// Each row's member can hold its control.
template <std::size_t n> constexpr bool membersHold(const std::array<ControlDesign, n> &rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const ControlDesign &design) {
        // named is tested first because holds is a null pointer in a default ControlMember and
        // must not be called then.
        return !design.member.named || design.member.holds(design.kind);
    });
}

// Only what can be clicked has a handler (HANDLED is how a row gives one).
template <std::size_t n> constexpr bool handlersClick(const std::array<ControlDesign, n> &rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const ControlDesign &design) {
        // The rule works one way only: a row with a handler must be clickable, but a clickable row
        // written with NAMED passes without one.
        return !design.member.handled || clickable(design.kind);
    });
}

// Every parent is a row made before its children, and no two rows share a
// name.
template <std::size_t n> constexpr bool parentsFirst(const std::array<ControlDesign, n> &rows)
{
    // The builder reads controls[parentRow] while that vector is still growing, so a parent in the
    // same or a later row would be read past its end.
    for (std::size_t row = 0; row < n; ++row) {
        // The cast keeps the comparison signed; as an unsigned number the -1 of a control in the
        // client area would look huge and fail. Memo4 in row 3 passes with its parent in row 2,
        // and a control that names itself as parent fails. rowOf returns the first match, so the
        // second of two equal names finds a row other than its own.
        if (rows[row].parentRow >= static_cast<int>(row) || rowOf(rows, rows[row].name) != row)
            return false;
    }
    return true;
}

} // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const WindowDesign &windowDesign()
{
    return kWindow;
}

// Fields are filled by position, so a row that gives lines must also write the image before it, as
// the -1 in the memo rows does. Moving a row changes what covers what: Panel4 and Panel3 both
// start at 432, 32, and Memo2 and Memo7 have the same place and size, so the later of each pair
// lies on top when both are shown. The span views a static array and stays valid after the return.
std::span<const ControlDesign> formLayout()
{
    // clang-format off
    static constexpr ControlDesign kRows[] = {
    //   name                   kind              parent         left top  w    h    caption                             colour                font colour      font shown  on    tab
        {NAMED(Label7),         K::Label,         W,             40,  32,  63,  24,  "Label7",                           C::clGreen,           C::clYellow,     -19, false, true,  -1},
        {NAMED(Label8),         K::Label,         W,             48,  56,  39,  13,  "Label8",                           C::clGreen,           C::clYellow,     -11, false, true,  -1},
        {NAMED(Panel4),         K::Panel,         W,             432, 32,  249, 297, nullptr,                            C::clBtnFace,         C::clWindowText, -11, false, true,  11},
        {NAMED(Memo4),          K::Memo,          "Panel4",      8,   152, 233, 57,  nullptr,                            C::clWindow,          C::clWindowText, -11, true,  true,  0,  -1, &zufra::InitialGameReport},
        {NAMED(Memo5),          K::Memo,          "Panel4",      8,   8,   233, 145, nullptr,                            C::clWindow,          C::clWindowText, -11, true,  true,  1,  -1, &zufra::InitialLosingTable},
        {NAMED(Memo6),          K::Memo,          "Panel4",      8,   216, 49,  73,  nullptr,                            C::clWindow,          C::clWindowText, -11, true,  true,  2,  -1, &zufra::InitialPositionRecord},
        {NAMED(GroupBox4),      K::GroupBox,      W,             0,   200, 153, 49,  "Сколько берешь?",                  C::clMoneyGreen,      C::clGreen,      -11, false, true,  1},
        {NAMED(SpinEdit2),      K::SpinEdit,      "GroupBox4",   8,   16,  57,  22,  "1",                                C::clWindow,          C::clGreen,      -11, true,  true,  0},
        {HANDLED(BitBtn2),      K::BitBtn,        "GroupBox4",   72,  16,  65,  25,  "Брать",                            C::clBtnFace,         C::clGreen,      -11, true,  true,  1},
        {HANDLED(Button3),      K::PushButton,    W,             0,   176, 153, 25,  nullptr,                            C::clBtnFace,         C::clRed,        -11, false, true,  2},
        {NAMED(Panel1),         K::Panel,         W,             272, 160, 161, 201, nullptr,                            C::clInactiveCaptionText, C::clWindowText, -11, false, true,  0},
        {NAMED(GroupBox2),      K::GroupBox,      "Panel1",      8,   8,   145, 73,  "Режим игры",                       C::clSkyBlue,         C::clNavy,       -11, true,  true,  0},
        {HANDLED(RadioButton1), K::RadioButton,   "GroupBox2",   8,   24,  113, 17,  "Два игрока",                       C::clSkyBlue,         C::clNavy,       -11, true,  true,  0},
        {HANDLED(RadioButton2), K::RadioButton,   "GroupBox2",   8,   48,  129, 17,  "Игрок-компьютер",                  C::clSkyBlue,         C::clNavy,       -11, true,  true,  1},
        {NAMED(GroupBox3),      K::GroupBox,      "Panel1",      8,   80,  145, 81,  "Право первого хода",               C::clSkyBlue,         C::clGreen,      -11, true,  false, 1},
        {NAMED(Label5),         K::Label,         "GroupBox3",   96,  24,  39,  13,  "Label5",                           C::clSkyBlue,         C::clBlack,      -11, false, true,  -1},
        {NAMED(Label6),         K::Label,         "GroupBox3",   96,  48,  39,  13,  "Label6",                           C::clSkyBlue,         C::clBlack,      -11, false, true,  -1},
        {HANDLED(RadioButton3), K::RadioButton,   "GroupBox3",   8,   24,  65,  17,  "Игрок",                            C::clSkyBlue,         C::clGreen,      -11, true,  true,  0},
        {HANDLED(RadioButton4), K::RadioButton,   "GroupBox3",   8,   48,  89,  17,  "Компьютер",                        C::clSkyBlue,         C::clGreen,      -11, true,  true,  1},
        {HANDLED(BitBtn1),      K::BitBtn,        "Panel1",      8,   168, 57,  25,  nullptr,                            C::clBtnFace,         C::clWindowText, -11, true,  false, 2},
        {HANDLED(Button2),      K::PushButton,    "Panel1",      80,  168, 75,  25,  "Закрыть",                          C::clBtnFace,         C::clWindowText, -11, true,  true,  3},
        {HANDLED(P1),           K::PanelButton,   W,             8,   80,  33,  17,  "1 ряд",                            C::clBtnFace,         C::clRed,        -11, false, true,  3},
        {HANDLED(P2),           K::PanelButton,   W,             8,   104, 33,  17,  "2 ряд",                            C::clBtnFace,         C::clRed,        -11, false, true,  4},
        {HANDLED(P3),           K::PanelButton,   W,             8,   128, 33,  17,  "3 ряд",                            C::clBtnFace,         C::clRed,        -11, false, true,  5},
        {NAMED(Panel2),         K::Panel,         W,             152, 224, 121, 137, nullptr,                            C::clMoneyGreen,      C::clWindowText, -11, false, true,  6},
        {NAMED(Label1),         K::Label,         "Panel2",      0,   0,   113, 13,  "Количество фишек",                 C::clMoneyGreen,      C::clNavy,       -11, true,  true,  -1},
        {NAMED(Label2),         K::Label,         "Panel2",      8,   24,  39,  16,  "1 ряд",                            C::clMoneyGreen,      C::clRed,        -13, true,  true,  -1},
        {NAMED(Label3),         K::Label,         "Panel2",      8,   48,  39,  16,  "2 ряд",                            C::clMoneyGreen,      C::clRed,        -13, true,  true,  -1},
        {NAMED(Label4),         K::Label,         "Panel2",      8,   72,  39,  16,  "3 ряд",                            C::clMoneyGreen,      C::clRed,        -13, true,  true,  -1},
        {HANDLED(Button1),      K::PushButton,    "Panel2",      56,  104, 41,  25,  "ОК",                               C::clBtnFace,         C::clWindowText, -13, true,  true,  0},
        {NAMED(Editncol1),      K::LineEdit,      "Panel2",      56,  24,  41,  21,  "4",                                C::clWindow,          C::clBlue,       -11, true,  true,  1},
        {NAMED(Editncol2),      K::LineEdit,      "Panel2",      56,  48,  41,  21,  "5",                                C::clWindow,          C::clBlue,       -11, true,  true,  2},
        {NAMED(Editncol3),      K::LineEdit,      "Panel2",      56,  72,  41,  21,  "6",                                C::clWindow,          C::clBlue,       -11, true,  true,  3},
        {NAMED(ControlBar1),    K::ControlBar,    W,             0,   0,   683, 30,  nullptr,                            C::clBtnFace,         C::clWindowText, -11, true,  true,  7},
        {NAMED(ToolBar1),       K::ToolBar,       "ControlBar1", 11,  2,   662, 22,  nullptr,                            C::clBtnFace,         C::clWindowText, -11, true,  true,  0},
        {HANDLED(ToolButton1),  K::ToolButton,    "ToolBar1",    0,   0,   59,  22,  "игра",                             C::clBtnFace,         C::clWindowText, -11, true,  true,  -1, 0},
        {NAMED(ToolButton2),    K::ToolSeparator, "ToolBar1",    59,  0,   8,   22,  nullptr,                            C::clBtnFace,         C::clWindowText, -11, true,  true,  -1},
        {HANDLED(ToolButton3),  K::ToolButton,    "ToolBar1",    67,  0,   139, 22,  "режим игры",                       C::clBtnFace,         C::clWindowText, -11, true,  true,  -1, 1},
        {HANDLED(ToolButton4),  K::ToolButton,    "ToolBar1",    206, 0,   139, 22,  "количество фишек",                 C::clBtnFace,         C::clWindowText, -11, true,  true,  -1, 2},
        {HANDLED(ToolButton5),  K::ToolButton,    "ToolBar1",    345, 0,   139, 22,  "регистрация",                      C::clBtnFace,         C::clWindowText, -11, true,  true,  -1, 3},
        {HANDLED(ToolButton6),  K::ToolButton,    "ToolBar1",    484, 0,   139, 22,  "подсказка",                        C::clBtnFace,         C::clWindowText, -11, true,  true,  -1, 4},
        {NAMED(Panel3),         K::Panel,         W,             432, 32,  249, 329, nullptr,                            C::clRed,             C::clWindowText, -11, false, true,  8},
        {HANDLED(SvButton4),    K::PushButton,    "Panel3",      88,  280, 75,  17,  "Закрыть",                          C::clBtnFace,         C::clWindowText, -11, true,  true,  0},
        {NAMED(Memo1),          K::ListMemo,      "Panel3",      8,   8,   233, 185, nullptr,                            C::clMoneyGreen,      C::clWindowText, -11, true,  true,  1,  -1, &zufra::BuiltinLosingTable},
        {HANDLED(Button4),      K::PushButton,    "Panel3",      8,   304, 233, 17,  "восстановить начальные параметры", C::clBtnFace,         C::clWindowText, -11, true,  true,  2},
        {NAMED(Panel5),         K::Panel,         W,             360, 56,  65,  97,  nullptr,                            C::clBtnFace,         C::clWindowText, -11, false, true,  9},
        {NAMED(Memo3),          K::ListMemo,      "Panel5",      8,   8,   49,  73,  nullptr,                            C::clWindow,          C::clWindowText, -11, true,  true,  0,  -1, &zufra::BuiltinPositionRecord},
        {NAMED(Memo2),          K::ListMemo,      W,             440, 224, 233, 89,  nullptr,                            C::clWindow,          C::clWindowText, -11, false, true,  10, -1, &zufra::BuiltinGameReport},
        {HANDLED(Button5),      K::PushButton,    W,             440, 312, 81,  25,  "ДА",                               C::clBtnFace,         C::clWindowText, -11, false, true,  12},
        {HANDLED(Button6),      K::PushButton,    W,             600, 312, 75,  25,  "НЕТ",                              C::clBtnFace,         C::clWindowText, -11, false, true,  13},
        {NAMED(Memo7),          K::Memo,          W,             440, 224, 233, 89,  nullptr,                            C::clSkyBlue,         C::clRed,        -11, false, true,  14, -1, &RestoreQuestionLines},
    };
    // clang-format on
    static constexpr auto kControls = withParents(kRows);
    // The checks read kControls and not kRows, since only the copy has its parent rows filled in.
    // This one is what the cast in bindMember rests on.
    static_assert(membersHold(kControls), "a member of another class than its control");
    // Changing a HANDLED button into a Label, for example, stops the build here.
    static_assert(handlersClick(kControls), "a handler on a control that cannot be clicked");
    // A new panel has to stand above the rows that name it as parent.
    static_assert(parentsFirst(kControls), "a parent that is no earlier row, or a name twice");
    return kControls;
}

// The name must match exactly, case included. The window itself has no row, so asking for
// kWindowName gives nullptr.
const ControlDesign *findControlDesign(std::string_view name)
{
    const std::span<const ControlDesign> rows = formLayout();
    const std::size_t row = rowOf(rows, name);
    // The pointer leads into the static table, not into the local span, so it stays valid after
    // the return.
    return row == rows.size() ? nullptr : &rows[row];
}

// A constexpr table cannot hold a filled vector of strings, so Memo7's row stores the address of
// this function instead. The vector is made at the first call, and later calls return the same
// one.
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
