/*
 * Drives the loader through a real preset manager whose surroundings are replaced by recorders:
 * LoaderManager notes undo requests and opened paths, and its LoaderWrapper notes what reaches the
 * instrument. WritePreset, Identity and Request build the file, its id and the request, mostly for
 * target instrument 51. The tests of InitPresetToLoad look at the status, the data and the log
 * without applying anything; the last two go on to the application, and Load runs both steps
 * together. Presets are written to a temporary folder, so the real reading code is covered too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Stands in for the instrument and answers ApplyPreset with the value of applies, so a test can
// make the application fail. modes collects the preparation calls in order, for example
// "main;alternate;" after one load of each kind.
class LoaderWrapper : public IPresetParamWrapper
{
public:
    std::vector<uint32_t> appliedSlots;
    std::string modes;
    void PrepareMainLoad() override { modes += "main;"; }
    void PrepareAlternateLoad() override { modes += "alternate;"; }
    bool ApplyPreset(PresetData&, uint32_t slot, bool) override
    {
        appliedSlots.push_back(slot);
        return applies;
    }
    std::string GetInstrumentVersion(int32_t) const override { return {}; }
    bool applies = true;
};

class LoaderManager : public IPresetManager, public IPresetBrowserHooks
{
public:
    LoaderManager()
    {
        // The manager is its own hooks object, so RecordPresetOpened calls made by the loader land
        // in opened.
        SetBrowserHooks(*this);
        auto wrapper = std::make_unique<LoaderWrapper>();
        // The raw pointer is taken before ownership moves to the manager. It stays usable as long
        // as the manager keeps this wrapper, and no test replaces it.
        live = wrapper.get();
        SetPresetParamWrapper(std::move(wrapper));
    }
    void PrepareSlotLoad(uint32_t slot) override { prepared.push_back(slot); }
    void RecordPresetOpened(const std::string& path) override { opened.push_back(path); }
    // Decides which preparation the wrapper sees: true leads to "main;", false to "alternate;".
    bool IsMainLoadMode() const override { return mainMode; }

    LoaderWrapper* live = nullptr;
    std::vector<uint32_t> prepared;
    std::vector<std::string> opened;
    bool mainMode = true;
};

class CountingLoadListener : public IPresetManager::IListener
{
public:
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override { ++loaded; }
    int loaded = 0;
};

// A preset file in its bank's folder, as the browser keeps them.
std::string WritePreset(const Brenvik::testing::TempFolder& folder, PresetDataId id)
{
    PresetData preset;
    preset.id = std::move(id);
    // One parameter gives the refusal test something to lose: there paramValues has to be empty
    // again.
    preset.paramValues["Filter_Freq"] = 0.5f;
    const std::string path = folder / (preset.id.pack + "/" + preset.id.name);
    EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
    return path;
}

// Name and bank are both filled in, since LoadInitializedPreset refuses a preset that lacks
// either. A test that needs a gap clears the field itself.
PresetDataId Identity(int32_t instrument, std::string version)
{
    PresetDataId id("Warm", "Pads", "Keys", "Someone", 0);
    id.instrumentId = instrument;
    id.instrumentVersion = std::move(version);
    return id;
}

// Asynchronous by default, so that LoadInitializedPreset returns right after the application. A
// synchronous request would go on to look up the browser controller, which these managers do not
// have, and throw.
PresetToLoad Request(std::string path, uint32_t slot = 0, bool asynchronous = true)
{
    PresetToLoad request;
    request.path = std::move(path);
    request.slot = slot;
    request.targetInstrument = 51;
    request.asynchronous = asynchronous;
    return request;
}

TEST(PresetLoaderTest, VersionsNewerThanTheTableAreRefusedAndTheDataReset)
{
    // Instrument 8's table version is 2.
    struct Case
    {
        const char* version;
        int status;
        const char* logged;
    };
    // Only the number before the first dot is compared: 3 is above 2, while "2.9" counts as 2. "1"
    // has no dot and is accepted unchecked. For "x.1" the conversion to a number throws, and the
    // refusal carries the text of that error after the words given here.
    const Case cases[] = {
        {"3.0.1", PresetLoader::kRefused, "Error instrument preset version mismatch: 3 > 2"},
        {"2.9", PresetLoader::kPrepared, nullptr},
        {"1", PresetLoader::kPrepared, nullptr},
        {"x.1", PresetLoader::kRefused,
         "Error while checking if the current plugin's version is compatible with the preset's version"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Brenvik::testing::TempFolder folder;
        const std::string path = WritePreset(folder, Identity(8, c.version));
        LoaderManager manager;
        Brenvik::testing::LogCapture log({"preset"});
        PresetData data;
        EXPECT_EQ(manager.GetLoader().InitPresetToLoad(Request(path), data, false), c.status);
        // The file itself was read correctly, so empty fields show that the refusal reset the data
        // and not that the read failed.
        if (c.status == PresetLoader::kRefused)
        {
            EXPECT_TRUE(data.id.name.empty());
            EXPECT_TRUE(data.paramValues.empty());
            ASSERT_EQ(log.Matching(c.logged).size(), 1u);
            EXPECT_NE(log.Matching(c.logged)[0].find("[InitPresetToLoad] "), std::string::npos);
        }
        else
        {
            EXPECT_EQ(data.id.name, "Warm");
            // The path is recorded as opened at the end of the preparation, before anything is
            // applied.
            EXPECT_EQ(manager.opened, std::vector<std::string>{path});
        }
    }
}

TEST(PresetLoaderTest, MissingAndUnreadableFilesAnswerTheirCodes)
{
    Brenvik::testing::TempFolder folder;
    LoaderManager manager;
    Brenvik::testing::LogCapture log({"preset"});
    PresetData data;
    // A marker: the existence check comes before the read, so a missing file must leave the
    // caller's data alone.
    data.id.name = "Untouched";
    const std::string missing = folder / "Pads/None.preset";
    EXPECT_EQ(manager.GetLoader().InitPresetToLoad(Request(missing), data, true), PresetLoader::kFileMissing);
    EXPECT_EQ(data.id.name, "Untouched");
    EXPECT_EQ(log.Matching("Error preset file does not exist at path: " + missing).size(), 1u);
    // The undo state for slot 0 was asked for although the file was missing, because that step
    // comes before the file check.
    EXPECT_EQ(manager.prepared, std::vector<uint32_t>{0});

    std::filesystem::create_directories(folder / "Pads");
    std::ofstream(folder / "Pads/Broken.preset") << "not an archive";
    EXPECT_EQ(manager.GetLoader().InitPresetToLoad(Request(folder / "Pads/Broken.preset"), data, false),
              PresetLoader::kRefused);
    // Unlike the missing file, an unreadable one resets the data, and the marker is gone.
    EXPECT_TRUE(data.id.name.empty());
    EXPECT_EQ(log.Matching("Error could not read preset file").size(), 1u);
    // A failed preparation leaves nothing waiting to be applied.
    EXPECT_FALSE(manager.GetLoader().IsReady());
}

TEST(PresetLoaderTest, AMissingFileOnAPartEmptiesThatPart)
{
    LoaderManager manager;
    PresetData& current = manager.GetCurrentPreset();
    current.id.pack = "Pads";
    current.ConvertPresetToHalvecSlot(1, 1);
    // children counts from 0 and parts from 1, so index 1 is part 2, the part the request below
    // empties.
    current.children[1] = Identity(51, "1.0");
    current.id.instrumentPart2 = 51;
    current.paramValues["S2_Filter_Freq"] = 0.5f;
    CountingLoadListener listener;
    manager.AddListener(&listener);
    PresetData data;
    // The empty path names no file, which for slot 2 means emptying it and is a success. data is a
    // separate object, so the loader first copies the current preset into it.
    EXPECT_EQ(manager.GetLoader().InitPresetToLoad(Request("", 2), data, false), PresetLoader::kPrepared);
    // The current preset was given a bank but no name, so the loader supplies one; without it the
    // second step would refuse the data.
    EXPECT_EQ(data.id.name, "Tmp");
    EXPECT_EQ(data.id.mode, 1);
    EXPECT_EQ(data.id.instrumentPart2, 0);
    EXPECT_TRUE(data.children[1].name.empty());
    // Already true after the preparation alone; LoadInitializedPreset has not run.
    EXPECT_TRUE(manager.IsCurrentPresetModified());
    // The listener is declared after the manager and so destroyed before it; it has to be removed
    // while it still exists.
    manager.RemoveListener(&listener);
}

TEST(PresetLoaderTest, PlaylistPresetsOfThePlayerAreConvertedForThisInstrument)
{
    // The target is 51 in both rounds. A part of instrument 51 fits once converted; a part of
    // instrument 8 is converted too and then refused.
    for (const int32_t partInstrument : {51, 8})
    {
        SCOPED_TRACE(partInstrument);
        Brenvik::testing::TempFolder folder;
        PresetData player;
        player.id = Identity(partInstrument, "1.0");
        // Turns the single preset into a player preset with it in part 1, the part the loader
        // later takes out again. Name and bank are set afterwards, so they hold whatever the
        // conversion did to the id.
        player.ConvertPresetToHalvecSlot(1, 0);
        player.id.name = "Warm";
        player.id.pack = "Pads";
        // A value above 0 is what sends the loader into the conversion, together with a player
        // preset and a target that is no player.
        player.id.playlistPreset = 1;
        const std::string path = folder / "Pads/Warm";
        ASSERT_TRUE(PresetData::WritePresetFile(path, player));
        LoaderManager manager;
        Brenvik::testing::LogCapture log({"preset"});
        PresetData data;
        const int status = manager.GetLoader().InitPresetToLoad(Request(path), data, false);
        EXPECT_EQ(log.Matching("automatic conversion done").size(), 1u);
        // Holds for the refused round as well: this refusal comes after the conversion and does
        // not reset the data.
        EXPECT_EQ(data.id.instrumentId, partInstrument);
        if (partInstrument == 51)
            EXPECT_EQ(status, PresetLoader::kPrepared);
        else
        {
            EXPECT_EQ(status, PresetLoader::kRefused);
            EXPECT_EQ(log.Matching("Preset converted coming from instrument Trelm").size(), 1u);
        }
    }
}

TEST(PresetLoaderTest, SinglePresetsForAPlayerTargetBecomeItsFirstPart)
{
    Brenvik::testing::TempFolder folder;
    const std::string path = WritePreset(folder, Identity(51, "1.0"));
    LoaderManager manager;
    PresetToLoad request = Request(path);
    // Instrument 60 has parts and 51 has none, so the loader wraps the preset as part 1 although
    // the request is for slot 0.
    request.targetInstrument = 60;
    PresetData data;
    ASSERT_EQ(manager.GetLoader().InitPresetToLoad(request, data, false), PresetLoader::kPrepared);
    // The id now names the player, and the original instrument is found in the first child.
    EXPECT_EQ(data.id.instrumentId, 60);
    EXPECT_EQ(data.id.mode, 0);
    ASSERT_FALSE(data.children.empty());
    EXPECT_EQ(data.children[0].instrumentId, 51);
}

TEST(PresetLoaderTest, AppliesOnlyPresetsWithNameAndBank)
{
    Brenvik::testing::TempFolder folder;
    LoaderManager manager;
    Brenvik::testing::LogCapture log({"preset", "timing"});
    PresetDataId noBank = Identity(51, "1.0");
    noBank.pack.clear();
    PresetData data;
    data.id = noBank;
    // Path and slot are acceptable here, so the empty bank is the only ground for refusal. The
    // empty log below shows that this check is silent; the logged one belongs to LoadPreset.
    EXPECT_FALSE(manager.GetLoader().LoadInitializedPreset(Request(folder / "x.preset"), data));
    EXPECT_TRUE(manager.live->appliedSlots.empty());
    EXPECT_TRUE(log.Lines().empty());

    const std::string path = WritePreset(folder, Identity(51, "1.0"));
    PresetData read;
    // A prepared preset that cannot be applied leaves nothing waiting either.
    ASSERT_EQ(manager.GetLoader().InitPresetToLoad(Request(path), read, false), PresetLoader::kPrepared);
    // Passes data, which still has no bank, and not the preset just read: the preparation succeeds
    // and the application is refused, which has to lower the flag.
    EXPECT_FALSE(manager.GetLoader().LoadInitializedPreset(manager.GetLoader().GetCurrentRequest(), data));
    EXPECT_FALSE(manager.GetLoader().IsReady());
    ASSERT_EQ(manager.GetLoader().InitPresetToLoad(Request(path), read, false), PresetLoader::kPrepared);
    EXPECT_TRUE(manager.GetLoader().IsReady());
    // The request passed is the loader's own member. The loader copies it before calling the
    // manager, whose work may reset that member.
    EXPECT_TRUE(manager.GetLoader().LoadInitializedPreset(manager.GetLoader().GetCurrentRequest(), read));
    EXPECT_FALSE(manager.GetLoader().IsReady());
    EXPECT_EQ(manager.live->appliedSlots, std::vector<uint32_t>{0});
    EXPECT_EQ(manager.live->modes, "main;");
    EXPECT_EQ(manager.GetCurrentPresetPath(), path);
    EXPECT_EQ(manager.GetLoader().GetLastWholeInstrumentPath(), path);
    const std::vector<std::string> timed = log.Matching("PresetLoader::LoadPreset ");
    // One line for one application: the refused attempts before it ended before any timing began.
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_NE(timed[0].find(" ms"), std::string::npos);

    // A wrapper that refuses makes the load fail, not succeed.
    manager.live->applies = false;
    manager.mainMode = false;
    // No preparation comes before this call, as the second step works from its arguments and not
    // from the recorded request. The wrapper is prepared and asked, and its false becomes the
    // result.
    EXPECT_FALSE(manager.GetLoader().LoadInitializedPreset(Request(path), read));
    // The text has grown since the first load, so the earlier "main;" is still in front.
    EXPECT_EQ(manager.live->modes, "main;alternate;");
}

TEST(PresetLoaderTest, SynchronousLoadsTellListenersAndNeedTheBrowser)
{
    Brenvik::testing::TempFolder folder;
    const std::string path = WritePreset(folder, Identity(51, "1.0"));
    LoaderManager manager;
    CountingLoadListener listener;
    manager.AddListener(&listener);
    // Synchronous, so the loader goes on after the application: it marks the preset as modified,
    // tells the listeners and then asks for the browser controller.
    PresetToLoad request = Request(path, 0, false);
    request.markModified = true;
    // Without a browser controller the error reaches the loader's caller,
    // after the preset was applied; the manager's request entry logs it.
    EXPECT_THROW(manager.GetLoader().Load(request), std::runtime_error);
    EXPECT_EQ(manager.live->appliedSlots, std::vector<uint32_t>{0});
    EXPECT_TRUE(manager.IsCurrentPresetModified());
    // At least one, as the application may notify as well as the request to mark the preset
    // modified.
    EXPECT_GE(listener.loaded, 1);
    EXPECT_EQ(manager.prepared, std::vector<uint32_t>{0});
    // The capture starts after the first load, so the single message expected below comes from
    // RequestPresetLoad alone.
    Brenvik::testing::LogCapture log({"preset"});
    EXPECT_NO_THROW(manager.RequestPresetLoad(request));
    EXPECT_EQ(log.Matching("The preset Browser Controller hasn't been created yet").size(), 1u);
    manager.RemoveListener(&listener);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
