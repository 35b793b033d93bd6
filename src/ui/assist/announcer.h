#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Says a text to a screen reader without moving the focus. Each call is one
// utterance.
//
// Orca presents a text change only on the focused control, and cannot read
// the name change of a focused control that Qt 6.4 sends; what it does speak
// unasked is an object with the notification role that becomes showing. So
// the text goes into such an object, invisible and of no size, which is
// shown anew for each utterance. Where Qt has announcement events (6.8), the
// screen reader is told the text directly.
class Announcer : public QObject {
    Q_OBJECT

public:
    // The notice lives in window, which must outlive nothing of it.
    explicit Announcer(QWidget &window);

    void say(const QString &text);

signals:
    // Each utterance, as it goes out.
    void said(const QString &text);

private:
    QWidget *m_notice;
};
