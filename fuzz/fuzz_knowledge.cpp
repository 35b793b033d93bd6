// The whole knowledge path on any three files: load them, read the record,
// learn a won game's position from texts that may hold line breaks and NULs
// (as pasted), save. Nothing may crash; the loading tells truly what became of
// each file, and a NUL costs no line; the learning changes nothing after a
// load that stopped or a record that could not be read; every list equals
// what its bytes read back as; every file the save writes reads back as the
// list it was given, and a file the load did not read stays as it was.
#include "core/conversions.h"
#include "core/error.h"
#include "game/gamestate.h"
#include "game/learning.h"
#include "store/cp1251.h"
#include "store/knowledge.h"
#include "store/textlist.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zufra::FileOutcome;

constexpr auto kNames = zufra::kKnowledgeFiles;

// What stands under a file's name before the load.
enum Standing { Bytes, Nothing, Folder, Unreadable, StandingCount };

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// A scratch folder of its own for the whole run, entered for each input and
// left after it, so that libFuzzer's own relative paths keep working.
class ScratchFolder {
public:
    ScratchFolder() : m_previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // Under TMPDIR where it is set: libFuzzer ends a run without the
        // clean-up an exit handler could do, so ctest keeps these in the build.
        static const std::string folder = [] {
            const char *tmp = std::getenv("TMPDIR");
            std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                               "/zufra-fuzz-knowledge-XXXXXX";
            if (::mkdtemp(name.data()) == nullptr)
                return std::string();
            // The saves' journals go to a state folder of the run's own.
            ::setenv("XDG_STATE_HOME", (name + "-state").c_str(), 1);
            return name;
        }();
        check(m_previous >= 0 && !folder.empty() && ::chdir(folder.c_str()) == 0,
              "a scratch folder");
    }
    ~ScratchFolder()
    {
        check(::fchdir(m_previous) == 0, "back in the first folder");
        ::close(m_previous);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

private:
    int m_previous;
};

void clear(const char *name)
{
    if (::unlink(name) != 0)
        ::rmdir(name);
}

