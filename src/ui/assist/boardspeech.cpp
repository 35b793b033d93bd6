#include "ui/assist/boardspeech.h"

#include "ui/assist/chips.h"
#include "ui/board/boardcanvas.h"
#include "ui/board/boardgeometry.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/widgets.h"

#include <QApplication>

#include <QEvent>
#include <QPushButton>
#include <QtGlobal>
#include <algorithm>

namespace {

QString rowSaid(int row, std::int32_t count)
{
    return QStringLiteral("%1 ряд: ").arg(row) + chipsCounted(count);
}

// The computer's move as the board shows it: the one row that lost chips.
std::optional<std::pair<int, int>> computerTake(const BoardView &before, const BoardView &after)
{
    std::optional<std::pair<int, int>> take;
    for (int row = 1; row <= 3; ++row) {
        const std::optional<std::int32_t> old = before.rows[std::size_t(row - 1)];
        const std::optional<std::int32_t> now = after.rows[std::size_t(row - 1)];
        if (!old || !now || *old == *now)
            continue;
        const std::int64_t taken = std::int64_t{*old} - *now;
        if (take || taken <= 0)
            return std::nullopt;
        take = std::pair{row, int(taken)};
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

// Orca 48 says the caption of the focused control as it changes; Orca 43
// fails on the name change that Qt 6.4 sends.
constexpr bool kReaderSaysFocusedCaption = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

bool allDrawn(const BoardView &view)
{
    return std::all_of(view.rows.begin(), view.rows.end(),
                       [](const auto &row) { return bool(row); });
}

bool noneDrawn(const BoardView &view)
{
    return std::none_of(view.rows.begin(), view.rows.end(),
                        [](const auto &row) { return bool(row); });
}

// The move button's caption as a screen reader heard it: the reader says a
// control as the focus comes to it.
class CaptionHeard : public QObject {
    Q_OBJECT

public:
    explicit CaptionHeard(QPushButton &button) : QObject(&button), m_button(button)
    {
        button.installEventFilter(this);
    }

    QString heard;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            heard = m_button.text();
        return QObject::eventFilter(watched, event);
    }

private:
    const QPushButton &m_button;
};

// Where a row's count is drawn.
bool isCountCell(const QRect &cell, int row)
{
    return cell.left() == zufra::board::kCountLeft && cell.top() == zufra::board::rowTop(row);
}

} // namespace

BoardView viewOf(const TForm1 &form)
{
    BoardView view;
    const BoardModel &board = form.Canvas->model();
    for (const BoardModel::Run &run : board.runs()) {
        bool isCount = false;
        for (int row = 1; row <= 3; ++row) {
            // The board draws the rows from the game record.
            if (isCountCell(run.cell, row)) {
                view.rows[std::size_t(row - 1)] = form.State.Rows[row];
                isCount = true;
            }
        }
        if (isCount)
            continue;
        if (run.cell.topLeft() == QPoint(zufra::board::kPromptAt.x, zufra::board::kPromptAt.y))
            view.prompt = run.text;
        else
            view.texts << run.text;
    }
    view.textRevision = board.textRevision();
    if (form.Label7->isVisibleTo(&form))
        view.mode = form.Label7->caption();
    if (form.Label8->isVisibleTo(&form))
        view.turn = form.Label8->caption();
    // The board holds the chosen row; it counts while its button shows.
    const std::array<const PanelButton *, 3> rows{form.P1, form.P2, form.P3};
    const int chosen = board.chosenRow();
    if (chosen >= 1 && chosen <= 3 && rows[std::size_t(chosen - 1)]->isVisibleTo(&form))
        view.chosenRow = chosen;
    if (form.Button3->isVisibleTo(&form))
        view.moveButton = form.Button3->text();
    view.moveButtonFocused = QApplication::focusWidget() == form.Button3;
    if (const auto *heard =
            form.Button3->findChild<CaptionHeard *>(QString(), Qt::FindDirectChildrenOnly);
        heard != nullptr && view.moveButtonFocused)
        view.moveButtonHeard = heard->heard;
    view.computerToMove = form.State.VsComputer && form.State.Turn == zufra::TTurn::turnComputer;
    return view;
}

QString spokenChange(const BoardView &before, const BoardView &after)
{
    QStringList said;

    // The board's other texts: a row message, the result, the request for
    // counts.
    QStringList appeared;
    for (const QString &line : after.texts) {
        if (!before.texts.contains(line))
            appeared << line;
    }
    // A text drawn again over itself reads the same; the lowest is the one a
    // handler draws last (a row message given again).
    if (appeared.isEmpty() && before.texts == after.texts && before.rows == after.rows &&
        before.prompt == after.prompt && before.textRevision != after.textRevision &&
        !after.texts.isEmpty())
        appeared << after.texts.last();
    said << appeared;
    if (allDrawn(before) && noneDrawn(after))
        said << QStringLiteral("Ряды стерты");

    const std::optional<std::pair<int, int>> take =
        before.computerToMove ? computerTake(before, after) : std::nullopt;
    QStringList counts;
    for (int row = 1; row <= 3; ++row) {
        const std::optional<std::int32_t> now = after.rows[std::size_t(row - 1)];
        if (now && (take || before.rows[std::size_t(row - 1)] != now))
            counts << rowSaid(row, *now);
    }
    if (take) {
        said << QStringLiteral("Компьютер взял %1 из %2 ряда")
                    .arg(chipsCounted(take->second, ChipsCase::Accusative))
                    .arg(take->first);
    }
    if (!counts.isEmpty())
        said << counts.join(QStringLiteral(", "));

    if (after.chosenRow != 0 && after.chosenRow != before.chosenRow)
        said << QStringLiteral("выбран %1 ряд").arg(after.chosenRow);
    if (after.mode != before.mode)
        said << after.mode;
    if (after.turn != before.turn)
        said << after.turn;

    if (!after.prompt.isEmpty() && after.prompt != before.prompt)
        said << after.prompt;

    const bool readerSaysCaption =
        after.moveButtonFocused &&
        (after.moveButtonHeard == after.moveButton || kReaderSaysFocusedCaption);
    if (!after.moveButton.isEmpty() && after.moveButton != before.moveButton && !readerSaysCaption)
        said << QStringLiteral("кнопка ") + after.moveButton;

    QStringList sentences;
    for (const QString &part : said) {
        const QString text = sentence(part);
        if (!text.isEmpty())
            sentences << text;
    }
    return sentences.join(u' ');
}

BoardSpeech::BoardSpeech(const TForm1 &form) : m_form(form), m_view(viewOf(form))
{
    new CaptionHeard(*form.Button3);
}

QString BoardSpeech::handlerDone(bool gameStarted)
{
    const BoardView view = viewOf(m_form);
    BoardView before = m_view;
    m_view = view;
    if (gameStarted && allDrawn(view)) {
        // As if nothing of a game showed before: everything of it is news.
        // The texts left on the board are not, nor is a text drawn anew.
        before.rows = {};
        before.mode.clear();
        before.turn.clear();
        before.prompt.clear();
        before.moveButton.clear();
        before.textRevision = view.textRevision;
    } else if (view == before) {
        return {};
    }
    return spokenChange(before, view);
}

#include "boardspeech.moc"
