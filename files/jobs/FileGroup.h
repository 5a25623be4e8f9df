#pragma once

#include "files/io/ReplaceConsent.h"
#include "files/io/ShredFile.h"
#include "files/jobs/PreparedFile.h"
#include "files/jobs/WorkerPool.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

// Prepared files put in place together, with the effect of putting them in place one after
// another: their outputs are flushed to the disk at once, each output's folder is synced once,
// and only then are the sources overwritten, flushed at once too, and removed. One flush for many
// files costs the disk about as much as one for a single file. Removing a name can wait on the
// disk too (a discard of the freed blocks): the hidden names of a group's sources, flushed
// already, are removed on the workers while the next group is put in place.
//
// A source's name goes before a byte of it is overwritten, and its folder is synced first, so that
// whenever the process or the machine dies, the name holds the source whole or nothing.
//
// A failure at one file leaves the files before it done and, where it can, those after it as
// they were: an output after it that was already put in place is taken away again unless it
// replaced a file, and a source after it gets its name back. Once sources have been overwritten
// there is no way back, so a failure while flushing or removing them still lets the others that
// were overwritten be removed.
class FileGroup {
public:
    // Groups end at this many files, or bytes of output, so that the wait on the disk that ends a
    // group comes often enough to show, and little is lost to a crash.
    static constexpr std::size_t MaxFiles = 256;
    static constexpr std::int64_t MaxBytes = std::int64_t { 64 } << 20;

    // Enough flushes in flight for the disk to take them in one go; more would only wait.
    static constexpr std::size_t FlushesAtOnce = 64;
    // Hidden names removed at once while the next group is put in place: enough to keep the disk
    // busy, few enough to leave the other workers to that group's flushes.
    static constexpr std::size_t RemovalsAtOnce = 8;

    // The flushes run on the workers, as many at once as they have threads, and on the thread
    // that puts the group in place.
    explicit FileGroup(WorkerPool& workers, std::size_t fileLimit = MaxFiles);
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;
    // Waits for the removals under way.
    ~FileGroup();

    void Add(PreparedFile file);
    bool IsEmpty() const { return files.empty(); }
    bool IsFull() const { return files.size() >= maxFiles || bytes >= MaxBytes; }

    // A source that was to be shredded and is still there, and why.
    struct KeptSource {
        std::string path;
        ShredOutcome why;
    };
    // A file left as it was because another file took its output's name first.
    struct OutputTaken {
        std::string path;
        std::string output;
    };
    struct Outcome {
        // In the files' order, those of the group before first, whose names went meanwhile.
        std::vector<KeptSource> kept;
        std::vector<OutputTaken> outputsTaken;
        // The failure that came first in the files' order; the batch ends with it.
        std::exception_ptr failure;
    };
    // Puts every file in place and empties the group. An output replaces only a file that the
    // consent names, as it was when the user agreed.
    Outcome PutInPlace(const ReplaceConsent& consent);
    // Waits until the names of the last group's sources are removed, and gives those that stay.
    // The batch's end comes after it.
    std::vector<KeptSource> FinishRemovals();

private:
    class Removals;
    // Removes the hidden names of these files' sources, overwritten and flushed, on the workers.
    void StartRemovals(const std::vector<std::size_t>& indices);

    WorkerPool& workers;
    std::shared_ptr<Removals> removals;
    std::size_t maxFiles;
    std::vector<PreparedFile> files;
    std::int64_t bytes = 0;
};

} // namespace vellora
