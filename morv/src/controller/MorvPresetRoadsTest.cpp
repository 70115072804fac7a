// The roads a musician or a script takes to a preset, through the product:
// the controller over the built engine and its editor, the factory bank of
// the built bundle, a real preset database and the real control socket.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCType.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBToolbarBrowser.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultList.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/actions/ABComparison.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/FileDropTarget.h"
#include "morv/src/controller/fixtures/ProductInstance.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/HostEvents.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::Morv
{
namespace
{

using fixture::ProductEditorRig;
using fixture::ProductInstance;
using fixture::ProductRig;
using JuceBrenvikLib::DeclarativeUI::SmartComponent;
using JuceBrenvikLib::DeclarativeUI::UIBuilder;

constexpr double kRate = 48000.0;

// The factory bank as the plug-in finds it: the built bundle's, beside the
// rig's resources.
std::string FactoryFile(const std::string& name)
{
    return ProductRig().Resources() + "/Presets/Morv V/Factory/Factory/" + name;
}

std::string UserPresetsFolder()
{
    return ProductRig().Folder() / "data/Brenvik/preset";
}

WrapperLib::PresetManager& Presets(ProductInstance& product)
{
    return *product.controller->GetPresetManager();
}

JuceBrenvikLib::PresetBrowserController& Browser(ProductInstance& product)
{
    return Presets(product).GetPresetBrowserController();
}

// The browser's row of a preset now, -1 when it is not listed; message thread.
int32_t ListedRow(ProductInstance& product, const std::string& name, const std::string& bank)
{
    JuceBrenvikLib::PresetBrowserController& browser = Browser(product);
    if (browser.Population().IsRunning())
        return -1;
    const std::vector<JuceBrenvikLib::PresetListEntry>& rows = browser.GetRows();
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].id.name == name && rows[k].id.pack == bank)
            return static_cast<int32_t>(k);
    return -1;
}

// The browser's row of a preset, once the database lists it; -1 when it never
// does.
int32_t RowOf(ProductInstance& product, const std::string& name, const std::string& bank)
{
    int32_t row = -1;
    Brenvik::testing::WaitFor(
        [&]
        {
            WrapperLib::MessageThread::CallSync([&] { row = ListedRow(product, name, bank); });
            return row >= 0;
        });
    return row;
}

std::string CurrentPresetName(ProductInstance& product)
{
    std::string current;
    WrapperLib::MessageThread::CallSync([&] { current = Presets(product).GetCurrentPreset().id.name; });
    return current;
}

// A factory preset loaded from the browser's list, as a click on its row; the
// list's loads run on the loader's thread: true once it plays.
bool LoadFactory(ProductInstance& product, const std::string& name)
{
    const int32_t row = RowOf(product, name, "Factory");
    bool accepted = false;
    WrapperLib::MessageThread::CallSync([&] { accepted = Browser(product).LoadPresetAtIndex(row); });
    return accepted && Brenvik::testing::WaitFor([&] { return CurrentPresetName(product) == name; });
}

// The longest run of digital silence (below -100 dBFS) in samples [from, to),
// in milliseconds.
double LongestSilenceMs(const std::vector<float>& samples, size_t from, size_t to)
{
    size_t longest = 0;
    size_t run = 0;
    for (size_t k = from; k < std::min(to, samples.size()); ++k)
    {
        run = std::abs(samples[k]) < 1e-5f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return 1000.0 * static_cast<double>(longest) / kRate;
}

double Rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    to = std::min(to, samples.size());
    for (size_t k = from; k < to; ++k)
        sum += static_cast<double>(samples[k]) * samples[k];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

int BlocksOf(double seconds)
{
    return static_cast<int>(std::ceil(seconds * kRate / ProductInstance::kBlock));
}

// A chord held on a pad while a mono lead loads, released, played again and
// held while the pad comes back: the instrument never falls silent for longer
// than a load, and every chord sounds.
TEST(MorvPresetRoadsTest, AChordHeldThroughAMonoPresetAndBackKeepsSounding)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    product.Start();
    product.Render();
    ASSERT_TRUE(LoadFactory(product, "Warm Pad"));
    product.Render();

    const auto chord = [](bool on)
    {
        WrapperLib::testing::HostEvents events;
        for (const int16_t note : {48, 52, 55, 60})
            events.AddNote(on, note, 0.8f);
        return events;
    };
    WrapperLib::testing::HostEvents down = chord(true);
    WrapperLib::testing::HostEvents up = chord(false);
    std::vector<float> audio = product.Play(BlocksOf(0.6), &down);
    const size_t toMono = audio.size();
    ASSERT_TRUE(LoadFactory(product, "Classic Lead"));
    std::vector<float> more = product.Play(BlocksOf(0.5));
    audio.insert(audio.end(), more.begin(), more.end());
    more = product.Play(BlocksOf(0.4), &up);
    audio.insert(audio.end(), more.begin(), more.end());
    const size_t secondChord = audio.size();
    more = product.Play(BlocksOf(0.6), &down);
    audio.insert(audio.end(), more.begin(), more.end());
    const size_t toPad = audio.size();
    ASSERT_TRUE(LoadFactory(product, "Warm Pad"));
    more = product.Play(BlocksOf(0.8));
    audio.insert(audio.end(), more.begin(), more.end());

    const size_t halfSecond = static_cast<size_t>(0.5 * kRate);
    const double monoSilence = LongestSilenceMs(audio, toMono, toMono + halfSecond);
    const double padSilence = LongestSilenceMs(audio, toPad, toPad + halfSecond);
    RecordProperty("silent_ms_after_mono_load", std::to_string(monoSilence));
    RecordProperty("silent_ms_after_pad_load", std::to_string(padSilence));
    // A load takes effect from the next block on; the new voices' attack is
    // no silence.
    EXPECT_LT(monoSilence, 20.0);
    EXPECT_LT(padSilence, 20.0);
    EXPECT_GT(Rms(audio, toMono + halfSecond / 2, toMono + halfSecond), 1e-3) << "the held chord on the lead";
    EXPECT_GT(Rms(audio, secondChord + 2400, secondChord + halfSecond), 1e-3) << "the next chord";
    EXPECT_GT(Rms(audio, toPad + halfSecond / 2, toPad + halfSecond), 1e-3) << "the held chord on the pad";
}

// A preset a road loads, and what its file says the instrument plays.
struct RoadPreset
{
    std::string name;
    std::string bank;
    std::string path;
    JuceBrenvikLib::PresetData data;
};

