/*
 * Lays out integers as stream bytes and checks that reading any proper prefix of a record throws,
 * with the live image count back at its starting value after each attempt.
 */
#include "record_io.h"

#include "image/ocImage.h"
#include "services/ocException.h"

#include <gtest/gtest.h>

namespace dectest
{
std::string Int(int v)
{
    std::string s(4, '\0');
    // Lowest byte first: 258 gives 02 01 00 00.
    for (int i = 0; i < 4; i++)
        s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}

size_t LiveImages()
{
    return ocImage::EveryImage ? ocImage::EveryImage->GetCount() : 0;
}

void ExpectCutShortRefused(const std::string& bytes, int version, const std::function<void(ocProjectFile&)>& read)
{
    const size_t before = LiveImages();
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        EXPECT_THROW(Read(bytes.substr(0, length), version, read), ocException) << "cut at " << length;
        ASSERT_EQ(LiveImages(), before) << "cut at " << length;
    }
}
} // namespace dectest
