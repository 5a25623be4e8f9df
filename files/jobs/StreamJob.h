#pragma once

#include "files/io/PosixFile.h"
#include "files/jobs/FileJobs.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/PreparedFile.h"
#include "files/jobs/StreamCoder.h"

#include <optional>
#include <string>

namespace vellora {

enum class CipherDirection { Encryption, Decryption };

// Reads the input to its end and writes as it goes: encrypted in the settings' format, or
// decrypted from the format that the input's first bytes show (`.VLX`, age binary or armored),
// the one place where a stream's format is chosen. Returns nullopt once the whole input is
// written, else the message, naming the input, of why not: nothing is written when what was
// given does not open it, and an age input found damaged has had the chunks before the damage
// written, each authenticated. Raises FileError as the input and the write do.
std::optional<std::string> RunStream(CipherDirection direction, const JobSettings& settings, PosixFile& input,
    const std::string& inputName, const StreamWrite& write, const LocalSecondsSource& localSeconds);

// A stream's job whose output is a file: written without a name, as a file job's output is, and
// left for a FileGroup to put in place, or dropped when the stream fails. Unlike a file job's it
// is the user's alone, with the time it was written. inputName names the stream in messages.
PreparedFile PrepareStreamedFile(CipherDirection direction, const JobSettings& settings, PosixFile& input,
    const std::string& inputName, const std::string& outputPath, const LocalSecondsSource& localSeconds);

} // namespace vellora
