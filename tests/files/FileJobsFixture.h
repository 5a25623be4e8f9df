/*
 * Runs encryption and decryption jobs in a temporary folder for the tests built on JobFixture. Its
 * helpers pass each job the fixture's sink, which records the progress calls as text, and ErrorOf
 * turns a thrown FileError into a value to compare.
 */
#pragma once

#include "files/io/FileError.h"
#include "files/jobs/FileJobs.h"

#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

namespace vellora::test {

using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;

// The calls a job made on its progress bar, in order: "range 1 100", "at 5".
class RecordingSink : public ProgressSink {
public:
    void SetRange(int minimum, int maximum) override
    {
        events.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void SetPosition(std::int64_t position) override { events.push_back("at " + std::to_string(position)); }

    // Grows over all jobs that share the sink, so a test that looks at one job's calls clears it
    // first.
    Events events;
};

// Positions 5 and 10 give "range 1 100", "at 5", "at 10".
inline Events RangeThen(const std::vector<std::int64_t>& positions)
{
    Events events { "range 1 100" };
    for (std::int64_t position : positions) {
        events.push_back("at " + std::to_string(position));
    }
    return events;
}

inline int SecondZero()
{
    return 0;
}

// "パス" in code page 932.
inline const std::string Password = "\x83\x70\x83\x58";

class JobFixture : public ::testing::Test {
protected:
    JobResult Encrypt(const std::string& path, const std::string& password = Password, bool deleteSource = false)
    {
        return EncryptFile(path, JobSettings { Secret(password), deleteSource }, sink, SecondZero);
    }
    JobResult Decrypt(const std::string& path, const std::string& password = Password, bool deleteSource = false)
    {
        return DecryptFile(path, JobSettings { Secret(password), deleteSource }, sink);
    }
    // The error a job raised, to be looked at.
    template <typename Job> FileError ErrorOf(Job job)
    {
        // Only a FileError is caught; any other exception goes on to the caller.
        try {
            job();
        } catch (const FileError& error) {
            return error;
        }
        // Records the failure without leaving the function, so a placeholder error must still be
        // returned.
        ADD_FAILURE() << "the job raised no error";
        return FileError(FileErrorCause::Generic, 0, "");
    }

    TemporaryFolder folder;
    RecordingSink sink;
};

} // namespace vellora::test
