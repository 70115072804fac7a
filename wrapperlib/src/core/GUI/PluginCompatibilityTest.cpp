/*
 * Checks the exact compatibility text, the rule that builds the old class id, the handling of
 * stream errors and the object's reference counting. Memory streams take the output, and a log
 * capture shows that each failure is reported once.
 */
#include "wrapperlib/src/core/GUI/PluginCompatibility.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"

using namespace Brenvik::WrapperLib;

namespace
{

// Refuses every write, as a full or closed host stream does.
class FailingStream : public Steinberg::MemoryStream
{
public:
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override
    {
        ++mWrites;
        return Steinberg::kInternalError;
    }
    // Counts the attempts, so a test can see that a failed write is not repeated.
    int mWrites = 0;
};

// Takes the length from the stream, so a NUL written by mistake would show in the comparison.
std::string StreamText(Steinberg::MemoryStream& stream)
{
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

// CreateInstance made its FUnknown from an IPluginCompatibility, so casting back is valid. The
// caller owns the one reference.
Steinberg::IPluginCompatibility* NewCompatibility()
{
    return static_cast<Steinberg::IPluginCompatibility*>(PluginCompatibility::CreateInstance(nullptr));
}

} // namespace

// The old id ends in three zero bytes because the product name has only six.
TEST(PluginCompatibilityTest, WritesTheVst2SuccessorRecordAsOneJson5Line)
{
    Steinberg::IPluginCompatibility* compatibility = NewCompatibility();
    Steinberg::MemoryStream stream;
    EXPECT_EQ(compatibility->getCompatibilityJSON(&stream), Steinberg::kResultOk);
    // No terminating NUL is written.
    EXPECT_EQ(StreamText(stream), "[{\"New\": \"4272766B4B7665784D6F727650726F63\","
                                  "\"Old\": [\"5653544D6F72766D6F72762076000000\"],},]");
    // Zero means the creation reference was the last one and the object deleted itself.
    EXPECT_EQ(compatibility->release(), 0u);
}

// An empty name leaves nine zero bytes after the unique id. Of eleven letters the first nine
// remain, in lower case: 61 to 69.
TEST(PluginCompatibilityTest, OldIdentifierPadsShortNamesAndCutsLongOnesAtNineBytes)
{
    EXPECT_EQ(FuidToHex(Vst2CompatibleClassId("")), "5653544D6F7276000000000000000000");
    EXPECT_EQ(FuidToHex(Vst2CompatibleClassId("ABCDEFGHIJK")), "5653544D6F7276616263646566676869");
    EXPECT_EQ(FuidToHex(AudioModuleClassId), "4272766B4B7665784D6F727650726F63");
}

TEST(PluginCompatibilityTest, StreamFailuresAreLoggedAndReported)
{
    Brenvik::testing::LogCapture log;
    // A missing stream gives kResultFalse, while a failed write below passes on the stream's own
    // code.
    EXPECT_EQ(WriteCompatibilityJson(nullptr, kProductName), Steinberg::kResultFalse);
    EXPECT_EQ(log.Matching("[VST2 -> VST3] Failed to open the stream").size(), 1u);

    FailingStream stream;
    EXPECT_EQ(WriteCompatibilityJson(&stream, kProductName), Steinberg::kInternalError);
    EXPECT_EQ(stream.mWrites, 1);
    EXPECT_EQ(log.Matching("[VST2 -> VST3] Failed to write into the stream").size(), 1u);
}

// Both supported interfaces must give the same pointer, and each answered query adds one
// reference.
TEST(PluginCompatibilityTest, AnswersOnlyItsOwnInterfacesWithOneSharedPointer)
{
    Steinberg::IPluginCompatibility* compatibility = NewCompatibility();
    void* asUnknown = nullptr;
    void* asCompatibility = nullptr;
    ASSERT_EQ(compatibility->queryInterface(Steinberg::FUnknown::iid, &asUnknown), Steinberg::kResultOk);
    ASSERT_EQ(compatibility->queryInterface(Steinberg::IPluginCompatibility::iid, &asCompatibility),
              Steinberg::kResultOk);
    EXPECT_EQ(asUnknown, compatibility);
    EXPECT_EQ(asCompatibility, compatibility);

    // Starts out non-null, so the check proves that a refused query clears the output.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(compatibility->queryInterface(Steinberg::IPluginFactory::iid, &other), Steinberg::kNoInterface);
    EXPECT_EQ(other, nullptr);

    // One creation reference and the two answered queries.
    EXPECT_EQ(compatibility->release(), 2u);
    // The refused query added nothing, so three releases take the count from 3 to 0.
    EXPECT_EQ(compatibility->release(), 1u);
    EXPECT_EQ(compatibility->release(), 0u);
}
