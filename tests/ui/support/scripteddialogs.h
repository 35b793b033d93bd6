#pragma once

#include "ui/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the program's dialogs from a script and records what they showed.
// Every call appends one line to shown: "failure: <message>",
// "error: <text>", "warning: <text>", "input: <caption> | <prompt> | <default>",
// "message: <text>", "question: <text>".
class ScriptedDialogs : public Dialogs {
public:
    struct Answer {
        bool accepted = true; // false: the user cancels or closes the dialog
        QString text;         // the edited text, when accepted
    };

    void failureBox(const QString &message) override { shown << "failure: " + message; }
    void messageDlg(const QString &text, Kind kind) override
    {
        shown << (kind == Kind::Error ? "error: " : "warning: ") + text;
    }
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override
    {
        shown << "input: " + caption + " | " + prompt + " | " + defaultText;
        if (answers.isEmpty())
            return defaultText;
        const Answer answer = answers.takeFirst();
        return answer.accepted ? answer.text : defaultText;
    }
    void showMessage(const QString &text) override { shown << "message: " + text; }
    bool question(const QString &text) override
    {
        shown << "question: " + text;
        return !questionAnswers.isEmpty() && questionAnswers.takeFirst();
    }

    QStringList takeShown()
    {
        QStringList result = shown;
        shown.clear();
        return result;
    }

    QStringList shown;
    QList<Answer> answers;       // for inputBox, first in first out
    QList<bool> questionAnswers; // for question, first in first out; "Нет" when empty
};
