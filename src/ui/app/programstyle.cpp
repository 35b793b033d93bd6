/*
 * Wraps the desktop style so that two extension-button icons load late, while other icons come
 * straight from the base style.
 */
#include "ui/app/programstyle.h"

#include "ui/widgets/images.h"

#include <QApplication>
#include <QPointer>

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

void ProgramStyle::install()
{
    if (!qobject_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}
