#pragma once

namespace vellora {

// The three commands on a selection of files, one word each wherever they are named: vellora-cli's
// encrypt, decrypt and shred, the window's --encrypt, --decrypt and --shred, and what a drop on
// one of the window's file buttons starts.
enum class FileCommand { Encrypt, Decrypt, Shred };

} // namespace vellora
