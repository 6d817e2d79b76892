// Reading back the inputs that once broke a reader (tests/corpus/<format>/, found by the fuzz
// targets): each file must be read, or refused with a message to the user, without a crash.
#pragma once

#include "support/octest.h"

#include "fuzz/readers.h"

#include <gtest/gtest.h>

#include <string>

namespace octest
{
inline void ReadCorpus(const std::string& format)
{
    const ocfuzz::Format* reader = ocfuzz::FindFormat(format);
    ASSERT_NE(reader, nullptr) << format;
    const std::vector<std::string> files = ocfuzz::CorpusFiles(format);
    ASSERT_FALSE(files.empty()) << "no inputs kept for " << format;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const std::string folder = MakeTempDir("corpus-" + format) + "/";
        testing::internal::CaptureStderr();
        const bool accepted = reader->read(folder, ReadFile(file));
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(accepted || !reader->refusalSpeaks || !messages.empty()) << "refused without a word";
    }
}
}  // namespace octest

// The table-driven test of a test folder: every kept input of each format named reads back.
#define OCTEST_CORPUS(suite, ...)                                                                  \
    class suite : public ::testing::TestWithParam<const char*>                                     \
    {                                                                                              \
    };                                                                                             \
    TEST_P(suite, EveryKeptInputIsReadOrRefusedWithAMessage)                                       \
    {                                                                                              \
        octest::ReadCorpus(GetParam());                                                            \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Kept, suite, ::testing::Values(__VA_ARGS__))
