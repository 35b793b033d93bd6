#include "ui/assist/boardspeech.h"

#include "ui/assist/announcer.h"
#include "ui/assist/boardaccessible.h"
#include "ui/board/boardcanvas.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// The three forms of a counted noun: one, two to four, five and more.
struct Forms {
    const char *one;
    const char *few;
    const char *many;
};

constexpr Forms kChips{"фишка", "фишки", "фишек"};
constexpr Forms kChipsTaken{"фишку", "фишки", "фишек"};

QString counted(int count, const Forms &forms)
{
    const int lastTwo = std::abs(count % 100);
    const int last = lastTwo % 10;
    const char *word = forms.many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            word = forms.one;
        else if (last >= 2 && last <= 4)
            word = forms.few;
    }
    return QString::number(count) + u' ' + QString::fromUtf8(word);
}

// A row's line on the board: "1 ряд: 4".
struct RowLine {
    int row;
    QString count;
};

std::optional<RowLine> rowLine(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral("^([1-3]) ряд: (.*)$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return RowLine{match.captured(1).toInt(), match.captured(2)};
}

std::map<int, QString> rowCounts(const QStringList &board)
{
    std::map<int, QString> rows;
    for (const QString &line : board) {
        if (const std::optional<RowLine> row = rowLine(line))
            rows[row->row] = row->count;
    }
    return rows;
}

QString rowSaid(int row, const QString &count)
{
    bool isNumber = false;
    const int chips = count.toInt(&isNumber);
    return QStringLiteral("%1 ряд: ").arg(row) + (isNumber ? counted(chips, kChips) : count);
}

QStringList otherLines(const QStringList &board)
{
    QStringList lines;
    for (const QString &line : board) {
        if (!rowLine(line))
            lines << line;
    }
    return lines;
}

// The computer's move as the board shows it: the one row that lost chips.
std::optional<std::pair<int, int>> computerTake(const std::map<int, QString> &before,
                                                const std::map<int, QString> &after)
{
    std::optional<std::pair<int, int>> take;
    for (const auto &[row, count] : after) {
        const auto old = before.find(row);
        if (old == before.end() || old->second == count)
            continue;
        bool oldIsNumber = false;
        bool isNumber = false;
        const int taken = old->second.toInt(&oldIsNumber) - count.toInt(&isNumber);
        if (take || !oldIsNumber || !isNumber || taken <= 0)
            return std::nullopt;
        take = std::pair{row, taken};
    }
    return take;
}

QString sentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QChar last = trimmed.back();
    return last == u'.' || last == u'!' || last == u'?' ? trimmed : trimmed + u'.';
}

// Runs once after each handler of the window, however it was started, and
// says what the handler made appear.
class BoardSpeech : public QObject {
public:
    BoardSpeech(TForm1 &form, Announcer &announcer)
        : QObject(&form), m_form(form), m_announcer(announcer), m_view(viewOf(form))
    {
        for (QAbstractButton *button : form.findChildren<QAbstractButton *>()) {
            connect(button, &QAbstractButton::clicked, this, &BoardSpeech::later);
            connect(button, &QAbstractButton::toggled, this, &BoardSpeech::later);
        }
        for (PanelButton *button : form.findChildren<PanelButton *>())
            connect(button, &PanelButton::clicked, this, &BoardSpeech::later);
        // Whatever else draws on the board.
        connect(form.Canvas, &BoardCanvas::changed, this, &BoardSpeech::later);
    }

private:
    void later()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &BoardSpeech::check, Qt::QueuedConnection);
    }

    void check()
    {
        m_pending = false;
        // A handler that waits on a dialog is not done yet.
        if (QApplication::activeModalWidget() != nullptr) {
            later();
            return;
        }
        const BoardView view = viewOf(m_form);
        if (view == m_view)
            return;
        const QString said = spokenChange(m_view, view);
        m_view = view;
        m_announcer.say(said);
    }

    TForm1 &m_form;
    Announcer &m_announcer;
    BoardView m_view;
    bool m_pending = false;
};

} // namespace

BoardView viewOf(const TForm1 &form)
{
    BoardView view;
    const QString reading = boardReading(*form.Canvas);
    view.board = reading.isEmpty() ? QStringList() : reading.split(u'\n');
    view.boardRevision = form.Canvas->model().textRevision();
    if (form.Label7->isVisibleTo(&form))
        view.mode = form.Label7->caption();
    if (form.Label8->isVisibleTo(&form))
        view.turn = form.Label8->caption();
    // The board holds the chosen row; it counts while its button shows.
    const std::array<const PanelButton *, 3> rows{form.P1, form.P2, form.P3};
    const int chosen = form.Canvas->model().chosenRow();
    if (chosen >= 1 && chosen <= 3 && rows[std::size_t(chosen - 1)]->isVisibleTo(&form))
        view.chosenRow = chosen;
    if (form.Button3->isVisibleTo(&form))
        view.moveButton = form.Button3->text();
    view.computerToMove = form.State.VsComputer && form.State.Turn == zufra::TTurn::turnComputer;
    return view;
}

QString spokenChange(const BoardView &before, const BoardView &after)
{
    QStringList said;

    const std::map<int, QString> oldRows = rowCounts(before.board);
    const std::map<int, QString> rows = rowCounts(after.board);
    const std::optional<std::pair<int, int>> take =
        before.computerToMove ? computerTake(oldRows, rows) : std::nullopt;
    if (take) {
        QStringList counts;
        for (const auto &[row, count] : rows)
            counts << rowSaid(row, count);
        said << QStringLiteral("Компьютер взял %1 из %2 ряда")
                    .arg(counted(take->second, kChipsTaken))
                    .arg(take->first);
        said << counts.join(QStringLiteral(", "));
    } else {
        QStringList changed;
        for (const auto &[row, count] : rows) {
            const auto old = oldRows.find(row);
            if (old == oldRows.end() || old->second != count)
                changed << rowSaid(row, count);
        }
        if (!changed.isEmpty())
            said << changed.join(QStringLiteral(", "));
    }

    if (after.chosenRow != 0 && after.chosenRow != before.chosenRow)
        said << QStringLiteral("выбран %1 ряд").arg(after.chosenRow);
    if (after.mode != before.mode)
        said << after.mode;
    if (after.turn != before.turn)
        said << after.turn;

    // The board's other texts: the prompt, a row message, the result.
    const QStringList oldLines = otherLines(before.board);
    const QStringList lines = otherLines(after.board);
    QStringList appeared;
    for (const QString &line : lines) {
        if (!oldLines.contains(line))
            appeared << line;
    }
    // A text drawn again over itself reads the same; the lowest is the one a
    // handler draws last (a row message given again).
    if (appeared.isEmpty() && before.board == after.board &&
        before.boardRevision != after.boardRevision && !lines.isEmpty())
        appeared << lines.last();
    said << appeared;

    if (!after.moveButton.isEmpty() && after.moveButton != before.moveButton)
        said << QStringLiteral("кнопка ") + after.moveButton;

    QStringList sentences;
    for (const QString &part : said) {
        const QString text = sentence(part);
        if (!text.isEmpty())
            sentences << text;
    }
    return sentences.join(u' ');
}

void speakBoardChanges(TForm1 &form, Announcer &announcer)
{
    new BoardSpeech(form, announcer);
}
