#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class TForm1;

// What a player sees of the game, as a listener needs to hear it: the rows'
// counts and the board's other texts, and the controls around it that tell
// whose move it is.
struct BoardView {
    // The count each row shows, rows 1 to 3; none while its row is not drawn.
    std::array<std::optional<std::int32_t>, 3> rows;
    QStringList texts;    // the board's other texts in reading order, but the prompt
    QString prompt;       // the prompt to the player to move; empty while none shows
    int textRevision = 0; // grows whenever a text is drawn or taken away
    QString mode;         // who plays; empty while the label is hidden
    QString turn;         // whose turn it is; empty while hidden
    int chosenRow = 0;    // the row whose button is marked, 0 for none
    QString moveButton;   // the move button's caption while it shows
    bool moveButtonFocused = false;
    QString moveButtonHeard; // its caption as the focus came to it
    bool computerToMove = false;

    bool operator==(const BoardView &) const = default;
};

// The one place that reads the window for it: the game record and the
// board's model.
BoardView viewOf(const TForm1 &form);

// What appeared from before to after, said as one utterance; empty when
// nothing appeared. The news comes first, where a braille line shows it
// whole: a result, a refusal, rows erased. A move of the computer is told in
// words, the row and the number taken, then the counts. The move button's
// caption is left to the screen reader while the focus is on the button and
// the reader says it: when the focus has just come to it, or, from Qt 6.8, as
// its caption changes. Needs the window readied by makeAccessible.
QString spokenChange(const BoardView &before, const BoardView &after);

// Says what each handler of the window made appear.
class BoardSpeech {
public:
    explicit BoardSpeech(const TForm1 &form);

    // Once a handler has run to its end and the focus has gone where it
    // goes: what to say, or none. A game that has just started (gameStarted,
    // and its rows drawn) is told whole, its counts, who plays, whose move it
    // is and the prompt, also when they read as before; what the board
    // showed already is not told again.
    QString handlerDone(bool gameStarted);

private:
    const TForm1 &m_form;
    BoardView m_view;
};
