#pragma once

#include "age/BufferedSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

// The bytes of an armored age file: the strict PEM form, a BEGIN line, lines of 64 base64
// characters and a shorter or full last one, padded, then the END line; LF or CRLF, the same
// throughout. Only whitespace may come before and after. Anything else raises AgeError
// ArmorMalformed, at the latest when the end is read.
class ArmorReader : public ByteSource {
public:
    static constexpr std::string_view BeginLine = "-----BEGIN AGE ENCRYPTED FILE-----";
    static constexpr std::string_view EndLine = "-----END AGE ENCRYPTED FILE-----";

    explicit ArmorReader(BufferedSource& source);

    std::size_t Read(std::span<std::uint8_t> buffer) override;

private:
    void ReadBegin();
    // Decodes the next line into decoded, or reads the END line and what follows it.
    void ReadLine();

    BufferedSource& source;
    std::string lineEnd;
    std::string line;
    std::vector<std::uint8_t> decoded;
    std::size_t decodedAt = 0;
    bool begun = false;
    bool lastLineRead = false;
    bool ended = false;
};

} // namespace vellora
