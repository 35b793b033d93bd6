// The store next to the disk's own cost: loading a table of 100,000 lines;
// the close's save of the three files (a table and a report of 100,000 lines
// each, unchanged since they were loaded) against a plain write of the same
// bytes with fsync; the start's load of a 1,000,000-line table against a raw
// read of the same bytes; and the learned position's save and the close's
// against their floor, the cheapest write that survives a power cut: the same
// bytes written and flushed, renamed into place, and the folder flushed.
#include "knowledgefiles.h"
#include "store/knowledge.h"
#include "store/textlist.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 100000;

// One folder for the whole run, the working folder while it lasts, holding
// the three knowledge files; removed at the end.
class Scratch {
public:
    Scratch()
    {
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "zufra-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_folder = pattern;
        std::filesystem::current_path(m_folder);
        if (!benchfiles::writeKnowledgeFiles(kLines))
            std::abort();
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = readAll(zufra::kKnowledgeFiles[i]);
    }
    ~Scratch()
    {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    const std::array<std::string, 3> &bytes() const { return m_bytes; }
    std::int64_t size() const
    {
        return std::int64_t(m_bytes[0].size() + m_bytes[1].size() + m_bytes[2].size());
    }

    static std::string readAll(const char *name)
    {
        std::string bytes;
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        if (fd >= 0)
            ::close(fd);
        return bytes;
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
    std::array<std::string, 3> m_bytes;
};

const Scratch &scratch()
{
    static const Scratch instance;
    return instance;
}

void BM_LoadFromFile(benchmark::State &state)
{
    scratch();
    zufra::StringList list;
    for (auto _ : state) {
        zufra::LoadFromFile(list, zufra::kLosingTableFile);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(scratch().bytes()[0].size()));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

// The same into a new list each time, as at start-up, and its lines freed:
// each line's room is made anew.
void BM_LoadFromFileFresh(benchmark::State &state)
{
    scratch();
    for (auto _ : state) {
        zufra::StringList list;
        zufra::LoadFromFile(list, zufra::kLosingTableFile);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(scratch().bytes()[0].size()));
}
BENCHMARK(BM_LoadFromFileFresh)->Unit(benchmark::kMillisecond);

// The close of a run whose lists were never shown: the three lists as
// loaded, written back as a set.
void BM_SaveKnowledge(benchmark::State &state)
{
    const Scratch &files = scratch();
    zufra::StringList lists[3];
    zufra::Knowledge knowledge{lists[0], lists[1], lists[2]};
    const zufra::KnowledgeOutcome outcome = zufra::LoadKnowledge(knowledge);
    for (auto _ : state)
        zufra::SaveKnowledge(knowledge, outcome);
    for (std::size_t i = 0; i < 3; ++i)
        if (Scratch::readAll(zufra::kKnowledgeFiles[i]) != files.bytes()[i])
            state.SkipWithError("a file was not written back as loaded");
    state.SetBytesProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_SaveKnowledge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes written plainly over the same files, each flushed to disk.
void BM_RawWriteFsync(benchmark::State &state)
{
    const Scratch &files = scratch();
    for (auto _ : state) {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string &bytes = files.bytes()[i];
            const int fd =
                ::open(zufra::kKnowledgeFiles[i], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
            ::fsync(fd);
            ::close(fd);
        }
    }
    state.SetBytesProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_RawWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of its own for each size: a table and a report of that many lines
// (the report a tenth as long from 1,000,000 lines on) and the built-in record,
// with a state folder beside it for the journals, as the player's own.
class SizedFolder {
public:
    explicit SizedFolder(int lines)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zufra-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_folder = pattern;
        std::filesystem::create_directory(m_folder / "game");
        ::setenv("XDG_STATE_HOME", (m_folder / "state").c_str(), 1);
        const std::string bytes[3] = {
            zufra::FormatTextList(benchfiles::tableRows(lines)),
            zufra::FormatTextList(benchfiles::reportLines(lines >= 1000000 ? lines / 10 : lines)),
            zufra::FormatTextList(zufra::BuiltinPositionRecord())};
        for (std::size_t i = 0; i < 3; ++i) {
            std::FILE *file =
                std::fopen((m_folder / "game" / zufra::kKnowledgeFiles[i]).c_str(), "wb");
            if (file == nullptr ||
                std::fwrite(bytes[i].data(), 1, bytes[i].size(), file) != bytes[i].size())
                std::abort();
            std::fclose(file);
            m_bytes += bytes[i];
        }
    }
    ~SizedFolder() { std::filesystem::remove_all(m_folder); }

    // Enters the game folder for one benchmark, and leaves it after.
    class Inside {
    public:
        explicit Inside(const SizedFolder &folder) : m_previous(std::filesystem::current_path())
        {
            ::setenv("XDG_STATE_HOME", (folder.m_folder / "state").c_str(), 1);
            std::filesystem::current_path(folder.m_folder / "game");
        }
        ~Inside() { std::filesystem::current_path(m_previous); }

    private:
        std::filesystem::path m_previous;
    };

    // The three files' bytes, one after another.
    const std::string &bytes() const { return m_bytes; }

    static const SizedFolder &of(int lines)
    {
        static std::map<int, std::unique_ptr<SizedFolder>> folders;
        auto &folder = folders[lines];
        if (!folder)
            folder = std::make_unique<SizedFolder>(lines);
        return *folder;
    }

private:
    std::filesystem::path m_folder;
    std::string m_bytes;
};

// The start's part of the store: the three files read into new lists. The
// lists are freed outside the timing, as the start keeps them.
void BM_Load(benchmark::State &state)
{
    const SizedFolder &folder = SizedFolder::of(int(state.range(0)));
    const SizedFolder::Inside inside(folder);
    for (auto _ : state) {
        auto lists = std::make_unique<std::array<zufra::StringList, 3>>();
        zufra::Knowledge knowledge{(*lists)[0], (*lists)[1], (*lists)[2]};
        benchmark::DoNotOptimize(zufra::LoadKnowledge(knowledge));
        state.PauseTiming();
        lists.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(folder.bytes().size()));
}
BENCHMARK(BM_Load)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes read raw: each file opened, read whole into a buffer sized
// once, closed. The buffer is a list's own kind of room, taken and given back
// as the load's are, so that both pay alike for memory that is new to them.
void BM_RawRead(benchmark::State &state)
{
    const SizedFolder &folder = SizedFolder::of(int(state.range(0)));
    const SizedFolder::Inside inside(folder);
    for (auto _ : state) {
        for (const char *name : zufra::kKnowledgeFiles) {
            const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
            const auto size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
            auto room = std::make_unique<zufra::ListText>();
            room->resizeForOverwrite(size);
            benchmark::DoNotOptimize(::pread(fd, room->data(), size, 0));
            ::close(fd);
            state.PauseTiming();
            room.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(folder.bytes().size()));
}
BENCHMARK(BM_RawRead)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save of the kind asked for after a position is learned: the table and
// the report one line longer, the record's number new, as every such save
// finds them.
void save(benchmark::State &state, zufra::SaveKind kind)
{
    const SizedFolder &folder = SizedFolder::of(int(state.range(0)));
    const SizedFolder::Inside inside(folder);
    zufra::StringList lists[3];
    zufra::Knowledge knowledge{lists[0], lists[1], lists[2]};
    const zufra::KnowledgeOutcome outcome = zufra::LoadKnowledge(knowledge);
    int number = 9;
    for (auto _ : state) {
        const std::string text = std::to_string(++number);
        lists[0].add(zufra::LosingTableRow(text, "0", "6", "6"));
        lists[1].add("Позицию №" + text + " выиграл Гюф   ");
        lists[2].put(0, text);
        zufra::SaveKnowledge(knowledge, outcome, kind);
    }
    zufra::SaveKnowledge(knowledge, outcome, zufra::SaveKind::Final);
    state.SetBytesProcessed(state.iterations() * std::int64_t(folder.bytes().size()));
}

// The save right after a position is learned.
void BM_LearnedSave(benchmark::State &state)
{
    save(state, zufra::SaveKind::Learned);
}
BENCHMARK(BM_LearnedSave)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The close's save.
void BM_CloseSave(benchmark::State &state)
{
    save(state, zufra::SaveKind::Final);
}
BENCHMARK(BM_CloseSave)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the three files' bytes written to one new file and flushed,
// renamed into place, and the folder flushed.
void BM_SaveFloor(benchmark::State &state)
{
    const SizedFolder &folder = SizedFolder::of(int(state.range(0)));
    const SizedFolder::Inside inside(folder);
    const std::string &bytes = folder.bytes();
    for (auto _ : state) {
        const int fd = ::open("floor.new", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename("floor.new", "floor");
        const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
    ::unlink("floor");
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_SaveFloor)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
