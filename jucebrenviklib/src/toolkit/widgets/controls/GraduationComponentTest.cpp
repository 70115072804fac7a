#include "jucebrenviklib/src/toolkit/widgets/controls/GraduationComponent.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class GraduationTest : public ButtonTesting::ButtonFixture
{
protected:
    ~GraduationTest() override { root.ClearRecordedChildren(); }

    GraduationComponent* BuildOne(const std::string& name, const std::string& attributes)
    {
        const std::string error = Build("<graduation title=\"" + name + "\" " + attributes + "/>");
        EXPECT_EQ(error, "") << attributes;
        return Find<GraduationComponent>(name);
    }

    static std::vector<std::string> Labels(const GraduationComponent& scale)
    {
        std::vector<std::string> labels;
        for (const auto& graduation : scale.GetGraduations())
            labels.push_back(scale.LabelOf(graduation.value));
        return labels;
    }
    static std::vector<float> Positions(const GraduationComponent& scale)
    {
        std::vector<float> positions;
        for (const auto& graduation : scale.GetGraduations())
            positions.push_back(std::round(graduation.position * 100.0f) / 100.0f);
        return positions;
    }
};

TEST_F(GraduationTest, DefaultScaleRunsFromZeroAtTheBottomToOneAtTheTop)
{
    auto* scale = BuildOne("g", R"(x="0" y="0" w="60" h="300" text-color="FFFFFFFF" bg-color="FF202020")");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(Labels(*scale), (std::vector<std::string>{"0.00", "0.100", "0.200", "0.300", "0.400", "0.500",
                                                        "0.600", "0.700", "0.800", "0.900", "1.00"}));
    EXPECT_EQ(Positions(*scale), (std::vector<float>{300, 270, 240, 210, 180, 150, 120, 90, 60, 30, 0}));
    EXPECT_TRUE(scale->GetSubGraduations().empty());

    // Centred: an 8-pixel tick at each edge, the label between them.
    const juce::Image image = scale->createComponentSnapshot(scale->getLocalBounds(), true, 1.0f);
    for (const int x : {0, 7, 52, 59})
        EXPECT_EQ(image.getPixelAt(x, 150).getARGB(), 0xFFFFFFFFu) << x;
    for (const int x : {9, 50})
        EXPECT_EQ(image.getPixelAt(x, 150).getARGB(), 0xFF202020u) << x;

    // Padded, the end labels are not cut by the edges.
    auto* padded = BuildOne("padded", R"(x="0" y="0" w="60" h="300" padding="8" text-color="FFFFFFFF"
                                         bg-color="FF202020")");
    ASSERT_NE(padded, nullptr);
    EXPECT_FLOAT_EQ(padded->GetGraduations().front().position, 292.0f);
    EXPECT_FLOAT_EQ(padded->GetGraduations().back().position, 8.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(
        padded->createComponentSnapshot(padded->getLocalBounds(), true, 1.0f), "padded"));
}

TEST_F(GraduationTest, CrowdedGraduationsAreSkippedOrBecomeSubGraduations)
{
    auto* plain = BuildOne("plain", R"(x="0" y="0" w="60" h="100")");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Labels(*plain), (std::vector<std::string>{"0.00", "0.200", "0.400", "0.600", "0.800", "1.00"}));
    EXPECT_TRUE(plain->GetSubGraduations().empty());

    auto* subs = BuildOne("subs", R"(x="0" y="0" w="60" h="100" sub-graduation-step="0.1")");
    ASSERT_NE(subs, nullptr);
    EXPECT_EQ(Labels(*subs), Labels(*plain));
    std::vector<float> positions;
    for (const float p : subs->GetSubGraduations())
        positions.push_back(std::round(p));
    EXPECT_EQ(positions, (std::vector<float>{90, 70, 50, 30, 10}));

    // The last regular graduation within the minimum distance of the end
    // gives way to the end; precision 3 writes three decimals.
    auto* end = BuildOne("end", R"(x="0" y="0" w="60" h="300" min-distance="40" mapping-precision="3")");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Labels(*end), (std::vector<std::string>{"0.000", "0.200", "0.400", "0.600", "0.800", "1.000"}));
}

TEST_F(GraduationTest, DirectionFollowsStyleAndMapping)
{
    struct Case
    {
        const char* attributes;
        std::vector<std::string> labels;
        std::vector<float> positions;
    };
    const Case cases[] = {
        {R"(style="left-to-right" graduation-step="0.25")",
         {"0.00", "0.250", "0.500", "0.750", "1.00"},
         {0, 50, 100, 150, 200}},
        {R"(style="right-to-left" graduation-step="0.25" padding="10")",
         {"0.00", "0.250", "0.500", "0.750", "1.00"},
         {190, 145, 100, 55, 10}},
        {R"(style="left-to-right" graduation-step="0.25" mapping-min="1" mapping-max="0")",
         {"1.00", "0.750", "0.500", "0.250", "0.00"},
         {0, 50, 100, 150, 200}},
        {R"(style="top-to-bottom" graduation-step="5" mapping-min="0" mapping-max="20" factor="0.1")",
         {"0.00", "0.500", "1.00", "1.50", "2.00"},
         {0, 50, 100, 150, 200}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "d" + std::to_string(index++);
        auto* scale = BuildOne(name, std::string(R"(x="0" y="0" w="200" h="200" )") + c.attributes);
        ASSERT_NE(scale, nullptr) << c.attributes;
        EXPECT_EQ(Labels(*scale), c.labels) << c.attributes;
        EXPECT_EQ(Positions(*scale), c.positions) << c.attributes;
    }
}

TEST_F(GraduationTest, BadAttributesFailTheBuild)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(style="Left-to-right")", "Graduation component b0: unknown style 'Left-to-right'."},
        {R"(param="Switch" mapping-min="0")", "Graduation component b1: can't define mapping-type, "
                                              "mapping-min or mapping-max if param is defined."},
        {R"(graduation-step="0")", "graduation-step must be above 0"},
        {R"(sub-graduation-step="-0.1")", "sub-graduation-step must be above 0"},
        {R"(mapping-type="nonsense")", "nonsense"},
    };
    int index = 0;
    for (const auto& [attributes, text] : cases)
    {
        const std::string error = Build("<graduation title=\"b" + std::to_string(index++) +
                                        "\" x=\"0\" y=\"0\" w=\"20\" h=\"100\" " + attributes + "/>");
        EXPECT_NE(error.find(text), std::string::npos) << attributes << ": " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
