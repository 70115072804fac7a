/*
 * Feeds short byte strings through a memory stream and checks both the answer and that the
 * position is unchanged.
 */
#include "wrapperlib/src/VST3/StateArchiveSignature.h"

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>

#include <string>

namespace Brenvik::WrapperLib
{
namespace
{

TEST(StateArchiveSignatureTest, AStateBeginsWithTheSignatureAndMore)
{
    const std::string signature(kStateArchiveSignature);
    // The cut case keeps 24 of the 25 characters, and the "x" case shows that the signature is not
    // searched for further on.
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
    for (const auto& c : cases)
    {
        Steinberg::MemoryStream stream;
        Steinberg::int32 written = 0;
        stream.write(const_cast<char*>(c.bytes.data()), static_cast<Steinberg::int32>(c.bytes.size()),
                     &written);
        // Writing leaves the position at the end, where nothing could be read.
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(StreamBeginsWithStateArchive(&stream), c.begins) << c.name;
        // Starts at -1 so that a tell that sets nothing cannot pass for 0.
        Steinberg::int64 position = -1;
        stream.tell(&position);
        EXPECT_EQ(position, 0) << c.name;
    }
    EXPECT_FALSE(StreamBeginsWithStateArchive(nullptr));
}

} // namespace
} // namespace Brenvik::WrapperLib
