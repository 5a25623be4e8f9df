#pragma once

#include "cli/CliOptions.h"
#include "secrets/Secret.h"

#include <string>

namespace vellora {

// Where the password of one command comes from: the first line of --password-file or of
// --password-fd, else the terminal; a file or descriptor that is a terminal is asked like it.
// The password is handed on as code page 932 bytes.
class PasswordSource {
public:
    explicit PasswordSource(const CliOptions& cliOptions);

    // The password in code page 932; on the terminal it is asked twice when confirm is set, and
    // again while the two differ. Raises CliFailure when no password can be had.
    Secret Read(bool confirm) const;
    // The password as typed, in UTF-8, as age takes a passphrase; the same checks but for code
    // page 932's.
    Secret ReadTyped(bool confirm) const;
    // A password as typed, in code page 932; raises CliFailure when that cannot hold it.
    static Secret InCodePage932(const Secret& typed);

    static constexpr int ConfirmationAttempts = 3;

private:
    void ReadText(Secret& text, bool confirm) const;
    // The file, descriptor or terminal named in messages.
    std::string SourceName() const;

    const CliOptions& options;
};

} // namespace vellora
