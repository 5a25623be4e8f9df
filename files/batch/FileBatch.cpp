#include "files/batch/FileBatch.h"

#include "files/format/CipherFileNames.h"
#include "files/jobs/BatchFileKey.h"
#include "files/jobs/FileGroup.h"
#include "texts/UserTexts.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace vellora {
namespace {

// The lines that name the sources still there: those with other links, or those overwritten.
std::vector<std::string> KeptLines(const std::vector<FileGroup::KeptSource>& kept, bool linked)
{
    std::vector<std::string> lines;
    for (const FileGroup::KeptSource& source : kept) {
        if ((source.why.otherLinks > 0) != linked) {
            continue;
        }
        lines.push_back(linked
                ? FillText(UserTexts::OtherLinksCount, { source.path, std::to_string(source.why.otherLinks) })
                : FillText(UserTexts::WithDetail, { source.path, std::strerror(source.why.removeError) }));
    }
    return lines;
}

} // namespace

FileBatch FileBatch::Encryption(const JobSettings& settings, LocalSecondsSource localSeconds)
{
    if (settings.format == FileFormat::Age) {
        return FileBatch(
            [&settings, key = std::make_shared<BatchFileKey>(settings)](const std::string& path,
                ProgressSink& progress) { return PrepareAgeEncryption(path, settings, key->Get(), progress); },
            UserTexts::EncryptionFinished,
            [](const std::string& path) { return std::optional(EncryptedName(path, FileFormat::Age)); });
    }
    return FileBatch([&settings, localSeconds = std::move(localSeconds)](const std::string& path,
                         ProgressSink& progress) { return PrepareEncryption(path, settings, progress, localSeconds); },
        UserTexts::EncryptionFinished, [](const std::string& path) { return std::optional(EncryptedName(path)); });
}

FileBatch FileBatch::Decryption(const JobSettings& settings)
{
    return FileBatch([&settings, keys = DecryptionKeysOf(settings)](const std::string& path,
                         ProgressSink& progress) { return PrepareDecryption(path, settings, *keys, progress); },
        UserTexts::DecryptionFinished, [](const std::string& path) { return DecryptedName(path); });
}

FileBatch FileBatch::Shredding()
{
    return FileBatch(
        [](const std::string& path, ProgressSink&) { return PrepareShredding(path); }, UserTexts::ShreddingFinished);
}

FileBatch::FileBatch(FileWork fileWork, std::string_view completionMessage, OutputName outputNameOf)
    : work(std::move(fileWork))
    , completion(completionMessage)
    , outputName(std::move(outputNameOf))
{
}

std::vector<std::string> FileBatch::ExistingOutputs(const SelectionList& selection) const
{
    std::vector<std::string> existing;
    for (const std::string& path : selection) {
        if (std::optional<std::string> output = ExistingOutput(path)) {
            existing.push_back(std::move(*output));
        }
    }
    return existing;
}

std::optional<std::string> FileBatch::ExistingOutput(const std::string& path) const
{
    std::optional<std::string> output = outputName ? outputName(path) : std::nullopt;
    struct stat entry { };
    // A link counts too, even a dangling one: the job would replace it.
    if (output && lstat(output->c_str(), &entry) == 0) {
        return output;
    }
    return std::nullopt;
}

std::vector<bool> FileBatch::WaitsForEarlier(const std::vector<std::string>& paths) const
{
    std::vector<bool> waits(paths.size());
    std::unordered_set<std::string> touched;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::optional<std::string> output = outputName ? outputName(paths[i]) : std::nullopt;
        waits[i] = touched.contains(paths[i]) || (output && touched.contains(*output));
        touched.insert(paths[i]);
        if (output) {
            touched.insert(*output);
        }
    }
    return waits;
}

