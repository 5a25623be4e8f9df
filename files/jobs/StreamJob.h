#pragma once

#include "files/io/PosixFile.h"
#include "files/jobs/FileJobs.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/PreparedFile.h"
#include "files/jobs/StreamCoder.h"

#include <memory>
#include <string>

namespace vellora {

enum class CipherDirection { Encryption, Decryption };

// The coder of the format that the stream is written in, the one place where a stream's format
// is chosen (a decryption that reads more than one format tells them apart by the head that
// its coder reads first). The settings' password must outlive it.
std::unique_ptr<StreamCoder> StreamCoderFor(
    CipherDirection direction, const JobSettings& settings, const LocalSecondsSource& localSeconds);

enum class StreamOutcome { Completed, WrongPassword };

// Reads the input to its end through the coder, which writes as it goes. With another password
// nothing is written. Raises FileError as the input and the write do.
StreamOutcome RunStream(PosixFile& input, StreamCoder& coder, const StreamWrite& write);

// A stream's job whose output is a file: written without a name, as a file job's output is, and
// left for a FileGroup to put in place. Unlike a file job's it is the user's alone, with the time
// it was written. inputName names the stream in messages.
PreparedFile PrepareStreamedFile(
    PosixFile& input, const std::string& inputName, StreamCoder& coder, const std::string& outputPath);

} // namespace vellora
