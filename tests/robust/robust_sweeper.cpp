// One save of the knowledge files, as the program makes it, for a test that
// fails or kills it at one system call: it loads the folder as a start does,
// then makes the save of the kind asked for, between two chdir(".") calls
// that tell the test where the save's own calls begin and end. It prints
// "saved" or "failed: <the message the program would show>".
//
//   robust_sweeper FOLDER learn    a position learned (0, 6, 6), then its save
//   robust_sweeper FOLDER close    a line typed into the report, then the close's save
//   robust_sweeper FOLDER restore  the restore of the initial lists
//   robust_sweeper FOLDER start    only the start: "loaded", "notice: <text>" or
//                                  "load failed: <message>"
#include "core/error.h"
#include "game/gamestate.h"
#include "game/learning.h"
#include "store/knowledge.h"
#include "store/textlist.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: robust_sweeper FOLDER learn|close|restore\n");
        return 2;
    }
    const std::string kind = argv[2];
    // The built-in lists, as the program holds them before any file is read.
    zufra::StringList lists[3] = {zufra::StringList(zufra::BuiltinLosingTable()),
                                  zufra::StringList(zufra::BuiltinGameReport()),
                                  zufra::StringList(zufra::BuiltinPositionRecord())};
    zufra::Knowledge knowledge{lists[0], lists[1], lists[2]};
    zufra::KnowledgeOutcome outcome;
    zufra::TGameState state;
    zufra::SetStartupDefaults(state);
    std::string notice;
    try {
        zufra::LoadKnowledge(knowledge, outcome, &notice);
        if (const std::string damage = zufra::ReadPositionRecord(state, lists[2], lists[0]);
            !damage.empty()) {
            std::printf("load failed: %s\n", damage.c_str());
            return 3;
        }
    } catch (const zufra::Error &error) {
        std::printf("load failed: %s\n", error.what());
        return 3;
    }
    if (kind == "start") {
        std::printf("%s\n", notice.empty() ? "loaded" : ("notice: " + notice).c_str());
        return 0;
    }
    if (!notice.empty())
        std::printf("notice: %s\n", notice.c_str());
    if (kind == "learn") {
        state.StartCounts = {0, 6, 6};
        state.StartTexts = {"0", "6", "6"};
        zufra::RecordLosingPosition(state, knowledge, outcome);
    } else if (kind == "close") {
        lists[1].add("заметка");
    } else if (kind != "restore") {
        return 2;
    }

    std::string result = "saved";
    (void)::chdir(".");
    try {
        if (kind == "restore")
            zufra::RestoreKnowledge(knowledge, outcome);
        else
            zufra::SaveKnowledge(knowledge, outcome,
                                 kind == "learn" ? zufra::SaveKind::Learned
                                                 : zufra::SaveKind::Final);
    } catch (const zufra::Error &error) {
        result = std::string("failed: ") + error.what();
    }
    (void)::chdir(".");
    std::printf("%s\n", result.c_str());
    return 0;
}
