// The age core's payload in memory: the rate a 256 MiB file is encrypted to an X25519 recipient
// and decrypted again, header included, its windows of chunks on several threads, and a single
// chunk sealed, the unit the threads divide the work into. Wall-clock time, since the work is
// not all on the measuring thread.
#include "age/AgeDecryptor.h"
#include "age/AgeEncryptor.h"
#include "age/MemorySink.h"
#include "age/MemorySource.h"
#include "age/StreamChunk.h"
#include "age/X25519Identity.h"
#include "tests/support/FileTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace vellora {
namespace {

constexpr std::size_t FileSize = 256 * 1024 * 1024;

// Takes the bytes and keeps only their count, so that the benchmark measures the sealing.
class CountingSink : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> data) override { count += data.size(); }
    std::size_t count = 0;
};

void AgeEncryptInMemory(benchmark::State& state)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(FileSize);
    const X25519Identity identity = X25519Identity::Generate();
    for (auto _ : state) {
        CountingSink sink;
        AgeEncryptor encryptor(sink, WrappedFileKey::ForRecipients(std::vector { identity.Recipient() }));
        encryptor.Write(plain);
        encryptor.Finish();
        benchmark::DoNotOptimize(sink.count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}
BENCHMARK(AgeEncryptInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void AgeDecryptInMemory(benchmark::State& state)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(FileSize);
    const X25519Identity identity = X25519Identity::Generate();
    MemorySink file;
    AgeEncryptor encryptor(file, WrappedFileKey::ForRecipients(std::vector { identity.Recipient() }));
    encryptor.Write(plain);
    encryptor.Finish();
    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));
    for (auto _ : state) {
        MemorySource source(file.Bytes());
        AgeDecryptor decryptor(source, keys);
        CountingSink released;
        decryptor.WriteTo(released);
        benchmark::DoNotOptimize(released.count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}
BENCHMARK(AgeDecryptInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void StreamChunkSeal(benchmark::State& state)
{
    const Secret key = Secret::OfSize(32);
    const std::vector<std::uint8_t> plain = test::PatternBytes(StreamChunk::PlainSize);
    std::vector<std::uint8_t> sealed(StreamChunk::SealedSize);
    std::uint64_t index = 0;
    for (auto _ : state) {
        StreamChunk::Seal(key, index++, false, plain, sealed);
        benchmark::DoNotOptimize(sealed.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamChunk::PlainSize));
}
BENCHMARK(StreamChunkSeal);

} // namespace
} // namespace vellora