// The user's own preset of the roads: a factory sound with other values,
// saved in a bank of the user's before the plug-in starts.
RoadPreset WriteUserPreset()
{
    RoadPreset preset{"Road Lead", "Mine", UserPresetsFolder() + "/Morv V/User/Mine/Road Lead", {}};
    EXPECT_TRUE(JuceBrenvikLib::PresetData::ReadPresetFile(FactoryFile("Sync Scream"), preset.data, 0));
    preset.data.id.name = preset.name;
    preset.data.id.pack = preset.bank;
    preset.data.id.isFactory = false;
    preset.data.id.soundDesigner = "Tester";
    preset.data.paramValues["Filter_Freq"] = 0.321f;
    preset.data.paramValues["Filter_Res"] = 0.456f;
    preset.data.paramValues["Env1_Attack"] = 0.123f;
    std::filesystem::create_directories(std::filesystem::path(preset.path).parent_path());
    EXPECT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(preset.path, preset.data));
    return preset;
}

RoadPreset FactoryPreset(const std::string& name)
{
    RoadPreset preset{name, "Factory", FactoryFile(name), {}};
    EXPECT_TRUE(JuceBrenvikLib::PresetData::ReadPresetFile(preset.path, preset.data, 0));
    return preset;
}

// The product with its editor open, the remote control serving on a socket of
// the test's own and the database filled.
class RoadsRig : public ProductEditorRig
{
public:
    RoadsRig()
    {
        OpenEditor();
        // Asked its size as a host does: the view builds the tree.
        WrapperLib::fixture::SizeEditorView(controller->Editor().GetEditorView());
        controller->notifyFromStandaloneHost(2, nullptr, 0);
        EXPECT_GE(RowOf(*this, "Init", "Factory"), 0) << "the factory bank is listed";
    }

    template <typename Kind = SmartComponent> Kind* Find(UIBuilder& builder, const std::string& name)
    {
        auto* found = dynamic_cast<Kind*>(builder.FindComponent(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void Click(SmartComponent& target)
    {
        const juce::MouseEvent event = target.MakeSyntheticMouseEvent();
        target.mouseDown(event);
        target.mouseUp(event);
    }
    std::string Ask(const std::string& line)
    {
        IPC::IPCClient client("roads", WrapperLib::RemoteController::kServerName, IPC::kIPCTypeSocket,
                              nullptr, 20000, false, true);
        std::string reply;
        EXPECT_TRUE(client.SendRequest(line, true).IsOk()) << line;
        EXPECT_TRUE(client.GetReply(reply).IsOk()) << line;
        return reply;
    }
    std::string CurrentName()
    {
        std::string name;
        WrapperLib::MessageThread::CallSync([&] { name = Presets(*this).GetCurrentPreset().id.name; });
        return name;
    }
    void LoadPath(const std::string& path)
    {
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                EXPECT_TRUE(Browser(*this).LoadPresetFromPath(JuceBrenvikLib::PresetLoadOrigin::kImmediate, 0,
                                                              path,
                                                              JuceBrenvikLib::PresetLoadFlags::kEditor));
            });
    }

    // The parameters the preset names, as the plug-in and the engine hold
    // them once the next blocks ran: those that differ.
    std::vector<std::string> Differences(const RoadPreset& preset)
    {
        Render();
        std::vector<std::string> differing;
        const WrapperLib::ParameterDescriptors& registry =
            WrapperLib::ParameterDescriptors::GetDescriptors(51);
        for (const auto& [name, value] : preset.data.paramValues)
        {
            const std::optional<uint32_t> id = WrapperLib::ParameterDescriptors::FindParamIdByName(51, name);
            if (!id || !registry.GetDescriptor(*id).mDefaultValue.IsFloat())
                continue;
            const float held = controller->GetParameters().GetParamFloatValue(*id);
            if (std::abs(held - value) > 1e-5f)
                differing.push_back(name + " held " + std::to_string(held) + " for " + std::to_string(value));
            const int32_t engineIndex = registry.GetDescriptor(*id).mEngineParamIndex;
            float played = -1.0f;
            // Values the engine derives itself are its own: the dispersion
            // amounts of a condition, and the oscillators' unison count,
            // which follows the voice settings while unison is off.
            if (engineIndex >= 0 && !registry.GetDescriptor(*id).HasStorageFlag(WrapperLib::kIgnoredOnLoad) &&
                !controller->IsDerivedByEngine(*id) && name != "Osc_UnisonNb" &&
                controller->mPlugInsManager->ActiveSlot(0).handler->GetParameter(
                    static_cast<uint32_t>(engineIndex), &played) &&
                std::abs(played - value) > 1e-5f)
                differing.push_back(name + " played " + std::to_string(played) + " for " +
                                    std::to_string(value));
        }
        return differing;
    }

    Brenvik::testing::ScopedEnvironment tmpdir{"TMPDIR", ProductRig().Folder().Path().c_str()};
};

// How a road is taken: on the message thread with the editor (the road
// either loads before it returns or hands the file to the loader's thread),
// or by the host or a script from their own threads. before runs first.
struct Road
{
    const char* name;
    std::function<void(RoadsRig&, UIBuilder&, const RoadPreset&)> onEditor;
    bool asynchronous = false;
    std::function<void(RoadsRig&, const RoadPreset&)> take;
    std::function<void(RoadsRig&, const RoadPreset&)> before;
};

// The popup menu's item of that text, depth first; 0 for none.
int FindMenuItem(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            if (const int found = FindMenuItem(*item.subMenu, text); found != 0)
                return found;
        }
        else if (item.text == text)
            return item.itemID;
    }
    return 0;
}

// The row offset rows away from the preset's in the browser's list loaded
// first, as the step to the preset starts from it.
void LoadNeighbour(RoadsRig& rig, const RoadPreset& preset, int32_t offset)
{
    const int32_t row = RowOf(rig, preset.name, preset.bank);
    std::string neighbour;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            const auto count = static_cast<int32_t>(Browser(rig).GetRows().size());
            const int32_t target = (row + offset + count) % count;
            neighbour = Browser(rig).GetRows()[static_cast<size_t>(target)].id.name;
            EXPECT_TRUE(Browser(rig).LoadPresetAtIndex(target));
        });
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return CurrentPresetName(rig) == neighbour; })) << neighbour;
}

