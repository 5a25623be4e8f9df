/*
 * Collects the age keys named by the options into one vector, in the order given. Key files are
 * read whole into a Secret, with a size limit, and then parsed. Failures to read a file or accept
 * a key are turned into CliFailure with ExitUsage, so one bad entry ends the collection and no
 * partial list is returned.
 */
#include "cli/AgeKeyFiles.h"

#include "age/AgeError.h"
#include "age/IdentityFile.h"
#include "age/RecipientsFile.h"
#include "cli/CliFailure.h"
#include "files/io/FileError.h"
#include "files/io/PosixFile.h"
#include "secrets/Secret.h"

#include <string>

namespace vellora {
namespace {

// Key files are a few lines; anything far larger is no key file.
constexpr std::size_t MaxKeyFileSize = 1 << 20;

// The whole file, in memory that is wiped, as it may hold identities.
Secret ReadKeyFile(const std::string& path)
{
    try {
        PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::Read, PosixFile::Links::Follow);
        Secret text;
        Secret buffer = Secret::OfSize(4096);
        for (std::size_t count = file.Read(buffer.MutableBytes()); count > 0;
             count = file.Read(buffer.MutableBytes())) {
            text.Append(buffer.View().substr(0, count));
            // Tested after each append, so the text can pass the limit by at most one buffer of
            // 4096 bytes before reading stops.
            if (text.Size() > MaxKeyFileSize) {
                // An AgeError, not a CliFailure, because the callers' handlers add the path to the
                // message.
                throw AgeError(AgeErrorCause::InvalidKey);
            }
        }
        return text;
    } catch (const FileError& error) {
        throw CliFailure(FileErrorMessage(error), ExitUsage);
    }
}

[[noreturn]] void RefuseKey(const AgeError& error, const std::string& where)
{
    throw CliFailure(AgeErrorMessage(error, where), ExitUsage);
}

} // namespace

std::vector<X25519Recipient> AgeKeyFiles::Recipients(const CliOptions& options)
{
    std::vector<X25519Recipient> recipients;
    for (const std::string& key : options.recipients) {
        try {
            recipients.push_back(X25519Recipient::Parse(key));
        } catch (const AgeError& error) {
            RefuseKey(error, key);
        }
    }
    for (const std::string& path : options.recipientsFiles) {
        try {
            // The temporary Secret lives until the end of this statement, so the view stays valid
            // throughout Parse.
            const std::vector<X25519Recipient> listed = RecipientsFile::Parse(ReadKeyFile(path).View());
            recipients.insert(recipients.end(), listed.begin(), listed.end());
        } catch (const AgeError& error) {
            RefuseKey(error, path);
        }
    }
    return recipients;
}

std::vector<X25519Identity> AgeKeyFiles::Identities(const CliOptions& options)
{
    std::vector<X25519Identity> identities;
    for (const std::string& path : options.identityFiles) {
        try {
            for (X25519Identity& identity : IdentityFile::Parse(ReadKeyFile(path))) {
                // Moved out of the parsed list, which is discarded after the loop.
                identities.push_back(std::move(identity));
            }
        } catch (const AgeError& error) {
            RefuseKey(error, path);
        }
    }
    return identities;
}

} // namespace vellora
