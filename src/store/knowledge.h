#pragma once

#include "store/textlist.h"

#include <string>
#include <vector>

namespace zufra {

inline constexpr const char *kLosingTableFile = "pdsk.txt";
inline constexpr const char *kGameReportFile = "othcet.txt";
inline constexpr const char *kPositionRecordFile = "pozicia.txt";

// The initial copies that a restore writes back (458, 81 and 12 bytes on disk).
const std::vector<std::string> &InitialLosingTable();
const std::vector<std::string> &InitialGameReport();
const std::vector<std::string> &InitialPositionRecord();

// What the working lists hold before any file is read (459, 78 and 12 bytes).
const std::vector<std::string> &BuiltinLosingTable();
const std::vector<std::string> &BuiltinGameReport();
const std::vector<std::string> &BuiltinPositionRecord();

// The three working lists, wherever they are kept.
struct Knowledge {
    TextLines &LosingTable;
    TextLines &GameReport;
    TextLines &PositionRecord;
};

// Reads those of the three files in the current folder that exist, in the
// order table, report, record; a failure stops at that file.
void LoadKnowledge(Knowledge &knowledge);

// Writes the three lists to their files in the same order; a failure stops at
// that file.
void SaveKnowledge(const Knowledge &knowledge);

// Writes the initial copies to the three files, then reads the files back.
void RestoreKnowledge(Knowledge &knowledge);

} // namespace zufra