// A new playlist of the files, made the live one; on the message thread.
JuceBrenvikLib::PlaylistController* PlayPlaylist(RoadsRig& rig, std::string name,
                                                 const std::vector<std::string>& files)
{
    auto* playlists = dynamic_cast<JuceBrenvikLib::PlaylistController*>(Browser(rig).GetPlaylistController());
    std::string error;
    EXPECT_TRUE(playlists != nullptr && playlists->CreatePlaylist(name, error, true, files)) << error;
    if (playlists != nullptr)
        playlists->SetPlaylist(name);
    return playlists;
}

const std::vector<Road>& Roads()
{
    using JuceBrenvikLib::MCBToolbarBrowser;
    static const std::vector<Road> roads = {
        {"browser list",
         [](RoadsRig& rig, UIBuilder& builder, const RoadPreset& preset)
         {
             if (SmartComponent* button = rig.Find(builder, "Browse Button"))
                 RoadsRig::Click(*button);
             const int32_t row = ListedRow(rig, preset.name, preset.bank);
             if (auto* list = rig.Find<JuceBrenvikLib::PresetsResultList>(builder, "PRL Body"))
                 list->HandleRowClick(1, row, 10, {});
         },
         true,
         {},
         [](RoadsRig& rig, const RoadPreset& preset) { RowOf(rig, preset.name, preset.bank); }},
        {"name menu",
         [](RoadsRig& rig, UIBuilder& builder, const RoadPreset& preset)
         {
             auto* loader = rig.Find<JuceBrenvikLib::PresetLoaderComponent>(builder, "Toolbar_Preset_Preset");
             ASSERT_NE(loader, nullptr);
             EXPECT_TRUE(loader->OpenPresetMenu());
             const int item = FindMenuItem(loader->mPopupMenu.GetMenu(), preset.name);
             EXPECT_NE(item, 0) << "the menu offers it";
             juce::PopupMenu::dismissAllActiveMenus();
             loader->ChoiceMade(loader->mPopupMenu.ApplyMenuResult(item));
         },
         false,
         {},
         {}},
        {"arrows",
         [](RoadsRig& rig, UIBuilder& builder, const RoadPreset&)
         {
             if (SmartComponent* next = rig.Find(builder, "Toolbar_Preset_Next"))
                 RoadsRig::Click(*next);
         },
         true,
         {},
         // The preset before it in the list, then the next arrow.
         [](RoadsRig& rig, const RoadPreset& preset) { LoadNeighbour(rig, preset, -1); }},
        {"types",
         [](RoadsRig& rig, UIBuilder& builder, const RoadPreset& preset)
         {
             auto* types = rig.Find<MCBToolbarBrowser>(builder, "Preset Types");
             ASSERT_NE(types, nullptr);
             const std::unique_ptr<JuceBrenvikLib::MCBTreeNode> tree = types->CreateDataTree();
             const auto all = tree->childrenByName.find(MCBToolbarBrowser::kAllName);
             ASSERT_NE(all, tree->childrenByName.end());
             JuceBrenvikLib::MCBTreeNode* leaf = nullptr;
             for (const auto& child : all->second->children)
                 if (auto* node = dynamic_cast<JuceBrenvikLib::MCBPresetTreeNode*>(child.get());
                     node != nullptr && node->preset.name == preset.name && node->preset.pack == preset.bank)
                     leaf = node;
             ASSERT_NE(leaf, nullptr) << "the types list offers it";
             types->OnLeafChosen(*leaf);
         },
         true,
         {},
         {}},
        {"playlist",
         [](RoadsRig& rig, UIBuilder&, const RoadPreset& preset)
         {
             auto* playlists = PlayPlaylist(rig, "Road Trip " + preset.bank, {preset.path});
             ASSERT_NE(playlists, nullptr);
             const auto& elements = playlists->GetElements();
             for (size_t k = 0; k < elements.size(); ++k)
             {
                 if (!elements[k].isSong && elements[k].preset.name == preset.name)
                 {
                     EXPECT_TRUE(playlists->SetCurrentElement(static_cast<int32_t>(k), false));
                 }
             }
         },
         true,
         {},
         {}},
        {"remote load",
         {},
         false,
         [](RoadsRig& rig, const RoadPreset& preset)
         { EXPECT_EQ(rig.Ask("load \"" + preset.name + "\" \"" + preset.bank + "\""), ""); },
         {}},
        {"remote next",
         {},
         false,
         [](RoadsRig& rig, const RoadPreset& preset)
         { EXPECT_EQ(rig.Ask("next"), "Loaded preset: " + preset.name); },
         [](RoadsRig& rig, const RoadPreset& preset) { LoadNeighbour(rig, preset, -1); }},
        {"remote prev",
         {},
         false,
         [](RoadsRig& rig, const RoadPreset& preset)
         { EXPECT_EQ(rig.Ask("prev"), "Loaded preset: " + preset.name); },
         [](RoadsRig& rig, const RoadPreset& preset) { LoadNeighbour(rig, preset, 1); }},
        {"program change",
         {},
         false,
         [](RoadsRig& rig, const RoadPreset& preset)
         {
             // The second preset of the live song, as a keyboard's program
             // change 1 picks it.
             WrapperLib::MessageThread::CallSync(
                 [&] {
                     PlayPlaylist(rig, "Gig " + preset.bank, {FactoryFile("Init"), preset.path});
                 });
             const std::optional<uint32_t> program =
                 WrapperLib::ParameterDescriptors::FindParamIdByName(51, "VST_ProgramChange_0");
             ASSERT_TRUE(program);
             EXPECT_EQ(rig.controller->setParamNormalized(*program, 1.0 / 127.0), Steinberg::kResultOk);
         },
         {}},
        {"drop",
         [](RoadsRig& rig, UIBuilder& builder, const RoadPreset& preset)
         {
             if (auto* drop = rig.Find<JuceBrenvikLib::FileDropTarget>(builder, "Preset Drop"))
                 drop->filesDropped(juce::StringArray(juce::String(preset.path)), 10, 10);
         },
         false,
         {},
         {}},
        {"tutorial step",
         [](RoadsRig& rig, UIBuilder& builder, const RoadPreset& preset)
         {
             // A tutorial names its preset below a preset folder.
             JuceBrenvikLib::TutorialAction::Step step;
             step.preset = "Morv V/" + std::string(preset.bank == "Factory" ? "Factory/" : "User/") +
                           preset.bank + "/" + preset.name;
             auto* list = rig.Find<JuceBrenvikLib::TutoListComponent>(builder, "Tuto_List");
             ASSERT_NE(list, nullptr);
             ASSERT_NE(list->tutorialAction, nullptr);
             EXPECT_TRUE(list->tutorialAction->ExecuteAction(&step));
         },
         false,
         {},
         {}},
    };
    return roads;
}

