// How a group of finished 4 KiB outputs is best made durable: the files are made without a name
// and written, as a batch's job does, then made durable by one of the ways below, then linked to
// their names in order, and the folder is synced once. The figure is files per second for the
// whole of it; sync_ms is the part from the first flush to the folder's sync.
//
// It runs on the disk, never in memory (a flush there costs nothing): in VELLORA_BENCH_DIR if set,
// else in $TMPDIR if that is on a disk, else in the build folder; the context at the top of the
// output names the folder and its file system. syncfs writes out everything waiting on the file
// system, other processes' writes too, so on a busy machine it pays for theirs as well.

#include "files/io/FileError.h"
#include "files/io/PosixFile.h"

#include "tests/support/FileTestSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vellora {
namespace {

constexpr std::size_t FileSize = 4096;

enum class Durability {
    // Today's job, file by file: flush, name, sync the folder.
    EachWithFolder,
    // One flush per file in turn, then the names, then one folder sync.
    FsyncInTurn,
    // The flushes spread over threads started for the group, then the names, then one folder sync.
    FsyncParallel,
    // One syncfs for the whole file system, then the names, then one folder sync.
    SyncFs,
};

std::string FileSystemName(const struct statfs& status)
{
    switch (status.f_type) {
    case EXT4_SUPER_MAGIC:
        return "ext2/3/4";
    case XFS_SUPER_MAGIC:
        return "xfs";
    case BTRFS_SUPER_MAGIC:
        return "btrfs";
    case F2FS_SUPER_MAGIC:
        return "f2fs";
    case OVERLAYFS_SUPER_MAGIC:
        return "overlayfs";
    case NFS_SUPER_MAGIC:
        return "nfs";
    case TMPFS_MAGIC:
        return "tmpfs";
    case RAMFS_MAGIC:
        return "ramfs";
    default:
        char hex[32];
        std::snprintf(hex, sizeof hex, "type 0x%llx", static_cast<unsigned long long>(status.f_type));
        return hex;
    }
}

bool InMemory(const struct statfs& status)
{
    return status.f_type == TMPFS_MAGIC || status.f_type == RAMFS_MAGIC;
}

struct WorkPlace {
    std::string folder;
    std::string fileSystem;
};

// The first candidate that lies on a disk; a folder named by VELLORA_BENCH_DIR is the only
// candidate, taken or refused. Each candidate passed over adds a line to `refusals`.
std::optional<WorkPlace> ChooseWorkPlace(std::string& refusals)
{
    std::vector<std::string> candidates;
    if (const char* named = std::getenv("VELLORA_BENCH_DIR"); named != nullptr && *named != '\0') {
        candidates.emplace_back(named);
    } else {
        if (const char* temporary = std::getenv("TMPDIR"); temporary != nullptr && *temporary != '\0') {
            candidates.emplace_back(temporary);
        }
        candidates.emplace_back(VELLORA_BENCH_BUILD_DIR);
    }
    for (const std::string& folder : candidates) {
        struct statfs status { };
        if (statfs(folder.c_str(), &status) != 0) {
            refusals += folder + ": " + std::strerror(errno) + "\n";
        } else if (InMemory(status)) {
            refusals += folder + ": " + FileSystemName(status) + " is in memory, where nothing is flushed\n";
        } else {
            return WorkPlace { folder, FileSystemName(status) };
        }
    }
    return std::nullopt;
}

void SyncFileSystemOf(const std::string& folder)
{
    const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        throw FileError::FromErrno(errno, folder);
    }
    const int result = syncfs(opened);
    const int error = errno;
    close(opened);
    if (result != 0) {
        throw FileError::FromErrno(error, folder);
    }
}

std::vector<PosixFile> WriteWithoutNames(
    const std::string& folder, const std::vector<std::string>& names, const std::vector<std::uint8_t>& contents)
{
    std::vector<PosixFile> files;
    files.reserve(names.size());
    for (const std::string& name : names) {
        files.push_back(PosixFile::CreateInFolder(folder, name));
        if (!files.back().DiskPath().empty()) {
            throw FileError(FileErrorCause::Generic, EOPNOTSUPP, folder);
        }
        files.back().Write(contents);
    }
    return files;
}

// The names are fresh each round; one already there means the last round's were not removed.
void Name(PosixFile& file, const std::string& name)
{
    if (!file.LinkAs(name)) {
        throw FileError(FileErrorCause::Generic, EEXIST, name);
    }
}

