#include "files/batch/ChosenOutputBatch.h"

#include "texts/UserTexts.h"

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
    return [outputPath = std::move(outputPath)](const std::string&) { return std::optional(outputPath); };
}

} // namespace

FileBatch ChosenOutputBatch(
    CipherDirection direction, std::string outputPath, const JobSettings& settings, LocalSecondsSource localSeconds)
{
    FileBatch::FileWork work = [direction, outputPath, &settings, localSeconds = std::move(localSeconds)](
                                   const std::string& path, ProgressSink& progress) {
        return direction == CipherDirection::Encryption
            ? PrepareEncryptionTo(path, outputPath, settings, progress, localSeconds)
            : PrepareDecryptionTo(path, outputPath, settings, progress);
    };
    return FileBatch(std::move(work), CompletionOf(direction), Always(std::move(outputPath)));
}

FileBatch ChosenOutputStreamBatch(CipherDirection direction, std::string outputPath, const JobSettings& settings,
    PosixFile& input, LocalSecondsSource localSeconds)
{
    FileBatch::FileWork work = [direction, outputPath, &settings, &input, localSeconds = std::move(localSeconds)](
                                   const std::string& name, ProgressSink&) {
        const std::unique_ptr<StreamCoder> coder = StreamCoderFor(direction, settings, localSeconds);
        return PrepareStreamedFile(input, name, *coder, outputPath);
    };
    return FileBatch(std::move(work), CompletionOf(direction), Always(std::move(outputPath)));
}

} // namespace vellora
