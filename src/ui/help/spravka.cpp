#include "ui/help/spravka.h"

#include "ui/widgets/memo.h"
#include "ui/widgets/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextDocument>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A reader meets the help window as a window named by its title, as it meets
// the main one.
QAccessibleInterface *helpWindowFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Tobigr") && object != nullptr && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

// The rules, line by line; the blanks align the table and centre the titles.
const char *const kRules[] = {
    "                                                 игра ЗУФРА",
    "                              (китайская народная игра)",
    "      Имеется три ряда фишек(или чего-нибудь другого). ",
    "Двое играющих поочередно берут фишки из этих рядов,",
    "причем за один раз играющий может взять любое число ",
    "фишек из одного (обзательно только из одного!) ряда. ",
    "Выигравшим считается тот, кто заберет последнюю фишку.",
    "",
    " Существует стратегия беспроигрышной игры-\"не ",
    "оказаться в проигрышной позиции\". Покажем 8",
    "проигрышных позиций. ",
    "",
    "ПРОИГРЫШНЫЕ ПОЗИЦИИ В ИГРЕ",
    "№позиции 1   2   3   4   5   6   7    8",
    "1ряд           0   0   1   0   0   1   0   2   ",
    "2ряд           1   2   2   3   4   4   5   4",
    "3ряд           1   2   3   3   4   5   5   6 ",
    "",
    "Здесь, например, в позиции № 6 в 1ряду-1фишка,во ",
    "2ряду-4 фишки,в 3ряду-5 фишек,и.т.д. ",
    "",
    " Остальные позиции  найти Вам поможет компьютер.",
    "Для этого надо играть в режиме \"игрок-компьютер\" , с",
    "правом первого хода \"компьютер\". Если компьютер про-",
    "играет, значит у него была проигрышная позиция,  он",
    "эту позицию запишет.Это можно посмотреть, щелкнув",
    "кнопку \"подсказка\".",
    "",
    "Для пробы даем еще 2 позиции:",
    " девятая   0   6    6",
    " десятая   3   4    7",
    " ",
    "Мы знаем 15 проигрышных позиций!",
    "            ",
    "                 ИЩИТЕ!",
    "          Желаем успехов!",
    "  ",
    "",
    "  ",
    "    ",
};

const char *const kAbout[] = {
    "Зуфра - китайская народная игра с тремя рядами",
    "фишек. За ход берут любое число фишек из одного",
    "ряда; кто взял последнюю фишку, тот и выиграл.",
    "Играют двое или человек против компьютера.",
    "Если компьютер ходил первым и все же проиграл,",
    "он запоминает начальную позицию как проигрышную.",
    "Знания хранятся в текущей рабочей папке:",
    "\"pdsk.txt\" - проигрышные позиции, \"othcet.txt\" -",
    "отчет, \"pozicia.txt\" - последняя позиция.",
    "Версия 1.0.0",
};

// The designed place and outer size.
constexpr QPoint kPlace{201, 128};
constexpr QSize kOuterSize{328, 519};
constexpr QRect kRulesRect{0, 0, 313, 481};
constexpr QRect kAboutRect{0, 8, 313, 177};

template <std::size_t N> std::vector<std::string> toLines(const char *const (&texts)[N])
{
    return {std::begin(texts), std::end(texts)};
}

const std::vector<std::string> &rulesLines()
{
    static const std::vector<std::string> lines = toLines(kRules);
    return lines;
}

const std::vector<std::string> &aboutLines()
{
    static const std::vector<std::string> lines = toLines(kAbout);
    return lines;
}