// Every road loads a factory preset of the bundle and a user's preset, and
// the instrument then holds and plays the values of its file.
TEST(MorvPresetRoadsTest, EveryRoadLoadsFactoryAndUserPresetsIntoTheEngine)
{
    const RoadPreset user = WriteUserPreset();
    RoadsRig rig;
    ASSERT_TRUE(rig.initialised);
    const RoadPreset factory[] = {FactoryPreset("Acid Line"), FactoryPreset("Bell Tines")};
    size_t index = 0;
    for (const Road& road : Roads())
    {
        // Two factory presets in turn: each road loads one the last did not.
        const RoadPreset* presets[] = {&factory[index++ % 2], &user};
        for (const RoadPreset* preset : presets)
        {
            SCOPED_TRACE(std::string(road.name) + ", " + preset->bank + " " + preset->name);
            rig.LoadPath(FactoryFile("Init"));
            ASSERT_EQ(rig.CurrentName(), "Init");
            WrapperLib::MessageThread::CallSync([&] { rig.host.gestures.clear(); });
            if (road.before)
                road.before(rig, *preset);
            if (road.onEditor)
            {
                // The list, the arrows, the types menu and playlists hand the
                // file to the loader's thread and return before it plays;
                // the other roads load it before they return.
                std::string playing;
                rig.WithEditor(
                    [&](UIBuilder& builder)
                    {
                        road.onEditor(rig, builder, *preset);
                        playing = Presets(rig).GetCurrentPreset().id.name;
                    });
                EXPECT_EQ(playing == preset->name, !road.asynchronous) << playing;
            }
            else
            {
                road.take(rig, *preset);
            }
            EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return rig.CurrentName() == preset->name; }))
                << rig.CurrentName();
            EXPECT_EQ(rig.Differences(*preset), std::vector<std::string>{});
            // A load is no edit of the user's for the host (a host marks its
            // own preset changed on edits), and the preset is as its file.
            bool modified = true;
            size_t edits = 0;
            WrapperLib::MessageThread::CallSync(
                [&]
                {
                    modified = Presets(rig).IsCurrentPresetModified();
                    edits = rig.host.gestures.size();
                });
            EXPECT_FALSE(modified);
            EXPECT_EQ(edits, 0u);
        }
    }
}

// A factory preset liked with the heart stays liked when the plug-in starts
// again, and again once its database is rebuilt; its file stays as shipped.
// The bank's featured preset is listed first where featured presets lead.
// The action of the menu's item of that text, at any depth; empty when
// there is none.
std::function<void()> MenuAction(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            if (std::function<void()> found = MenuAction(*item.subMenu, text))
                return found;
        }
        else if (item.text == text && item.isEnabled)
            return item.action;
    }
    return {};
}

// A playlist's preset, played from its song and edited, is saved back into
// the playlist's own copy by the preset menu's "Save Preset".
TEST(MorvPresetRoadsTest, APlaylistsPresetIsSavedBackIntoItsCopy)
{
    RoadsRig rig;
    ASSERT_TRUE(rig.initialised);
    std::string copy;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PlaylistController* playlists =
                PlayPlaylist(rig, "Saved Back", {FactoryFile("Warm Pad")});
            ASSERT_NE(playlists, nullptr);
            ASSERT_EQ(playlists->GetElements().size(), 2u);
            copy = playlists->GetElements()[1].preset.filePath;
            EXPECT_TRUE(playlists->SetCurrentElement(1, false));
        });
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            bool played = false;
            WrapperLib::MessageThread::CallSync(
                [&] { played = Presets(rig).GetCurrentPreset().id.playlistPreset != 0; });
            return played;
        }));
    const auto stored = [&copy]
    {
        JuceBrenvikLib::PresetData preset;
        EXPECT_TRUE(JuceBrenvikLib::PresetData::ReadPresetFile(copy, preset,
                                                               JuceBrenvikLib::PresetData::kReadForManager))
            << copy;
        return preset.paramValues["Filter_Freq"];
    };
    const float before = stored();
    const uint32_t cutoff = rig.Id("Filter_Freq");
    const double edited = rig.controller->getParamNormalized(cutoff) > 0.5 ? 0.2 : 0.8;
    EXPECT_EQ(rig.controller->setParamNormalized(cutoff, edited), Steinberg::kResultOk);
    rig.Render();
    const float played = rig.Value("Filter_Freq");
    ASSERT_NE(played, before) << "the edit changes the cutoff";

    Brenvik::testing::LogCapture log({"preset"}, kLogError);
    rig.WithEditor(
        [&](UIBuilder& builder)
        {
            auto* bar = rig.Find<JuceBrenvikLib::BrowserToolbarPreset>(builder, "Preset Toolbar");
            ASSERT_NE(bar, nullptr);
            const std::function<void()> save = MenuAction(bar->BuildPresetMenu(), "Save Preset");
            ASSERT_TRUE(save) << "the menu offers the save";
            save();
        });
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return stored() == played; }))
        << "the copy holds " << stored() << ", the sound " << played;
    EXPECT_TRUE(log.Matching("can not save a preset with an empty path").empty());
}