FileBatch::Result FileBatch::Run(
    SelectionList& selection, FileBatchView& view, std::size_t jobs, const ReplaceConsent& consent) const
{
    // A copy, so that nothing the front end does while the batch runs can move the walk.
    const std::vector<std::string> paths(selection.begin(), selection.end());
    ProgressSink& progress = view.Progress();
    Result result;
    result.unreadFolders = selection.UnreadFolders();
    // Half of what may be held waits in the group to be put in place, the other half is prepared
    // meanwhile, so that the threads need not wait while a group waits on the disk.
    const std::size_t held = PreparedFilesAllowed();
    // Each thread holds a file's descriptors while it works: no more files worked on at once than
    // may be held ahead, whatever was asked for.
    const std::size_t ahead = held - held / 2;
    const std::size_t preparing = std::min(jobs, ahead);
    WorkerPool workers(std::min(paths.size(), std::max(preparing, FileGroup::FlushesAtOnce)));
    FileGroup group(workers, held / 2);
    // The last group's sources are named with the rest once their hidden names are gone.
    const auto finishRemovals = [&] {
        const std::vector<FileGroup::KeptSource> late = group.FinishRemovals();
        result.kept.insert(result.kept.end(), late.begin(), late.end());
    };
    const auto nameNotRemoved = [&] {
        finishRemovals();
        if (const std::vector<std::string> lines = KeptLines(result.kept, false); !lines.empty()) {
            view.ShowNotRemoved(UserTexts::SourcesNotRemoved, lines);
        }
        if (const std::vector<std::string> lines = KeptLines(result.kept, true); !lines.empty()) {
            view.ShowNotRemoved(UserTexts::SourcesWithOtherLinks, lines);
        }
        if (!result.unreadFolders.empty()) {
            view.ShowNotRemoved(UserTexts::FoldersNotRead, result.unreadFolders);
        }
    };
    // Everything before a message, a failure or the end is in place before it comes.
    const auto putGroupInPlace = [&] {
        if (group.IsEmpty()) {
            return;
        }
        const FileGroup::Outcome placed = group.PutInPlace(consent);
        result.kept.insert(result.kept.end(), placed.kept.begin(), placed.kept.end());
        for (const FileGroup::OutputTaken& taken : placed.outputsTaken) {
            ++result.skipped;
            view.ShowFileSkipped(FillText(UserTexts::OutputTakenMeanwhile, { taken.output, taken.path }));
        }
        if (placed.failure) {
            std::rethrow_exception(placed.failure);
        }
        view.Checkpoint();
    };
    try {
        const std::vector<bool> waits = WaitsForEarlier(paths);
        PreparationPool pool(paths, work, workers, preparing, ahead, waits);
        try {
            for (std::size_t i = 0; i < paths.size(); ++i) {
                view.FileStarting(i + 1, paths.size());
                if (waits[i]) {
                    putGroupInPlace();
                    pool.PlacedBefore(i);
                }
                PreparedFile file = pool.Take(i, progress);
                if (!file.skipMessage.empty()) {
                    putGroupInPlace();
                    ++result.skipped;
                    view.ShowFileSkipped(file.skipMessage);
                    continue;
                }
                group.Add(std::move(file));
                if (group.IsFull()) {
                    putGroupInPlace();
                }
            }
            putGroupInPlace();
            finishRemovals();
        } catch (...) {
            // The files before the one that ended the batch are done, as one after another they
            // would have been; a failure among them came first.
            const std::exception_ptr failure = std::current_exception();
            putGroupInPlace();
            std::rethrow_exception(failure);
        }
    } catch (const FileError& error) {
        view.ShowFileError(error);
        nameNotRemoved();
        return result;
    } catch (...) {
        // Stopped by the front end, or a failure that its caller reports: what was destroyed
        // but stays is said before that.
        nameNotRemoved();
        throw;
    }
    try {
        view.Checkpoint();
    } catch (...) {
        nameNotRemoved();
        throw;
    }
    selection.Clear();
    result.completed = true;
    view.ShowCompleted(completion);
    nameNotRemoved();
    return result;
}

} // namespace vellora
