#pragma once

#include "game/gamestate.h"
#include "store/knowledge.h"

namespace zufra {

// Appends the confirmed starting position as a new losing position when it
// passes both tests against the last position recorded before this run: a row
// of the table, the four lines of the record, a line of the report.
void RecordLosingPosition(TGameState &state, Knowledge &knowledge);

// As above, but only in a run whose lists may all be written back: where
// loading stopped, a list that could not be read is not saved, so a position
// recorded in the others could not be kept consistently.
void RecordLosingPosition(TGameState &state, Knowledge &knowledge, const KnowledgeOutcome &outcome);

// Takes PositionCount and LastPosition from the four lines of the record.
void ReadPositionRecord(TGameState &state, const TextLines &positionRecord);

} // namespace zufra
