/*
 * Runs the preset manager's hooks against an initialised controller with a fake engine, and checks
 * what they leave in the parameters, the undo system, the preset files and the current preset.
 * HooksProduct writes the resource files, starts the controller and shuts it down again; work on
 * the live controller goes through MessageThread::CallSync. Some tests hand in their own
 * controller to supply a bank reader or a preset converter. Others build a manager with a null
 * controller to pin down the answers given without one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareBankReader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/VersionnedPresetConverter.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

// An initialised controller over the fake engine, with its preset manager.
struct HooksProduct
{
    // Takes over the reference of a controller passed in, which the destructor releases; with null
    // it makes a plain TestController. The files and the engine link must be in place before
    // initialize, which is why they come first.
    explicit HooksProduct(fixture::TestController* made = nullptr)
    {
        // Osc1Level is the parameter the tests edit, and SlotActive1 sits in the internal table so
        // that a lookup has to go past the VST one.
        rig.Write("Morv V.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <processor instance="Fake" libname="fakeengine" libpath="." is_main="1"/>
  <vst>
    <param name="Osc1Level" display_name="Osc 1 Amp Level" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllSoundsOff" display_name="All Sounds Off" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllNotesOff" display_name="All Notes Off" transmittedtoprocessor="0"/>
  </vst>
  <internal>
    <param name="SlotActive1" display_name="Slot One" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)");
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = made != nullptr ? made : new fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    }
    ~HooksProduct()
    {
        // The controller is terminated before its reference is given up, as the VST3 life cycle
        // asks.
        controller->terminate();
        controller->release();
    }
    // The lookup result is dereferenced unchecked, so the name must be one that instrument 51 has.
    uint32_t Id(const std::string& name) const { return *ParameterDescriptors::FindParamIdByName(51, name); }
    PresetManager& Presets() const { return *controller->GetPresetManager(); }

    // The rig is shared between the tests and only referred to here, so it outlives each product.
    fixture::ControllerRig& rig = fixture::SharedRig();
    fixture::TestController* controller = nullptr;
};

// The library's edits of the current preset bracket their change with
// these hooks: in the plug-in they make one undo step of it.
TEST(PresetManagerHooksTest, TheLibrarysUndoHooksMakeOneStepThatUndoesTheEdit)
{
    HooksProduct product;
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::IPresetManager& presets = product.Presets();
            UndoSystem& undo = product.controller->GetUndo().GetUndoSystem();
            // Counted up front, since the test needs only the difference: steps + 1 after the
            // edit, whatever was recorded before.
            const int32_t steps = undo.GetNumberOfTransactions();
            const uint32_t level = product.Id("Osc1Level");
            // Read before the snapshot, as this is the value that the undo must bring back.
            const float before = product.controller->GetParameters().GetParamFloatValue(level);
            presets.StorePresetStateForUndo(false);
            // The snapshot is taken: the edit's changes are not recorded one by one.
            EXPECT_FALSE(undo.IsEnabled());
            ParamValue value(0.875f);
            product.controller->GetParameters().SetParamValueFromSource(ParamSource::kController, level,
                                                                        value);
            // Closes the bracket opened by StorePresetStateForUndo: one transaction is added and
            // recording is on again.
            presets.FinishPresetUndoStep();
            ASSERT_EQ(undo.GetNumberOfTransactions(), steps + 1);
            EXPECT_TRUE(undo.IsEnabled());
            undo.Undo();
            EXPECT_FLOAT_EQ(product.controller->GetParameters().GetParamFloatValue(level), before);
            EXPECT_EQ(presets.GetUndoSystemGetter(), &product.controller->GetUndo());

            // A preset applied as the state: its values, whatever was edited.
            JuceBrenvikLib::PresetData state;
            // The state names its instrument and one value, 0.25, which must replace the level
            // brought back by the undo above.
            state.id.name = "Restored";
            state.id.instrumentId = 51;
            state.paramValues["Osc1Level"] = 0.25f;
            EXPECT_TRUE(presets.ApplyPresetData(state));
            EXPECT_FLOAT_EQ(product.controller->GetParameters().GetParamFloatValue(level), 0.25f);
            // Applying the state also makes it the current preset, name included.
            EXPECT_EQ(presets.GetCurrentPreset().id.name, "Restored");
        });
}

TEST(PresetManagerHooksTest, DescriptorsAreFoundByTheirDisplayNamesAndPartsHaveNoFileOnSlot0)
{
    HooksProduct product;
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::IPresetManager& presets = product.Presets();
            EXPECT_EQ(presets.GetParameterDisplayName("Osc 1 Amp Level"), "Osc1Level");
            // Found in the internal table, after the VST table gave no match.
            EXPECT_EQ(presets.GetParameterDisplayName("Slot One"), "SlotActive1");
            // The lookup goes one way only: an internal name is not a display name, so the answer
            // is empty.
            EXPECT_EQ(presets.GetParameterDisplayName("Osc1Level"), "");
            // The shared presets' folder is named after the instrument.
            EXPECT_EQ(presets.GetSlotInstrumentName(0), JuceBrenvikLib::GetInstrumentName(51, true));
            EXPECT_FALSE(presets.GetSlotInstrumentName(0).empty());
            // Slot 0 is the instrument itself; slot 1 holds none here.
            EXPECT_FALSE(presets.LoadSlotParameterFile(0));
            EXPECT_FALSE(presets.LoadSlotParameterFile(1));

            ParamMappingMgr& mappings = product.controller->GetParamMappingMgr();
            // Switched on first, so that the move to slot 0 has something to switch off.
            mappings.AssignMode().SetAssignModeParam(true);
            presets.SetCurrentChild(0);
            EXPECT_EQ(presets.currentChild, 0);
            EXPECT_FALSE(mappings.AssignMode().IsAssignModeOn());
        });
    // Without a controller the lookups come back empty or null and applying fails, yet the slot
    // name falls back to instrument 51 and the chosen child is still stored.
    PresetManager alone(nullptr);
    EXPECT_EQ(alone.GetParameterDisplayName("Osc 1 Amp Level"), "");
    EXPECT_EQ(alone.GetSlotInstrumentName(0), JuceBrenvikLib::GetInstrumentName(51, true));
    EXPECT_EQ(alone.GetUndoSystemGetter(), nullptr);
    EXPECT_FALSE(alone.ApplyPresetData(JuceBrenvikLib::PresetData()));
    alone.SetCurrentChild(2);
    EXPECT_EQ(alone.currentChild, 2);
}

// A single player preset keeps one part; once the player's own settings
// change, saving it must keep the part and the change: it becomes multi.
TEST(PresetManagerHooksTest, AnEditOfASinglePlayerPresetsOwnSettingsMakesItMulti)
{
    HooksProduct product;
    // One row is a preset's instrument and mode, where the edit lands, and the mode expected
    // afterwards.
    struct Case
    {
        int32_t instrument;
        int32_t mode;
        bool editSlot0;
        int32_t modeAfter;
    };
    // Only the first row changes the mode, from 0 to 1. The others show a part's edit leaving it
    // at 0, a multi preset staying at 1, and instrument 51, which is no player, staying at 0.
    const Case cases[] = {
        {JuceBrenvikLib::kPresetPlayerInstrument, 0, true, 1},
        // A part's parameter belongs to the part's own preset.
        {JuceBrenvikLib::kPresetPlayerInstrument, 0, false, 0},
        {JuceBrenvikLib::kPresetPlayerInstrument, 1, true, 1},
        {51, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        MessageThread::CallSync(
            [&]
            {
                PresetManager& presets = product.Presets();
                JuceBrenvikLib::PresetData player;
                player.id.name = "Player";
                player.id.instrumentId = c.instrument;
                player.id.instrumentPart1 = 51;
                player.id.mode = c.mode;
                presets.SetCurrentPreset(player, "", 0);
                // Cleared so that the modified flag checked after the edit can only come from that
                // edit.
                presets.SetCurrentPresetModified(false);
                if (c.editSlot0)
                {
                    const uint32_t level = product.Id("Osc1Level");
                    // Picks a value on the other side of 0.5, so the edit is always a real change:
                    // 0.3 becomes 0.75, and 0.5 becomes 0.25.
                    ParamValue value(
                        product.controller->GetParameters().GetParamFloatValue(level) < 0.5f ? 0.75f : 0.25f);
                    EXPECT_TRUE(product.controller->GetParameters().SetParamValueFromSource(
                        ParamSource::kController, level, value));
                    EXPECT_TRUE(presets.IsCurrentPresetModified());
                }
                else
                {
                    // The id is made for slot 1, and the hook is called directly because no
                    // instrument is loaded there to edit.
                    presets.OnParamEdited(MakeParamId(1, 0));
                }
                EXPECT_EQ(presets.GetCurrentPreset().id.mode, c.modeAfter) << c.instrument << " " << c.mode;
            });
    }
    // A player preset being loaded is not converted by what the load sets.
    MessageThread::CallSync(
        [&]
        {
            PresetManager& presets = product.Presets();
            JuceBrenvikLib::PresetData player;
            player.id.name = "Player";
            player.id.instrumentId = JuceBrenvikLib::kPresetPlayerInstrument;
            presets.SetCurrentPreset(player, "", 0);
            // The same slot 0 edit that turned the first row into mode 1 must leave the mode at 0
            // between these two calls.
            presets.SetPresetLoading(true, 0);
            presets.OnParamEdited(product.Id("Osc1Level"));
            presets.SetPresetLoading(false, 0);
            EXPECT_EQ(presets.GetCurrentPreset().id.mode, 0);
        });
}

// A bank as a reader gives it: names, and one value and text per preset.
class TableBankReader : public HardwareBankReader
{
public:
    explicit TableBankReader(std::vector<std::string> names) : mNames(std::move(names)) {}
    size_t GetPresetCount() const override { return mNames.size(); }
    // The index is not checked, so callers must stay below GetPresetCount.
    std::string GetPresetName(size_t preset) const override { return mNames[preset]; }
    std::vector<std::pair<std::string, float>> GetPresetValues(size_t preset) const override
    {
        // The same name comes twice on purpose: preset 3 yields 0.3 and then 0.5, and 0.5 must be
        // the one kept.
        return {{"Osc1Level", 0.1f * static_cast<float>(preset)}, {"Osc1Level", 0.5f}};
    }
    std::vector<std::pair<std::string, std::string>> GetPresetTexts(size_t preset) const override
    {
        // The text carries the preset's index, which gives the import test a prefix to look for in
        // the saved files.
        return {{"Label", "bank " + std::to_string(preset)}};
    }

private:
    std::vector<std::string> mNames;
};

TEST(HardwareBankTest, PresetsAreNumberedAndNamedAsFilesAllowInTheirSysexBank)
{
    // Each row holds the names as the reader gives them and the preset names expected from them,
    // in the same order.
    struct Case
    {
        std::vector<std::string> names;
        std::vector<std::string> expected;
    };
    std::vector<std::string> ten(10, "P");
    std::vector<std::string> tenNamed;
    // Numbers are padded to two digits, so the list runs from "01 P" to "09 P" and then "10 P".
    for (int32_t k = 1; k <= 10; ++k)
        tenNamed.push_back((k < 10 ? "0" : "") + std::to_string(k) + " P");
    // Characters that file names cannot hold are dropped, outer spaces are trimmed, and a name
    // with nothing left becomes "Bank". So " :: " ends as plain "Bank", while the empty third name
    // of four becomes "03 Bank". An empty bank gives an empty list.
    const Case cases[] = {
        {{"Str/ings", "  Pad  ", "", "a\\b:c*d?e\"f<g>h|i"},
         {"01 Strings", "02 Pad", "03 Bank", "04 abcdefghi"}},
        // One preset: no number.
        {{" :: "}, {"Bank"}},
        {ten, tenNamed},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        // The path is only a name here: the presets come from the table reader, so no such file
        // has to exist.
        const std::vector<JuceBrenvikLib::PresetData> presets =
            ReadHardwareBank(TableBankReader(c.names), "/keys/Bank.syx", "User");
        std::vector<std::string> names;
        for (const JuceBrenvikLib::PresetData& preset : presets)
        {
            names.push_back(preset.id.name);
            EXPECT_EQ(preset.id.pack, "User_Sysex");
            EXPECT_EQ(preset.id.type, "Keys");
            EXPECT_EQ(preset.id.soundDesigner, "SysEx");
            EXPECT_EQ(preset.id.mode, 0);
            EXPECT_EQ(preset.id.instrumentId, 51);
            // A later pair of the same name wins.
            EXPECT_FLOAT_EQ(preset.paramValues.at("Osc1Level"), 0.5f);
        }
        EXPECT_EQ(names, c.expected);
    }
}

// A keyboard bank reaches the user's presets only through a reader of its
// format; without one (this product) the file is refused.
TEST(HardwareBankTest, ABankWithAReaderIsSavedAsUserPresetsAndOneWithoutIsRefused)
{
    struct BankController : fixture::TestController
    {
        // Chooses by the extension alone, and a null reader is how a file is refused.
        std::unique_ptr<HardwareBankReader> MakeHardwareBankReader(const std::string& path) override
        {
            if (std::filesystem::path(path).extension() != ".syx")
                return nullptr;
            return std::make_unique<TableBankReader>(std::vector<std::string>{"Strings", "Pad"});
        }
    };
    // Declared outside the inner block, so the folder is still there while the controller that
    // saves into it is shut down.
    Brenvik::testing::TempFolder folder;
    {
        // HooksProduct takes the new controller over and releases it at the end of the block,
        // before the second product starts on the shared rig.
        HooksProduct product(new BankController());
        MessageThread::CallSync(
            [&]
            {
                PresetManager& presets = product.Presets();
                // Must come before the import, so that the presets are written to the temporary
                // folder.
                presets.SetUserPresetsFolder(folder.Path());
                EXPECT_TRUE(presets.CanImportHardwareBank("/keys/Bank.syx"));
                EXPECT_FALSE(presets.CanImportHardwareBank("/keys/Bank.mid"));
                std::vector<JuceBrenvikLib::PresetData> imported;
                // An ASSERT, because the size and the names below mean nothing if the import
                // failed.
                ASSERT_TRUE(presets.ImportHardwareBank("/keys/Bank.syx", imported, "User"));
                ASSERT_EQ(imported.size(), 2u);
                EXPECT_EQ(imported[1].id.name, "02 Pad");
            });
        // The files are there and read back whole.
        std::vector<std::string> saved;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        {
            JuceBrenvikLib::PresetData read;
            // Files that do not read as presets are passed over, so the exact list below counts
            // presets only.
            if (entry.is_regular_file() &&
                JuceBrenvikLib::PresetData::ReadPresetFile(entry.path().string(), read, 0))
            {
                saved.push_back(read.id.pack + "/" + read.id.name);
                // rfind with position 0 tests the prefix: the result is 0 only if the text starts
                // with "bank ".
                EXPECT_EQ(read.paramTexts["Label"].rfind("bank ", 0), 0u);
            }
        }
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, (std::vector<std::string>{"User_Sysex/01 Strings", "User_Sysex/02 Pad"}));
    }
    // The plain controller supplies no reader, so the same .syx path that worked above is refused
    // and the output list stays empty.
    HooksProduct plain;
    MessageThread::CallSync(
        [&]
        {
            std::vector<JuceBrenvikLib::PresetData> imported;
            EXPECT_FALSE(plain.Presets().CanImportHardwareBank("/keys/Bank.syx"));
            EXPECT_FALSE(plain.Presets().ImportHardwareBank("/keys/Bank.syx", imported, "User"));
            EXPECT_TRUE(imported.empty());
        });
}

// The sound designer's macro reset of one macro runs each preset through
// the running instrument and saves what the instrument then holds, as the
// single preset it was.
TEST(PresetManagerHooksTest, ResettingOneMacroRunsThePresetThroughTheInstrument)
{
    HooksProduct product;
    Brenvik::testing::TempFolder folder;
    const std::string root = folder / "presets";
    MessageThread::CallSync(
        [&]
        {
            PresetManager& presets = product.Presets();
            // Both roots point at the same folder, so the search at the end sees the original
            // preset as well as whatever the reset saves.
            presets.SetPresetsRootFolder(root);
            presets.SetUserPresetsFolder(root);
            JuceBrenvikLib::PresetData preset;
            preset.id.name = "Keys";
            preset.id.pack = "Macro Pack";
            preset.id.isFactory = true;
            preset.id.type = "Keys";
            preset.id.soundDesigner = "Ann";
            preset.id.instrumentId = 51;
            // The level must survive the reset and the macro value must not, so the file carries
            // both.
            preset.paramValues["Osc1Level"] = 0.3f;
            preset.paramValues["__Macro2"] = 0.5f;
            // Written before the browser is initialised, so that the preset is there to be found.
            ASSERT_TRUE(JuceBrenvikLib::PresetData::SaveToFile(preset, root + "/Morv V"));
            auto browser = std::make_unique<JuceBrenvikLib::PresetBrowserController>(
                root + "/db.db3", &presets, std::vector<std::string>{"Morv V"},
                Brenvik::testing::SystemSqliteLibrary());
            browser->Population().SetDatabaseExisted(false);
            browser->Initialize(true, false, false);
            browser->FilterPresetList();
            // The manager owns the browser from here on, and the local pointer is empty.
            presets.SetBrowserController(std::move(browser));

            // The designer works through the manager passed to it, so it needs the browser set
            // just before.
            JuceBrenvikLib::DozidOrurezOreravu::SoundDesignerModeController designer(presets, 51, {});
            designer.selectedPack = "Macro Pack";
            // The checks below read the status and the files straight away, so they count on the
            // task being finished when RunTask returns.
            designer.RunTask([&]() { designer.ResetMacros(1, true); }, false);
            EXPECT_EQ(designer.GetStatus().text, "Reset Macros Done");
            EXPECT_FLOAT_EQ(product.controller->GetParameters().GetParamFloatValue(product.Id("Osc1Level")),
                            0.3f)
                << "the instrument played it";
            // Saved once, where the manager saves (the user's bank outside
            // the sound-design mode).
            std::vector<JuceBrenvikLib::PresetData> saved;
            // Searches the whole root rather than one bank, so a second copy saved anywhere under
            // it would show up in the count.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            {
                JuceBrenvikLib::PresetData read;
                if (entry.is_regular_file() &&
                    JuceBrenvikLib::PresetData::ReadPresetFile(entry.path().string(), read, 0))
                    saved.push_back(std::move(read));
            }
            // Exactly one preset is left, so the saved result has replaced the file written above
            // instead of standing beside it.
            ASSERT_EQ(saved.size(), 1u);
            JuceBrenvikLib::PresetData& read = saved.front();
            EXPECT_EQ(read.id.instrumentId, 51);
            EXPECT_EQ(read.id.mode, 0);
            EXPECT_EQ(read.id.name, "Keys");
            EXPECT_FLOAT_EQ(read.paramValues["Osc1Level"], 0.3f);
            // The macro's entry must be gone altogether; a value of 0 would not pass.
            EXPECT_EQ(read.paramValues.count("__Macro2"), 0u);
        });
}

// What the sound-design tools read back after changing macros: the live
// sound under the current preset's id, without the session's own marks.
TEST(PresetManagerHooksTest, TheInstrumentsPresetDataHoldsTheLiveValuesAndNoSessionMarks)
{
    HooksProduct product;
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::IPresetManager& presets = product.Presets();
            // Name and marks are set through the reference the manager returns, so they are on the
            // current preset itself when its data is read.
            presets.GetCurrentPreset().id.name = "Live";
            presets.GetCurrentPreset().id.transientText = "edited";
            presets.GetCurrentPreset().id.transientFlags = {1, 1};
            // The edit goes to the controller and not into the preset's values, so finding 0.375
            // below shows that the data is taken from the live sound.
            ParamValue value(0.375f);
            product.controller->GetParameters().SetParamValueFromSource(ParamSource::kController,
                                                                        product.Id("Osc1Level"), value);
            const JuceBrenvikLib::PresetData data = presets.GetInstrumentPresetData();
            EXPECT_EQ(data.id.name, "Live");
            EXPECT_FLOAT_EQ(data.paramValues.at("Osc1Level"), 0.375f);
            // The name is kept while the text and both flags, set to 1 above, come back cleared.
            EXPECT_EQ(data.id.transientText, "");
            EXPECT_EQ(data.id.transientFlags[0], 0);
            EXPECT_EQ(data.id.transientFlags[1], 0);

            // The mapping manager answers; this instrument has no macro 99.
            EXPECT_TRUE(presets.LoadSlotMappings(0, 0, true));
            EXPECT_TRUE(presets.GenerateMacro(1, 0, false));
            EXPECT_FALSE(presets.GenerateMacro(1, 99, true));
        });
    PresetManager alone(nullptr);
    // The mark is set on the manager's own preset to show that, without a controller, the answer
    // is a default preset and not a copy of that one.
    alone.GetCurrentPreset().id.transientText = "edited";
    EXPECT_TRUE(alone.GetInstrumentPresetData() == JuceBrenvikLib::PresetData());
    EXPECT_FALSE(alone.LoadSlotMappings(0, 0, false));
    EXPECT_FALSE(alone.GenerateMacro(1, 0, false));
    // With no mapping manager to ask, nothing can be repaired and the answer is false.
    EXPECT_FALSE(alone.RemapSlotParameters());
}

// A product's converter that brings a renamed parameter's old entry over.
struct RenamingConverter : VersionnedPresetConverter
{
    // Records each slot it is called for, even when there is nothing to rename, so a test can tell
    // a call without effect from no call at all. Returns 1 if it moved an entry and 0 if not.
    uint32_t Convert(PresetConversionContext& context) override
    {
        slots.push_back(context.slot);
        auto old = context.preset->paramValues.find("OldLevel");
        if (old == context.preset->paramValues.end())
            return 0;
        // The value is stored under the new name, prefixed with the context's key, before the old
        // entry is erased, because the iterator is no longer valid after that.
        context.preset->paramValues[context.key + "Osc1Level"] = old->second;
        context.preset->paramValues.erase(old);
        return 1;
    }
    std::vector<uint32_t> slots;
};

struct ConvertingController : fixture::TestController
{
    // Hands out a reference to the member, so the converter and its list of slots live as long as
    // the controller.
    VersionnedPresetConverter& GetVersionedPresetConverter() override { return converter; }
    RenamingConverter converter;
};

TEST(PresetManagerHooksTest, ALoadedPresetPassesTheProductsConverterBeforeItsValuesApply)
{
    // The pointer is kept to read the converter's record later; the product releases the
    // controller, so it must not be deleted here.
    auto* made = new ConvertingController();
    HooksProduct product(made);
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetData preset;
            preset.id.name = "Old";
            preset.id.instrumentId = 51;
            // Only the old name is given, so the level can reach 0.625 only if the converter ran
            // before the values were applied.
            preset.paramValues["OldLevel"] = 0.625f;
            EXPECT_EQ(product.Presets().LoadPresetData(preset, PresetManager::LoadOptions{}), 1);
            EXPECT_FLOAT_EQ(product.controller->GetParameters().GetParamFloatValue(product.Id("Osc1Level")),
                            0.625f);
            EXPECT_EQ(made->converter.slots, std::vector<uint32_t>{0});

            // A part the preset does not have, on a slot without an
            // instrument: nothing to convert, and the load still answers.
            PresetManager::LoadOptions part;
            // The preset has no children, so slot 2 gets no part from it.
            part.mSlot = 2;
            EXPECT_EQ(product.Presets().LoadPresetData(preset, part), 1);
            // Still the single entry from the first load: the converter was not called for slot 2.
            EXPECT_EQ(made->converter.slots, std::vector<uint32_t>{0});
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
