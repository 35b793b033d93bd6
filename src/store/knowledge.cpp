/*
 * Moves three lists between memory and their files, and builds the texts they start from. One
 * table pairs each file name with its list and its initial lines, and loading, saving and
 * restoring walk it by index. Loading first lets RecoverSet finish an interrupted save, then fills
 * the lists and records an outcome per file. Saving consults those outcomes, so loading has to
 * come first, and hands the bytes to SaveSet as one set.
 */
#include "store/knowledge.h"

#include "core/error.h"

#include <array>

namespace zufra {

namespace {

std::string blanks(std::size_t count)
{
    return std::string(count, ' ');
}

// lastRowEnd goes after row 8 alone: "" gives the initial copy, " " the built-in one.
std::vector<std::string> losingTable(const char *lastRowEnd)
{
    return {
        blanks(4) + "Проигрышные позиции в игре",
        blanks(2) + "№№" + blanks(10) + "1 ряд" + blanks(5) + "2 ряд" + blanks(5) + "3 ряд" + " ",
        LosingTableRow("1", "0", "1", "1"),
        LosingTableRow("2", "0", "2", "2"),
        LosingTableRow("3", "1", "2", "3"),
        LosingTableRow("4", "0", "3", "3"),
        LosingTableRow("5", "0", "4", "4"),
        LosingTableRow("6", "1", "4", "5"),
        LosingTableRow("7", "0", "5", "5"),
        LosingTableRow("8", "2", "4", "6") + lastRowEnd,
    };
}

std::vector<std::string> gameReport(const char *lastLineEnd)
{
    return {
        "Позиция №6 проиграна Шэму",
        "Позиция №7 проиграна Гюфу",
        std::string("Позицию №8 выиграл Тоу") + lastLineEnd,
    };
}

struct KnowledgeFile {
    const char *name;
    StringList &(*list)(const Knowledge &);
    const std::vector<std::string> &(*initial)();
};

// The order has to stay that of kKnowledgeFiles, since one index i serves kFiles, SetBytes and
// outcome.files alike. The lambdas can return a changeable list from a const Knowledge because its
// members are references.
const std::array<KnowledgeFile, 3> kFiles = {{
    {kKnowledgeFiles[0], [](const Knowledge &k) -> StringList & { return k.LosingTable; },
     &InitialLosingTable},
    {kKnowledgeFiles[1], [](const Knowledge &k) -> StringList & { return k.GameReport; },
     &InitialGameReport},
    {kKnowledgeFiles[2], [](const Knowledge &k) -> StringList & { return k.PositionRecord; },
     &InitialPositionRecord},
}};

} // namespace

// The gaps are fixed and nothing is padded: with one-character values a row has 3+1+16+1+12+1+11+1
// = 46 characters, while number "10" pushes the three counts one column right.
std::string LosingTableRow(std::string_view number, std::string_view row1, std::string_view row2,
                           std::string_view row3)
{
    std::string row = blanks(3);
    row.append(number).append(blanks(16)).append(row1).append(blanks(12));
    row.append(row2).append(blanks(11)).append(row3);
    return row;
}

const std::vector<std::string> &InitialLosingTable()
{
    static const std::vector<std::string> lines = losingTable("");
    return lines;
}

const std::vector<std::string> &InitialGameReport()
{
    static const std::vector<std::string> lines = gameReport("   ");
    return lines;
}

const std::vector<std::string> &InitialPositionRecord()
{
    static const std::vector<std::string> lines = {"8", "2", "4", "6"};
    return lines;
}

// The built-in lists differ from the initial copies by one blank and by three.
const std::vector<std::string> &BuiltinLosingTable()
{
    static const std::vector<std::string> lines = losingTable(" ");
    return lines;
}

const std::vector<std::string> &BuiltinGameReport()
{
    static const std::vector<std::string> lines = gameReport("");
    return lines;
}

const std::vector<std::string> &BuiltinPositionRecord()
{
    return InitialPositionRecord();
}

void LoadKnowledge(Knowledge &knowledge, KnowledgeOutcome &outcome, std::string *notice)
{
    // Reset before anything can throw, so files after a failure read as NotReached, not as an
    // earlier load left them.
    outcome = {};
    const SetRecovery recovery = RecoverSet();
    if (notice != nullptr)
        *notice = NoticeText(recovery);
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        const KnowledgeFile &file = kFiles[i];
        // Asked before FileExists: journal bytes are newer than the file, and count as Loaded even
        // where the file is gone.
        if (recovery.unapplied[i]) {
            file.list(knowledge).assignFromFile(*recovery.unapplied[i]);
        } else if (!FileExists(file.name)) {
            outcome.files[i] = FileOutcome::Missing;
            continue;
        } else {
            try {
                LoadFromFile(file.list(knowledge), file.name);
            } catch (const Error &) {
                // The loop's end is skipped by the rethrow, so Failed is set here.
                outcome.files[i] = FileOutcome::Failed;
                throw;
            }
        }
        outcome.files[i] = FileOutcome::Loaded;
    }
}

// When loading throws, the outcome is lost with the exception; a caller that needs it passes its
// own.
KnowledgeOutcome LoadKnowledge(Knowledge &knowledge)
{
    KnowledgeOutcome outcome;
    LoadKnowledge(knowledge, outcome);
    return outcome;
}

void SaveKnowledge(const Knowledge &knowledge, const KnowledgeOutcome &outcome, SaveKind kind)
{
    SetBytes files;
    // With Loaded, Failed, NotReached only files[0] gets bytes; the other two stay empty and their
    // files untouched.
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        if (outcome.maySave(i))
            files[i] = kFiles[i].list(knowledge).fileBytes();
    SaveSet(files, kind);
}

void SaveKnowledge(const Knowledge &knowledge)
{
    SaveKnowledge(knowledge, KnowledgeOutcome::allLoaded());
}

void WriteInitialKnowledge()
{
    SetBytes files;
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        files[i] = FormatTextList(kFiles[i].initial());
    SaveSet(files, SaveKind::Final);
}

void RestoreKnowledge(Knowledge &knowledge, KnowledgeOutcome &outcome)
{
    // If this throws, lists and outcome are still as they were.
    WriteInitialKnowledge();
    LoadKnowledge(knowledge, outcome);
}

} // namespace zufra
