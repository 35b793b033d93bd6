#pragma once

#include "ui/widgets/widgets.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The main window's design: every control with its kind, parent, place, texts,
// colours, font and state at start, and, where code names it, the member of
// TForm1 it is bound to and the handler of its event. The window is built
// from this table and the layout test checks the window against it. The
// compiler checks the table: a member or handler that does not exist, a
// member of another class than its control's, a handler on a control that
// cannot be clicked, or a parent that is no earlier row fails the build.

class QWidget;
class TForm1;

// Each kind is made as the class of its name, from widgets.h or Qt's Q<kind>.
enum class ControlKind {
    Panel,
    PanelButton,
    ControlBar,
    ToolBar,
    ToolButton, // flat, the picture left of the caption
    ToolSeparator,
    GroupBox,
    RadioButton, // two in one group box form a group
    PushButton,
    BitBtn,
    LineEdit,
    SpinEdit,
    Memo,
    ListMemo, // a box over one of the knowledge lists
    Label,
};

// The member of TForm1 that a control is bound to.
struct ControlMember {
    void (*bind)(TForm1 &form, QWidget *control) = nullptr; // nullptr: no code names it
    bool (*holds)(ControlKind kind) = nullptr;              // the member's class takes the kind
    // Said apart from the pointers, which a sanitizing compiler does not
    // compare while compiling.
    bool named = false;
    bool handled = false; // the row gives the handler of its click
};

struct ControlDesign {
    const char *name;
    ControlMember member;
    // Its click, or for a radio button its becoming selected; nullptr: none.
    void (TForm1::*handler)();
    ControlKind kind;
    const char *parent;           // kWindowName: the client area
    int left, top, width, height; // in the parent's client area
    const char *caption;          // caption or text, UTF-8; nullptr: none of its own
    ColorName color;              // background
    ColorName fontColor;
    int fontHeight;                                       // platform font height: -11, -13 or -19
    bool visible;                                         // at start, within its parent
    bool enabled;                                         // at start, the control's own state
    int tabOrder;                                         // within the parent; -1: none
    int image = -1;                                       // toolbar picture; -1: none
    const std::vector<std::string> &(*lines)() = nullptr; // a memo's lines at start
    // The row of the parent, found from parent by the compiler; -1: the
    // client area.
    int parentRow = -1;
};

struct WindowDesign {
    const char *name;
    const char *caption;
    int left, top;                 // of the window on the screen
    int clientWidth, clientHeight; // at start
    ColorName color;
    ColorName fontColor;
    int fontHeight;
};

inline constexpr const char *kWindowName = "Form1";

const WindowDesign &windowDesign();

// Every control, parents before their children; within one parent in the
// order of creation, which is also the stacking order (the first lowest).
std::span<const ControlDesign> formLayout();

// The control of that name; nullptr when there is none.
const ControlDesign *findControlDesign(std::string_view name);

// The five lines of the restore question in Memo7.
const std::vector<std::string> &RestoreQuestionLines();
