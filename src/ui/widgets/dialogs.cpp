#include "ui/widgets/dialogs.h"

#include "ui/widgets/waylandglobals.h"
#include "ui/widgets/widgets.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVersionNumber>
#include <QWindow>

#include <wayland-client.h>

#include <utility>

namespace {

const QString kTitle = QStringLiteral("Зуфра");

// The standard buttons speak Russian like the rest of the window: left to Qt,
// they take English, or the desktop's language through its platform theme.
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("Отмена");
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");

template <class Box> Box &unopened(std::vector<QPointer<Box>> &boxes, QWidget *parent)
{
    for (const QPointer<Box> &box : boxes) {
        if (box && !box->isVisible() && box->parentWidget() == parent) {
            // Sized to its new text and placed over its parent as a new one.
            box->setAttribute(Qt::WA_Resized, false);
            box->setAttribute(Qt::WA_Moved, false);
            return *box;
        }
    }
    boxes.emplace_back(new Box(parent));
    return *boxes.back();
}

// A box as made anew: its text, title, icon and buttons.
void prepare(QMessageBox &box, QMessageBox::Icon icon, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons)
{
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    // A text control in the box's label would tell Qt 6.8's accessibility
    // of text changes on a label that has no text to read, with a warning
    // each; the box's text is read as its label.
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    box.setText(text);
    // Named by its text too: a screen reader shows a box's name on the
    // braille line as the focus comes into it, and, finding the text there,
    // does not say it a second time.
    box.setAccessibleName(title + QStringLiteral(". ") + text);
    box.setStandardButtons(buttons);
}

// On Wayland a window cannot place itself, and mutter (GNOME) knows a Qt box
// only as a window with a parent: it stacks it into a free corner of the
// screen, and a click on the blocked parent keeps the keyboard there. GTK's
// shell protocol is how mutter learns that a window is a modal dialog; it
// then stands it over its parent and passes the focus of a click on the
// parent on to it. Qt speaks no such protocol, so the boxes say it
// themselves, on the surface that Qt made, between the compositor's first
// configure (when the window exists) and the first picture (when mutter
// places it). Other compositors have no such global, and nothing is said.
// Qt 6.8 says it itself, through xdg-dialog, where the compositor offers
// that: then the boxes keep quiet, since mutter 48, told twice, draws the
// parent window a second time inside its own frame.
//
// The two interfaces as GTK defines them, up to the requests used here. The
// fourth version brought release, which lets a box shown again ask anew.
extern const wl_interface gtkSurfaceInterface;
const wl_interface *gtkTypes[] = {nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  &gtkSurfaceInterface,
                                  &wl_surface_interface,
                                  &gtkSurfaceInterface};
const wl_message gtkShellRequests[] = {
    {"get_gtk_surface", "no", gtkTypes + 6},
    {"set_startup_id", "?s", gtkTypes},
    {"system_bell", "?o", gtkTypes + 8},
    {"notify_launch", "3s", gtkTypes},
};
const wl_message gtkShellEvents[] = {{"capabilities", "u", gtkTypes}};
const wl_interface gtkShellInterface = {"gtk_shell1", 4, 4, gtkShellRequests, 1, gtkShellEvents};
const wl_message gtkSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", gtkTypes},
    {"set_modal", "", gtkTypes},
    {"unset_modal", "", gtkTypes},
    {"present", "u", gtkTypes},
    {"request_focus", "3?s", gtkTypes},
    {"release", "4", gtkTypes},
};
const wl_message gtkSurfaceEvents[] = {{"configure", "a", gtkTypes},
                                       {"configure_edges", "2a", gtkTypes}};
const wl_interface gtkSurfaceInterface = {"gtk_surface1",     4, 6,
                                          gtkSurfaceRequests, 2, gtkSurfaceEvents};
enum : uint32_t { GetGtkSurface = 0, SetModal = 1, Release = 5 };

// Marks a box's Wayland window as a modal dialog of its parent while it is
// shown.
class ModalMark : public QObject {
public:
    // Found by its name: a class without Q_OBJECT cannot be looked for by
    // type in Qt 6.8.
    static inline const QString kName = QStringLiteral("zufra-modal-mark");

    explicit ModalMark(QWindow *window) : QObject(window), m_window(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    ~ModalMark() override { release(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_surface == nullptr && m_window->isVisible())
            mark();
        else if (event->type() == QEvent::Hide)
            release();
        return false;
    }

private:
    void mark()
    {
        wl_proxy *shell = waylandglobals::bind(gtkShellInterface, 4);
        wl_proxy *surface = waylandglobals::surfaceOf(m_window);
        if (shell == nullptr || surface == nullptr || m_window->transientParent() == nullptr)
            return;
        m_surface = wl_proxy_marshal_flags(shell, GetGtkSurface, &gtkSurfaceInterface, 4, 0,
                                           nullptr, surface);
        wl_proxy_marshal_flags(m_surface, SetModal, nullptr, 4, 0);
        waylandglobals::flush();
    }

    void release()
    {
        if (m_surface == nullptr)
            return;
        wl_proxy_marshal_flags(m_surface, Release, nullptr, 4, WL_MARSHAL_FLAG_DESTROY);
        m_surface = nullptr;
    }

    QWindow *m_window;
    wl_proxy *m_surface = nullptr;
};

} // namespace

