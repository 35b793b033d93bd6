/*
 * Gives the program's controls their fixed look and their input rules. Colours and fonts come from
 * tables and from values built once on first use, so the controls do not follow the desktop's
 * theme. One-line edits pass each change through a validator that compares it with the text before
 * and cuts line breaks out of what was added. The widgets below paint themselves from their
 * palette, so changing a palette role is enough to recolour them. The push panel brings mouse,
 * Space and Enter together in one click signal.
 */
#include "ui/widgets/widgets.h"

#include "ui/widgets/images.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// Where systemRole is set, rgb is not read; the table puts 0 there.
struct ColorEntry {
    ColorName name;
    std::optional<QPalette::ColorRole> systemRole; // set: taken from the palette
    QRgb rgb;
};

// clInactiveCaptionText has no counterpart among Qt's palette roles; it takes
// the value of the classic Windows scheme, a light grey.
constexpr std::array kColors{
    ColorEntry{ColorName::clGreen, std::nullopt, kBoardGreen},
    ColorEntry{ColorName::clNavy, std::nullopt, qRgb(0, 0, 128)},
    ColorEntry{ColorName::clRed, std::nullopt, qRgb(255, 0, 0)},
    ColorEntry{ColorName::clBlue, std::nullopt, qRgb(0, 0, 255)},
    ColorEntry{ColorName::clYellow, std::nullopt, qRgb(255, 255, 0)},
    ColorEntry{ColorName::clBlack, std::nullopt, qRgb(0, 0, 0)},
    ColorEntry{ColorName::clMoneyGreen, std::nullopt, qRgb(192, 220, 192)},
    ColorEntry{ColorName::clSkyBlue, std::nullopt, qRgb(166, 202, 240)},
    ColorEntry{ColorName::clBtnFace, QPalette::Button, 0},
    ColorEntry{ColorName::clWindow, QPalette::Base, 0},
    ColorEntry{ColorName::clWindowText, QPalette::WindowText, 0},
    ColorEntry{ColorName::clInactiveCaptionText, std::nullopt, qRgb(212, 208, 200)},
};

constexpr const char *kFontFamily = "MS Sans Serif";
constexpr const char *kFontSubstitute = "Liberation Sans";

} // namespace

// Searches the table from the start, so a new ColorName needs an entry before it is used here: a
// name without one reaches Q_UNREACHABLE, which is undefined behaviour. System colours are read
// from the active group of designPalette, not from the application's palette.
QColor colorOf(ColorName name)
{
    for (const ColorEntry &entry : kColors) {
        if (entry.name == name)
            return entry.systemRole ? designPalette().color(QPalette::Active, *entry.systemRole)
                                    : QColor(entry.rgb);
    }
    Q_UNREACHABLE();
}

QPalette designPalette()
{
    // Qt's own light scheme, as a desktop without a theme of its own gives
    // it: a light grey face, white fields, black text, a blue selection.
    static const QPalette palette = [] {
        const QColor face(239, 239, 239);
        // The factors are percentages: 239 darkened by 150 gives about 159, and that by 135 about
        // 118. Lightening 239 by 150 passes the top of the range and ends as white.
        const QColor dark = face.darker(150);
        const QColor shadow = dark.darker(135);
        QPalette p(Qt::black, face, face.lighter(150), dark, face.darker(130), Qt::black,
                   Qt::white);
        p.setBrush(QPalette::Midlight, face.darker(130).lighter(110));
        p.setBrush(QPalette::Button, face);
        // A call without a group sets the role in all groups, so this must stay ahead of the
        // disabled Shadow below, which it would otherwise overwrite.
        p.setBrush(QPalette::Shadow, shadow);
        p.setBrush(QPalette::HighlightedText, Qt::white);
        p.setBrush(QPalette::ToolTipBase, QColor(255, 255, 220));
        p.setBrush(QPalette::ToolTipText, Qt::black);
        p.setBrush(QPalette::Link, QColor(0, 0, 255));
        p.setBrush(QPalette::LinkVisited, QColor(255, 0, 255));
        const QColor disabledText(190, 190, 190);
        p.setBrush(QPalette::Disabled, QPalette::Text, disabledText);
        p.setBrush(QPalette::Disabled, QPalette::WindowText, disabledText);
        p.setBrush(QPalette::Disabled, QPalette::ButtonText, disabledText);
        p.setBrush(QPalette::Disabled, QPalette::Base, face);
        p.setBrush(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
        p.setBrush(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
        p.setBrush(QPalette::Active, QPalette::Highlight, QColor(48, 140, 198));
        p.setBrush(QPalette::Inactive, QPalette::Highlight, QColor(48, 140, 198));
        p.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
        QColor placeholder(Qt::black);
        placeholder.setAlpha(128);
        p.setBrush(QPalette::PlaceholderText, placeholder);
        return p;
    }();
    return palette;
}

QString controlFontFamily()
{
    // Asked once: a font whose family is not installed sends every text
    // layout through the platform's fallback search, the dearest part of
    // opening a font.
    static const QString family = [] {
        // families(), not hasFamily(): the latter first asks the platform
        // for an alias, a search of its own.
        const QStringList installed = QFontDatabase::families();
        // The order is the preference. When only the second family is installed, fonts ask for it
        // by its own name and need no substitution.
        for (const char *name : {kFontFamily, kFontSubstitute}) {
            const QString candidate = QString::fromLatin1(name);
            if (installed.contains(candidate, Qt::CaseInsensitive))
                return candidate;
        }
        return QString::fromLatin1(kFontFamily); // left to the substitution
    }();
    return family;
}

// Takes the height as a negative number, so -11 gives letters sized at 11 pixels. Qt refuses a
// pixel size of zero or less, so a height that is not negative leaves the font at its default
// size.
QFont controlFont(int height)
{
    QFont font(controlFontFamily());
    font.setPixelSize(-height);
    font.setBold(true);
    return font;
}

void installFontSubstitutes()
{
    const QString family = QString::fromLatin1(kFontFamily);
    if (!QFont::substitutes(family).contains(QString::fromLatin1(kFontSubstitute)))
        QFont::insertSubstitution(family, QString::fromLatin1(kFontSubstitute));
}

// Starts from the widget's present palette, so roles not named here keep their colours. The
// background goes into three roles because different kinds of control fill themselves from
// different ones.
void setControlColors(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, background);
    // The disabled group is left out, so a disabled control keeps its greyed text on the new
    // background.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, text);
    }
    widget->setPalette(palette);
}

