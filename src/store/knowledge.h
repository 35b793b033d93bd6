#pragma once

#include "store/fileset.h"
#include "store/textlist.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zufra {

inline constexpr const char *kLosingTableFile = "pdsk.txt";
inline constexpr const char *kGameReportFile = "othcet.txt";
inline constexpr const char *kPositionRecordFile = "pozicia.txt";

// The three files, in the one order in which every operation visits them and
// KnowledgeOutcome tells of them.
inline constexpr std::array<const char *, 3> kKnowledgeFiles{kLosingTableFile, kGameReportFile,
                                                             kPositionRecordFile};

// A row of the losing table: the position's number and the three counts, as
// typed, in their columns.
std::string LosingTableRow(std::string_view number, std::string_view row1, std::string_view row2,
                           std::string_view row3);

// The initial copies that a restore writes back (458, 81 and 12 bytes on disk).
const std::vector<std::string> &InitialLosingTable();
const std::vector<std::string> &InitialGameReport();
const std::vector<std::string> &InitialPositionRecord();

// What the working lists hold before any file is read (459, 78 and 12 bytes).
const std::vector<std::string> &BuiltinLosingTable();
const std::vector<std::string> &BuiltinGameReport();
const std::vector<std::string> &BuiltinPositionRecord();

// The three working lists, which their owner lends to the store and the learning.
struct Knowledge {
    StringList &LosingTable;
    StringList &GameReport;
    StringList &PositionRecord;
};

// What became of one knowledge file when it was loaded.
enum class FileOutcome {
    NotReached, // loading never came to it (it stopped earlier, or never ran)
    Loaded,     // its list holds what the file held
    Missing,    // there was no file; its list keeps what it held
    Failed,     // the file exists but could not be read; its list keeps what it held
};

// What became of the three files, in the order table, report, record. This is
// the one place that says which lists may be written back, a list whose file
// was never read must not replace that file, and whether the run may learn.
// Before any loading nothing may be saved.
struct KnowledgeOutcome {
    std::array<FileOutcome, 3> files{FileOutcome::NotReached, FileOutcome::NotReached,
                                     FileOutcome::NotReached};

    // Its list holds what the file held, or there was no file to lose.
    bool maySave(std::size_t file) const
    {
        return files[file] == FileOutcome::Loaded || files[file] == FileOutcome::Missing;
    }
    // Loading went through and the record could be read. Where it did not, a
    // position learned could not be kept with the others, or would take a
    // number the table already holds.
    bool mayLearn() const
    {
        for (const FileOutcome file : files)
            if (file != FileOutcome::Loaded && file != FileOutcome::Missing)
                return false;
        return true;
    }

    // As if all three files had been read.
    static KnowledgeOutcome allLoaded()
    {
        return {{FileOutcome::Loaded, FileOutcome::Loaded, FileOutcome::Loaded}};
    }

    bool operator==(const KnowledgeOutcome &) const = default;
};

// Reads those of the three files in the current folder that exist, in the
// order table, report, record, and tells in outcome what became of each. A
// file that exists but cannot be read, or is too big to hold, stops loading
// there: it is Failed, those after it NotReached, and the Error is thrown. A
// save that a kill or a power cut stopped is finished first (RecoverSet);
// where a file cannot be finished now, its list is read from the journal.
// notice, when given, gets what the start is to tell once of that (NoticeText),
// or nothing.
void LoadKnowledge(Knowledge &knowledge, KnowledgeOutcome &outcome, std::string *notice = nullptr);
KnowledgeOutcome LoadKnowledge(Knowledge &knowledge);

// Writes the lists that outcome allows to their files as one set (SaveSet):
// a file that cannot be written leaves all three as they were. Without an
// outcome all three are written.
void SaveKnowledge(const Knowledge &knowledge, const KnowledgeOutcome &outcome,
                   SaveKind kind = SaveKind::Final);
void SaveKnowledge(const Knowledge &knowledge);

// Writes the initial copies to the three files, then reads the files back.
// Only the reading back changes outcome, as LoadKnowledge does; a file that
// cannot be written leaves it as it was. The writing is one set (SaveSet):
// the three files are all the initial copies or all as they were.
void RestoreKnowledge(Knowledge &knowledge, KnowledgeOutcome &outcome);
// The writing half of RestoreKnowledge alone.
void WriteInitialKnowledge();

} // namespace zufra
