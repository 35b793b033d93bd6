#pragma once

#include "ui/widgets/dialogs.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the program's dialogs from a script and records what they showed.
// Every call appends one line to shown: "failure: <message>",
// "error: <text>", "warning: <text>", "input: <caption> | <prompt> | <default>",
// "message: <text>", "question: <text>". With whileOpen set, each dialog is
// also a real modal box, held open while whileOpen runs inside its event
// loop, so that a test sees what the program does meanwhile.
class ScriptedDialogs : public Dialogs {
public:
    struct Answer {
        bool accepted = true; // false: the user cancels or closes the dialog
        QString text;         // the edited text, when accepted
    };

    void failureBox(const QString &message) override
    {
        shown << "failure: " + message;
        holdOpen(message);
    }
    void messageDlg(const QString &text, Kind kind,
                    const std::function<void()> &closing = {}) override
    {
        shown << (kind == Kind::Error ? "error: " : "warning: ") + text;
        holdOpen(text);
        if (closing)
            closing();
    }
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override
    {
        shown << "input: " + caption + " | " + prompt + " | " + defaultText;
        holdOpen(prompt);
        if (answers.isEmpty())
            return defaultText;
        const Answer answer = answers.takeFirst();
        return answer.accepted ? answer.text : defaultText;
    }
    void showMessage(const QString &text) override
    {
        shown << "message: " + text;
        holdOpen(text);
    }
    bool question(const QString &text) override
    {
        shown << "question: " + text;
        holdOpen(text);
        return !questionAnswers.isEmpty() && questionAnswers.takeFirst();
    }

    QStringList takeShown()
    {
        QStringList result = shown;
        shown.clear();
        return result;
    }

    QStringList shown;
    std::function<void(QMessageBox &box)> whileOpen;
    QList<Answer> answers;       // for inputBox, first in first out
    QList<bool> questionAnswers; // for question, first in first out; "Нет" when empty

private:
    void holdOpen(const QString &text)
    {
        if (!whileOpen)
            return;
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Зуфра"), text, QMessageBox::Ok);
        QTimer::singleShot(0, &box, [this, &box] {
            whileOpen(box);
            box.done(QMessageBox::Ok);
        });
        box.exec();
    }
};
