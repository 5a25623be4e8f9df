/*
 * Turns the cause of an age failure into the text a user reads. Two tables split the causes: a
 * cause found in the damage table counts as damage for IsDamage, and its text is set into one
 * shared damage message, while the others have a message of their own. AgeError builds its what()
 * text with an empty path, and AgeErrorMessage builds the text again from the kept cause and
 * detail once the caller can name the file.
 */
#include "age/AgeError.h"

#include "texts/UserTexts.h"

#include <array>
#include <string_view>
#include <utility>

namespace vellora {
namespace {

struct CauseText {
    AgeErrorCause cause;
    UserText text;
};

// The texts of the causes that are not damage; %1 is the path, %2 the detail.
constexpr std::array<CauseText, 10> CauseTexts { {
    { AgeErrorCause::WrongPassphrase, UserTexts::WrongPassword },
    { AgeErrorCause::PassphraseNeeded, UserTexts::AgePassphraseNeeded },
    { AgeErrorCause::NoMatchingIdentity, UserTexts::AgeNoMatchingIdentity },
    { AgeErrorCause::IdentityNeeded, UserTexts::AgeIdentityNeeded },
    { AgeErrorCause::UnsupportedRecipientType, UserTexts::AgeUnsupportedRecipientType },
    { AgeErrorCause::UnsupportedVersion, UserTexts::AgeUnsupportedVersion },
    { AgeErrorCause::WorkFactorTooHigh, UserTexts::AgeWorkFactorTooHigh },
    { AgeErrorCause::NotAgeFile, UserTexts::AgeNotAgeFile },
    { AgeErrorCause::EmptyPassphrase, UserTexts::AgeEmptyPassphrase },
    { AgeErrorCause::InvalidKey, UserTexts::AgeInvalidKey },
} };

// What was found damaged, in the damage message.
constexpr std::array<CauseText, 6> DamageTexts { {
    { AgeErrorCause::AuthenticationFailed, UserTexts::AgeAuthenticationFailed },
    { AgeErrorCause::HeaderMalformed, UserTexts::AgeHeaderMalformed },
    { AgeErrorCause::ArmorMalformed, UserTexts::AgeArmorMalformed },
    { AgeErrorCause::PayloadMalformed, UserTexts::AgePayloadMalformed },
    { AgeErrorCause::Truncated, UserTexts::AgeTruncated },
    { AgeErrorCause::TrailingData, UserTexts::AgeTrailingData },
} };

template <std::size_t Count> std::string_view TextOf(const std::array<CauseText, Count>& texts, AgeErrorCause cause)
{
    for (const CauseText& entry : texts) {
        if (entry.cause == cause) {
            return entry.text;
        }
    }
    // Empty means that the cause is not in this table, and IsDamage rests on that, so no damage
    // entry may have an empty text. A new cause needs an entry in exactly one table.
    return {};
}

std::string MessageFor(AgeErrorCause cause, const std::string& detail, const std::string& path)
{
    if (IsDamage(cause)) {
        return FillText(UserTexts::AgeDamaged, { path, TextOf(DamageTexts, cause) });
    }
    // With a detail, InvalidKey names the line of the key file; without one it falls through to
    // its general text in the table.
    if (cause == AgeErrorCause::InvalidKey && !detail.empty()) {
        return FillText(UserTexts::AgeInvalidKeyLine, { path, detail });
    }
    return FillText(TextOf(CauseTexts, cause), { path, detail });
}

} // namespace

bool IsDamage(AgeErrorCause cause)
{
    return !TextOf(DamageTexts, cause).empty();
}

// The base class is initialised before the members, so the message has read detail by the time it
// is moved from.
AgeError::AgeError(AgeErrorCause cause, std::string detail)
    : std::runtime_error(MessageFor(cause, detail, {}))
    , errorCause(cause)
    , errorDetail(std::move(detail))
{
}

std::string AgeErrorMessage(const AgeError& error, const std::string& path)
{
    return MessageFor(error.cause(), error.detail(), path);
}

} // namespace vellora
