#include "texts/CodePage932.h"

#include "texts/UserTexts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <utility>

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
    ~Converter()
    {
        // glibc converts through a buffer of its own, freed unwiped when the descriptor closes,
        // that holds what the last call took: a password's last character, as passwords are
        // converted a character at a time. A NUL converted last overwrites it.
        char nul = '\0';
        std::array<char, 4> out {};
        char* in = &nul;
        std::size_t inLeft = 1;
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        iconv(descriptor, &in, &inLeft, &outAt, &outLeft);
        iconv_close(descriptor);
        explicit_bzero(buffer.data(), buffer.size());
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of `input` as it can, appending to `output`, and advances `input` past
    // what it took. Returns 0 when all of it went through, else the errno that stopped it.
    template <typename Output> int Convert(std::string_view& input, Output& output)
    {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        int error = 0;
        while (inLeft > 0) {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
            const int stopped = result == static_cast<std::size_t>(-1) ? errno : 0;
            output.Append(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
            if (stopped != 0 && stopped != E2BIG) {
                error = stopped;
                break;
            }
        }
        input.remove_prefix(input.size() - inLeft);
        return error;
    }

private:
    iconv_t descriptor;
    // What iconv writes into, wiped with the descriptor however the conversion ends: the bytes
    // may be a password's.
    std::array<char, 1024> buffer {};
};

// Where converted bytes go: a std::string seen as a Secret is, so that one conversion fills
// either; or only counted.
struct TextBytes {
    void Append(std::string_view bytes) { text.append(bytes); }
    std::size_t Size() const { return text.size(); }
    std::string text;
};
struct Counted {
    void Append(std::string_view bytes) { size += bytes.size(); }
    std::size_t Size() const { return size; }
    std::size_t size = 0;
};

// The length of the UTF-8 sequence that the byte starts; 1 for a byte that starts none, which
// the converter then refuses.
std::size_t SequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

template <typename Output> void AppendCodePage932(std::string_view utf8, Output& result)
{
    Converter converter("CP932", "UTF-8");
    // One character at a time: glibc's converter drops some characters without a word (the tag
    // characters, the byte order mark), and a character that becomes nothing cannot be
    // represented any more than one it refuses; "pw" and a tag character must not be "pw".
    while (!utf8.empty()) {
        const std::size_t length = std::min(utf8.size(), SequenceLength(utf8.front()));
        std::string_view character = utf8.substr(0, length);
        const std::size_t before = result.Size();
        if (converter.Convert(character, result) != 0 || result.Size() == before) {
            throw CodePage932Error(std::string(UserTexts::CodePage932Refusal));
        }
        utf8.remove_prefix(length);
    }
}

} // namespace

std::string ToCodePage932(std::string_view utf8)
{
    TextBytes result;
    result.text.reserve(utf8.size());
    AppendCodePage932(utf8, result);
    return std::move(result.text);
}

Secret ToCodePage932(const Secret& utf8)
{
    Secret result;
    AppendCodePage932(utf8.View(), result);
    return result;
}

std::size_t CodePage932Length(std::string_view utf8)
{
    Counted result;
    AppendCodePage932(utf8, result);
    return result.Size();
}

std::string FromCodePage932(std::string_view bytes)
{
    Converter converter("UTF-8", "CP932");
    TextBytes result;
    result.text.reserve(bytes.size() * 3 / 2);
    while (!bytes.empty()) {
        if (converter.Convert(bytes, result) == 0) {
            break;
        }
        // Drop only the byte that stopped it: after a lead byte with a bad trail byte, the
        // trail byte may itself be a character.
        result.Append(ReplacementCharacter);
        bytes.remove_prefix(1);
    }
    return std::move(result.text);
}

} // namespace vellora
