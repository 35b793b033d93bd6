/*
 * Shows modal boxes over one parent widget, each call blocking until the user answers. The
 * one-button boxes share a helper; the question builds its own box because it needs two captioned
 * buttons and a default.
 */
#include "ui/dialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Зуфра");

void okBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Left to itself, Qt would guess the format and render a text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void QtDialogs::failureBox(const QString &message)
{
    okBox(m_parent, QMessageBox::Critical, kTitle, message + QLatin1Char('.'));
}

void QtDialogs::messageDlg(const QString &text, Kind kind)
{
    if (kind == Kind::Error)
        okBox(m_parent, QMessageBox::Critical, QStringLiteral("Ошибка"), text);
    else
        okBox(m_parent, QMessageBox::Warning, QStringLiteral("Предупреждение"), text);
}

QString QtDialogs::inputBox(const QString &caption, const QString &prompt,
                            const QString &defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // The flag, not the text, tells a cancel apart: an empty line confirmed with OK comes back
    // empty.
    return ok ? text : defaultText;
}

void QtDialogs::showMessage(const QString &text)
{
    okBox(m_parent, QMessageBox::NoIcon, kTitle, text);
}

bool QtDialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    box.setTextFormat(Qt::PlainText);
    // The program loads no translations: the buttons get their Russian
    // captions here.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // For standard buttons exec returns the button's code, so the changed captions don't affect
    // the comparison.
    return box.exec() == QMessageBox::Yes;
}
