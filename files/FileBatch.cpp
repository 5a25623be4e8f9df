/*
 * Runs one kind of file job over the selected paths, one after another, and tells the view how
 * each went. The factories wrap encryption, decryption or shredding in a callable that yields a
 * FileOutcome, so Run needs to know nothing of the job itself. A skipped file lets the batch go
 * on, while an exception ends it.
 */
#include "files/FileBatch.h"

#include "files/ShredFile.h"
#include "texts/UserTexts.h"

#include <utility>

namespace vellora {

FileBatch FileBatch::Encryption(const JobSettings& settings, LocalSecondsSource localSeconds)
{
    // The settings are captured by reference and must outlive the batch; the clock source is moved
    // in and belongs to it.
    return FileBatch(
        [&settings, localSeconds = std::move(localSeconds)](const std::string& path, ProgressSink& progress) {
            return FileOutcome { {}, EncryptFile(path, settings, progress, localSeconds).sourceRemains };
        },
        UserTexts::EncryptionFinished);
}

FileBatch FileBatch::Decryption(const JobSettings& settings)
{
    return FileBatch(
        [&settings](const std::string& path, ProgressSink& progress) {
            const JobResult result = DecryptFile(path, settings, progress);
            // A wrong password becomes a skip message, so the remaining files still get their
            // turn; an exception from DecryptFile would end the batch.
            if (result.outcome == JobOutcome::WrongPassword) {
                return FileOutcome { WrongPasswordMessage(path), false };
            }
            return FileOutcome { {}, result.sourceRemains };
        },
        UserTexts::DecryptionFinished);
}

FileBatch FileBatch::Shredding()
{
    return FileBatch(
        [](const std::string& path, ProgressSink&) {
            // ShredFile returns true when the file is gone, the opposite of what notRemoved
            // records.
            return FileOutcome { {}, !ShredFile(path) };
        },
        UserTexts::ShreddingFinished);
}

FileBatch::FileBatch(FileWork fileWork, std::string_view completionMessage)
    : work(std::move(fileWork))
    , completion(completionMessage)
{
}

FileBatch::Result FileBatch::Run(SelectionList& selection, FileBatchView& view) const
{
    // A copy, so that nothing the front end does while the batch runs can move the walk.
    const std::vector<std::string> paths(selection.begin(), selection.end());
    ProgressSink& progress = view.Progress();
    Result result;
    result.unreadFolders = selection.UnreadFolders();
    const auto nameNotRemoved = [&] {
        if (!result.notRemoved.empty()) {
            view.ShowNotRemoved(UserTexts::SourcesNotRemoved, result.notRemoved);
        }
        if (!result.unreadFolders.empty()) {
            view.ShowNotRemoved(UserTexts::FoldersNotRead, result.unreadFolders);
        }
    };
    try {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            view.FileStarting(i + 1, paths.size());
            FileOutcome outcome;
            // The work fills a local through a reference, so RunWork must not return before the
            // work has finished.
            view.RunWork([&] { outcome = work(paths[i], progress); });
            if (outcome.notRemoved) {
                result.notRemoved.push_back(paths[i]);
            }
            if (!outcome.skipMessage.empty()) {
                ++result.skipped;
                view.ShowFileSkipped(outcome.skipMessage);
            }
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
    // Reached only when no file raised an error, so a batch that stops early leaves the selection
    // uncleared.
    selection.Clear();
    result.completed = true;
    view.ShowCompleted(completion);
    nameNotRemoved();
    return result;
}

std::string ShredQuestionFor(std::size_t fileCount)
{
    return FillText(UserTexts::ShredQuestionCounted, { UserTexts::ShredQuestion, std::to_string(fileCount) });
}

} // namespace vellora
