#include "cipher/BlockScrambler.h"
#include "cipher/KeyDerivation.h"

#include "tests/support/ReferenceScrambler.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace vellora {
namespace {

// One block after another from one stream, as a file job runs them.
template <typename BlockOperation> void RunBlocks(benchmark::State& state, BlockOperation operation)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> input(size, 0x5A);
    std::vector<std::uint8_t> output(size);
    RandomStream stream;
    stream.Seed(0x2468ACE0u);
    for (auto _ : state) {
        operation(stream, input, output);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_ReferenceScrambleBlock(benchmark::State& state)
{
    RunBlocks(state, ReferenceScrambleBlock);
}

void BM_ScrambleBlock(benchmark::State& state)
{
    RunBlocks(state, ScrambleBlock);
}

// Each engine on its own; BM_ScrambleBlock takes the one that VELLORA_ENGINE forces, else the
// fastest that runs the size here. An engine that this processor lacks reports so instead of a
// figure.
void BM_EngineScrambleBlock(benchmark::State& state, SlotEngine engine)
{
    if (!EngineRuns(engine, static_cast<std::size_t>(state.range(0)))) {
        state.SkipWithError("this processor does not run the engine");
        return;
    }
    RunBlocks(
        state, [engine](RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
            ScrambleBlockWith(engine, stream, input, output);
        });
}

void BM_ReferenceUnscrambleBlock(benchmark::State& state)
{
    RunBlocks(state, ReferenceUnscrambleBlock);
}

void BM_UnscrambleBlock(benchmark::State& state)
{
    RunBlocks(state, UnscrambleBlock);
}

BENCHMARK(BM_ReferenceScrambleBlock)->Arg(4096)->Arg(4000)->Arg(32768);
BENCHMARK(BM_ScrambleBlock)->Arg(4096)->Arg(4000)->Arg(32768)->Arg(64);
BENCHMARK_CAPTURE(BM_EngineScrambleBlock, Portable, SlotEngine::Portable)->Arg(4096)->Arg(32768);
BENCHMARK_CAPTURE(BM_EngineScrambleBlock, Avx2, SlotEngine::Avx2)->Arg(4096)->Arg(32768);
BENCHMARK_CAPTURE(BM_EngineScrambleBlock, Avx512, SlotEngine::Avx512)->Arg(4096);
BENCHMARK(BM_ReferenceUnscrambleBlock)->Arg(4096);
BENCHMARK(BM_UnscrambleBlock)->Arg(4096);

// 50 password bytes from 0x80 to 0xFF, each asking for over four thousand million draws and taking
// one precomputed jump instead, so that every byte costs the same: byte i is
// 0x80 + (i * stride) % 128, so stride 0 gives fifty 0x80 bytes and stride 37 many different ones.
void BM_DeriveKeyStateHighBytes(benchmark::State& state)
{
    std::string password;
    for (std::int64_t i = 0; i < 50; ++i) {
        password += static_cast<char>(0x80 + (i * state.range(0)) % 0x80);
    }
    RandomStream stream;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeriveKeyState(stream, 0x7A3C5E19u, password));
    }
}

BENCHMARK(BM_DeriveKeyStateHighBytes)->ArgName("stride")->Arg(0)->Arg(37)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vellora
