#pragma once

// Knowledge files of a chosen length for the benchmarks: a table of numbered
// losing positions laid out as the learning step lays them out, under the
// table's heading, a report of as many lines, and the built-in record.
#include "store/knowledge.h"
#include "store/textlist.h"

#include <cstdio>
#include <string>
#include <vector>

namespace benchfiles {

// That many lines: the table's two heading lines, as every table the game
// keeps begins (its Cyrillic is read as every such table's is), then rows.
inline std::vector<std::string> tableRows(int lines)
{
    std::vector<std::string> rows(zufra::BuiltinLosingTable().begin(),
                                  zufra::BuiltinLosingTable().begin() + 2);
    rows.reserve(static_cast<std::size_t>(lines));
    for (int i = 1; i <= lines - 2; ++i)
        rows.push_back(zufra::LosingTableRow(std::to_string(i), std::to_string(i % 7),
                                             std::to_string(i % 11), std::to_string(i % 13)));
    return rows;
}

inline std::vector<std::string> reportLines(int lines)
{
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(lines));
    for (int i = 1; i <= lines; ++i)
        result.push_back("Позицию №" + std::to_string(i) + " выиграл Гюф   ");
    return result;
}

// Writes the three files into the current folder; false when one could not be.
inline bool writeKnowledgeFiles(int lines)
{
    const std::string bytes[3] = {zufra::FormatTextList(tableRows(lines)),
                                  zufra::FormatTextList(reportLines(lines)),
                                  zufra::FormatTextList(zufra::BuiltinPositionRecord())};
    for (int i = 0; i < 3; ++i) {
        std::FILE *file = std::fopen(zufra::kKnowledgeFiles[i], "wb");
        if (!file)
            return false;
        const bool ok = std::fwrite(bytes[i].data(), 1, bytes[i].size(), file) == bytes[i].size();
        if (std::fclose(file) != 0 || !ok)
            return false;
    }
    return true;
}

} // namespace benchfiles
