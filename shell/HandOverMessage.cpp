/*
 * Writes and parses the bytes of a hand-over. Encode joins the NUL-ended fields and puts their
 * total size in front. Decode checks the head, the size and the fields in that order; it keeps no
 * state, so while it says Incomplete the caller calls it again with everything received so far.
 */
#include "shell/HandOverMessage.h"

#include "shell/StartupArguments.h"

#include <algorithm>
#include <charconv>

namespace vellora {
namespace {

constexpr std::string_view Head = "vellora-hand-over/1 ";
// The head, its size and the line's end.
constexpr std::size_t LongestHead = Head.size() + 9;
constexpr std::size_t LongestToken = 4096;

// Printable ASCII only: the token goes into the environment.
bool IsToken(std::string_view token)
{
    return token.size() <= LongestToken
        && std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
}

} // namespace

std::string HandOverMessage::Encode(const HandOver& handOver)
{
    std::string body;
    const std::string_view option = handOver.command ? StartupArguments::OptionOf(*handOver.command) : "";
    for (std::string_view field : { option, std::string_view(handOver.activationToken) }) {
        body.append(field).push_back('\0');
    }
    for (const std::string& path : handOver.paths) {
        body.append(path).push_back('\0');
    }
    // Without command and token, the path "/a" gives a body of 1 + 1 + 3 = 5 bytes, so the head
    // line ends in 5.
    return std::string(Head) + std::to_string(body.size()) + '\n' + body;
}

HandOverMessage::Status HandOverMessage::Decode(std::string_view received, HandOver& handOver)
{
    const std::size_t lineEnd = received.find('\n');
    if (lineEnd == std::string_view::npos) {
        // Without a line end the bytes may still grow into a head: "vell" is Incomplete, while a
        // wrong first letter, or 29 bytes and no line end, is Invalid at once.
        return received.size() < LongestHead && Head.starts_with(received.substr(0, Head.size())) ? Status::Incomplete
                                                                                                  : Status::Invalid;
    }
    // The 20 bytes of Head and the 8 digits of MaxSize put the line end at 28, within the limit of
    // 29.
    if (lineEnd > LongestHead || !received.starts_with(Head)) {
        return Status::Invalid;
    }
    const std::string_view sizeText = received.substr(Head.size(), lineEnd - Head.size());
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // from_chars stops at the first character that is no digit, so "12x" is caught by comparing
    // end with the end of the text.
    if (sizeText.empty() || error != std::errc() || end != sizeText.data() + sizeText.size() || size > MaxSize) {
        return Status::Invalid;
    }
    std::string_view body = received.substr(lineEnd + 1);
    if (body.size() < size) {
        return Status::Incomplete;
    }
    // The closing NUL guarantees that each find in the loop below succeeds. A size of 0 fails here
    // too, as an empty body has no NUL.
    if (body.size() > size || !body.ends_with('\0')) {
        return Status::Invalid;
    }

    std::vector<std::string_view> fields;
    while (!body.empty()) {
        const std::size_t nul = body.find('\0');
        fields.push_back(body.substr(0, nul));
        body.remove_prefix(nul + 1);
    }
    // Option and token are present even when empty; paths may be missing.
    if (fields.size() < 2) {
        return Status::Invalid;
    }
    HandOver decoded;
    decoded.command = StartupArguments::CommandOf(fields[0]);
    if (!decoded.command && !fields[0].empty()) {
        return Status::Invalid;
    }
    if (!IsToken(fields[1])) {
        return Status::Invalid;
    }
    decoded.activationToken = fields[1];
    for (auto path = fields.begin() + 2; path != fields.end(); ++path) {
        if (!path->starts_with('/')) {
            return Status::Invalid;
        }
        decoded.paths.emplace_back(*path);
    }
    // Assigned last, so that a rejected message leaves the caller's handOver as it was.
    handOver = std::move(decoded);
    return Status::Complete;
}

} // namespace vellora
