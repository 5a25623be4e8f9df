#pragma once

namespace vellora {

// What an encryption writes: the legacy `.VLX` file, or an age file that every age tool opens.
// Decryption tells them apart by their first bytes.
enum class FileFormat { Vlx, Age };

} // namespace vellora
