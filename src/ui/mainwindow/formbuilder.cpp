#include "ui/mainwindow/formbuilder.h"

#include "ui/mainwindow/formlayout.h"
#include "ui/widgets/images.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/qtext.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

QWidget *makeControl(const ControlDesign &design, QWidget *parent)
{
    const QString caption = design.caption ? qs(design.caption) : QString();
    switch (design.kind) {
    case ControlKind::Panel:
        return new Panel(parent);
    case ControlKind::PanelButton: {
        auto *button = new PanelButton(parent);
        button->setCaption(caption);
        return button;
    }
    case ControlKind::ControlBar:
        return new ControlBar(parent);
    case ControlKind::ToolBar: {
        // The buttons are placed by hand at their designed places, so the
        // toolbar's own layout stays empty.
        auto *toolBar = new QToolBar(parent);
        toolBar->setMovable(false);
        toolBar->setFloatable(false);
        toolBar->setAutoFillBackground(true);
        return toolBar;
    }
    case ControlKind::ToolButton: {
        auto *button = new QToolButton(parent);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setIcon(QIcon(toolbarImage(design.image)));
        button->setText(caption);
        // Tab reaches it; a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    }
    case ControlKind::ToolSeparator:
        return new ToolSeparator(parent);
    case ControlKind::GroupBox: {
        return new GroupBox(caption, parent);
    }
    case ControlKind::RadioButton: {
        auto *button = new QRadioButton(caption, parent);
        button->setAutoFillBackground(true);
        return button;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(caption, parent);
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::BitBtn: {
        auto *button = new BitBtn(parent);
        if (design.caption)
            button->setText(caption);
        return button;
    }
    case ControlKind::LineEdit: {
        auto *edit = new QLineEdit(parent);
        edit->setText(caption);
        keepToOneLine(edit);
        return edit;
    }
    case ControlKind::SpinEdit: {
        auto *edit = new SpinEdit(parent);
        edit->setRange(1, 1000);
        edit->setText(caption);
        return edit;
    }
    case ControlKind::Memo: {
        // Most memos are never shown, or only later: their lines go into a
        // text document at the first showing.
        auto *memo = new Memo(parent);
        if (design.lines)
            memo->setConstantLines(design.lines);
        return memo;
    }
    case ControlKind::ListMemo:
        // A view of a list, given to it by the window.
        return new ListMemo(parent);
    case ControlKind::Label:
        return new Label(parent);
    }
    Q_UNREACHABLE();
}

// The focus chain walks each parent's children by their tab order, going into
// a container where it stands; only controls that take the focus by Tab are
// linked. Those without a tab order of their own (the toolbar's buttons)
// follow the others in the order of creation, left to right.
void collectTabChain(const std::vector<QWidget *> &controls, int parent,
                     std::vector<QWidget *> &chain)
{
    const std::span<const ControlDesign> designs = formLayout();
    std::vector<std::size_t> children;
    for (std::size_t row = 0; row < designs.size(); ++row) {
        if (designs[row].parentRow == parent &&
            (designs[row].tabOrder >= 0 || controls[row]->focusPolicy() & Qt::TabFocus))
            children.push_back(row);
    }
    const auto order = [&](std::size_t row) {
        return designs[row].tabOrder >= 0 ? designs[row].tabOrder : std::numeric_limits<int>::max();
    };
    std::stable_sort(children.begin(), children.end(),
                     [&](std::size_t a, std::size_t b) { return order(a) < order(b); });
    for (const std::size_t row : children) {
        if (controls[row]->focusPolicy() & Qt::TabFocus)
            chain.push_back(controls[row]);
        collectTabChain(controls, static_cast<int>(row), chain);
    }
}

} // namespace

std::vector<QWidget *> buildFormControls(QWidget &clientArea)
{
    std::vector<QWidget *> controls;
    for (const ControlDesign &design : formLayout()) {
        QWidget *parent = design.parentRow < 0 ? &clientArea : controls[design.parentRow];
        QWidget *widget = makeControl(design, parent);
        widget->setObjectName(qs(design.name));
        widget->setGeometry(design.left, design.top, design.width, design.height);
        widget->setFont(controlFont(design.fontHeight));
        setControlColors(widget, colorOf(design.color), colorOf(design.fontColor));
        if (auto *label = qobject_cast<Label *>(widget))
            label->setText(qs(design.caption)); // after the font: it sizes the label
        widget->setVisible(design.visible);
        widget->setEnabled(design.enabled);
        controls.push_back(widget);
    }

    std::vector<QWidget *> chain;
    collectTabChain(controls, -1, chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    return controls;
}