// A message box that runs the caller's closing step as it hides, while it is
// still the active window: the window under it, inactive, takes a new focus
// without a focus event, and hears of it only as it is activated again.
// Run after the box, that step raced the window's activation, which gives the
// focus back to the control that held it when the box opened, and a screen
// reader said that control first.
class QtDialogs::MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    std::function<void()> closing;

    void setVisible(bool visible) override
    {
        if (!visible && isVisible())
            runClosing();
        QMessageBox::setVisible(visible);
    }

    void runClosing()
    {
        if (const std::function<void()> step = std::exchange(closing, {}))
            step();
    }
};

QtDialogs::~QtDialogs()
{
    for (const QPointer<MessageBox> &box : m_boxes) {
        if (box && box->parentWidget() == nullptr)
            delete box.data();
    }
    for (const QPointer<QInputDialog> &dialog : m_inputs) {
        if (dialog && dialog->parentWidget() == nullptr)
            delete dialog.data();
    }
}

QtDialogs::MessageBox &QtDialogs::messageBox()
{
    return unopened(m_boxes, m_parent);
}

QInputDialog &QtDialogs::inputDialog()
{
    return unopened(m_inputs, m_parent);
}

void QtDialogs::closeForTheEnd()
{
    m_ended = true;
    for (const QPointer<MessageBox> &box : m_boxes) {
        if (box && box->isVisible())
            box->done(QDialog::Rejected);
    }
    for (const QPointer<QInputDialog> &dialog : m_inputs) {
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

namespace {

// Whether Qt itself tells the compositor which windows are modal dialogs.
bool qtMarksModal()
{
    return QLibraryInfo::version() >= QVersionNumber(6, 8) &&
           waylandglobals::offered("xdg_wm_dialog_v1");
}

} // namespace

// Runs a box over its parent. While it is open, a click on a window that it
// blocks may give that window the keyboard (KWin and GNOME do on Wayland,
// where the compositor knows nothing of the box's modality): Qt then drops
// the keys, so the box takes the keyboard back at once, and Enter and Space
// reach it again.
int QtDialogs::exec(QDialog &box)
{
    if (m_ended)
        return QDialog::Rejected;
    if (QGuiApplication::platformName() == QLatin1String("wayland") && !qtMarksModal()) {
        box.winId();
        if (box.windowHandle()->findChild<QObject *>(ModalMark::kName,
                                                     Qt::FindDirectChildrenOnly) == nullptr)
            new ModalMark(box.windowHandle());
    }
    const QMetaObject::Connection takeBack =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &box, [&box](QWindow *now) {
            QWindow *own = box.windowHandle();
            if (now == nullptr || own == nullptr || now == own || !box.isVisible() ||
                QGuiApplication::modalWindow() != own)
                return;
            box.raise();
            box.activateWindow();
        });
    const int result = box.exec();
    QObject::disconnect(takeBack);
    return result;
}

void QtDialogs::okBox(int icon, const QString &title, const QString &text,
                      const std::function<void()> &closing)
{
    MessageBox &box = messageBox();
    prepare(box, QMessageBox::Icon(icon), title, text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(kOk);
    box.closing = closing;
    QPointer<MessageBox> guard(&box);
    exec(box);
    // A box that never showed, at the program's end, still closes.
    if (guard)
        guard->runClosing();
}

void QtDialogs::failureBox(const QString &message)
{
    okBox(QMessageBox::Critical, kTitle, message + QLatin1Char('.'));
}

void QtDialogs::messageDlg(const QString &text, Kind kind, const std::function<void()> &closing)
{
    if (kind == Kind::Error)
        okBox(QMessageBox::Critical, QStringLiteral("Ошибка"), text, closing);
    else
        okBox(QMessageBox::Warning, QStringLiteral("Предупреждение"), text, closing);
}

QString QtDialogs::inputBox(const QString &caption, const QString &prompt,
                            const QString &defaultText)
{
    QInputDialog &dialog = inputDialog();
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(kOk);
    dialog.setCancelButtonText(kCancel);
    // A name is one line, also when it is pasted.
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        // A validator of its own for each name, which knows only this text.
        const QValidator *before = edit->validator();
        keepToOneLine(edit);
        delete before;
        // A reader names the edit by the prompt above it.
        edit->setAccessibleName(prompt);
    }
    return exec(dialog) == QDialog::Accepted ? dialog.textValue() : defaultText;
}

void QtDialogs::showMessage(const QString &text)
{
    okBox(QMessageBox::NoIcon, kTitle, text);
}

bool QtDialogs::question(const QString &text)
{
    MessageBox &box = messageBox();
    prepare(box, QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(kYes);
    box.button(QMessageBox::No)->setText(kNo);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return exec(box) == QMessageBox::Yes;
}
