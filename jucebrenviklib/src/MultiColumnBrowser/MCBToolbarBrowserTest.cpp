/*
 * Drives the toolbar browser through a view built from XML, with a real preset manager and a
 * controller that loads presets synchronously. A test first calls MakeCurrent, then Build, because
 * the selection the browser opens with depends on the manager's current preset. After that it
 * reads the columns through Labels, and clicks reach the controller, whose recorded requests and
 * effect on the manager are checked.
 */
#include "jucebrenviklib/src/MultiColumnBrowser/MCBToolbarBrowser.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucebrenviklib/src/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Reports the same version for every instrument, so results do not depend on what is installed.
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
    // Every request in order, including those whose file could not be read.
    std::vector<PresetLoadRequest> loads;

private:
    // Records the request before reading the file, so a test can tell a load that failed from one
    // that was never asked for. The manager gets the new preset before the notification, so
    // listeners that query it see the loaded one.
    bool SubmitPresetLoad(const PresetLoadRequest& request) override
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

// Each part's title is the popup's title plus a suffix, as in "MessagePopup Buttons 1".
std::string ToolbarBrowserPopup()
{
    std::string view = R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)";
    for (const char* part : {" Title", " Title Icon", " Message", " Buttons 1", " Buttons 2"})
        view +=
            std::string(R"(<smartcomponent title="MessagePopup)") + part + R"(" x="0" y="0" w="80" h="20"/>)";
    return view + "</message-popup>";
}

// Owns the whole set-up of one test: the preset rig, the controller, a folder for the view file
// and the builder.
class MCBToolbarBrowserTest : public ::testing::Test
{
protected:
    // The controller is initialised and filtered before the manager takes it over. The raw
    // pointers kept here and in the rig stay valid, because the move passes on ownership and not
    // the object.
    MCBToolbarBrowserTest()
    {
        root.setBounds(0, 0, 400, 200);
        rig.manager.SetPresetParamWrapper(std::make_unique<ToolbarBrowserParamWrapper>());
        auto made = std::make_unique<ToolbarBrowserLoadingController>(
            rig.root + "/db.db3", &rig.manager, std::vector<std::string>{"Morv V"},
            Brenvik::testing::SystemSqliteLibrary());
        made->Initialize(true, false, false);
        made->FilterPresetList();
        controller = made.get();
        rig.browser = made.get();
        rig.manager.SetBrowserController(std::move(made));
    }
    // This body runs before the members are destroyed, so the image manager goes while JUCE is
    // still initialised.
    ~MCBToolbarBrowserTest() override
    {
        root.ClearRecordedChildren();
        BrenvikImageManager::DestroyInstance();
    }

    // Writes a view around the browser and builds it; an empty result means success. The
    // attributes zoomable-component, list-container, list-template and item-template refer to the
    // titles "zoom", "lists", "col" and "row" of the elements below, so both must change together.
    // The argument is pasted into the browser's opening tag.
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

    // Valid only after a Build that succeeded, as the result of the lookup is dereferenced
    // unchecked.
    MCBToolbarBrowser& Presets()
    {
        return *dynamic_cast<MCBToolbarBrowser*>(builder.FindComponent("presets"));
    }

    // One text per slot, so a position in the result is also the row number. A slot without a
    // widget gives "?", which makes it show up in a comparison.
    std::vector<std::string> Labels(uint64_t column)
    {
        std::vector<std::string> labels;
        const MCBBrowserListContainer* list = Presets().GetColumns().at(column);
        for (uint64_t row = 0; row < list->GetSlotCount(); ++row)
            labels.push_back(list->GetItem(row) != nullptr ? list->GetItem(row)->GetText() : "?");
        return labels;
    }

    // Makes a preset of the rig current without a load request, so controller->loads stays empty
    // until a click.
    void MakeCurrent(const std::string& name)
    {
        PresetData preset;
        preset.id = rig.Find(name);
        rig.manager.SetCurrentPreset(preset, rig.browser->FindPresetFilePath(preset.id), 0);
        rig.browser->NotifyPresetLoaded(false);
    }

    // Declared first and so destroyed last: the components and the builder below need JUCE until
    // they are gone.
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
    // Clicking the row in column 0 fills column 1 with the category's presets, in place of the
    // four of "All".
    presets.OnItemClicked(0, bass);
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"Delta"}));
    IMCBBrowserItem* delta = presets.GetColumns()[1]->GetItem(0);
    ASSERT_NE(delta, nullptr);
    // Press and release at the same spot make a click, sent to the item widget itself so that the
    // whole way from mouse to load is covered.
    delta->mouseDown(SliderTesting::SliderTestEvent(*delta, 5, 5, juce::ModifierKeys::leftButtonModifier, 1,
                                                    {5.0f, 5.0f}));
    delta->mouseUp(SliderTesting::SliderTestEvent(*delta, 5, 5, {}, 1, {5.0f, 5.0f}));
    ASSERT_EQ(controller->loads.size(), 1u);
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");
    // The leaf's parent is "Bass" while the browser stood on "All", so the choice has moved the
    // current category as well.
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
    // Both types are erased from the list of names, which leaves "Bass" to follow the sub-types.
    // Of those only "Choir" has a preset, and the empty ones are dropped.
    ASSERT_EQ(Build(R"(show-subtypes-for-types="Pad;Keys")"), "");
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"All", "Choir", "Bass"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
