/*
 * Runs a GroupVoiceManager against real combo boxes and buttons, with fakes for the parameters and
 * the preset manager. One table in GroupGenerator holds all parameter indexes: tests write it to
 * imitate outside changes and read it to see what the manager stored. Preset work is recorded as a
 * list of calls, so its order can be checked. Each test creates the manager through the fixture or
 * directly from XML, then compares button states, emitted groups and menu items.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/GroupVoiceManager.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherTestShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::FakeParameterController;
using DeclarativeUI::testing::Fragment;

// Discrete parameters of four items whose indexes live in one table, so
// that the test and the widgets see the same values; a write with notify
// tells the binding, as the plug-in's controller does.
class GroupParameter : public FakeParameterController
{
public:
    // The table is shared by reference and must outlive the controller. An id not yet in it reads
    // as index 0, because the map's operator[] inserts a zero.
    GroupParameter(uint32_t id, std::map<uint32_t, int32_t>& indexes, IViewControlled* binding)
        : FakeParameterController(id, "Group", {"1", "2", "3", "4"}, 0, ""), mIndexes(indexes),
          mBinding(binding)
    {
    }
    // Four choices put index i at i / 3.
    float GetValue() const override { return static_cast<float>(mIndexes[GetInterfaceParamId()]) / 3.0f; }
    int32_t GetDiscreteIndex() const override { return mIndexes[GetInterfaceParamId()]; }
    void SetValue(bool notify, float value) override
    {
        // Adding 0.5 rounds to the nearest index. Index 2 arrives as 2 / 3, which becomes about
        // 2.5 and is cut to 2; without it, a product just under 2 would end up as 1.
        mIndexes[GetInterfaceParamId()] = static_cast<int32_t>(value * 3.0f + 0.5f);
        // The binding is told immediately, inside SetValue, so the combo box is up to date when
        // the manager reads it next.
        if (notify && mBinding != nullptr)
            mBinding->ParamChanged(GetInterfaceParamId());
    }

private:
    std::map<uint32_t, int32_t>& mIndexes;
    IViewControlled* mBinding;
};

class GroupGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    // The opaque argument is ignored; the id alone decides which table entry a controller uses.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled* binding) override
    {
        return std::make_unique<GroupParameter>(id, indexes, binding);
    }
    void RebindParameterController(IParameterController&, uint32_t) override {}

    std::map<uint32_t, int32_t> indexes;
};

// The live parameters of three parts: ids 100 and 101 are part 0, 200 and
// 201 part 1, 300 and 301 part 2, named as the instrument's voices are in
// presets ("Voice1_P0" ...).
class PartsWrapper : public IPresetParamWrapper
{
public:
    explicit PartsWrapper(std::vector<std::string>& log) : calls(log) {}

    void BeginSlotTransfer() override { calls.emplace_back("Transfer"); }
    // Gives the same ids for every slot and child; the part of each is worked out by
    // GetParameterPart.
    std::vector<uint32_t> GetParameterIds(uint32_t, int32_t) const override
    {
        return {100, 101, 200, 201, 300, 301};
    }
    // Integer division: 100 and 101 give part 0, and 301 gives 3 - 1 = 2.
    int32_t GetParameterPart(uint32_t id) const override { return static_cast<int32_t>(id / 100) - 1; }
    // Values are stored under a name that contains the voice number, not under the id.
    void CaptureParameter(PresetData& preset, uint32_t id, int32_t) override
    {
        preset.paramValues[Name(id)] = values[id];
    }
    void ApplyParameter(const PresetData& preset, uint32_t id, int32_t) override
    {
        // A name missing from the preset leaves the live value untouched.
        const auto found = preset.paramValues.find(Name(id));
        if (found != preset.paramValues.end())
            values[id] = found->second;
    }
    std::string GetInstrumentVersion(int32_t) const override { return {}; }

    // Voice numbers in names start at 1 while parts start at 0: id 301 is "Voice3_P1" and belongs
    // to part 2.
    static std::string Name(uint32_t id)
    {
        return "Voice" + std::to_string(id / 100) + "_P" + std::to_string(id % 100);
    }

    std::map<uint32_t, float> values;
    std::vector<std::string>& calls;
};

class RecordingPresetManager : public IPresetManager
{
public:
    RecordingPresetManager()
    {
        // An instrument whose presets name their voices' parameters by part.
        currentPreset.id.instrumentId = 13;
        // The wrapper writes to the manager's own list, so loading marks and transfers appear in
        // one sequence.
        auto owned = std::make_unique<PartsWrapper>(calls);
        // Taken before ownership moves to the manager; the pointer is only usable while that
        // wrapper stays installed.
        wrapper = owned.get();
        SetPresetParamWrapper(std::move(owned));
    }
    void SetPresetLoading(bool loading, int32_t child) override
    {
        // The bool converts to 1 or 0, so an opened bracket reads "Loading(1,0)" for child 0.
        calls.push_back("Loading(" + std::to_string(loading) + "," + std::to_string(child) + ")");
    }

    std::vector<std::string> calls;
    PartsWrapper* wrapper = nullptr;
};

// Voices 0..3: combo boxes C0..C3 on parameters 10..13, edit buttons
// E0..E3; the edited group is parameter 1 ("Edited").
class GroupVoiceManagerTest : public ::testing::Test
{
protected:
    // All four pairs of widgets exist in every test, even when fewer become voices, and are
    // registered under the names used in the XML.
    GroupVoiceManagerTest()
    {
        for (int i = 0; i < 4; ++i)
        {
            const std::string index = std::to_string(i);
            combos.push_back(std::make_unique<Combobox>(
                "C" + index, &generator, std::vector<uint32_t>{10u + static_cast<uint32_t>(i)}));
            edits.push_back(std::make_unique<Button>("E" + index, false));
            shared.mComponents["C" + index] = combos.back().get();
            shared.mComponents["E" + index] = edits.back().get();
        }
        shared.mGenerator = &generator;
        // Any parameter name resolves to id 1, the edited group.
        shared.mResolveParameterId = [](const std::string&, const std::string&, bool&) { return 1u; };
    }

    // Children are written in index order, so voice i has C and E number i. Signals are recorded
    // only once Create has returned. The returned manager has to be destroyed before the fixture's
    // widgets, which holds for a local variable in a test body.
    std::unique_ptr<GroupVoiceManager> Create(const std::string& attributes, int voices)
    {
        std::string xml = R"(<groupvoicemanager param="Edited" )" + attributes + ">";
        for (int i = 0; i < voices; ++i)
            xml += R"(<children group_component="C)" + std::to_string(i) + R"(" edit_component="E)" +
                   std::to_string(i) + R"("/>)";
        const Fragment fragment(xml + "</groupvoicemanager>");
        auto manager = std::unique_ptr<GroupVoiceManager>(
            GroupVoiceManager::Create(fragment.Node("groupvoicemanager"), "G", &presetManager, shared));
        SignalInfo info;
        manager->GetSignal("CurrentEditedGroupChanged", info);
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([this](int group) { emitted.push_back(group); });
        return manager;
    }

    // Changes made elsewhere: the combo boxes are told, as by the plug-in.
    void SetGroups(std::vector<int32_t> groups)
    {
        for (size_t i = 0; i < groups.size(); ++i)
        {
            // The table changes first, since the combo box reads it when told. Voices beyond the
            // end of the list keep their group.
            generator.indexes[10u + static_cast<uint32_t>(i)] = groups[i];
            // A test may have deleted a combo box, which leaves a null entry.
            if (i < combos.size() && combos[i] != nullptr)
                combos[i]->ParamChanged(10u + static_cast<uint32_t>(i));
        }
    }

    // One digit per button in order, so "1010" means E0 and E2 are lit. Buttons that belong to no
    // voice are included.
    std::string EditStates() const
    {
        std::string states;
        for (const auto& edit : edits)
            states += edit->GetToggleState() ? '1' : '0';
        return states;
    }

    // Flattens a menu to text: "-" is a separator, square brackets mark a header, and other items
    // read as label=id.
    static std::vector<std::string> MenuItems(const juce::PopupMenu& menu)
    {
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                items.emplace_back("-");
            else if (item.isSectionHeader)
                items.push_back("[" + item.text.toStdString() + "]");
            else
                items.push_back(item.text.toStdString() + "=" + std::to_string(item.itemID));
        }
        return items;
    }

    // Declared first so that it is built before the widgets and destroyed after them. The
    // generator likewise precedes the combo boxes, whose controllers refer to its table.
    juce::ScopedJuceInitialiser_GUI juceInit;
    GroupGenerator generator;
    RecordingPresetManager presetManager;
    std::vector<std::unique_ptr<Combobox>> combos;
    std::vector<std::unique_ptr<Button>> edits;
    testing::ActionsShared shared;
    std::vector<int> emitted;
};

// Covers the ways the edited group changes without the menu, then the fallbacks for an unreadable
// group, a bad voice index and a deleted widget.
TEST_F(GroupVoiceManagerTest, EditButtonsFollowTheEditedGroup)
{
    SetGroups({1, 0, 1});
    auto manager = Create(R"(nb-voices="4")", 3);
    SignalInfo slot;
    ASSERT_TRUE(manager->GetSlot("EditGroup1", slot));
    boost::any_cast<std::function<void()>>(slot.object)();
    // Voice 0 is in group 1, so voices 0 and 2 are lit; E3 has no voice here.
    EXPECT_EQ(EditStates(), "1010");
    EXPECT_EQ(emitted, (std::vector<int>{1}));

    // Pressing voice 1's edit button edits its group.
    manager->onSmartComponentClicked(edits[1].get(), edits[1]->MakeSyntheticMouseEvent());
    EXPECT_EQ(EditStates(), "0100");
    EXPECT_EQ(manager->GetCurrentGroup(), 0);

    // The edited-group parameter moves the edit buttons too, once.
    generator.indexes[1] = 1;
    // The first call changes the group from 0 to 1, and the second finds it unchanged, so just one
    // more 1 is emitted.
    manager->ParamChanged(1);
    manager->ParamChanged(1);
    EXPECT_EQ(EditStates(), "1010");
    EXPECT_EQ(emitted, (std::vector<int>{1, 0, 1}));

    // A group the combo box does not show reads as group 0.
    combos[0]->SetDisplayOrder({0, 1, 2});
    // Index 3 is not in the display order set above, so the combo box reports -1.
    SetGroups({3});
    // Capturing starts here, so that only the two calls below add lines.
    Brenvik::testing::LogCapture log({"parameters"});
    EXPECT_EQ(manager->GetVoiceGroupIdx(0), 0);
    EXPECT_EQ(manager->GetVoiceGroupIdx(5), 0);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("Invalid Value for GroupID recorded for combobox C0 : -1"),
              std::string::npos);
    EXPECT_NE(log.Lines()[1].find("GroupVoiceManager : Invalid Voice Idx : 5"), std::string::npos);

    // Once a widget is gone there are no voices; the slot emits the last group.
    combos[2].reset();
    // Deleting one combo box removes all three voices, not just its own.
    EXPECT_TRUE(manager->GetVoices().empty());
    // Without voices the slot cannot read a group and repeats the current one, 1.
    boost::any_cast<std::function<void()>>(slot.object)();
    EXPECT_EQ(emitted.back(), 1);
}

TEST_F(GroupVoiceManagerTest, TheMenuMovesAVoiceAndNewGroupsCopyTheEditedOne)
{
    SetGroups({0, 0, 1, 1});
    auto manager = Create(R"(nb-voices="4" group-prefix="Part ")", 4);
    // Makes group 0, that of voice 0, the edited one, and therefore the source of the copy below.
    manager->onAllGUILoaded();
    EXPECT_EQ(MenuItems(manager->BuildGroupMenu()),
              (std::vector<std::string>{"[Assign To]", "Part 1=1", "Part 2=2", "-", "Create New group=5"}));

    // A new group takes the smallest free number, after the edited group's
    // settings were copied to it inside one loading bracket, as edits.
    presetManager.wrapper->values = {{100, 0.25f}, {101, 0.75f}, {200, 0.5f}, {300, 0.0f}, {301, 1.0f}};
    // Item 5 is nb-voices + 1. Groups 0 and 1 are in use, so voice 3 gets the new group 2.
    manager->AssignVoiceFromMenu(3, 5);
    EXPECT_EQ(presetManager.calls, (std::vector<std::string>{"Loading(1,0)", "Transfer", "Loading(0,0)"}));
    // Part 0's 0.25 and 0.75 replace the values of 300 and 301, while id 200 in part 1 is
    // untouched.
    EXPECT_EQ(
        presetManager.wrapper->values,
        (std::map<uint32_t, float>{{100, 0.25f}, {101, 0.75f}, {200, 0.5f}, {300, 0.25f}, {301, 0.75f}}));
    EXPECT_EQ(generator.indexes[13], 2);
    EXPECT_EQ(manager->GetCurrentGroup(), 2);
    EXPECT_EQ(EditStates(), "0001");
    EXPECT_EQ(emitted.back(), 2);

    // An existing group; then a dismissed menu changes nothing.
    manager->AssignVoiceFromMenu(0, 2);
    EXPECT_EQ(generator.indexes[10], 1);
    // The groups are now 1, 0, 1, 2 and group 1 is edited, so voices 0 and 2 are lit.
    EXPECT_EQ(EditStates(), "1010");
    const size_t emissions = emitted.size();
    // Item 0 becomes group -1, and the call returns before anything is written or emitted.
    manager->AssignVoiceFromMenu(1, 0);
    EXPECT_EQ(emitted.size(), emissions);

    // Every group in use: no new group to offer.
    SetGroups({0, 1, 2, 3});
    // One header and four groups; the separator is gone along with the new-group entry.
    EXPECT_EQ(MenuItems(manager->BuildGroupMenu()).size(), 5u);
    EXPECT_EQ(MenuItems(manager->BuildGroupMenu()).back(), "Part 4=4");

    // Without a wrapper the copy fails before the bracket opens.
    SetGroups({0, 0, 1, 1});
    presetManager.calls.clear();
    presetManager.SetPresetParamWrapper(nullptr);
    EXPECT_NE(ErrorOf([&] { manager->AssignVoiceFromMenu(3, 5); })
                  .find("You need to define a mPresetParamWrapper to use this function "),
              std::string::npos);
    EXPECT_TRUE(presetManager.calls.empty());
    // The exception came before the combo box was written, so voice 3 is still in group 1.
    EXPECT_EQ(generator.indexes[13], 1);
}

// All cases use the same fixture widgets, so every refused manager has to stop listening to them
// before the next case and before the widgets are destroyed.
TEST_F(GroupVoiceManagerTest, FaultyDescriptionsAreRefused)
{
    // Each faulty element is paired with a part of its message. In the last one every child is
    // valid, and the error comes from the third exceeding nb-voices 2.
    const std::pair<std::string, const char*> cases[] = {
        {R"(<groupvoicemanager param="Edited"/>)", "Attribute (nb-voices) required not defined"},
        {R"(<groupvoicemanager param="Edited" nb-voices="0"/>)", "'nb-voices' out of range"},
        {R"(<groupvoicemanager nb-voices="2"/>)", "No parameter attribute for node groupvoicemanager"},
        {R"(<groupvoicemanager param="Edited" nb-voices="2"><children edit_component="E0"/></groupvoicemanager>)",
         "Attribute (group_component) required not defined"},
        {R"(<groupvoicemanager param="Edited" nb-voices="2"><children group_component="Z" edit_component="E0"/></groupvoicemanager>)",
         "Child component Z not found for GroupVoiceManager G"},
        {R"(<groupvoicemanager param="Edited" nb-voices="2"><children group_component="E1" edit_component="E0"/></groupvoicemanager>)",
         "Child component E1 should be a combobox for GroupVoiceManager G"},
        {R"(<groupvoicemanager param="Edited" nb-voices="2"><children group_component="C0" edit_component="C1"/></groupvoicemanager>)",
         "Child component C1 should be a button for GroupVoiceManager G"},
        {R"(<groupvoicemanager param="Edited" nb-voices="2"><children group_component="C0" edit_component="E0"/><children group_component="C1" edit_component="E1"/><children group_component="C2" edit_component="E2"/></groupvoicemanager>)",
         "Too many children [3] for component G_Listener[Max=2]"},
    };
    for (const auto& [xml, message] : cases)
    {
        const Fragment fragment(xml);
        // The delete matters only if Create wrongly succeeds: the manager is then freed and the
        // empty error fails the check below.
        const std::string error = ErrorOf(
            [&]
            { delete GroupVoiceManager::Create(fragment.Node("groupvoicemanager"), "G", nullptr, shared); });
        EXPECT_NE(error.find(message), std::string::npos) << xml << " -> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
