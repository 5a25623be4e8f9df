#include "cipher/CodePage932.h"

#include "texts/UserTexts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace vellora {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// One iconv conversion descriptor, closed on every path.
class Converter {
public:
    Converter(const char* to, const char* from)
        : descriptor(iconv_open(to, from))
    {
        if (descriptor == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(descriptor); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of `input` as it can, appending to `output`, and advances `input` past
    // what it took. Returns 0 when all of it went through, else the errno that stopped it.
    int Convert(std::string_view& input, std::string& output)
    {
        std::array<char, 1024> buffer;
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        int error = 0;
        while (inLeft > 0) {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
            output.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                error = errno;
                break;
            }
        }
        input.remove_prefix(input.size() - inLeft);
        return error;
    }

private:
    iconv_t descriptor;
};

// The length of the UTF-8 sequence that the byte starts; 1 for a byte that starts none, which
// the converter then refuses.
std::size_t SequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

} // namespace

std::string ToCodePage932(std::string_view utf8)
{
    Converter converter("CP932", "UTF-8");
    std::string result;
    result.reserve(utf8.size());
    // One character at a time: glibc's converter drops some characters without a word (the tag
    // characters, the byte order mark), and a character that becomes nothing cannot be
    // represented any more than one it refuses; "pw" and a tag character must not be "pw".
    while (!utf8.empty()) {
        const std::size_t length = std::min(utf8.size(), SequenceLength(utf8.front()));
        std::string_view character = utf8.substr(0, length);
        const std::size_t before = result.size();
        if (converter.Convert(character, result) != 0 || result.size() == before) {
            throw CodePage932Error(std::string(UserTexts::CodePage932Refusal));
        }
        utf8.remove_prefix(length);
    }
    return result;
}

std::string FromCodePage932(std::string_view bytes)
{
    Converter converter("UTF-8", "CP932");
    std::string result;
    result.reserve(bytes.size() * 3 / 2);
    while (!bytes.empty()) {
        if (converter.Convert(bytes, result) == 0) {
            break;
        }
        // Drop only the byte that stopped it: after a lead byte with a bad trail byte, the
        // trail byte may itself be a character.
        result.append(ReplacementCharacter);
        bytes.remove_prefix(1);
    }
    return result;
}

} // namespace vellora