TEST(MorvPresetRoadsTest, ALikedFactoryPresetStaysLikedAfterARestartAndTheFeaturedOneLeads)
{
    const std::string database = UserPresetsFolder() + "/db.db3";
    const std::string shipped = Brenvik::testing::ReadWhole(FactoryFile("Acid Line"));
    const auto liked = [&](RoadsRig& rig)
    {
        EXPECT_GE(RowOf(rig, "Acid Line", "Factory"), 0);
        rig.LoadPath(FactoryFile("Acid Line"));
        bool current = false;
        bool listed = false;
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                current = Presets(rig).GetCurrentPreset().id.isFavorite;
                for (const JuceBrenvikLib::PresetListEntry& row : Browser(rig).GetRows())
                    listed = listed || (row.id.name == "Acid Line" && row.id.isFavorite);
            });
        // The factory file's own row: playlists of earlier tests in the same
        // process list copies of it under the same name.
        return current && listed &&
               Brenvik::testing::RunSqliteShell(database,
                                                "SELECT favorite FROM Preset_Id WHERE file_path = '" +
                                                    FactoryFile("Acid Line") + "'") == "1\n";
    };
    {
        RoadsRig rig;
        ASSERT_TRUE(rig.initialised);
        EXPECT_FALSE(liked(rig));
        rig.WithEditor(
            [&](UIBuilder& builder)
            {
                if (SmartComponent* heart = rig.Find(builder, "Toolbar_Preset_Favorite"))
                    RoadsRig::Click(*heart);
            });
        EXPECT_TRUE(liked(rig));
        EXPECT_EQ(Brenvik::testing::ReadWhole(FactoryFile("Acid Line")), shipped);

        EXPECT_EQ(Brenvik::testing::RunSqliteShell(database,
                                                   "SELECT pi.name FROM Featured f INNER JOIN Preset_Id "
                                                   "pi ON pi.key_id = f.preset_key"),
                  "Init\n");
        std::string first;
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                Browser(rig).ListState().GetListOptions().featuredOrder = true;
                Browser(rig).FilterPresetList({.refilter = true, .revealCurrent = false});
                first = Browser(rig).GetRows().front().id.name;
            });
        EXPECT_EQ(first, "Init");
    }
    {
        RoadsRig restarted;
        EXPECT_TRUE(liked(restarted)) << "after a restart";
    }
    for (const char* file : {"db.db3", "db.db3-wal", "db.db3-shm"})
        std::filesystem::remove(UserPresetsFolder() + "/" + file);
    RoadsRig rebuilt;
    EXPECT_TRUE(liked(rebuilt)) << "with a new database";
}

// Samples [from, to) of a recording.
struct Span
{
    size_t from = 0;
    size_t to = 0;
};

// The product played as a sound card asks for it: an audio thread of its own
// calls process block after block at the pace of the audio, the first block
// striking the chord, which is then held. Its left channel is recorded, and
// where slot 0 faded.
class LiveChord
{
public:
    LiveChord(ProductInstance& product, const std::vector<int16_t>& pitches) : mProduct(product)
    {
        for (const int16_t pitch : pitches)
            mStrike.AddNote(true, pitch, 0.8f);
        mThread = std::thread([this] { Run(); });
    }
    ~LiveChord() { Stop(); }
    LiveChord(const LiveChord&) = delete;
    LiveChord& operator=(const LiveChord&) = delete;

    // Samples played so far.
    size_t Now()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mAudio.size();
    }
    // Until seconds more of audio have been played.
    void Play(double seconds)
    {
        const size_t until = Now() + static_cast<size_t>(seconds * kRate);
        std::unique_lock<std::mutex> lock(mMutex);
        EXPECT_TRUE(
            mPlayed.wait_for(lock, Brenvik::testing::kHangBound, [&] { return mAudio.size() >= until; }))
            << "the audio thread stopped playing";
    }
    // Ends the playing; what was played.
    std::vector<float> Stop()
    {
        mStop.store(true);
        if (mThread.joinable())
            mThread.join();
        const std::lock_guard<std::mutex> lock(mMutex);
        return mAudio;
    }
    // The blocks of span in which slot 0 faded out or in; none when it did
    // not fade.
    std::optional<Span> FadeOf(Span span)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::optional<Span> fade;
        for (const size_t block : mFadedBlocks)
        {
            if (block < span.from || block >= span.to)
                continue;
            if (!fade)
                fade = Span{block, 0};
            fade->to = block + kBlock;
        }
        return fade;
    }

private:
    void Run()
    {
        const std::chrono::duration<double> period(ProductInstance::kBlock / kRate);
        auto next = std::chrono::steady_clock::now();
        for (bool first = true; !mStop.load(); first = false)
        {
            // A sound card that is late does not wait for the next period.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
            // The fades are the audio thread's: read between its blocks.
            const bool fadingBefore = Fading();
            const std::vector<float> block = mProduct.Play(1, first ? &mStrike : nullptr);
            const bool faded = fadingBefore || Fading();
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                if (faded)
                    mFadedBlocks.push_back(mAudio.size());
                mAudio.insert(mAudio.end(), block.begin(), block.end());
            }
            mPlayed.notify_all();
        }
    }

    bool Fading()
    {
        return mProduct.controller->GetEngineSwitch().GetTransitionState().fadeKind[0] !=
               WrapperLib::EngineTransitionState::kFadeNone;
    }

    static constexpr size_t kBlock = ProductInstance::kBlock;
    ProductInstance& mProduct;
    WrapperLib::testing::HostEvents mStrike;
    std::mutex mMutex;
    std::condition_variable mPlayed;
    std::vector<float> mAudio;
    std::vector<size_t> mFadedBlocks;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// Below -100 dBFS: digital silence.
bool Silent(float sample)
{
    return std::abs(sample) < 1e-5f;
}

// What a change does to the sound: its longest silence (two samples or
// more below -100 dBFS: a lone one is a zero crossing), the steps into and
// out of it, or, without one, around the sample where the fade-out met the
// fade-in (the fade-in starts at exactly 0), and its steepest step.
struct ChangeFigures
{
    double silenceMs = 0.0;
    float stepInto = 0.0f;
    float stepOutOf = 0.0f;
    float steepest = 0.0f;
    // Where the steepest step was looked for.
    Span ramps;
};

// Steps into and out of samples [first, last].
void MeasureEdges(const std::vector<float>& audio, size_t first, size_t last, ChangeFigures& figures)
{
    if (first > 0)
        figures.stepInto = std::abs(audio[first] - audio[first - 1]);
    if (last + 1 < audio.size())
        figures.stepOutOf = std::abs(audio[last + 1] - audio[last]);
}

// A fast fade's length in samples.
constexpr size_t kFadeSamples = static_cast<size_t>(0.005 * kRate);

