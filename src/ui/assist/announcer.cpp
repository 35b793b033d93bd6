#include "ui/assist/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QtGlobal>

namespace {

// An object that says its text when it shows and paints nothing.
class Notice : public QWidget {
    Q_OBJECT

public:
    explicit Notice(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Notice"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
    }

    QString text;
};

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget *notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return static_cast<const Notice *>(widget())->text;
        return QAccessibleWidget::text(type);
    }
};

QAccessibleInterface *noticeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Notice") && object && object->isWidgetType())
        return new NoticeAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget &window) : QObject(&window), m_notice(nullptr)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeFactory);
        return true;
    }();
    (void)installed;
    m_notice = new Notice(&window);
}

void Announcer::say(const QString &text)
{
    if (text.isEmpty())
        return;
    auto *notice = static_cast<Notice *>(m_notice);
    notice->text = text;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 48 says an announcement as one message; a notification it would
    // say as two, its role name and then the text.
    if (QAccessible::isActive()) {
        QAccessibleAnnouncementEvent event(notice->parentWidget(), text);
        QAccessible::updateAccessibility(&event);
    }
#else
    notice->hide();
    notice->show();
#endif
    emit said(text);
}

#include "announcer.moc"
