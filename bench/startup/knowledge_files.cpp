// Writes knowledge files of the given number of lines into the current
// folder, for timing a start-up that loads them: knowledge_files <lines>
#include "knowledgefiles.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    return benchfiles::writeKnowledgeFiles(std::atoi(argv[1])) ? 0 : 1;
}
