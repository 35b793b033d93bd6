#pragma once

#include <QString>
#include <QStringList>

class Announcer;
class TForm1;

// What a player sees of the game, as a listener needs to hear it: the board's
// texts and the controls around it that tell whose move it is.
struct BoardView {
    QStringList board;     // the board's texts in reading order, a row's count as "1 ряд: 4"
    int boardRevision = 0; // grows whenever a text is drawn or taken away
    QString mode;          // who plays; empty while the label is hidden
    QString turn;          // whose turn it is; empty while hidden
    int chosenRow = 0;     // the row whose button is marked, 0 for none
    QString moveButton;    // the move button's caption while it shows
    bool computerToMove = false;

    bool operator==(const BoardView &) const = default;
};

// The one place that reads the window for it.
BoardView viewOf(const TForm1 &form);

// What appeared from before to after, said as one utterance; empty when
// nothing appeared. A move of the computer is told in words: the row and the
// number taken, then the counts.
QString spokenChange(const BoardView &before, const BoardView &after);

// Says what each handler of the window made appear, once the handler is done.
void speakBoardChanges(TForm1 &form, Announcer &announcer);
