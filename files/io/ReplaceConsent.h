#pragma once

#include "files/io/FileIdentity.h"

#include <map>
#include <optional>
#include <string>

namespace vellora {

// The files already under output names that the user agreed to replace, each as it was when
// they agreed. An output replaces only such a file; whatever else comes to be under its name
// meanwhile (another program's save, an earlier output of the same batch) is kept.
class ReplaceConsent {
public:
    // Agrees to replace what is under the name now; nothing when the name is free.
    void Agree(const std::string& outputPath);
    // Takes in what another consent agreed to, as it was then.
    void Merge(const ReplaceConsent& other);
    // The file that the output under this name may replace, if any.
    std::optional<FileIdentity> For(const std::string& outputPath) const;

private:
    std::map<std::string, FileIdentity> agreed;
};

} // namespace vellora
