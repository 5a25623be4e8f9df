#pragma once

#include <string>

namespace vellora {

// The hidden names that files take for a moment where the file system gives no better way: an
// output not yet in place where files cannot be made without a name, and a source on its way to
// being shredded. Each name says what the file is and which process, on which machine, made it,
// so that should that process die, the next job in the folder takes the file away: an output is
// removed, a source is shredded as it was to be.
class LeftoverFiles {
public:
    enum class Kind { Output, Shredding };

    // A hidden name in the folder for a file of that kind, one that this process has not given
    // before; no other process gives it either.
    static std::string NextName(Kind kind, const std::string& folder);

    // Takes away the files that processes of this machine left in the folder and that no longer
    // run; each folder is looked at once a process.
    static void TidyFolder(const std::string& folder);
};

} // namespace vellora
