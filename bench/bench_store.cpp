// Loading and saving a knowledge list of 100,000 table rows, next to reading
// and writing the same bytes raw, to show what the conversion and the safe
// replacement of the file cost.
#include "knowledgefiles.h"
#include "store/textlist.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 100000;

// One folder for the whole run, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zufra-bench-XXXXXX");
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        m_rows = zufra::StringList(benchfiles::tableRows(kLines));
        m_bytes = zufra::FormatTextList(m_rows.lines());
        std::FILE *file = std::fopen(path("pdsk.txt").c_str(), "wb");
        std::fwrite(m_bytes.data(), 1, m_bytes.size(), file);
        std::fclose(file);
    }
    ~Scratch() { std::filesystem::remove_all(m_folder); }

    std::string path(const char *name) const { return (m_folder / name).string(); }
    const zufra::StringList &rows() const { return m_rows; }
    const std::string &bytes() const { return m_bytes; }

private:
    std::filesystem::path m_folder;
    zufra::StringList m_rows;
    std::string m_bytes;
};

const Scratch &scratch()
{
    static const Scratch instance;
    return instance;
}

void BM_LoadFromFile(benchmark::State &state)
{
    const auto name = scratch().path("pdsk.txt");
    zufra::StringList list;
    for (auto _ : state) {
        zufra::LoadFromFile(list, name);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(scratch().bytes().size()));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State &state)
{
    const auto name = scratch().path("pdsk.txt");
    std::string buffer(scratch().bytes().size(), '\0');
    for (auto _ : state) {
        std::FILE *file = std::fopen(name.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(buffer.size()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State &state)
{
    const auto name = scratch().path("saved.txt");
    for (auto _ : state)
        zufra::SaveToFile(scratch().rows(), name);
    state.SetBytesProcessed(state.iterations() * std::int64_t(scratch().bytes().size()));
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// fsync: true adds what SaveToFile must do before its rename, so that the
// two can be set side by side.
void BM_RawWrite(benchmark::State &state)
{
    const bool sync = state.range(0) != 0;
    const auto name = scratch().path("raw.txt");
    const auto &bytes = scratch().bytes();
    for (auto _ : state) {
        std::FILE *file = std::fopen(name.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
        if (sync) {
            std::fflush(file);
            ::fsync(::fileno(file));
        }
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_RawWrite)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
