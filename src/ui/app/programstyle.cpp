#include "ui/app/programstyle.h"

#include "ui/widgets/images.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

ProgramStyle::ProgramStyle() = default;

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return deferredIcon([base = QPointer<QStyle>(baseStyle()), standardIcon] {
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

} // namespace

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    withFocusShown(option, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    withFocusShown(option, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    withFocusShown(option,
                   [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}

void ProgramStyle::install()
{
    if (!qobject_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}
