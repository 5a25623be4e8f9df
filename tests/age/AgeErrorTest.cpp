#include "age/AgeError.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

struct CauseCase {
    AgeErrorCause cause;
    bool damage;
};

class AgeErrorText : public ::testing::TestWithParam<CauseCase> { };

// Every cause has a message that names the file, and the damaged ones are told apart from those
// the user can act on (another passphrase, an identity) for the batch to skip or report.
TEST_P(AgeErrorText, NamesTheFile)
{
    const AgeError error(GetParam().cause, "7");
    const std::string message = AgeErrorMessage(error, "/home/u/a b.age");
    EXPECT_NE(message.find("/home/u/a b.age"), std::string::npos) << message;
    EXPECT_EQ(IsDamage(GetParam().cause), GetParam().damage);
}

INSTANTIATE_TEST_SUITE_P(Causes, AgeErrorText,
    ::testing::Values(CauseCase { AgeErrorCause::WrongPassphrase, false },
        CauseCase { AgeErrorCause::PassphraseNeeded, false }, CauseCase { AgeErrorCause::NoMatchingIdentity, false },
        CauseCase { AgeErrorCause::IdentityNeeded, false },
        CauseCase { AgeErrorCause::UnsupportedRecipientType, false },
        CauseCase { AgeErrorCause::UnsupportedVersion, false }, CauseCase { AgeErrorCause::WorkFactorTooHigh, false },
        CauseCase { AgeErrorCause::NotAgeFile, false }, CauseCase { AgeErrorCause::InvalidKey, false },
        CauseCase { AgeErrorCause::AuthenticationFailed, true }, CauseCase { AgeErrorCause::HeaderMalformed, true },
        CauseCase { AgeErrorCause::ArmorMalformed, true }, CauseCase { AgeErrorCause::PayloadMalformed, true },
        CauseCase { AgeErrorCause::Truncated, true }, CauseCase { AgeErrorCause::TrailingData, true }));

TEST(AgeErrorText, AWrongPassphraseReadsAsForTheLegacyFiles)
{
    EXPECT_EQ(AgeErrorMessage(AgeError(AgeErrorCause::WrongPassphrase), "x.age"),
        FillText(UserTexts::WrongPassword, { "x.age" }));
    EXPECT_EQ(AgeErrorMessage(AgeError(AgeErrorCause::WorkFactorTooHigh, "30"), "x.age"),
        FillText(UserTexts::AgeWorkFactorTooHigh, { "x.age", "30" }));
}

} // namespace
} // namespace vellora
