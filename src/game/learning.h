#pragma once

#include "game/gamestate.h"
#include "store/knowledge.h"

#include <string>

namespace zufra {

// Appends the confirmed starting position as a new losing position when it
// passes both tests against the last position recorded before this run: a row
// of the table, the four lines of the record, a line of the report.
void RecordLosingPosition(TGameState &state, Knowledge &knowledge);

// As above, but only in a run that may learn (KnowledgeOutcome::mayLearn):
// where loading stopped, a list that could not be read is not saved, so a
// position recorded in the others could not be kept consistently.
void RecordLosingPosition(TGameState &state, Knowledge &knowledge, const KnowledgeOutcome &outcome);

// Takes PositionCount and LastPosition from the four lines of the record.
// Where a line is missing or holds no number, the record is damaged: the
// position with the highest number in the table gives the number and the
// counts, so that the next position learned takes the next free number (the
// built-in record's values where the table holds no position). Returns what
// start-up tells the player then, which file, which line and what the game
// does now, without the full stop that the failure box adds; empty when the
// record was read whole.
std::string ReadPositionRecord(TGameState &state, const StringList &positionRecord,
                               const StringList &losingTable);

} // namespace zufra