// The silence is looked for in the whole span of the change, the steepest
// step in its fade: the fade-out and fade-in ramps on either side of their
// junction, the zeros where the fade-out ended and the fade-in waits for the
// engine's new sound (the blocks that faded when there is none). The sound at
// full level around them is the sound's own, whose steepest steps differ a
// little from stretch to stretch.
ChangeFigures MeasureChange(const std::vector<float>& audio, Span span, Span fade)
{
    ChangeFigures figures;
    std::optional<size_t> junction;
    for (size_t k = fade.from; k < std::min(fade.to, audio.size()) && !junction; ++k)
        if (audio[k] == 0.0f)
            junction = k;
    size_t junctionEnd = junction.value_or(0);
    while (junction && junctionEnd + 1 < audio.size() && audio[junctionEnd + 1] == 0.0f)
        ++junctionEnd;
    const Span ramps =
        junction ? Span{*junction > kFadeSamples ? *junction - kFadeSamples : 0, junctionEnd + kFadeSamples}
                 : fade;
    figures.ramps = ramps;
    for (size_t k = std::max<size_t>(ramps.from, 1); k < std::min(ramps.to, audio.size()); ++k)
        figures.steepest = std::max(figures.steepest, std::abs(audio[k] - audio[k - 1]));
    size_t longest = 0;
    size_t longestEnd = 0;
    size_t run = 0;
    for (size_t k = std::max<size_t>(span.from, 1); k < std::min(span.to, audio.size()); ++k)
    {
        run = Silent(audio[k]) ? run + 1 : 0;
        if (run > longest)
        {
            longest = run;
            longestEnd = k;
        }
    }
    if (longest >= 2)
    {
        figures.silenceMs = 1000.0 * static_cast<double>(longest) / kRate;
        MeasureEdges(audio, longestEnd + 1 - longest, longestEnd, figures);
    }
    else if (junction)
    {
        MeasureEdges(audio, *junction, *junction, figures);
    }
    return figures;
}

// The steepest step of the recording from from on, outside every span.
float SteepestStepAway(const std::vector<float>& audio, size_t from, const std::vector<Span>& spans)
{
    float steepest = 0.0f;
    for (size_t k = std::max<size_t>(from, 1); k < audio.size(); ++k)
    {
        const bool inside = std::any_of(spans.begin(), spans.end(),
                                        [k](const Span& span) { return k >= span.from && k <= span.to; });
        if (!inside)
            steepest = std::max(steepest, std::abs(audio[k] - audio[k - 1]));
    }
    return steepest;
}

// A change of the sound while the chord plays: what sets it up (a change
// of its own, not measured), the change, and when it has happened.
struct LiveRoad
{
    const char* name;
    std::function<void(RoadsRig&)> before;
    std::function<void(RoadsRig&)> take;
    std::function<bool(RoadsRig&)> done;
};

bool IsCurrent(RoadsRig& rig, const std::string& name)
{
    return rig.CurrentName() == name;
}

// The preset next to name in the browser's list, offset rows away.
std::string NeighbourOf(RoadsRig& rig, const std::string& name, int32_t offset)
{
    const int32_t row = RowOf(rig, name, "Factory");
    std::string neighbour;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            const auto count = static_cast<int32_t>(Browser(rig).GetRows().size());
            neighbour = Browser(rig).GetRows()[static_cast<size_t>((row + offset + count) % count)].id.name;
        });
    return neighbour;
}

void RemoteLoad(RoadsRig& rig, const std::string& name)
{
    EXPECT_EQ(rig.Ask("load \"" + name + "\" \"Factory\""), "") << name;
}

// A host's edit-controller call as a MIDI message mapped to a parameter
// reaches the plug-in: from the host's thread, with the message's value.
void SendMapped(RoadsRig& rig, const std::string& parameter, int32_t value)
{
    const std::optional<uint32_t> id = WrapperLib::ParameterDescriptors::FindParamIdByName(51, parameter);
    ASSERT_TRUE(id) << parameter;
    EXPECT_EQ(rig.controller->setParamNormalized(*id, value / 127.0), Steinberg::kResultOk);
}

