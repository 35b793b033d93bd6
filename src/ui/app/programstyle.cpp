#include "ui/app/programstyle.h"

#include "ui/widgets/images.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

ProgramStyle::ProgramStyle() = default;

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return deferredIcon([base = QPointer<QStyle>(baseStyle()), standardIcon] {
            // The lambda may run long after this call, so a base style deleted meanwhile gives an
            // empty icon.
            return base ? base->standardIcon(standardIcon) : QIcon();
        });
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

namespace {

// Draws with the option as if a key had moved the focus, where the control
// has it. The option is the caller's, of a class only it knows, so it is
// marked for the one call and given back as it came.
template <typename Draw> void withFocusShown(const QStyleOption *option, Draw draw)
{
    if (option == nullptr || !(option->state & QStyle::State_HasFocus) ||
        (option->state & QStyle::State_KeyboardFocusChange)) {
        draw();
        return;
    }
    auto *marked = const_cast<QStyleOption *>(option);
    const QStyle::State state = marked->state;
    marked->state |= QStyle::State_KeyboardFocusChange;
    draw();
    marked->state = state;
}

double luminance(const QColor &color)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Black or white, whichever stands out more from the ground: at least 4.5:1
// against any colour.
QColor markColour(const QColor &ground)
{
    const double l = luminance(ground);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

// What a control's mark stands on: the colour the caller names, else the
// control's own ground.
QColor groundOf(const QStyleOption *option, const QWidget *widget)
{
    if (const auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option);
        focus != nullptr && focus->backgroundColor.isValid())
        return focus->backgroundColor;
    return widget != nullptr ? widget->palette().color(widget->backgroundRole())
                             : option->palette.color(QPalette::Button);
}

// A one-pixel line around the rectangle, without smoothing, so that every
// pixel of it has the full contrast.
void drawMark(QPainter *painter, const QRect &rect, const QColor &colour)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

bool focused(const QStyleOption *option)
{
    return option != nullptr && (option->state & QStyle::State_HasFocus) &&
           (option->state & QStyle::State_Enabled);
}

} // namespace

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // The desktop's mark may be a faint tint (Fusion's is 1.7:1 on a
        // button); this one shows on every ground, the chosen row's blue too.
        if (option != nullptr)
            drawMark(painter, option->rect, markColour(groundOf(option, widget)));
        return;
    case PE_FrameLineEdit:
    case PE_Frame:
        withFocusShown(option,
                       [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
        // Edits: the mark runs just inside the frame, on the field's own
        // colour. Text boxes fill all within their frame: the mark is the
        // frame's outer line.
        if (focused(option) && qobject_cast<const QLineEdit *>(widget) != nullptr)
            drawMark(painter, option->rect.adjusted(1, 1, -1, -1),
                     markColour(widget->palette().color(QPalette::Base)));
        else if (focused(option) && qobject_cast<const QAbstractScrollArea *>(widget) != nullptr)
            drawMark(painter, option->rect, markColour(widget->palette().color(QPalette::Base)));
        return;
    default:
        withFocusShown(option,
                       [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
        return;
    }
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    // The menu bar reached by Alt or F10 holds the keyboard: its current item
    // is drawn as an open one, since some styles light an item only while
    // its menu is open. Under the pointer alone nothing changes.
    if (element == CE_MenuBarItem && option != nullptr && widget != nullptr && widget->hasFocus() &&
        (option->state & State_Selected) && !(option->state & State_Sunken)) {
        auto *marked = const_cast<QStyleOption *>(option);
        const State state = marked->state;
        marked->state |= State_Sunken;
        QProxyStyle::drawControl(element, option, painter, widget);
        marked->state = state;
        return;
    }
    withFocusShown(option, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
    // Some styles (Fusion) tint a push button's outline for the focus and
    // draw no mark: the mark goes inside the bevel, on the face.
    if (element == CE_PushButton && focused(option))
        drawMark(painter, proxy()->subElementRect(SE_PushButtonFocusRect, option, widget),
                 markColour(groundOf(option, widget)));
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    withFocusShown(option,
                   [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
    // The spin edit's field lies inside its frame: the mark runs around both.
    if (control == CC_SpinBox && focused(option) && widget != nullptr)
        drawMark(painter, option->rect.adjusted(1, 1, -1, -1),
                 markColour(widget->palette().color(QPalette::Base)));
}

void ProgramStyle::install()
{
    if (!qobject_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}
