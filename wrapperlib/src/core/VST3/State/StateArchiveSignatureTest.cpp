/*
 * Feeds BytesBeginWithStateArchive byte strings on both sides of its rule: the whole signature at
 * offset 0, then at least one more byte.
 */
#include "wrapperlib/src/core/VST3/State/StateArchiveSignature.h"

#include <gtest/gtest.h>

#include <string>

namespace Brenvik::WrapperLib
{
namespace
{

TEST(StateArchiveSignatureTest, AStateBeginsWithTheSignatureAndMore)
{
    const std::string signature(kStateArchiveSignature);
    const struct
    {
        const char* name;
        std::string bytes;
        bool begins;
    } cases[] = {
        {"archive", signature + " 18 0 7", true},          {"one byte more", signature + " ", true},
        {"the signature alone", signature, false},         {"a prefix first", "x" + signature + " 18", false},
        {"cut signature", signature.substr(0, 24), false}, {"empty", "", false},
    };
    // The cut case keeps 24 of the signature's 25 characters, and c.name tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(BytesBeginWithStateArchive(c.bytes), c.begins) << c.name;
}

} // namespace
} // namespace Brenvik::WrapperLib