// One line

namespace {

bool endsLine(QChar ch)
{
    return ch == u'\r' || ch == u'\n' || ch == QChar::LineSeparator ||
           ch == QChar::ParagraphSeparator || ch == QChar::Null;
}

// The length up to the first break, or the whole length without one: "ab\ncd" gives 2.
qsizetype lineLength(QStringView text)
{
    return std::find_if(text.begin(), text.end(), endsLine) - text.begin();
}

} // namespace

// Finds the part a change put in and cuts only that at its first break, so the text after the
// cursor survives. With "abcd" before and "X\nY" pasted after the b, after is "abX\nYcd" with the
// cursor at 5. The tail "cd" and the head "ab" are found in both, the added part shrinks to "X",
// and the result is "abXcd" with the cursor at 3.
QString keepOneLine(const QString &before, const QString &after, int &cursor)
{
    if (lineLength(after) == after.size())
        return after;
    // A change leaves the cursor after what it put in, and the text after the
    // cursor as it stood; what is common to the start of both stood before.
    qsizetype start = 0;
    qsizetype end = after.size();
    const qsizetype tail = after.size() - cursor;
    // When the tail does not match, as after the whole text was replaced, start and end keep their
    // first values: all of the text counts as added and is cut at its first break.
    if (cursor >= 0 && tail >= 0 && tail <= before.size() &&
        QStringView(before).right(tail) == QStringView(after).right(tail)) {
        end = cursor;
        // Keeps the head from running into the tail of before or past the cursor in after, so both
        // indexes stay in range.
        const qsizetype head = std::min(before.size() - tail, end);
        while (start < head && before[start] == after[start])
            ++start;
    }
    const QStringView added = QStringView(after).mid(start, end - start);
    QString kept = after.left(start);
    kept.append(added.left(lineLength(added))).append(QStringView(after).mid(end));
    cursor = int(start + lineLength(added));
    // A break that stood before (only the program can have put it there) ends
    // the line too.
    kept.truncate(lineLength(kept));
    // The cut above may have removed the place the cursor stood at.
    cursor = std::min(cursor, int(kept.size()));
    return kept;
}

// Never refuses a text; it corrects input in place instead. The result must be stored on each
// call, since the next change is measured against it.
QValidator::State OneLineValidator::validate(QString &input, int &pos) const
{
    input = keepOneLine(m_before, input, pos);
    m_before = input;
    return Acceptable;
}

void keepToOneLine(QLineEdit *edit)
{
    auto *validator = new OneLineValidator(edit);
    edit->setValidator(validator);
    // The text it starts with is the first "before".
    int pos = int(edit->text().size());
    QString text = edit->text();
    // Run once by hand so that the validator knows the starting text. Without it, a break pasted
    // into the middle as the first change would find no matching tail, and the text after the
    // cursor would be lost.
    validator->validate(text, pos);
    // Setting the text clears the undo history and moves the cursor to the end, so it is done only
    // when something was cut.
    if (text != edit->text())
        edit->setText(text);
}

