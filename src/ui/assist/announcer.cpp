#include "ui/assist/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>
#include <QtGlobal>

namespace {

// An object that says its text when it shows and paints nothing. The text is
// a label inside it, not its name: Orca 43 brailles the labels it finds
// within a notification, and leaves out one that repeats the name.
class Notice : public QWidget {
    Q_OBJECT

public:
    explicit Notice(QWidget *parent) : QWidget(parent), m_text(new QLabel(this))
    {
        setObjectName(QStringLiteral("Notice"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        m_text->setObjectName(QStringLiteral("NoticeText"));
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text->setGeometry(0, 0, 0, 0);
        hide();
    }

    void setText(const QString &text) { m_text->setText(text); }

private:
    QLabel *m_text;
};

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget *notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {}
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
    notice->setText(text);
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
