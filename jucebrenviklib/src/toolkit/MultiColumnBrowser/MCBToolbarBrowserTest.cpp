#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBToolbarBrowser.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

struct ToolbarBrowserParamWrapper : IPresetParamWrapper
{
    std::string GetInstrumentVersion(int32_t) const override { return "1.0.0"; }
};

// Loads as the plug-in would: the file becomes the manager's current
// preset.
class ToolbarBrowserLoadingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    std::vector<PresetLoadRequest> loads;
    bool Load(const PresetLoadRequest& request)
    {
        loads.push_back(request);
        PresetData preset;
        if (!PresetData::ReadPresetFile(request.path, preset, PresetData::kReadForManager))
            return false;
        GetPresetManager()->SetCurrentPreset(preset, request.path, 0);
        NotifyPresetLoaded(false);
        return true;
    }
};

std::string ToolbarBrowserPopup()
{
    std::string view = R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)";
    for (const char* part : {" Title", " Title Icon", " Message", " Buttons 1", " Buttons 2"})
        view +=
            std::string(R"(<smartcomponent title="MessagePopup)") + part + R"(" x="0" y="0" w="80" h="20"/>)";
    return view + "</message-popup>";
}

class MCBToolbarBrowserTest : public ::testing::Test
{
protected:
    MCBToolbarBrowserTest()
    {
        root.setBounds(0, 0, 400, 200);
        rig.manager.SetPresetParamWrapper(std::make_unique<ToolbarBrowserParamWrapper>());
        auto made = std::make_unique<ToolbarBrowserLoadingController>(
            rig.root + "/db.db3", &rig.manager, std::vector<std::string>{"Morv V"},
            Brenvik::testing::SystemSqliteLibrary());
        Brenvik::testing::LoadThrough(*made, [browser = made.get()](const PresetLoadRequest& request)
                                      { return browser->Load(request); });
        made->Initialize(true, false, false);
        made->FilterPresetList();
        controller = made.get();
        rig.browser = made.get();
        rig.manager.SetBrowserController(std::move(made));
    }
    ~MCBToolbarBrowserTest() override
    {
        root.ClearRecordedChildren();
        BrenvikImageManager::DestroyInstance();
    }

    std::string Build(const std::string& attributes)
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components>" + ToolbarBrowserPopup() +
                R"(<MCBToolbarPresetBrowser title="presets" x="0" y="0" w="300" h="160" zoomable-component="zoom"
                     list-container="lists" list-template="col" item-template="row" animation-duration-ms="0"
                     pre-selection="0" )" +
                attributes + R"(>
                   <zoomablecomponent title="zoom" x="0" y="0" w="300" h="160" attached_comp="lists">
                     <flex-horizontal title="lists" x="0" y="0" w="300" h="160" adapt-to-children-length="1"/>
                   </zoomablecomponent>
                   <MCBBrowserlistcontainer title="col" x="0" y="0" w="120" h="160"/>
                   <MCBBrowsertextitem title="row" x="0" y="0" w="120" h="20" text="Row" text-color="#FFC0C0C0"
                     bg-color="#FF202020" text-color-active="#FF101010" bg-active-color="#FFE0A030"/>
                 </MCBToolbarPresetBrowser></components></rootnode>)");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    MCBToolbarBrowser& Presets()
    {
        return *dynamic_cast<MCBToolbarBrowser*>(builder.FindComponent("presets"));
    }

    std::vector<std::string> Labels(uint64_t column)
    {
        std::vector<std::string> labels;
        const MCBBrowserListContainer* list = Presets().GetColumns().at(column);
        for (uint64_t row = 0; row < list->GetSlotCount(); ++row)
            labels.push_back(list->GetItem(row) != nullptr ? list->GetItem(row)->GetText() : "?");
        return labels;
    }

    void MakeCurrent(const std::string& name)
    {
        PresetData preset;
        preset.id = rig.Find(name);
        rig.manager.SetCurrentPreset(preset, rig.browser->FindPresetFilePath(preset.id), 0);
        rig.browser->NotifyPresetLoaded(false);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    PresetMenuTesting::PresetMenuRig rig;
    ToolbarBrowserLoadingController* controller = nullptr;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
};

