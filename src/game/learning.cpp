#include "game/learning.h"

#include "core/conversions.h"
#include "core/error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    StringList &record = knowledge.PositionRecord;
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

namespace {

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32)
            ++i;
        const std::size_t from = i;
        while (i < line.size() && static_cast<unsigned char>(line[i]) > 32)
            ++i;
        if (i > from)
            result.emplace_back(line.substr(from, i - from));
    }
    return result;
}

std::optional<std::int32_t> number(std::string_view text)
{
    try {
        return StrToInt(text);
    } catch (const Error &) {
        return std::nullopt;
    }
}

// A position of the table: its number and its three counts.
struct TablePosition {
    std::int32_t number;
    std::array<std::int32_t, 3> counts;
};

// The table's position with the highest number; the heading and any line
// that is not four numbers are no positions.
std::optional<TablePosition> highestPosition(const StringList &table)
{
    std::optional<TablePosition> highest;
    for (int i = 0; i < table.count(); ++i) {
        const std::vector<std::string> parts = words(table.get(i));
        if (parts.size() != 4)
            continue;
        std::array<std::optional<std::int32_t>, 4> values;
        for (std::size_t k = 0; k < 4; ++k)
            values[k] = number(parts[k]);
        if (!values[0] || !values[1] || !values[2] || !values[3])
            continue;
        if (!highest || *values[0] > highest->number)
            highest = TablePosition{*values[0], {*values[1], *values[2], *values[3]}};
    }
    return highest;
}

// A line as the report shows it: a long one cut after its first characters.
std::string shown(const std::string &line)
{
    constexpr int kShownCharacters = 40;
    std::size_t end = 0;
    for (int n = 0; n < kShownCharacters && end < line.size(); ++n) {
        ++end;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            ++end;
    }
    return end < line.size() ? line.substr(0, end) + "…" : line;
}

std::string joined(const std::array<std::int32_t, kRecordLines> &values)
{
    return IntToStr(values[1]) + ", " + IntToStr(values[2]) + ", " + IntToStr(values[3]);
}

} // namespace

std::string ReadPositionRecord(TGameState &state, const StringList &positionRecord,
                               const StringList &losingTable)
{
    std::array<std::int32_t, kRecordLines> values = kBuiltinRecordValues;
    std::array<bool, kRecordLines> read{};
    int firstBad = -1;
    for (int i = 0; i < kRecordLines; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i < positionRecord.count()) {
            if (const std::optional<std::int32_t> value = number(Trim(positionRecord.get(i)))) {
                values[k] = *value;
                read[k] = true;
            }
        }
        if (!read[k] && firstBad < 0)
            firstBad = i;
    }

    std::string report;
    if (firstBad >= 0) {
        // The last position recorded is also the table's last numbered row:
        // the numbering goes on after the highest number there, so that no
        // number is given twice, and new positions are tested against that row.
        const std::optional<TablePosition> last = highestPosition(losingTable);
        if (last) {
            values[0] = read[0] ? std::max(values[0], last->number) : last->number;
            for (std::size_t r = 1; r < kRecordLines; ++r)
                values[r] = last->counts[r - 1];
        }
        const std::string line = IntToStr(firstBad + 1);
        report = "Файл pozicia.txt испорчен: ";
        if (firstBad >= positionRecord.count())
            report += "в нем нет строки " + line + ".";
        else if (Trim(positionRecord.get(firstBad)).empty())
            report += "строка " + line + " пуста, а в ней должно быть число.";
        else
            report += "в строке " + line + " стоит «" + shown(positionRecord.get(firstBad)) +
                      "», а должно быть число.";
        report += last ? " Игра взяла последнюю позицию из таблицы проигрышных позиций: №" +
                             IntToStr(values[0]) + " (" + joined(values) + ")."
                       : " Игра взяла начальную позицию: №" + IntToStr(values[0]) + " (" +
                             joined(values) + ").";
        report += " Следующая проигрышная позиция будет записана под №" +
                  IntToStr(std::int64_t{values[0]} + 1) + ", и тогда файл будет исправлен";
    }

    state.PositionCount = values[0];
    for (int r = 1; r <= 3; ++r)
        state.LastPosition[r] = values[static_cast<std::size_t>(r)];
    return report;
}

} // namespace zufra
