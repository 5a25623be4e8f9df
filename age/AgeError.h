#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// Why an age file could not be read or written. The damaged causes are those of a file that was
// changed or cut; the others say what the user can do about it.
enum class AgeErrorCause {
    WrongPassphrase,
    PassphraseNeeded,
    NoMatchingIdentity,
    IdentityNeeded,
    UnsupportedRecipientType,
    UnsupportedVersion,
    WorkFactorTooHigh,
    NotAgeFile,
    EmptyPassphrase,
    InvalidKey,
    AuthenticationFailed,
    HeaderMalformed,
    ArmorMalformed,
    PayloadMalformed,
    Truncated,
    TrailingData,
};

// True for the causes of a file that was changed, cut or made wrongly, as opposed to one that
// needs another passphrase, identity or program.
bool IsDamage(AgeErrorCause cause);

// The failure of an age operation: its cause and a detail that the message shows (the work
// factor found, the line of a key file), never a secret.
class AgeError : public std::runtime_error {
public:
    explicit AgeError(AgeErrorCause cause, std::string detail = {});

    AgeErrorCause cause() const { return errorCause; }
    const std::string& detail() const { return errorDetail; }

private:
    AgeErrorCause errorCause;
    std::string errorDetail;
};

// The whole message text (UTF-8) for the error, naming the file or key file at path.
std::string AgeErrorMessage(const AgeError& error, const std::string& path);

} // namespace vellora
