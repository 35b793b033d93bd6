#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// bench.sh installs valgrind, whose header this is; without it nothing is
// counted anyway.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <cstdio>
#include <ctime>

// Ends the event loop once the watched widget has painted its first frame:
// the moment a user first sees the window. Queued, so the paint itself runs
// to its end first. exit(), not quit(): in Qt 6 quit() closes the windows,
// and the main window's close would save the knowledge files, which belongs
// to shutdown, not to start-up.
//
// What comes after that frame is no part of the start-up: callgrind stops
// counting there, and the moment is printed (the realtime clock, in
// nanoseconds) for bench.sh to take the wall time to it.
class QuitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    CALLGRIND_TOGGLE_COLLECT;
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::printf("first paint %lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};
