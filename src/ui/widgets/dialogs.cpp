#include "ui/widgets/dialogs.h"

#include "ui/widgets/programend.h"
#include "ui/widgets/widgets.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Зуфра");

// The standard buttons speak Russian like the rest of the window: left to Qt,
// they take English, or the desktop's language through its platform theme.
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("Отмена");
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

void okBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // A text control in the box's label would tell Qt 6.8's accessibility
    // of text changes on a label that has no text to read, with a warning
    // each; the box's text is read as its label.
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    box.button(QMessageBox::Ok)->setText(kOk);
    ProgramEnd::exec(box);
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
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(kOk);
    dialog.setCancelButtonText(kCancel);
    // A name is one line, also when it is pasted.
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        keepToOneLine(edit);
        // A reader names the edit by the prompt above it.
        edit->setAccessibleName(prompt);
    }
    return ProgramEnd::exec(dialog) == QDialog::Accepted ? dialog.textValue() : defaultText;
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
    box.setTextInteractionFlags(Qt::NoTextInteraction); // as in okBox
    box.button(QMessageBox::Yes)->setText(kYes);
    box.button(QMessageBox::No)->setText(kNo);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return ProgramEnd::exec(box) == QMessageBox::Yes;
}
