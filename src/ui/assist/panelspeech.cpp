#include "ui/assist/panelspeech.h"

#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/formcontrol.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <utility>

namespace {

struct PanelWords {
    FormControl panel;
    const char *asks;   // UTF-8; said as it opens, after its name unless the focus went in
    const char *closed; // said as it closes
};

// The restore question is a panel of its own: its lines are what it asks.
constexpr PanelWords kPanels[] = {
    {FORM_CONTROL(Panel1), "Выберите режим игры и право первого хода.",
     "Панель режим игры закрыта."},
    {FORM_CONTROL(Panel2), "Введите число фишек в каждом ряду и нажмите ОК.",
     "Панель количество фишек закрыта."},
    {FORM_CONTROL(Panel3), "Таблица проигрышных позиций и отчет.", "Панель подсказка закрыта."},
    {FORM_CONTROL(Memo7), nullptr, "Вопрос о восстановлении закрыт."},
};

constexpr FormControl kCountEdits[] = {FORM_CONTROL(Editncol1), FORM_CONTROL(Editncol2),
                                       FORM_CONTROL(Editncol3)};

// The first-mover choices with the names shown beside them.
constexpr std::pair<FormControl, FormControl> kFirstMovers[] = {
    {FORM_CONTROL(RadioButton3), FORM_CONTROL(Label5)},
    {FORM_CONTROL(RadioButton4), FORM_CONTROL(Label6)},
};

PanelSpeech::View viewOf(const TForm1 &form)
{
    PanelSpeech::View view;
    for (std::size_t i = 0; i < std::size(kPanels); ++i)
        view.shown[i] = kPanels[i].panel(form)->isVisibleTo(&form);
    view.firstMoverOpen = form.GroupBox3->isEnabled();
    for (std::size_t i = 0; i < std::size(kCountEdits); ++i)
        view.counts[i] = static_cast<const QLineEdit *>(kCountEdits[i](form))->text();
    view.focus = form.focusWidget();
    return view;
}

QString accessibleName(const QWidget *widget)
{
    QAccessibleInterface *iface =
        QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

bool holds(const QWidget *panel, const QWidget *widget)
{
    return widget != nullptr && (widget == panel || panel->isAncestorOf(widget));
}

QString asked(const TForm1 &form, const PanelWords &words)
{
    if (words.asks != nullptr)
        return QString::fromUtf8(words.asks);
    // The memo's lines, which break within sentences.
    QStringList lines = static_cast<const Memo *>(words.panel(form))->lines();
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(u' ') + u'.';
}

QString firstMover(const TForm1 &form)
{
    for (const auto &[choice, beside] : kFirstMovers) {
        const auto *radio = static_cast<const QRadioButton *>(choice(form));
        if (!radio->isChecked())
            continue;
        const auto *label = static_cast<const Label *>(beside(form));
        QString said = radio->text();
        if (label->isVisibleTo(&form))
            said += QStringLiteral(", ") + label->caption();
        return QStringLiteral("Право первого хода: %1.").arg(said);
    }
    return {};
}

// What the answer to the restore question did to the lists.
QString restoreAnswer(const TForm1 &form, const QObject *control)
{
    if (control == form.Button5)
        return QStringLiteral("Восстановлены начальные списки: 8 проигрышных позиций.");
    if (control == form.Button6)
        return QStringLiteral("Списки не изменены.");
    return {};
}

} // namespace

PanelSpeech::PanelSpeech(const TForm1 &form) : m_form(form), m_view(viewOf(form)) {}

void PanelSpeech::boxShown()
{
    if (!m_atBox)
        m_atBox = viewOf(m_form);
}

QString PanelSpeech::handlerDone(const QObject *control, bool stepped)
{
    const View view = viewOf(m_form);
    const View before = m_view;
    const std::optional<View> atBox = std::exchange(m_atBox, std::nullopt);
    m_view = view;
    QStringList said;
    for (std::size_t i = 0; i < std::size(kPanels); ++i) {
        const QWidget *panel = kPanels[i].panel(m_form);
        if (view.shown[i] && !before.shown[i]) {
            // A reader names the panel the focus has just entered.
            if (!holds(panel, view.focus) || holds(panel, before.focus))
                said << accessibleName(panel) + u'.';
            said << asked(m_form, kPanels[i]);
        } else if (!view.shown[i] && before.shown[i]) {
            if (panel == m_form.Memo7)
                said << restoreAnswer(m_form, control);
            said << QString::fromUtf8(kPanels[i].closed);
        }
    }
    if (before.firstMoverOpen && !view.firstMoverOpen && view.shown[0])
        said << firstMover(m_form);
    if (atBox) {
        // The window comes back from the box, and a reader may say only that;
        // where the focus stayed, the window names it as it comes back.
        const bool focusMoved = !stepped && view.focus != atBox->focus && view.focus != nullptr &&
                                view.focus->isVisible();
        bool focusSaid = !focusMoved;
        for (std::size_t i = 0; i < std::size(kCountEdits); ++i) {
            const QWidget *edit = kCountEdits[i](m_form);
            // What the player typed, which the box came for.
            if (!view.counts[i].isEmpty() || atBox->counts[i].isEmpty())
                continue;
            const bool focused = focusMoved && view.focus == edit;
            said << QStringLiteral("Очищено поле %1%2.")
                        .arg(accessibleName(edit),
                             focused ? QStringLiteral(", фокус в нем") : QString());
            focusSaid = focusSaid || focused;
        }
        const QString focus = focusSaid ? QString() : accessibleName(view.focus).trimmed();
        if (!focus.isEmpty())
            said << QStringLiteral("Фокус: %1.").arg(focus);
    }
    said.removeAll(QString());
    return said.join(u' ');
}
