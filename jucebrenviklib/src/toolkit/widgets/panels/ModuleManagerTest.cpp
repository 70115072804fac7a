#include "jucebrenviklib/src/toolkit/widgets/panels/ModuleManager.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kLeftSlot = 30;
constexpr uint32_t kRightSlot = 31;

// Four modules A-D, "X" (one past them) and the empty index 5: item k is
// written k / 5.
constexpr float ItemValue(int item)
{
    return static_cast<float>(item) / 5.0f;
}

class ModuleManagerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ModuleManagerTest()
    {
        model.writable = true;
        const std::vector<std::string> items{"A", "B", "C", "D", "X", "None"};
        model.parameters[kLeftSlot] = {"Left Slot", ItemValue(2), items, {}, false};
        model.parameters[kRightSlot] = {"Right Slot", ItemValue(3), items, {}, false};
    }

    // The modules are 90 pixels wide in a row of two 200-pixel positions.
    ModuleManager* BuildRow(const std::string& attributes = R"(empty-index="5")")
    {
        std::string modules;
        const char* colours[] = {"ff800000", "ff008000", "ff000080", "ffc0c000"};
        for (int k = 0; k < 4; ++k)
            modules += std::string("<label title=\"module ") + "ABCD"[k] +
                       R"(" x="0" y="10" w="90" h="50" bg-color=")" + colours[k] + "\"/>";
        EXPECT_EQ(Build(R"(<modulemanager title="row" x="0" y="0" w="400" h="80" )" + attributes + R"(>
                             <multiple_params param="Left Slot"/><multiple_params param="Right Slot"/>)" +
                            modules + "</modulemanager>",
                        ""),
                  "");
        auto* row = dynamic_cast<ModuleManager*>(builder->FindComponent("row"));
        if (row != nullptr)
            testing::ConnectSignal<void(int, int)>(*row, "ModuleChanged",
                                                   [this](int module, int shown) {
                                                       changes.push_back({module, shown});
                                                   });
        return row;
    }
    // "A@0 D@200": the shown modules and their x.
    std::string Shown()
    {
        std::string shown;
        for (const char* name : {"A", "B", "C", "D"})
        {
            const juce::Component& module = Widget(std::string("module ") + name);
            if (module.isVisible())
                shown += (shown.empty() ? "" : " ") + std::string(name) + "@" + std::to_string(module.getX());
        }
        return shown;
    }
    void Choose(uint32_t slot, int item)
    {
        changes.clear();
        model.Set(slot, ItemValue(item));
    }

    using Changes = std::vector<std::pair<int, int>>;
    Changes changes;
};

TEST_F(ModuleManagerTest, PositionsShowTheirModulesAndAModuleMovesRatherThanShowTwice)
{
    ModuleManager* row = BuildRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Shown(), "C@0 D@200");
    changes.clear();
    row->InitAfterAllGUILoaded(builder->GetShared());
    EXPECT_EQ(changes, (Changes{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));

    // D chosen on the left: the right is emptied, C hides, D moves left.
    Choose(kLeftSlot, 3);
    EXPECT_EQ(model.parameters.at(kRightSlot).value, ItemValue(5));
    EXPECT_EQ(Shown(), "D@0");
    EXPECT_EQ(changes, (Changes{{2, 0}, {3, 1}}));
    const juce::Image picture = row->createComponentSnapshot(row->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(picture.getPixelAt(45, 35), juce::Colour(0xffc0c000u));
    EXPECT_EQ(picture.getPixelAt(245, 35).getAlpha(), 0);
    // The emptied position's notification comes late (a host echo): D stays.
    Choose(kRightSlot, 5);
    EXPECT_EQ(Shown(), "D@0");
    EXPECT_EQ(changes, (Changes{{3, 1}}));

    // The same module again re-places and re-announces every shown one.
    Choose(kRightSlot, 1);
    EXPECT_EQ(Shown(), "B@200 D@0");
    Choose(kLeftSlot, 3);
    EXPECT_EQ(changes, (Changes{{3, 1}, {1, 1}}));

    // Empty: only that module hides.
    Choose(kLeftSlot, 5);
    EXPECT_EQ(Shown(), "B@200");
    EXPECT_EQ(changes, (Changes{{3, 0}, {1, 1}}));
    EXPECT_EQ(model.parameters.at(kRightSlot).value, ItemValue(1));

    // A re-layout keeps the modules where the manager put them.
    row->setSize(400, 80);
    row->UpdateChildrenBounds();
    EXPECT_EQ(Widget("module B").getX(), 200);
}

TEST_F(ModuleManagerTest, AnIndexPastTheModulesIsIgnored)
{
    ModuleManager* row = BuildRow();
    ASSERT_NE(row, nullptr);
    // Each refusal is logged as an error.
    Brenvik::testing::LogCapture log({"parameters"}, kLogDebug);
    Choose(kLeftSlot, 4);
    EXPECT_EQ(Shown(), "C@0 D@200");
    EXPECT_TRUE(changes.empty());
    // Nor does an id of no position change anything.
    changes.clear();
    row->ParamChanged(kLeftSlot + 7);
    EXPECT_TRUE(changes.empty());
    const std::vector<std::string> lines = log.Matching("Module Manager - Incorrect index value");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_EQ(Brenvik::testing::LogCapture::Split(line).level, "error") << line;
}

TEST_F(ModuleManagerTest, WithoutEmptyIndexTheFirstModuleNeverShows)
{
    model.parameters[kLeftSlot].value = 0.0f;
    ModuleManager* row = BuildRow("");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetEmptyIndex(), 0);
    EXPECT_EQ(Shown(), "D@200");
}

TEST_F(ModuleManagerTest, OneParameterFailsTheBuild)
{
    EXPECT_NE(
        Build(R"(<modulemanager title="row" x="0" y="0" w="400" h="80"><multiple_params param="Left Slot"/>
                       </modulemanager>)",
              "")
            .find("Module Manager - This component must contain at least two modules"),
        std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
