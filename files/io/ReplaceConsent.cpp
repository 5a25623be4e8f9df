/*
 * Keeps a map from output path to the identity of the file found there, filled by Agree and Merge
 * and read by For.
 */
#include "files/io/ReplaceConsent.h"

namespace vellora {

void ReplaceConsent::Agree(const std::string& outputPath)
{
    if (const std::optional<FileIdentity> there = FileIdentity::AtName(outputPath)) {
        agreed.insert_or_assign(outputPath, *there);
    }
}

void ReplaceConsent::Merge(const ReplaceConsent& other)
{
    for (const auto& [path, identity] : other.agreed) {
        // For a path in both, the other consent's identity wins.
        agreed.insert_or_assign(path, identity);
    }
}

std::optional<FileIdentity> ReplaceConsent::For(const std::string& outputPath) const
{
    const auto found = agreed.find(outputPath);
    return found == agreed.end() ? std::nullopt : std::optional(found->second);
}

} // namespace vellora