// A navy question mark on a yellow disc, in the colours of the old 16-colour
// palette, without anti-aliasing so that no other colour appears.
QIcon helpIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 0));
    painter.drawEllipse(0, 0, 15, 15);

    QPainterPath hook;
    hook.moveTo(5, 6);
    hook.arcTo(QRectF(5, 3, 6, 5), 180, -270);
    hook.lineTo(8, 10);
    painter.setPen(QPen(QColor(0, 0, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hook);
    painter.fillRect(7, 12, 2, 2, QColor(0, 0, 128));
    painter.end();
    return QIcon(pixmap);
}

// The lines go into the memo's document when it is first shown.
Memo *makeMemo(QWidget *parent, const char *name, const QRect &rect,
               const std::vector<std::string> &(*lines)())
{
    auto *memo = new Memo(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(rect);
    // A narrow inner margin, as the text was laid out for: the longest rule
    // lines then fit the width without wrapping.
    memo->document()->setDocumentMargin(2);
    memo->setConstantLines(lines);
    return memo;
}

// _NET_FRAME_EXTENTS of the window, on X11 only: left, right, top, bottom.
std::optional<QMargins> x11FrameExtents(const QWindow &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    // The name is the server's for as long as it runs: asked once.
    static const xcb_atom_t kAtom = [connection] {
        static const char kName[] = "_NET_FRAME_EXTENTS";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    if (kAtom == XCB_ATOM_NONE)
        return QMargins();
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(window.winId()), kAtom,
                                                XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return QMargins();
    const auto *value = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

} // namespace

Tobigr::Tobigr(QWidget *parent) : QWidget(parent, Qt::Window), m_outer(kOuterSize)
{
    // First: Qt keeps the first interface made for the window, and Qt 6.8
    // makes one as soon as a property of the window changes.
    static const bool accessible = (QAccessible::installFactory(helpWindowFactory), true);
    (void)accessible;
    setObjectName(QStringLiteral("obigr"));
    setWindowTitle(QStringLiteral("об игре"));
    setWindowIcon(helpIcon());

    // The design's light scheme, whatever the desktop's.
    QPalette palette = designPalette();
    palette.setColor(QPalette::Window, colorOf(ColorName::clMoneyGreen));
    setPalette(palette);
    setAutoFillBackground(true);

    // Created after the rules, the information lies above them.
    Memo1 = makeMemo(this, "Memo1", kRulesRect, &rulesLines);
    Memo2 = makeMemo(this, "Memo2", kAboutRect, &aboutLines);

    // The font comes after the memos: one built in it would lay out its empty
    // line at once, opening a face that nobody sees before the window is
    // first shown. Memos that wait for their lines take the font with them.
    installFontSubstitutes();
    QFont font(controlFontFamily());
    font.setPixelSize(11);
    font.setBold(false);
    setFont(font);
    // Only one memo shows at a time: without a second stop Tab would stay in it.
    setFocusPolicy(Qt::TabFocus);
    // The memos have no caption: named for what they hold, never drawn.
    Memo1->setAccessibleName(QString::fromUtf8("правила игры"));
    Memo2->setAccessibleName(QString::fromUtf8("о программе"));

    move(kPlace);
    resize(m_outer);
}

QMargins Tobigr::frameMargins() const
{
    const QWindow *window = windowHandle();
    if (window == nullptr || !isVisible())
        return {};
    // On X11 the window manager's own word, read afresh: Qt reads it again
    // only after a configure, and KWin tells its frame after the last one.
    if (const std::optional<QMargins> extents = x11FrameExtents(*window))
        return *extents;
    return window->frameMargins();
}

// On Wayland the window draws its frame itself, also where the compositor
// would draw one: a frame that the compositor draws (KWin's) has a size that
// no client learns, and the outer height would be the design's plus that
// frame. Qt asks for the compositor's frame when it makes the window known to
// the compositor, unless the window is frameless then; so it is frameless
// for that moment, and takes Qt's own frame right after.
void Tobigr::setWaylandFrame(bool own)
{
    const Qt::WindowFlags flags =
        own ? windowFlags() & ~Qt::FramelessWindowHint : windowFlags() | Qt::FramelessWindowHint;
    if (flags == windowFlags() || windowHandle() == nullptr)
        return;
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
    // Qt's Wayland window decides on its frame from the window's flags as
    // they were before the change: told again, it sees the new ones.
    if (QPlatformWindow *platform = windowHandle()->handle())
        platform->setWindowFlags(flags);
}

bool Tobigr::event(QEvent *event)
{
    if (event->type() == QEvent::Show &&
        QGuiApplication::platformName() == QLatin1String("wayland")) {
        setWaylandFrame(false);
        const auto takeFrame = [this] { setWaylandFrame(true); };
        QMetaObject::invokeMethod(this, takeFrame, Qt::QueuedConnection);
    }
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        // The frame a window manager adds shows only once the window is on
        // screen, with KWin only after its last configure: the outer size
        // asked for until then is given its frame from what was asked, not
        // from the size the window has at that moment, which may still be an
        // older one.
        if (m_frame.isNull() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const QMargins frame = frameMargins();
            if (!frame.isNull()) {
                m_frame = frame;
                resize(std::max(0, m_outer.width() - frame.left() - frame.right()),
                       std::max(0, m_outer.height() - frame.top() - frame.bottom()));
                // Placed before the frame was known, the client area, not
                // the frame, may stand at the designed place. From now on
                // the window stays where the user puts it.
                const QPoint client = kPlace + QPoint(frame.left(), frame.top());
                if (!m_placed && geometry().topLeft() != client)
                    windowHandle()->setPosition(client);
                m_placed = true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Tobigr::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tobigr::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    mark.rect = rect().adjusted(1, 1, -1, -1);
    mark.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
}

void Tobigr::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void Tobigr::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

int Tobigr::outerHeight() const
{
    const QMargins frame = frameMargins();
    return height() + frame.top() + frame.bottom();
}

void Tobigr::setOuterHeight(int height)
{
    // The frame as it is now, should the window manager have changed it;
    // one not yet known is taken in where it first shows, with the place.
    if (const QMargins frame = frameMargins(); !m_frame.isNull() && !frame.isNull())
        m_frame = frame;
    if (m_frame.isNull()) {
        // Until the frame is known the client stands for the outer size.
        m_outer.setHeight(height);
        resize(m_outer);
        return;
    }
    m_outer = QSize(width() + m_frame.left() + m_frame.right(), height);
    resize(width(), std::max(0, height - m_frame.top() - m_frame.bottom()));
}
