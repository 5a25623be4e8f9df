// Arbitrary command lines, arguments split at NUL bytes: the parser accepts them or refuses
// them as a usage error, and never takes a password from them.
#include "cli/ArgumentParser.h"
#include "cli/CliFailure.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace vellora;
using vellora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    // An empty argument between two NULs is kept, while a NUL at the very end adds none:
    // "a\0\0b\0" gives "a", "" and "b".
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        // With no NUL left, the whole rest is dropped. Adding one to npos would wrap to 0, remove
        // nothing and loop for ever.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    try {
        const CliOptions options = ArgumentParser::Parse(arguments);
        Require(options.items.size() <= arguments.size(), "every item comes from an argument");
        Require(!(options.passwordFile && options.passwordFd), "one password source at most");
        Require(!options.output || options.items.size() == 1, "an output is that of one input");
        const bool readsStream
            = std::find(options.items.begin(), options.items.end(), StandardStream) != options.items.end();
        // Descriptor 0 is standard input, so a password read from it would come out of the same
        // stream as the data.
        Require(!readsStream || (options.items.size() == 1 && options.passwordFd != 0 && !options.deleteSource),
            "standard input is the one input, and neither the password's nor shredded");
    } catch (const CliFailure& failure) {
        // Require aborts instead of throwing, so a check that fails inside the try cannot pass for
        // a refusal. An exception other than CliFailure leaves the function and ends the run.
        Require(failure.exitStatus() == ExitUsage, "a refused command line is a usage error");
        Require(*failure.what() != '\0', "a refusal says why");
    }
    return 0;
}
