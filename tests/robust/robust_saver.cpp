// Saves the three knowledge lists in the given folder over and over, the two
// versions in turn, through the store's own SaveKnowledge, until it is
// killed: a learned position's save and an end's save in turn. Prints "ready" once it is about to
// start, and "saved" after each whole save, so that the test knows which save a kill cut short.
#include "savecontents.h"

#include "store/knowledge.h"
#include "store/textlist.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: robust_saver FOLDER\n");
        return 2;
    }
    zufra::StringList lists[2][robust::kFileCount];
    for (int version = 0; version < 2; ++version)
        for (int file = 0; file < robust::kFileCount; ++file)
            lists[version][file].assign(robust::savedLines(file, version));
    const zufra::Knowledge versions[2] = {
        {lists[0][0], lists[0][1], lists[0][2]},
        {lists[1][0], lists[1][1], lists[1][2]},
    };

    std::puts("ready");
    std::fflush(stdout);
    // The new version first, so that even a kill after one whole save shows it.
    for (unsigned round = 1;; ++round) {
        zufra::SaveKnowledge(versions[round % 2], zufra::KnowledgeOutcome::allLoaded(),
                             round % 2 == 1 ? zufra::SaveKind::Learned : zufra::SaveKind::Final);
        std::puts("saved");
        std::fflush(stdout);
    }
}
