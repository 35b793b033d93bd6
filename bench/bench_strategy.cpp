#include "game/strategy.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Positions a game can reach (counts up to 1023, the strategy's ten digits),
// cycled so that the compiler cannot fold the call.
std::vector<zufra::RowCounts> positions()
{
    std::mt19937 random(1251);
    std::uniform_int_distribution<std::int32_t> count(0, 1023);
    std::vector<zufra::RowCounts> list(4096);
    for (auto &counts : list)
        for (int row = 1; row <= 3; ++row)
            counts[row] = count(random);
    return list;
}

void BM_ChooseComputerMove(benchmark::State &state)
{
    const auto list = positions();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zufra::ChooseComputerMove(list[next]));
        next = (next + 1) % list.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChooseComputerMove);

} // namespace
