#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Ends the event loop once the watched widget has painted its first frame:
// the moment a user first sees the window. Queued, so the paint itself runs
// to its end first. exit(), not quit(): in Qt 6 quit() closes the windows,
// and the main window's close would save the knowledge files, which belongs
// to shutdown, not to start-up.
class QuitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};