std::string SaveState(RoadsRig& rig)
{
    Steinberg::MemoryStream stream;
    EXPECT_EQ(rig.controller->getState(&stream), Steinberg::kResultOk);
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

void RestoreState(RoadsRig& rig, const std::string& saved)
{
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<char*>(saved.data()), static_cast<Steinberg::int32>(saved.size()), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(rig.controller->setState(&stream), Steinberg::kResultOk);
}

// The A/B switch over every parameter a saved sound holds, as a view file
// declares it, bound to the open editor.
std::unique_ptr<JuceBrenvikLib::ABComparison> MakeComparison(RoadsRig& rig, UIBuilder& builder)
{
    std::vector<uint32_t> ids;
    // Which sound shows: a parameter no sound holds.
    std::optional<uint32_t> view;
    const auto probe = [&](uint32_t first, size_t count)
    {
        for (uint32_t k = 0; k < count; ++k)
        {
            const std::unique_ptr<JuceBrenvikLib::IParameterController> controller =
                builder.CreateParameterController(first + k, nullptr, nullptr);
            if (controller != nullptr && controller->MarksPresetModified())
                ids.push_back(first + k);
            else if (controller != nullptr && !view && !controller->IsDataParam())
                view = first + k;
        }
    };
    probe(0, WrapperLib::ParameterDescriptors::GetVstParamCount(51));
    probe(0x80000000u, WrapperLib::ParameterDescriptors::GetInternalParamCount(51));
    EXPECT_TRUE(view);
    ids.push_back(view.value_or(0));
    auto comparison = std::make_unique<JuceBrenvikLib::ABComparison>("ab", &Presets(rig), &builder, ids);
    comparison->onAllGUILoaded();
    return comparison;
}

// A chord held while the sound changes by every road a musician, a script or
// a host takes: each change fades the old sound out and the new one in, with
// no gap longer than the fade and a block, and no step steeper than the
// sound's own; the held notes go on in the new sound. So do six changes
// 100 ms apart, a script's and the preset bar's, which come faster than the
// loads they ask for when the machine is slow: the newest sound wins.
TEST(MorvPresetRoadsTest, AHeldChordPlaysThroughEveryRoadsChangeWithoutGapOrClick)
{
    RoadsRig rig;
    ASSERT_TRUE(rig.initialised);
    // Sounds that hold a note as long as it is held.
    const std::string kFrom = "Warm Pad";
    const std::string kTo = "String Ensemble";
    const std::string kOther = "Glass Choir";
    // Its neighbours in the browser's list hold notes too.
    const std::string kOrgan = "Drawbar Organ";
    rig.LoadPath(FactoryFile(kFrom));
    std::string state;
    std::unique_ptr<JuceBrenvikLib::ABComparison> comparison;
    float compared = 0.0f;
    const auto playlists = [&rig]
    { return dynamic_cast<JuceBrenvikLib::PlaylistController*>(Browser(rig).GetPlaylistController()); };

    const std::vector<LiveRoad> roads = {
        {"preset bar arrow", [&](RoadsRig& r) { RemoteLoad(r, NeighbourOf(r, kOrgan, -1)); },
         [](RoadsRig& r)
         {
             r.WithEditor(
                 [&](UIBuilder& builder)
                 {
                     if (SmartComponent* next = r.Find(builder, "Toolbar_Preset_Next"))
                         RoadsRig::Click(*next);
                 });
         },
         [&](RoadsRig& r) { return IsCurrent(r, kOrgan); }},
        {"preset bar menu",
         {},
         [&](RoadsRig& r)
         {
             r.WithEditor(
                 [&](UIBuilder& builder)
                 {
                     auto* loader =
                         r.Find<JuceBrenvikLib::PresetLoaderComponent>(builder, "Toolbar_Preset_Preset");
                     ASSERT_NE(loader, nullptr);
                     EXPECT_TRUE(loader->OpenPresetMenu());
                     const int item = FindMenuItem(loader->mPopupMenu.GetMenu(), kOther);
                     juce::PopupMenu::dismissAllActiveMenus();
                     loader->ChoiceMade(loader->mPopupMenu.ApplyMenuResult(item));
                 });
         },
         [&](RoadsRig& r) { return IsCurrent(r, kOther); }},
        {"browser list", [&](RoadsRig& r) { RowOf(r, kFrom, "Factory"); },
         [&](RoadsRig& r)
         {
             r.WithEditor(
                 [&](UIBuilder& builder)
                 {
                     if (SmartComponent* button = r.Find(builder, "Browse Button"))
                         RoadsRig::Click(*button);
                     const int32_t row = ListedRow(r, kFrom, "Factory");
                     if (auto* list = r.Find<JuceBrenvikLib::PresetsResultList>(builder, "PRL Body"))
                         list->HandleRowClick(1, row, 10, {});
                 });
         },
         [&](RoadsRig& r) { return IsCurrent(r, kFrom); }},
        {"remote load",
         {},
         [&](RoadsRig& r) { RemoteLoad(r, kTo); },
         [&](RoadsRig& r) { return IsCurrent(r, kTo); }},
        {"remote next", [&](RoadsRig& r) { RemoteLoad(r, NeighbourOf(r, kOther, -1)); },
         [&](RoadsRig& r) { EXPECT_EQ(r.Ask("next"), "Loaded preset: " + kOther); },
         [&](RoadsRig& r) { return IsCurrent(r, kOther); }},
        {"remote prev", [&](RoadsRig& r) { RemoteLoad(r, NeighbourOf(r, kOrgan, 1)); },
         [&](RoadsRig& r) { EXPECT_EQ(r.Ask("prev"), "Loaded preset: " + kOrgan); },
         [&](RoadsRig& r) { return IsCurrent(r, kOrgan); }},
        {"program change",
         [&](RoadsRig& r)
         {
             RemoteLoad(r, kFrom);
             WrapperLib::MessageThread::CallSync(
                 [&] {
                     PlayPlaylist(r, "Gig", {FactoryFile(kFrom), FactoryFile(kTo)});
                 });
         },
         [&](RoadsRig& r) { SendMapped(r, "VST_ProgramChange_0", 1); },
         [&](RoadsRig& r) { return IsCurrent(r, kTo); }},
        {"bank select and program change",
         [&](RoadsRig& r)
         { WrapperLib::MessageThread::CallSync([&] { PlayPlaylist(r, "Encore", {FactoryFile(kOther)}); }); },
         [&](RoadsRig& r)
         {
             int32_t gig = -1;
             WrapperLib::MessageThread::CallSync(
                 [&]
                 {
                     const auto& all = playlists()->GetPlaylists();
                     for (size_t k = 0; k < all.size(); ++k)
                         if (all[k].name == "Encore")
                             gig = static_cast<int32_t>(k);
                 });
             ASSERT_GE(gig, 0);
             SendMapped(r, "MIDI CC helper 0 [1]", gig);
             SendMapped(r, "VST_ProgramChange_0", 0);
         },
         [&](RoadsRig& r) { return IsCurrent(r, kOther); }},
        {"host state",
         [&](RoadsRig& r)
         {
             RemoteLoad(r, kFrom);
             state = SaveState(r);
             RemoteLoad(r, kTo);
         },
         [&](RoadsRig& r) { RestoreState(r, state); }, [&](RoadsRig& r) { return IsCurrent(r, kFrom); }},
        // As Ardour loads a preset of its own: the component's state, then
        // the controller's, into the one object.
        {"host state twice", [&](RoadsRig& r) { RemoteLoad(r, kTo); },
         [&](RoadsRig& r)
         {
             WrapperLib::MessageThread::CallSync(
                 [&]
                 {
                     RestoreState(r, state);
                     RestoreState(r, state);
                 });
         },
         [&](RoadsRig& r) { return IsCurrent(r, kFrom); }},
        {"undo of a load", [&](RoadsRig& r) { RemoteLoad(r, kOther); },
         [](RoadsRig& r)
         { WrapperLib::MessageThread::CallSync([&] { r.controller->GetUndo().GetUndoSystem().Undo(); }); },
         [&](RoadsRig& r) { return IsCurrent(r, kFrom); }},
        {"A/B switch",
         [&](RoadsRig& r)
         {
             r.WithEditor([&](UIBuilder& builder) { comparison = MakeComparison(r, builder); });
             compared = r.Value("Filter_Freq");
             RemoteLoad(r, kTo);
             ASSERT_NE(r.Value("Filter_Freq"), compared) << "the two sounds differ";
         },
         [&](RoadsRig&) { WrapperLib::MessageThread::CallSync([&] { comparison->SwitchStates(); }); },
         [&](RoadsRig& r) { return r.Value("Filter_Freq") == compared; }},
    };

    const size_t settled = static_cast<size_t>(0.5 * kRate);
    LiveChord chord(rig, {60, 64, 67});
    chord.Play(0.5);
    std::vector<Span> spans;
    std::vector<Span> changes;
    for (const LiveRoad& road : roads)
    {
        SCOPED_TRACE(road.name);
        if (road.before)
        {
            const size_t from = chord.Now();
            road.before(rig);
            chord.Play(0.1);
            spans.push_back({from, chord.Now()});
        }
        chord.Play(0.3);
        const size_t from = chord.Now();
        road.take(rig);
        EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return road.done(rig); }));
        // The values reach the engine with the next blocks.
        chord.Play(0.1);
        changes.push_back({from, chord.Now()});
        spans.push_back(changes.back());
    }

    // The bar's arrows walk a live playlist's presets: the program changes
    // left one live, which a musician leaves before walking the list.
    WrapperLib::MessageThread::CallSync([&] { playlists()->ExitPlaylists(); });
    EXPECT_FALSE(Browser(rig).IsPlaylistActive());
    // Six quick changes from Bell Tines, through sounds that hold their
    // notes, one after the other in the browser's list: in featured order,
    // which the editor set, Init leads the list and Laser Drop's zap follows
    // Hypersaw. A lap over them 400 ms apart first plays each on its own,
    // its onset after a change included.
    const std::string kFirst = "Bell Tines";
    const std::vector<std::string> kQuick = {"Brass Section", "Classic Lead", "Dark Drift",
                                             "Drawbar Organ", "Glass Choir",  "Hypersaw"};
    for (size_t k = 0; k < kQuick.size(); ++k)
        EXPECT_EQ(NeighbourOf(rig, k == 0 ? kFirst : kQuick[k - 1], 1), kQuick[k]);
    for (const std::string& name : kQuick)
    {
        const size_t from = chord.Now();
        RemoteLoad(rig, name);
        chord.Play(0.1);
        spans.push_back({from, chord.Now()});
        chord.Play(0.3);
    }
    const struct
    {
        const char* name;
        std::function<void(RoadsRig&)> next;
    } quickRoads[] = {
        {"remote next", [](RoadsRig& r) { r.Ask("next"); }},
        {"preset bar arrow",
         [](RoadsRig& r)
         {
             r.WithEditor(
                 [&](UIBuilder& builder)
                 {
                     if (SmartComponent* next = r.Find(builder, "Toolbar_Preset_Next"))
                         RoadsRig::Click(*next);
                 });
         }},
    };
    // Each quick change's span runs to the next one, the last one's 300 ms
    // on: a load that waits for those before it fades within a later span.
    std::vector<std::vector<Span>> quick(std::size(quickRoads));
    for (size_t r = 0; r < std::size(quickRoads); ++r)
    {
        SCOPED_TRACE(quickRoads[r].name);
        const size_t from = chord.Now();
        RemoteLoad(rig, kFirst);
        chord.Play(0.1);
        spans.push_back({from, chord.Now()});
        chord.Play(0.3);
        // As a script or a hand does, from a thread of its own: each change
        // 100 ms after the one before, or once that one is answered when its
        // answer comes later.
        const auto start = std::chrono::steady_clock::now();
        std::future<void> requests =
            std::async(std::launch::async,
                       [&, &road = quickRoads[r]]
                       {
                           for (size_t k = 0; k < kQuick.size(); ++k)
                           {
                               std::this_thread::sleep_until(start + k * std::chrono::milliseconds(100));
                               road.next(rig);
                           }
                       });
        for (size_t k = 0; k < kQuick.size(); ++k)
        {
            quick[r].push_back({chord.Now(), 0});
            chord.Play(0.1);
            quick[r].back().to = chord.Now();
        }
        requests.wait();
        EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return IsCurrent(rig, kQuick.back()); }))
            << "the newest sound wins";
        chord.Play(0.3);
        quick[r].back().to = chord.Now();
        spans.insert(spans.end(), quick[r].begin(), quick[r].end());
    }

    const std::vector<float> audio = chord.Stop();
    WrapperLib::MessageThread::CallSync([&] { comparison.reset(); });

    const float steepest = SteepestStepAway(audio, settled, spans);
    const double allowedMs = 5.0 + 1000.0 * ProductInstance::kBlock / kRate;
    std::ostringstream table;
    table << std::fixed << std::setprecision(4) << "steepest step away from the changes " << steepest << "\n";
    for (size_t k = 0; k < roads.size(); ++k)
    {
        const std::optional<Span> fade = chord.FadeOf(changes[k]);
        EXPECT_TRUE(fade) << roads[k].name << ": the change fades";
        const ChangeFigures figures = MeasureChange(audio, changes[k], fade.value_or(changes[k]));
        table << std::left << std::setw(32) << roads[k].name << " longest silence " << std::setprecision(2)
              << figures.silenceMs << " ms, edge steps " << std::setprecision(4) << figures.stepInto
              << " before and " << figures.stepOutOf << " after, steepest step " << figures.steepest << "\n";
        EXPECT_LE(figures.silenceMs, allowedMs) << roads[k].name;
        EXPECT_LE(figures.steepest, steepest) << roads[k].name;
        // The held notes go on in the new sound.
        EXPECT_GT(Rms(audio, changes[k].to - 2400, changes[k].to), 1e-3) << roads[k].name;
    }
    // A span in which no load took effect (the loads lag behind the requests
    // on a slow machine) has no fade to measure, only its silence.
    std::vector<ChangeFigures> quickFigures;
    std::vector<Span> quickRamps;
    for (size_t r = 0; r < std::size(quickRoads); ++r)
        for (const Span& span : quick[r])
        {
            quickFigures.push_back(
                MeasureChange(audio, span, chord.FadeOf(span).value_or(Span{span.from, span.from})));
            quickRamps.push_back(quickFigures.back().ramps);
        }
    // The sounds' own steps: the recording's apart from the quick changes'
    // fades, the onsets of the lap's new voices included.
    const float ownSteepest = SteepestStepAway(audio, settled, quickRamps);
    table << "steepest step away from the quick changes " << std::setprecision(4) << ownSteepest << "\n";
    for (size_t r = 0; r < std::size(quickRoads); ++r)
    {
        for (size_t k = 0; k < kQuick.size(); ++k)
        {
            const ChangeFigures& figures = quickFigures[r * kQuick.size() + k];
            const std::string name = std::string(quickRoads[r].name) + " 100 ms apart, " + kQuick[k];
            table << std::left << std::setw(44) << name << " longest silence " << std::setprecision(2)
                  << figures.silenceMs << " ms, steepest step " << std::setprecision(4) << figures.steepest
                  << "\n";
            EXPECT_LE(figures.silenceMs, allowedMs) << name;
            EXPECT_LE(figures.steepest, ownSteepest) << name;
        }
        EXPECT_GT(Rms(audio, quick[r].back().to - 2400, quick[r].back().to), 1e-3) << quickRoads[r].name;
    }
    std::cout << table.str();
    RecordProperty("changes", table.str());
}

} // namespace
} // namespace Brenvik::Morv