// "All" holds every preset, then one category per type that has presets;
// the current preset is found under "All" and a click on another preset
// loads it through the controller.
TEST_F(MCBToolbarBrowserTest, ClickingAPresetLoadsIt)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(""), "");
    MCBToolbarBrowser& presets = Presets();
    const std::vector<std::string> first = Labels(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "All");
    for (const char* type : {"Bass", "Keys", "Pad"})
    {
        EXPECT_NE(std::find(first.begin(), first.end(), type), first.end()) << type;
    }
    ASSERT_NE(presets.GetSelectedNode(), nullptr);
    EXPECT_EQ(presets.GetSelectedNode()->GetName(), "Alpha");
    EXPECT_EQ(presets.GetCurrentCategory(), "All");
    EXPECT_EQ(Labels(1).size(), 4u);

    // Into "Bass": its one preset, Delta; a click loads it.
    const auto bass = static_cast<uint64_t>(std::find(first.begin(), first.end(), "Bass") - first.begin());
    presets.OnItemClicked(0, bass);
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"Delta"}));
    IMCBBrowserItem* delta = presets.GetColumns()[1]->GetItem(0);
    ASSERT_NE(delta, nullptr);
    delta->mouseDown(SliderTesting::SliderTestEvent(*delta, 5, 5, juce::ModifierKeys::leftButtonModifier, 1,
                                                    {5.0f, 5.0f}));
    delta->mouseUp(SliderTesting::SliderTestEvent(*delta, 5, 5, {}, 1, {5.0f, 5.0f}));
    ASSERT_EQ(controller->loads.size(), 1u);
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");
    EXPECT_EQ(presets.GetCurrentCategory(), "Bass");
    EXPECT_FALSE(presets.isVisible()) << "choosing a preset closes the browser";
}

// A type named in "show-subtypes-for-types" gives way to its sub-types
// that hold presets, placed before the other types; one whose sub-types
// hold none (the presets of type Keys are "Piano", no sub-type of it)
// leaves its presets under "All" only.
TEST_F(MCBToolbarBrowserTest, SubtypesReplaceTheirType)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(R"(show-subtypes-for-types="Pad;Keys")"), "");
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"All", "Choir", "Bass"}));
}

// A choice from another category takes the filters with it: from a type
// category the type filter selects that type and "Filter" shows its
// results; from "All" every filter is cleared and "Filter" goes; inside
// the current category nothing is reset.
TEST_F(MCBToolbarBrowserTest, ChoosingAPresetMovesTheFiltersToItsCategory)
{
    MakeCurrent("Alpha");
    controller->ListState().SetSearchText("a");
    controller->FilterPresetList({.refilter = true, .revealCurrent = true});
    ASSERT_EQ(Build(""), "");
    MCBToolbarBrowser& presets = Presets();
    ASSERT_EQ(Labels(0), (std::vector<std::string>{"All", "Filter", "Bass", "Keys", "Pad"}));
    EXPECT_EQ(presets.GetCurrentCategory(), "Filter") << "the current preset is among the results";
    const auto choose = [&](const char* category, const char* name)
    {
        MCBTreeNode* node = presets.GetRoot()->FindChild(category);
        ASSERT_NE(node, nullptr) << category;
        node = node->FindChild(name);
        ASSERT_NE(node, nullptr) << name;
        presets.SelectItem(node, false, false);
    };

    // Inside the current category: the search stays, so does "Filter".
    choose("Filter", "Gamma");
    EXPECT_EQ(controller->ListState().GetSearchText(), "a");
    EXPECT_EQ(Labels(0).at(1), "Filter");
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Gamma");

    // A type category: the search is cleared, the type filter follows and
    // "Filter" holds what it now lists.
    choose("Bass", "Delta");
    EXPECT_EQ(controller->ListState().GetSearchText(), "");
    EXPECT_EQ(controller->FilterLists().Types().GetSelection(), (std::set<std::string>{"Bass"}));
    ASSERT_EQ(controller->GetRows().size(), 1u);
    EXPECT_EQ(presets.GetCurrentCategory(), "Bass");
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"All", "Filter", "Bass", "Keys", "Pad"}));
    const MCBTreeNode* filter = presets.GetRoot()->FindChild("Filter");
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->ChildCount(), 1u);
    EXPECT_EQ(filter->ChildAtIndex(0)->GetName(), "Delta");
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");

    // "All": every filter goes, and "Filter" with them.
    choose("All", "Beta");
    EXPECT_TRUE(controller->FilterLists().Types().GetSelection().empty());
    EXPECT_EQ(controller->GetRows().size(), 4u);
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"All", "Bass", "Keys", "Pad"}));
    EXPECT_EQ(presets.GetCurrentCategory(), "All");
    ASSERT_NE(presets.GetSelectedNode(), nullptr);
    EXPECT_EQ(presets.GetSelectedNode()->GetName(), "Beta");
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
    ASSERT_NE(controller->GetModel(), nullptr);
    EXPECT_EQ(controller->GetModel()->currentPresetId.name, "Beta");
}

