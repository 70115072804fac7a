// The built module as a VST 2 host meets it through VSTPluginMain.
#include "Vst2Harness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestHome.h"

namespace
{

using Brenvik::Morv::testing::Vst2Harness;
namespace Vst2 = Brenvik::WrapperLib::Vst2;

// Packs the request into the upper 16 bits and the operation into the lower: Code(0x4E49, 32)
// gives 0x4E490020. An operation above 0xFFFF would spill into the request.
int32_t Code(uint32_t request, uint32_t operation)
{
    return static_cast<int32_t>((request << 16) | operation);
}

class Vst2HarnessTest : public ::testing::Test
{
protected:
    // Declared before the harness, so the environment already points at the temporary folder when
    // the module loads, and is restored only after the module has been closed.
    Brenvik::Morv::testing::TestHome mHome;
    Vst2Harness mHarness{MORV_BUNDLE_MODULE};
};

TEST_F(Vst2HarnessTest, AHostOfVersionZeroGetsNoEffect)
{
    Vst2Harness::HostSettings settings;
    settings.version = 0;
    EXPECT_EQ(mHarness.Open(settings), nullptr);
}

TEST_F(Vst2HarnessTest, EffectRecordCarriesTheProductsIdentity)
{
    Vst2Harness::Effect* effect = mHarness.Open({});
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, Vst2::FourCharCode('V', 's', 't', 'P'));
    EXPECT_EQ(effect->uniqueID, 0x4D6F7276);
    EXPECT_EQ(effect->version, 0x010704DE);
    EXPECT_NE(effect->flags & Vst2::kFlagsIsSynth, 0);
    // A host without the NKS extension always sees an editor.
    EXPECT_NE(effect->flags & Vst2::kFlagsHasEditor, 0);
    // The dispatcher has to report the same number as the record's version field.
    EXPECT_EQ(mHarness.Dispatch(Vst2::effGetVendorVersion), 0x010704DE);
    EXPECT_EQ(mHarness.Dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategSynth);
    EXPECT_EQ(mHarness.Text(Vst2::effGetEffectName), "Morv V");
    EXPECT_EQ(mHarness.Text(Vst2::effGetVendorString), "Brenvik");

    char cid[16] = {};
    EXPECT_EQ(mHarness.Dispatch(Vst2::effVendorSpecific, Vst2::FourCharCode('s', 't', 'C', 'A'),
                                Vst2::FourCharCode('F', 'U', 'I', 'D'), cid),
              1);
    // The 16 characters fill the array and leave no room for a terminator, hence memcmp and not a
    // string comparison.
    EXPECT_EQ(std::memcmp(cid, "BrvkKvexMorvProc", 16), 0);
}

TEST_F(Vst2HarnessTest, CanDoAnswers)
{
    ASSERT_NE(mHarness.Open({}), nullptr);
    const struct
    {
        const char* text;
        // Unsigned, because 0xBEEF0000 does not fit a positive int32_t. CanDo's result is cast the
        // same way, so -1 compares as 0xFFFFFFFF.
        uint32_t answer;
    } cases[] = {
        {"hasCockosViewAsConfig", 0xBEEF0000u},
        {"NKSCallbacks", 1},
        {"nkscallbacks", 0}, // the product's own texts are exact
        {"receiveVstTimeInfo", 1},
        {"RECEIVEVSTTIMEINFO", 1}, // the interface's texts ignore case
        {"sendVstEvents", static_cast<uint32_t>(-1)},
        {"receiveVstEvents", static_cast<uint32_t>(-1)},
        {"somethingElse", 0},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(static_cast<uint32_t>(mHarness.CanDo(entry.text)), entry.answer);
    }
}

TEST_F(Vst2HarnessTest, NksVendorMessagesReachTheNotifier)
{
    ASSERT_NE(mHarness.Open({}), nullptr);
    int64_t version = 0;
    EXPECT_EQ(mHarness.Dispatch(Vst2::effVendorSpecific, Code(0x4E49, 32), 0, &version), 1);
    EXPECT_EQ(version, 2);

    // Eight bytes of size followed by one byte at index 8. The size is copied out with memcpy
    // because a byte array need not be aligned for a uint64_t.
    uint8_t description[9] = {};
    EXPECT_EQ(mHarness.Dispatch(Vst2::effVendorSpecific, Code(0x4E69, 13), 0, description), 1);
    uint64_t size = 0;
    std::memcpy(&size, description, sizeof(size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(description[8], 1);

    // Four bytes, matching the size reported above and the value passed with the message.
    int32_t mode = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(mHarness.Dispatch(Vst2::effVendorSpecific, Code(0x6E69, 13), 4, &mode), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Set the plugin to big view\n");
    // An unknown request must be answered with 0, even though the operation and pointer look
    // plausible.
    EXPECT_EQ(mHarness.Dispatch(Vst2::effVendorSpecific, Code(0x1234, 1), 0, &mode), 0);
}

} // namespace
