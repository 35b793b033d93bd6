#include "game/learning.h"

#include "core/conversions.h"
#include "core/error.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zufra {

namespace {

constexpr int kRecordLines = 4;

// What each record line falls back to when it is missing or unreadable: the
// built-in record "8", "2", "4", "6".
constexpr std::array<std::int32_t, kRecordLines> kBuiltinRecordValues{8, 2, 4, 6};

std::string ReportLine(const TGameState &state)
{
    return "Позицию №" + state.PositionText + " выиграл " + state.HumanName;
}

bool PassesTests(const TGameState &state)
{
    // Three int32 counts can overflow a 32-bit sum.
    std::int64_t startSum = 0;
    std::int64_t lastSum = 0;
    for (int r = 1; r <= 3; ++r) {
        startSum += state.StartCounts[r];
        lastSum += state.LastPosition[r];
    }
    if (startSum < lastSum)
        return false;
    for (int r = 1; r <= 3; ++r)
        if (state.StartCounts[r] > state.LastPosition[r])
            return true;
    return false;
}

} // namespace

void RecordLosingPosition(TGameState &state, Knowledge &knowledge)
{
    if (!PassesTests(state))
        return;

    // Wraps at the top of the range as two's complement, without overflow.
    state.PositionCount =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(state.PositionCount) + 1u);
    state.PositionText = IntToStr(state.PositionCount);

    knowledge.LosingTable.add(LosingTableRow(state.PositionText, state.StartTexts[1],
                                             state.StartTexts[2], state.StartTexts[3]));

    // An edited or cut-short record is padded, so that lines 0..3 exist to be
    // replaced; lines beyond them are the user's and stay.
    TextLines &record = knowledge.PositionRecord;
    while (record.count() < kRecordLines)
        record.add(std::string());
    record.put(0, state.PositionText);
    for (int r = 1; r <= 3; ++r)
        record.put(r, state.StartTexts[r]);

    knowledge.GameReport.add(ReportLine(state));
}

void RecordLosingPosition(TGameState &state, Knowledge &knowledge, const KnowledgeOutcome &outcome)
{
    if (outcome.mayLearn())
        RecordLosingPosition(state, knowledge);
}

void ReadPositionRecord(TGameState &state, const TextLines &positionRecord,
                        KnowledgeOutcome &outcome)
{
    std::array<std::int32_t, kRecordLines> values = kBuiltinRecordValues;
    std::optional<std::string> firstRefused;
    for (int i = 0; i < kRecordLines; ++i) {
        const std::string line = i < positionRecord.count() ? positionRecord.get(i) : std::string();
        try {
            values[static_cast<std::size_t>(i)] = StrToInt(Trim(line));
        } catch (const Error &) {
            if (!firstRefused)
                firstRefused = line;
        }
    }

    state.PositionCount = values[0];
    for (int r = 1; r <= 3; ++r)
        state.LastPosition[r] = values[static_cast<std::size_t>(r)];

    // Reported only now, so that every readable line has been taken.
    if (firstRefused) {
        constexpr std::size_t kRecord = 2;
        if (outcome.files[kRecord] == FileOutcome::Loaded)
            outcome.files[kRecord] = FileOutcome::Refused;
        throw Error(NotAnIntegerMessage(*firstRefused));
    }
}

} // namespace zufra
