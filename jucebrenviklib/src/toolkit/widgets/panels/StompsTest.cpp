/*
 * Drives a row of three slots through a parameter model and checks the values written back, the on
 * switches and which effect labels are visible. BuildRow sets the starting items and builds the
 * element from XML, model.Set plays the change made by a user or a preset, and Slot, On and Shown
 * read the outcome. The last test builds faulty elements and looks for the reason in the error
 * text.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/Stomps.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The slots take ids 50 to 52, right before the two brackets, and the switches 60 to 62, so a
// zero-based slot or effect number is added to the first id.
constexpr uint32_t kFirstStompSlot = 50;
constexpr uint32_t kStartLoading = 53;
constexpr uint32_t kStopLoading = 54;
constexpr uint32_t kFirstOnSwitch = 60;
const char* const kStompEffects[] = {"Chorus", "Delay", "Reverb", "None"};

// Three slots choosing among Chorus, Delay, Reverb and None (the empty
// index 3): item k is k / 3. Each effect but None has an on switch.
class StompsTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    StompsTest()
    {
        model.writable = true;
        for (uint32_t s = 0; s < 3; ++s)
            model.parameters[kFirstStompSlot + s] = {
                "Stomp " + std::to_string(s + 1), 0.0f, {"Chorus", "Delay", "Reverb", "None"}, {}, false};
        // The names must match the ones Stomps looks for, or the brackets are not recognised.
        model.parameters[kStartLoading] = {"Start Loading Stomps", 0.0f, {}, {}, false};
        model.parameters[kStopLoading] = {"Stop Loading Stomps", 0.0f, {}, {}, false};
        for (uint32_t e = 0; e < 3; ++e)
            model.parameters[kFirstOnSwitch + e] = {
                std::string(kStompEffects[e]) + " On", 0.0f, {}, {}, false};
    }

    // Takes the starting item of each slot, for example {1, 2, 3} for Delay, Reverb and None. The
    // values are set before the build, because Stomps records them as its last values while
    // loading.
    Stomps* BuildRow(std::vector<int> slots, bool bracket = true)
    {
        for (uint32_t s = 0; s < slots.size(); ++s)
            model.parameters[kFirstStompSlot + s].value = Item(slots[s]);
        std::string children;
        // Effects are written in item order within a slot, since the position among a slot's
        // labels is the index Stomps uses.
        for (int slot = 1; slot <= 3; ++slot)
            for (int e = 0; e < 4; ++e)
            {
                const std::string effect = kStompEffects[e];
                children += "<label title=\"Effect " + effect + " " + std::to_string(slot) + "\" x=\"" +
                            std::to_string(100 * (slot - 1)) + R"(" y="0" w="90" h="40">)";
                // The switch is the label's only child and so its last, which is where SwitchOn
                // looks. The three switches of one effect share a single parameter.
                if (e < 3)
                    children += "<buttoncontrolled title=\"" + effect + " on " + std::to_string(slot) +
                                R"(" x="0" y="0" w="10" h="10" param=")" + effect + R"( On"/>)";
                children += "</label>";
            }
        const std::string brackets =
            bracket
                ? R"(<multiple_params param="Start Loading Stomps"/><multiple_params param="Stop Loading Stomps"/>)"
                : "";
        // The extra label "Other" has neither the "Effect" prefix nor a slot digit, so it must not
        // end up in a slot's list.
        EXPECT_EQ(Build(R"(<stomps title="row" x="0" y="0" w="300" h="40" nb-effects="3" empty-index="3">
                             <multiple_params param="Stomp 1"/><multiple_params param="Stomp 2"/>
                             <multiple_params param="Stomp 3"/>)" +
                            brackets + children +
                            R"(<label title="Other" x="0" y="0" w="5" h="5"/></stomps>)",
                        ""),
                  "");
        return dynamic_cast<Stomps*>(builder->FindComponent("row"));
    }

    static float Item(int item) { return static_cast<float>(item) / 3.0f; }
    // Takes a zero-based slot and gives its item. Adding 0.5 rounds to the nearest one: 2 / 3
    // becomes 2.5 and then 2.
    int Slot(int slot)
    {
        return static_cast<int>(model.parameters.at(kFirstStompSlot + slot).value * 3.0f + 0.5f);
    }
    float On(int effect) { return model.parameters.at(kFirstOnSwitch + static_cast<uint32_t>(effect)).value; }
    // The effect each slot shows, "-" for none, several for a fault.
    std::string Shown()
    {
        // Slots are separated by spaces, and two visible effects in one slot would read like
        // "Delay+Reverb".
        std::string shown;
        for (int slot = 1; slot <= 3; ++slot)
        {
            std::string here;
            for (const char* effect : kStompEffects)
                if (Widget(std::string("Effect ") + effect + " " + std::to_string(slot)).isVisible())
                    here += (here.empty() ? "" : "+") + std::string(effect);
            shown += (shown.empty() ? "" : " ") + (here.empty() ? std::string("-") : here);
        }
        return shown;
    }
};

TEST_F(StompsTest, ChoosingAHeldEffectSwapsTheSlotsAndSwitchesItOn)
{
    Stomps* row = BuildRow({1, 2, 3});
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetEffectLists().size(), 3u);
    EXPECT_EQ(row->GetEffectLists()[0].size(), 4u);
    // Loading hides the effect labels; this refresh brings up the selected ones.
    row->UpdateChildrenBounds();
    EXPECT_EQ(Shown(), "Delay Reverb None");

    // The first slot takes Reverb from the second, which gets Delay, the first slot's former
    // effect.
    model.Set(kFirstStompSlot, Item(2));
    EXPECT_EQ(Slot(1), 1);
    // Both entries must follow the swap, since the next swap reads a slot's former effect from
    // them.
    EXPECT_EQ(row->GetLastValues().at(kFirstStompSlot), Item(2));
    EXPECT_EQ(row->GetLastValues().at(kFirstStompSlot + 1), Item(1));
    EXPECT_EQ(Shown(), "Reverb Delay None");
    EXPECT_EQ(On(2), 1.0f);
    // The swapped selector is written under mWriting, so the switch of the effect it receives
    // stays untouched.
    EXPECT_EQ(On(1), 0.0f);

    // The empty index swaps nothing: two slots may be empty.
    model.Set(kFirstStompSlot + 1, Item(3));
    EXPECT_EQ(Slot(2), 3);
    EXPECT_EQ(Shown(), "Reverb None None");

    // A busy controller (a preset being applied) switches nothing on.
    model.parameters[kFirstStompSlot].busy = true;
    // No slot holds Chorus, so nothing swaps; the label still changes while the switch stays off.
    model.Set(kFirstStompSlot, Item(0));
    EXPECT_EQ(On(0), 0.0f);
    EXPECT_EQ(Shown(), "Chorus None None");
}

TEST_F(StompsTest, ALoadFillsTheEmptySlotsAndResetsTheEffectsLeftOut)
{
    Stomps* row = BuildRow({1, 2, 3});
    ASSERT_NE(row, nullptr);
    // Reverb and Delay start switched on, so that resetting one and keeping the other can be told
    // apart.
    model.Set(kFirstOnSwitch + 2, 1.0f);
    model.Set(kFirstOnSwitch + 1, 1.0f);

    model.Set(kStartLoading, 1.0f);
    EXPECT_TRUE(row->IsLoading());
    // Inside the bracket nothing is switched on, but swaps still happen.
    model.Set(kFirstStompSlot + 1, Item(0));
    // The second slot went from Reverb to Chorus just above; now the first takes Chorus and hands
    // over Delay.
    model.Set(kFirstStompSlot, Item(0));
    EXPECT_EQ(On(0), 0.0f);
    EXPECT_EQ(Slot(1), 1);

    // Chorus, Delay and None: the third slot takes Reverb (2/3), which goes
    // back to its defaults; the held ones keep theirs.
    model.Set(kStopLoading, 1.0f);
    EXPECT_FALSE(row->IsLoading());
    EXPECT_EQ(model.parameters.at(kFirstStompSlot + 2).value, Item(2));
    EXPECT_EQ(On(2), 0.0f);
    // A slot holds Delay when the load ends, so no reset touches its switch.
    EXPECT_EQ(On(1), 1.0f);
    EXPECT_EQ(Shown(), "Chorus Delay Reverb");
}

TEST_F(StompsTest, WithoutBracketParametersAFullRefreshOpensNoLoad)
{
    Stomps* row = BuildRow({1, 2, 3}, false);
    ASSERT_NE(row, nullptr);
    // The refresh passes an id that stands for no parameter; with no brackets found it must not
    // count as the start of a load.
    row->UpdateChildrenBounds();
    EXPECT_FALSE(row->IsLoading());
    model.Set(kFirstStompSlot + 2, Item(0));
    // A load in progress would have kept this switch off.
    EXPECT_EQ(On(0), 1.0f);
}

TEST_F(StompsTest, ElementsWithoutWhatTheyNeedFailTheBuild)
{
    ASSERT_EQ(Build(R"(<stomp-cable title="c" x="0" y="0" w="10" h="10" from-slot="1" to-slot="3"/>)", ""),
              "");
    const auto* cable = dynamic_cast<StompCable*>(builder->FindComponent("c"));
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->GetFromSlot(), 1);
    EXPECT_EQ(cable->GetToSlot(), 3);

    // A single parameter makes 1 the upper limit for nb-effects, so 2 is too many and 0 too few.
    const std::string one = R"(<multiple_params param="Stomp 1"/>)";
    const std::pair<std::string, std::string> faults[] = {
        {R"(<stomp-cable title="c" x="0" y="0" w="10" h="10" from-slot="1"/>)",
         "Attribute (to-slot) required"},
        {R"(<stomps title="s" x="0" y="0" w="10" h="10">)" + one + "</stomps>",
         "Attribute (nb-effects) required"},
        {R"(<stomps title="s" x="0" y="0" w="10" h="10" nb-effects="2">)" + one + "</stomps>",
         "nb-effects (2) must be between 1 and the number of parameters (1)"},
        {R"(<stomps title="s" x="0" y="0" w="10" h="10" nb-effects="0">)" + one + "</stomps>",
         "nb-effects (0) must be between"},
    };
    // Build returns the error text, and finding part of it is enough. The second Build runs only
    // when the check fails, to print the whole text.
    for (const auto& [xml, reason] : faults)
        EXPECT_NE(Build(xml, "").find(reason), std::string::npos) << Build(xml, "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
