// The hint panel with the restore confirmation, and the two views of the help
// window.
#include "ui/help/spravka.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/knowledgekeeper.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/listmemo.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/widgets.h"

#include <QPushButton>

#include <initializer_list>

namespace {

// Asking shows "ДА", "НЕТ" and the question over the report, and takes away
// the two buttons that would leave the question unanswered.
void showQuestion(TForm1 &form, bool asking)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{form.Button5, form.Button6, form.Memo7})
        widget->setVisible(asking);
    form.Button4->setVisible(!asking);
    form.SvButton4->setVisible(!asking);
}

// The two views of the help window. Only the information sets a caption, so
// once it has been shown the rules, too, stand under "о программе".
struct HelpView {
    Memo *Tobigr::*shown;
    Memo *Tobigr::*hidden;
    const char *caption; // nullptr: leave the caption as it is
    int outerHeight;
};

constexpr HelpView kRulesView{&Tobigr::Memo1, &Tobigr::Memo2, nullptr, 520};
constexpr HelpView kAboutView{&Tobigr::Memo2, &Tobigr::Memo1, "о программе", 230};

// Shows the help window in front with the view; its width and place stay.
void showHelp(Tobigr *help, const HelpView &view)
{
    if (!help)
        return;
    help->show();
    help->raise();
    help->activateWindow();
    (help->*view.shown)->show();
    (help->*view.hidden)->hide();
    if (view.caption)
        help->setWindowTitle(QString::fromUtf8(view.caption));
    help->setOuterHeight(view.outerHeight);
}

} // namespace

void TForm1::ToolButton6Click()
{
    Panel3->show();
    Memo2->show();
}

void TForm1::SvButton4Click()
{
    Panel3->hide();
    Memo2->hide();
}

void TForm1::Button4Click()
{
    m_dialogs.messageDlg(
        QStringLiteral("Вы на самом деле хотите вернуть начальные проигрышные позиции в игре?"),
        Dialogs::Kind::Warning);
    showQuestion(*this, true);
}

void TForm1::Button5Click()
{
    Panel3->show();
    // A file that cannot be written or read back ends the handler here, and
    // the question stays for another "ДА" or a "НЕТ".
    try {
        m_keeper->restore(m_knowledgeOutcome);
    } catch (...) {
        showLists(); // what was read back before the failure
        throw;
    }
    showLists();
    showQuestion(*this, false);
}

void TForm1::Button6Click()
{
    showQuestion(*this, false);
    Panel3->show();
}

void TForm1::N5Click()
{
    showHelp(obigr, kRulesView);
}

void TForm1::N6Click()
{
    showHelp(obigr, kAboutView);
}
