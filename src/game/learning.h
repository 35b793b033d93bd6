#pragma once

#include "game/gamestate.h"
#include "store/knowledge.h"

namespace zufra {

// Appends the confirmed starting position as a new losing position when it
// passes both tests against the last position recorded before this run: a row
// of the table, the four lines of the record, a line of the report.
void RecordLosingPosition(TGameState &state, Knowledge &knowledge);

// As above, but only in a run that may learn (KnowledgeOutcome::mayLearn):
// where loading stopped, a list that could not be read is not saved, so a
// position recorded in the others could not be kept consistently; and where
// the record could not be read, the numbering would start again at a number
// the table already holds.
void RecordLosingPosition(TGameState &state, Knowledge &knowledge, const KnowledgeOutcome &outcome);

// Takes PositionCount and LastPosition from the four lines of the record. A
// record loaded from its file whose lines cannot all be read is Refused in
// outcome, so that the run learns nothing, and the first refused line is
// thrown as the conversion's Error once every readable line is taken.
void ReadPositionRecord(TGameState &state, const TextLines &positionRecord,
                        KnowledgeOutcome &outcome);

} // namespace zufra
