#include "store/knowledge.h"

#include "core/error.h"

#include <array>

namespace zufra {

namespace {

std::string blanks(std::size_t count)
{
    return std::string(count, ' ');
}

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
    TextLines &(*list)(const Knowledge &);
    const std::vector<std::string> &(*initial)();
};

const std::array<KnowledgeFile, 3> kFiles = {{
    {kKnowledgeFiles[0], [](const Knowledge &k) -> TextLines & { return k.LosingTable; },
     &InitialLosingTable},
    {kKnowledgeFiles[1], [](const Knowledge &k) -> TextLines & { return k.GameReport; },
     &InitialGameReport},
    {kKnowledgeFiles[2], [](const Knowledge &k) -> TextLines & { return k.PositionRecord; },
     &InitialPositionRecord},
}};

} // namespace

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

void LoadKnowledge(Knowledge &knowledge, KnowledgeOutcome &outcome)
{
    outcome = {};
    // A save cut short after its new set was whole is finished first; where
    // it cannot be, the new set is read where it stands.
    const bool finished = CompletePendingSave(".");
    if (finished)
        RemoveStaleTemps({kFiles[0].name, kFiles[1].name, kFiles[2].name});
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        const KnowledgeFile &file = kFiles[i];
        const std::string source = finished ? file.name : PendingSource(file.name);
        if (!FileExists(source)) {
            outcome.files[i] = FileOutcome::Missing;
            continue;
        }
        try {
            LoadFromFile(file.list(knowledge), source);
        } catch (const Error &) {
            outcome.files[i] = FileOutcome::Failed;
            throw Error(std::string("Cannot open file ") + file.name);
        }
        outcome.files[i] = FileOutcome::Loaded;
    }
}

KnowledgeOutcome LoadKnowledge(Knowledge &knowledge)
{
    KnowledgeOutcome outcome;
    LoadKnowledge(knowledge, outcome);
    return outcome;
}

void SaveKnowledge(const Knowledge &knowledge, const KnowledgeOutcome &outcome)
{
    std::vector<FileBytes> files;
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        if (outcome.maySave(i))
            files.push_back({kFiles[i].name, kFiles[i].list(knowledge).fileBytes()});
    SaveFiles(files);
}

void SaveKnowledge(const Knowledge &knowledge)
{
    SaveKnowledge(knowledge, KnowledgeOutcome::allLoaded());
}

void WriteInitialKnowledge()
{
    std::vector<FileBytes> files;
    for (const auto &file : kFiles)
        files.push_back({file.name, FormatTextList(file.initial())});
    // The record falls back to 8: the table goes first.
    SaveFiles(files, InPlaceOrder::InOrder);
}

void RestoreKnowledge(Knowledge &knowledge, KnowledgeOutcome &outcome)
{
    WriteInitialKnowledge();
    LoadKnowledge(knowledge, outcome);
}

} // namespace zufra
