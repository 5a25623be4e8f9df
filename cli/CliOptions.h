#pragma once

#include "files/format/FileFormat.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// As a path, standard input; as the output, standard output.
inline constexpr std::string_view StandardStream = "-";

enum class CliCommand { Help, Version, Encrypt, Decrypt, Shred, ClipEncrypt, ClipDecrypt };

// What one command line asks for.
struct CliOptions {
    CliCommand command = CliCommand::Help;
    std::vector<std::string> items; // files and folders, in command-line order
    bool deleteSource = false;
    bool assumeYes = false;
    bool force = false; // replace outputs that are already there without asking
    // The output of the one item, in place of the name beside it; StandardStream for standard output.
    std::optional<std::string> output;
    std::optional<std::string> passwordFile;
    std::optional<int> passwordFd;
    // Files worked on at the same time; unset: one per core available.
    std::optional<std::size_t> jobs;
    // What encrypt writes; age files as ASCII armor when asked, to these keys ("age1…" and the
    // keys of recipients files) when any is given, else to the passphrase.
    FileFormat format = FileFormat::Vlx;
    bool armor = false;
    std::vector<std::string> recipients;
    std::vector<std::string> recipientsFiles;
    // Identity files that decrypt opens age files made for keys with.
    std::vector<std::string> identityFiles;

    bool EncryptsToKeys() const { return !recipients.empty() || !recipientsFiles.empty(); }
    bool HasPasswordSource() const { return passwordFile || passwordFd; }
};

} // namespace vellora
