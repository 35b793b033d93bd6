// The store at 100,000 lines a list, next to the disk's own cost: loading a
// table, saving it, and the close's save of the three files (a table and a
// report of 100,000 lines each, unchanged since they were loaded) against a
// plain write of the same bytes with fsync, which any save that keeps the
// files safe must pay.
#include "knowledgefiles.h"
#include "store/knowledge.h"
#include "store/textlist.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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

void BM_SaveToFile(benchmark::State &state)
{
    scratch();
    zufra::StringList list;
    zufra::LoadFromFile(list, zufra::kLosingTableFile);
    for (auto _ : state)
        zufra::SaveToFile(list, "saved.txt");
    state.SetBytesProcessed(state.iterations() * std::int64_t(scratch().bytes()[0].size()));
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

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

} // namespace
