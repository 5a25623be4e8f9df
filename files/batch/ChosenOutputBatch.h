#pragma once

#include "files/batch/FileBatch.h"
#include "files/io/PosixFile.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/StreamJob.h"

#include <string>

namespace vellora {

// Batches of one source whose output goes under a name that the user chose (vellora-cli -o)
// instead of beside the source: asked about, checked and put in place as any batch's output.
// The jobs read the settings while the batch runs.
FileBatch ChosenOutputBatch(CipherDirection direction, std::string outputPath, const JobSettings& settings,
    LocalSecondsSource localSeconds = CurrentLocalSeconds);
// The source is a stream that the caller holds open (standard input), named in messages by the
// one path of the selection.
FileBatch ChosenOutputStreamBatch(CipherDirection direction, std::string outputPath, const JobSettings& settings,
    PosixFile& input, LocalSecondsSource localSeconds = CurrentLocalSeconds);

} // namespace vellora
