/*
 * Puts off loading the two toolbar extension icons until something draws or measures them, and
 * leaves other standard icons to the proxied style. standardIcon returns a QIcon that owns a
 * DeferredIconEngine, whose drawing and size calls go through icon(), where the real icon is
 * fetched once and kept.
 */
#include "ui/programstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace {

// An icon that asks the base style for itself at its first use.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(QStyle *base, QStyle::StandardPixmap which) : m_base(base), m_which(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // Answered without loading the icon, so an engine whose style is gone also says false, though
    // it draws nothing.
    bool isNull() override { return false; }

private:
    QIcon &icon()
    {
        // An empty optional means not asked yet, so even a null icon is asked for only once. The
        // style may be destroyed before the first use; m_base is then null and an empty icon is
        // kept.
        if (!m_icon)
            m_icon = m_base ? m_base->standardIcon(m_which) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_base;
    QStyle::StandardPixmap m_which;
    std::optional<QIcon> m_icon;
};

} // namespace

ProgramStyle::ProgramStyle() = default;

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    // The engine gets the base style, not this one, which would answer icon() with another
    // deferred icon, without end.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void ProgramStyle::install()
{
    // A second call changes nothing. The application takes ownership of the style.
    if (!qobject_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}
