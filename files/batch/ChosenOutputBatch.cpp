/*
 * Builds batches whose output goes to one chosen path. Each function wraps a prepare call in a
 * work closure and hands it to FileBatch with a completion text and an output name that ignores
 * the source. The settings, and the stream's input, are held by reference and must outlive the
 * batch.
 */
#include "files/batch/ChosenOutputBatch.h"

#include "files/jobs/BatchFileKey.h"
#include "texts/UserTexts.h"

#include <memory>
#include <optional>
#include <utility>

namespace vellora {
namespace {

std::string_view CompletionOf(CipherDirection direction)
{
    return direction == CipherDirection::Encryption ? UserTexts::EncryptionFinished : UserTexts::DecryptionFinished;
}

FileBatch::OutputName Always(std::string outputPath)
{
    // The same path answers for any source, so the batch's look for an existing output checks the
    // chosen name.
    return [outputPath = std::move(outputPath)](const std::string&) { return std::optional(outputPath); };
}

} // namespace

FileBatch ChosenOutputBatch(
    CipherDirection direction, std::string outputPath, const JobSettings& settings, LocalSecondsSource localSeconds)
{
    FileBatch::FileWork work;
    if (direction == CipherDirection::Encryption && settings.format == FileFormat::Age) {
        // The key is made once, here, and copies of the closure share it. The path is copied
        // because the last line still moves the original into the output name.
        work = [outputPath, &settings, key = std::make_shared<BatchFileKey>(settings)](
                   const std::string& path, ProgressSink& progress) {
            return PrepareAgeEncryptionTo(path, outputPath, settings, key->Get(), progress);
        };
    } else {
        // Decryption comes here whatever format the settings name.
        work = [direction, outputPath, &settings, localSeconds = std::move(localSeconds)](
                   const std::string& path, ProgressSink& progress) {
            return direction == CipherDirection::Encryption
                ? PrepareEncryptionTo(path, outputPath, settings, progress, localSeconds)
                : PrepareDecryptionTo(path, outputPath, settings, progress);
        };
    }
    return FileBatch(std::move(work), CompletionOf(direction), Always(std::move(outputPath)));
}

FileBatch ChosenOutputStreamBatch(CipherDirection direction, std::string outputPath, const JobSettings& settings,
    PosixFile& input, LocalSecondsSource localSeconds)
{
    FileBatch::FileWork work = [direction, outputPath, &settings, &input, localSeconds = std::move(localSeconds)](
                                   const std::string& name, ProgressSink&) {
        return PrepareStreamedFile(direction, settings, input, name, outputPath, localSeconds);
    };
    return FileBatch(std::move(work), CompletionOf(direction), Always(std::move(outputPath)));
}

} // namespace vellora