bool writeBytes(const char *name, const std::string &bytes)
{
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

// The file's bytes, or a mark for what is not a regular file.
std::string standingOf(const char *name)
{
    struct stat st = {};
    if (::lstat(name, &st) != 0)
        return "<none>";
    if (S_ISLNK(st.st_mode))
        return "<link>";
    if (S_ISDIR(st.st_mode))
        return "<folder>";
    std::string bytes;
    if (FILE *file = std::fopen(name, "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// A text as the window might hand it over: code-page characters, with the
// line breaks and NULs that a paste can bring.
std::string typed(FuzzedDataProvider &input)
{
    return zufra::Cp1251ToUtf8(input.ConsumeRandomLengthString(24));
}

std::string withoutNuls(const std::string &bytes)
{
    std::string kept;
    for (const char c : bytes)
        if (c != '\0')
            kept += c;
    return kept;
}

// The list holds lines only, and what its file would read back as.
bool readsBackAsItself(const zufra::StringList &list)
{
    for (const std::string &line : list.lines())
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return false;
    return zufra::ReadTextList(list.fileBytes()).lines() == list.lines();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ScratchFolder scratch;
    FuzzedDataProvider input(data, size);

    Standing standing[3];
    std::string bytes[3];
    for (int i = 0; i < 3; ++i) {
        standing[i] =
            static_cast<Standing>(input.ConsumeIntegralInRange<int>(0, StandingCount - 1));
        bytes[i] = input.ConsumeRandomLengthString();
        clear(kNames[i]);
        switch (standing[i]) {
        case Bytes:
            check(writeBytes(kNames[i], bytes[i]), "a file written");
            break;
        case Folder:
            check(::mkdir(kNames[i], 0755) == 0, "a folder made");
            break;
        case Unreadable:
            // It opens, even for root, but reading it fails.
            check(::symlink("/proc/self/mem", kNames[i]) == 0, "a link made");
            break;
        case Nothing:
        case StandingCount:
            break;
        }
    }

    zufra::StringList lists[3] = {zufra::StringList(zufra::BuiltinLosingTable()),
                                  zufra::StringList(zufra::BuiltinGameReport()),
                                  zufra::StringList(zufra::BuiltinPositionRecord())};
    zufra::Knowledge knowledge{lists[0], lists[1], lists[2]};
    zufra::KnowledgeOutcome outcome;
    bool stopped = false;
    try {
        zufra::LoadKnowledge(knowledge, outcome);
    } catch (const zufra::Error &) {
        stopped = true;
    }

    bool reached = true;
    for (int i = 0; i < 3; ++i) {
        const FileOutcome told = outcome.files[static_cast<std::size_t>(i)];
        if (!reached) {
            check(told == FileOutcome::NotReached, "a file after a failure not reached");
            continue;
        }
        switch (standing[i]) {
        case Bytes:
            check(told == FileOutcome::Loaded, "a file loaded");
            check(lists[i].lines() == zufra::ReadTextList(bytes[i]).lines(),
                  "a file's lines loaded");
            check(lists[i].lines() == zufra::ReadTextList(withoutNuls(bytes[i])).lines(),
                  "no line lost to a NUL");
            break;
        case Nothing:
        case Folder:
            check(told == FileOutcome::Missing, "a missing file told");
            break;
        case Unreadable:
            check(told == FileOutcome::Failed, "an unreadable file told");
            reached = false;
            break;
        case StandingCount:
            break;
        }
    }
    check(stopped == !reached && outcome.mayLearn() == reached, "loading stopped at a failure");

    // A game the computer began and lost, from counts accepted in the panel.
    zufra::TGameState state;
    zufra::SetStartupDefaults(state);
    // A record that cannot be read is told, and the counters come from the
    // table instead: only a file that could not be read stops the learning.
    zufra::ReadPositionRecord(state, lists[2], lists[0]);
    check(outcome.mayLearn() == reached, "only an unreadable file stops the learning");
    bool accepted = true;
    for (int r = 1; r <= 3; ++r) {
        state.StartTexts[r] = typed(input);
        try {
            state.StartCounts[r] = zufra::StrToInt(zufra::Trim(state.StartTexts[r]));
        } catch (const zufra::Error &) {
            accepted = false;
        }
    }
    if (input.ConsumeBool())
        state.HumanName = typed(input);
    const std::vector<std::string> before[3] = {lists[0].lines(), lists[1].lines(),
                                                lists[2].lines()};
    const std::int32_t countBefore = state.PositionCount;
    if (accepted)
        zufra::RecordLosingPosition(state, knowledge, outcome);
    if (!outcome.mayLearn())
        check(state.PositionCount == countBefore && lists[0].lines() == before[0] &&
                  lists[1].lines() == before[1] && lists[2].lines() == before[2],
              "nothing learned after a stopped load");
    for (const zufra::StringList &list : lists)
        check(readsBackAsItself(list), "a list reads back as itself");

    std::string onDisk[3];
    for (int i = 0; i < 3; ++i)
        onDisk[i] = standingOf(kNames[i]);
    bool saved = true;
    try {
        zufra::SaveKnowledge(knowledge, outcome);
    } catch (const zufra::Error &) {
        saved = false;
    }

    // The files are saved as a set: a folder in the way of any file that may
    // be saved leaves every file as it was.
    bool blocked = false;
    for (int i = 0; i < 3; ++i)
        blocked =
            blocked || (outcome.maySave(static_cast<std::size_t>(i)) && standing[i] == Folder);
    for (int i = 0; i < 3; ++i) {
        if (!outcome.maySave(static_cast<std::size_t>(i)) || blocked) {
            check(standingOf(kNames[i]) == onDisk[i], "a file not saved stays");
            continue;
        }
        const std::string written = standingOf(kNames[i]);
        check(written == zufra::FormatTextList(lists[i].lines()), "a saved file's bytes");
        check(zufra::ReadTextList(written).lines() == lists[i].lines(), "a saved file reads back");
    }
    check(saved == !blocked, "a save fails only at a folder");
    return 0;
}