// After a rebuild that finds the current preset in none of the categories
// a lone type filter or a search points to, that category is chosen, so
// its presets show in the second column.
TEST_F(MCBToolbarBrowserTest, ARebuildWithoutTheCurrentPresetOpensTheFiltersCategory)
{
    struct Case
    {
        const char* search;
        const char* category;
        std::vector<std::string> presets;
    };
    const Case cases[] = {{"", "Bass", {"Delta"}}, {"e", "Filter", {"Delta"}}};
    MakeCurrent("Alpha");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.category);
        controller->ListState().SetSearchText(c.search);
        controller->FilterLists().Types().SetSelectedItems({"Bass"}, /*notify=*/false);
        controller->GetSearchFilters().UpdateFromControllers();
        controller->FilterPresetList({.refilter = true, .revealCurrent = false});
        if (builder.FindComponent("presets") == nullptr)
            ASSERT_EQ(Build(""), "");
        MCBToolbarBrowser& presets = Presets();
        presets.RefreshData();
        ASSERT_NE(presets.GetSelectedNode(), nullptr);
        EXPECT_EQ(presets.GetSelectedNode()->GetName(), c.category);
        ASSERT_GE(presets.GetColumns().size(), 2u);
        EXPECT_EQ(Labels(1), c.presets);
    }
}

// A sub-type category shown in place of its type selects the sub-type
// filter, not the type filter.
TEST_F(MCBToolbarBrowserTest, SubtypeCategoriesSelectTheSubtypeFilter)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(R"(show-subtypes-for-types="Pad")"), "");
    MCBToolbarBrowser& presets = Presets();
    ASSERT_EQ(Labels(0), (std::vector<std::string>{"All", "Choir", "Bass", "Keys"}));
    presets.SelectItem(presets.GetRoot()->FindChild("Choir")->FindChild("Beta"), false, false);
    EXPECT_EQ(controller->FilterLists().Subtypes().GetSelection(), (std::set<std::string>{"Choir"}));
    EXPECT_TRUE(controller->FilterLists().Types().GetSelection().empty());
    EXPECT_EQ(presets.GetCurrentCategory(), "Choir");
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
}

// The queries follow the preset in the edited slot of a multi-slot
// preset; a preset without instrument queries every instrument.
TEST_F(MCBToolbarBrowserTest, MultiSlotPresetsQueryTheEditedSlotsInstrument)
{
    PresetData multi;
    multi.id.name = "Layered";
    multi.id.instrumentId = kPresetPlayerInstrument;
    multi.children.resize(2);
    multi.children[0].instrumentId = 51;
    multi.children[1].instrumentId = 26;
    rig.manager.SetCurrentPreset(multi, rig.root + "/Layered", 0);
    struct Case
    {
        int32_t slot;
        int32_t instrument;
    };
    const Case cases[] = {{1, 51}, {2, 26}, {3, kPresetPlayerInstrument}, {0, kPresetPlayerInstrument}};
    ASSERT_EQ(Build(""), "");
    MCBToolbarBrowser& presets = Presets();
    for (const Case& c : cases)
    {
        rig.manager.currentChild = c.slot;
        presets.RefreshData();
        EXPECT_EQ(presets.GetInstrument(), c.instrument) << c.slot;
    }
    rig.manager.currentChild = 0;
    rig.manager.GetCurrentPreset().id.instrumentId = 0;
    presets.RefreshData();
    EXPECT_EQ(presets.GetInstrument(), 105);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
