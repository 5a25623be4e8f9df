#pragma once

#include "age/BufferedSource.h"
#include "age/Stanza.h"
#include "secrets/Secret.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

// The textual header of an age file: the version line, the recipient stanzas and the MAC.
class AgeHeader {
public:
    // Reads the header up to and including its MAC line, the source then standing at the
    // payload. Raises AgeError: NotAgeFile, UnsupportedVersion or HeaderMalformed.
    static AgeHeader Read(BufferedSource& source);
    // The header text of the stanzas, with its MAC under the file key.
    static std::string Write(const std::vector<Stanza>& stanzas, const Secret& fileKey);

    const std::vector<Stanza>& Stanzas() const { return stanzas; }
    // Compared in constant time.
    bool MacMatches(const Secret& fileKey) const;

private:
    std::vector<Stanza> stanzas;
    // The header up to and including "---", which the MAC covers.
    std::string macInput;
    std::array<std::uint8_t, 32> mac {};
};

} // namespace vellora