// Panel

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Makes Qt fill the panel with its Window colour, the role that setColor changes; without it a
    // new colour would not be painted.
    setAutoFillBackground(true);
}

QColor Panel::color() const
{
    return palette().color(QPalette::Window);
}

void Panel::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

// PanelButton

PanelButton::PanelButton(QWidget *parent) : Panel(parent)
{
    // Tab brings the focus here, but a mouse click does not take it from the control that has it.
    setFocusPolicy(Qt::TabFocus);
}

void PanelButton::click()
{
    emit clicked();
}

void PanelButton::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

// The frame is drawn first, then the caption, then the focus mark one pixel inside the frame, so
// each lies over the one before.
void PanelButton::paintEvent(QPaintEvent *event)
{
    Panel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    // Whoever brought the focus here sees where it is.
    if (hasFocus()) {
        QStyleOptionFocusRect mark;
        mark.initFrom(this);
        mark.rect = contentsRect().adjusted(1, 1, -1, -1);
        mark.backgroundColor = color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
    }
}

void PanelButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        // Only notes the press; the click waits for the release.
        m_spacePressed = true;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held key is one press.
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    }
    Panel::keyPressEvent(event);
}

void PanelButton::keyReleaseEvent(QKeyEvent *event)
{
    // Space clicks when let go, as on the platform's buttons.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_spacePressed) {
        m_spacePressed = false;
        event->accept();
        click();
        return;
    }
    Panel::keyReleaseEvent(event);
}

// Losing the focus with Space held down cancels the click, as the release may go to another
// control.
void PanelButton::focusOutEvent(QFocusEvent *event)
{
    m_spacePressed = false;
    Panel::focusOutEvent(event);
}

void PanelButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // An accepted press makes Qt send the matching release here, even when the pointer has
        // left the panel by then.
        event->accept();
        return;
    }
    Panel::mousePressEvent(event);
}

void PanelButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        // Letting go outside the panel cancels the click. The position and rect() are both in the
        // panel's own coordinates.
        if (rect().contains(event->position().toPoint()))
            click();
        return;
    }
    Panel::mouseReleaseEvent(event);
}

// GroupBox

GroupBox::GroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent)
{
    // The painting below does not call QGroupBox, so the background comes from this fill alone.
    setAutoFillBackground(true);
}

void GroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The frame starts half a text height down, so its top line runs through the middle of the
    // title. Two outlines one pixel apart make it look etched. In a box of 100 by 50 with a text
    // height of 14, the dark one covers x 0 to 98 and y 7 to 48, the light one x 1 to 99 and y 8
    // to 49.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    // Two spare pixels on each side of the title; filling this area first wipes out the frame's
    // line behind the letters.
    const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

// Label

Label::Label(QWidget *parent) : QLabel(parent)
{
    // Captions show as written, so text that looks like markup is not taken for rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(true);
}

// The text must be set before the fit, which measures it. QLabel::setText is not virtual, so a
// call through a QLabel pointer changes the caption without fitting the width.
void Label::setText(const QString &caption)
{
    QLabel::setText(caption);
    fitCaption();
}

// Only the width follows the caption; the height stays as the layout code set it.
void Label::fitCaption()
{
    resize(sizeHint().width(), height());
}

// BitBtn

BitBtn::BitBtn(QWidget *parent) : QPushButton(parent)
{
    setText(QStringLiteral("OK"));
    setIcon(okGlyph());
    setIconSize(okGlyphSize());
}

// ControlBar

ControlBar::ControlBar(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
    // The bar learns of its parent's size by watching the parent's events; made without a parent,
    // it watches nothing.
    if (parent)
        parent->installEventFilter(this);
}

bool ControlBar::eventFilter(QObject *watched, QEvent *event)
{
    // Follows the parent's width and keeps its own height. The event is then passed on, so the
    // parent still handles its resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(parentWidget()->width(), height());
    return QFrame::eventFilter(watched, event);
}

void ControlBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // The band's grip: two raised ridges left of the toolbar.
    QPainter painter(this);
    const QPalette &p = palette();
    // Each ridge is a light line with a dark one to its right, so the two take columns 3 and 4,
    // then 6 and 7.
    for (int x : {3, 6}) {
        painter.setPen(p.color(QPalette::Light));
        painter.drawLine(x, 4, x, height() - 6);
        painter.setPen(p.color(QPalette::Dark));
        painter.drawLine(x + 1, 4, x + 1, height() - 6);
    }
}

// ToolSeparator

ToolSeparator::ToolSeparator(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ToolSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The dark and light lines straddle the middle: a width of 8 puts them in columns 3 and 4,
    // with three columns free on each side.
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 1, x, height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 1, x + 1, height() - 2);
}
