#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"

#include <gtest/gtest.h>

#include <string>

#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

ParamDescriptor Param(const std::string& name, int32_t vstFlags = kVstCanAutomate)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mVstFlags = vstFlags;
    return descriptor;
}

TEST(ParametersParsingHelperTest, IdentifiersFollowInsertionOrder)
{
    ParameterDescriptors descriptors;
    ContentLoader loader(1, true, {});
    std::unique_ptr<ContentLoader::ParametersParsingHelper> helper =
        loader.CreateParametersParsingHelper(&descriptors, true, true, false, true);
    EXPECT_GE(helper->GetNodeCounts().bucket_count(), 100u);
    EXPECT_EQ(helper->GetNodeCounts().max_load_factor(), 1.0f);

    helper->InsertDescriptor(Param("Cutoff"));
    ParamDescriptor named = Param("Res");
    named.mDisplayName = "Resonance";
    helper->InsertDescriptor(named);
    helper->InsertDescriptor(Param("Meter", kVstReadOnly));
    // Hosts expect automatable parameters first.
    EXPECT_EQ(
        testing::ErrorOf([&] { helper->InsertDescriptor(Param("Late")); })
            .rfind("Parameter Late can't be automatable because the previous parameter  is non automatable.(",
                   0),
        0u);
    helper->InsertDescriptor(Param("Other meter", kVstReadOnly));

    helper->SwitchToInternal();
    EXPECT_TRUE(helper->AreAllAutomatableSoFar());
    helper->InsertDescriptor(Param("Hidden", kVstReadOnly));
    helper->InsertDescriptor(Param("Automatable again"));

    EXPECT_EQ(descriptors.FindParamIndex("Cutoff"), 0u);
    EXPECT_EQ(descriptors.FindParamIndex("Other meter"), 3u);
    EXPECT_EQ(descriptors.FindParamIndex("Automatable again"), kInternalParamFlag | 1u);
    EXPECT_EQ(descriptors.GetDescriptor(0).mDisplayName, "Cutoff");
    EXPECT_EQ(descriptors.GetDescriptor(1).mDisplayName, "Resonance");
    EXPECT_EQ(descriptors.GetVstParamDescriptors().size(), 4u);
    EXPECT_EQ(
        testing::ErrorOf([&] { helper->InsertDescriptor(Param("Cutoff")); }).rfind("Cutoff: duplicate", 0),
        0u);
}

} // namespace
} // namespace Brenvik::WrapperLib