// Each thread takes the next file not yet taken; the first failure is raised once all have ended.
void SyncOnThreads(std::vector<PosixFile>& files, int threadCount)
{
    std::atomic<std::size_t> next { 0 };
    std::mutex failureGuard;
    std::exception_ptr failure;
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threadCount; ++t) {
            workers.emplace_back([&] {
                try {
                    for (std::size_t i = next++; i < files.size(); i = next++) {
                        files[i].Sync();
                    }
                } catch (...) {
                    const std::lock_guard lock(failureGuard);
                    if (!failure) {
                        failure = std::current_exception();
                    }
                }
            });
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void MakeDurable(Durability way, std::vector<PosixFile>& files, const std::vector<std::string>& names,
    const std::string& folder, int threadCount)
{
    if (way == Durability::EachWithFolder) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            files[i].Sync();
            Name(files[i], names[i]);
            PosixFile::SyncFolder(folder, names[i]);
        }
        return;
    }
    if (way == Durability::FsyncInTurn) {
        for (PosixFile& file : files) {
            file.Sync();
        }
    } else if (way == Durability::FsyncParallel) {
        SyncOnThreads(files, threadCount);
    } else {
        SyncFileSystemOf(folder);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        Name(files[i], names[i]);
    }
    PosixFile::SyncFolder(folder, folder);
}

// range(0): the files of a group; range(1): the threads that flush them (FsyncParallel only).
void BM_MakeGroupDurable(benchmark::State& state, Durability way, const std::string& workFolder)
{
    const auto fileCount = static_cast<std::size_t>(state.range(0));
    const int threadCount = way == Durability::FsyncParallel ? static_cast<int>(state.range(1)) : 1;
    const std::vector<std::uint8_t> contents = test::PatternBytes(FileSize);
    double syncSeconds = 0;
    try {
        const test::TemporaryFolder scratch(workFolder);
        const std::string& folder = scratch.Path();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < fileCount; ++i) {
            names.push_back(scratch / ("file-" + std::to_string(i)));
        }
        // Starts from a clean state, so that nothing written before is flushed on this run's account.
        SyncFileSystemOf(folder);
        for (auto _ : state) {
            {
                std::vector<PosixFile> files = WriteWithoutNames(folder, names, contents);
                const auto syncStart = std::chrono::steady_clock::now();
                MakeDurable(way, files, names, folder, threadCount);
                syncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - syncStart).count();
            }
            state.PauseTiming();
            for (const std::string& name : names) {
                unlink(name.c_str());
            }
            SyncFileSystemOf(folder);
            state.ResumeTiming();
        }
    } catch (const FileError& error) {
        const std::string message = error.path() + ": " + std::strerror(error.errorCode());
        state.SkipWithError(message.c_str());
        return;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["files/s"]
        = benchmark::Counter(static_cast<double>(fileCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["sync_ms"] = benchmark::Counter(syncSeconds * 1000, benchmark::Counter::kAvgIterations);
}

// Registered here rather than statically, as they work in the folder that main chose.
void RegisterBenchmarks(const std::string& workFolder)
{
    const std::pair<const char*, Durability> ways[] = {
        { "EachWithFolder", Durability::EachWithFolder },
        { "FsyncInTurn", Durability::FsyncInTurn },
        { "FsyncParallel", Durability::FsyncParallel },
        { "SyncFs", Durability::SyncFs },
    };
    for (const auto& [name, way] : ways) {
        benchmark::internal::Benchmark* registered
            = benchmark::RegisterBenchmark((std::string("BM_MakeGroupDurable/") + name).c_str(),
                [way, workFolder](benchmark::State& state) { BM_MakeGroupDurable(state, way, workFolder); });
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
        if (way == Durability::FsyncParallel) {
            registered->ArgNames({ "files", "threads" });
            for (const int files : { 256, 1024 }) {
                for (const int threads : { 4, 16, 64 }) {
                    registered->Args({ files, threads });
                }
            }
        } else {
            registered->ArgName("files")->Arg(256)->Arg(1024);
        }
    }
}

// A group of 1024 files holds 1024 descriptors open at once, beyond many systems' soft limit.
void RaiseOpenFileLimit()
{
    struct rlimit limit { };
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace
} // namespace vellora

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    std::string refusals;
    const std::optional<vellora::WorkPlace> place = vellora::ChooseWorkPlace(refusals);
    if (!place) {
        std::fprintf(stderr, "%sNo folder on a disk to work in: set VELLORA_BENCH_DIR to one.\n", refusals.c_str());
        return 2;
    }
    vellora::RegisterBenchmarks(place->folder);
    vellora::RaiseOpenFileLimit();
    benchmark::AddCustomContext("work folder", place->folder);
    benchmark::AddCustomContext("file system (statfs)", place->fileSystem);
    if (!refusals.empty()) {
        benchmark::AddCustomContext("passed over", refusals.substr(0, refusals.size() - 1));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
