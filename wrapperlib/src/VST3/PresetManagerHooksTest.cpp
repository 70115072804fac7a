/*
 * Runs a preset manager against an initialised controller with a small written parameter file, and
 * against no controller at all. HooksProduct builds and tears down the controller for each test,
 * while the file rig behind it is shared. The tests reach the manager mostly through the library's
 * interface and then compare parameter values, undo counts and preset ids on the controller. The
 * last test swaps in a controller with its own converter to see that old values are renamed before
 * they apply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/VersionnedPresetConverter.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// An initialised controller over the fake engine, with its preset manager.
struct HooksProduct
{
    // Uses the controller handed in, or a plain TestController for null. Both files and the engine
    // link are written before LocateResources gets the stem "Morv V" that the two files share.
    explicit HooksProduct(fixture::TestController* made = nullptr)
    {
        // Osc1Level sits in the VST table and SlotActive1 in the internal one, so the display-name
        // test can reach both tables.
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
        controller->LocateResources(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    }
    ~HooksProduct()
    {
        // The controller is shut down before its reference is given up, since release may destroy
        // the object. It is never deleted directly, which also holds for one passed to the
        // constructor.
        controller->terminate();
        controller->release();
    }
    // The lookup result is dereferenced unchecked, so the name must exist for instrument 51.
    uint32_t Id(const std::string& name) const { return *ParameterDescriptors::FindParamIdByName(51, name); }
    PresetManager& Presets() const { return *controller->GetPresetManager(); }

    // Member initialisers run before the constructor's body, which already writes its files
    // through this reference.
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
            UndoSystem& undo = product.controller->GetUndoSystem();
            // Taken as a baseline, so the check below counts only the step this edit adds,
            // whatever set-up recorded.
            const int32_t steps = undo.GetNumberOfTransactions();
            const uint32_t level = product.Id("Osc1Level");
            const float before = product.controller->GetParamFloatValue(level);
            presets.StorePresetStateForUndo(false);
            // The snapshot is taken: the edit's changes are not recorded one by one.
            EXPECT_FALSE(undo.IsEnabled());
            ParamValue value(0.875f);
            product.controller->SetParamValueFromSource(ParamSource::kController, level, value);
            // Closes the step opened by StorePresetStateForUndo: the count rises by exactly one
            // and single changes are recorded again.
            presets.FinishPresetUndoStep();
            ASSERT_EQ(undo.GetNumberOfTransactions(), steps + 1);
            EXPECT_TRUE(undo.IsEnabled());
            undo.Undo();
            EXPECT_FLOAT_EQ(product.controller->GetParamFloatValue(level), before);
            // The controller itself is the undo getter, so the comparison is of one object seen
            // through its interface.
            EXPECT_EQ(presets.GetUndoSystemGetter(), product.controller);

            // A preset applied as the state: its values, whatever was edited.
            JuceBrenvikLib::PresetData state;
            state.id.name = "Restored";
            state.id.instrumentId = 51;
            // Differs from the 0.875 set above, so a reading of 0.25 cannot be left over from the
            // edit.
            state.paramValues["Osc1Level"] = 0.25f;
            EXPECT_TRUE(presets.ApplyPresetData(state));
            EXPECT_FLOAT_EQ(product.controller->GetParamFloatValue(level), 0.25f);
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
            EXPECT_EQ(presets.GetParameterDisplayName("Slot One"), "SlotActive1");
            // The lookup goes one way only: a parameter's own name is not accepted as a display
            // name and gives the empty string.
            EXPECT_EQ(presets.GetParameterDisplayName("Osc1Level"), "");
            // Slot 0 is the instrument itself; slot 1 holds none here.
            EXPECT_FALSE(presets.LoadSlotParameterFile(0));
            EXPECT_FALSE(presets.LoadSlotParameterFile(1));

            ParamMappingMgr& mappings = product.controller->GetParamMappingMgr();
            // Switched on first so that selecting part 0 has a mode to end.
            mappings.SetAssignModeParam(true);
            presets.SetCurrentChild(0);
            EXPECT_EQ(presets.currentChild, 0);
            EXPECT_FALSE(mappings.IsAssignModeOn());
        });
    // Without a controller the answers are empty, null or false, and no message thread is used.
    PresetManager alone(nullptr);
    EXPECT_EQ(alone.GetParameterDisplayName("Osc 1 Amp Level"), "");
    EXPECT_EQ(alone.GetUndoSystemGetter(), nullptr);
    EXPECT_FALSE(alone.ApplyPresetData(JuceBrenvikLib::PresetData()));
    // The child is still remembered, although there is no slot view or mapping to change.
    alone.SetCurrentChild(2);
    EXPECT_EQ(alone.currentChild, 2);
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
            presets.GetCurrentPreset().id.name = "Live";
            // Text and flags are set on purpose: they must be gone from the returned data, while
            // the name beside them stays.
            presets.GetCurrentPreset().id.transientText = "edited";
            presets.GetCurrentPreset().id.transientFlags = {1, 1};
            ParamValue value(0.375f);
            product.controller->SetParamValueFromSource(ParamSource::kController, product.Id("Osc1Level"),
                                                        value);
            // Osc1Level was changed on the controller, not in the current preset, so 0.375 here
            // shows that live values are gathered.
            const JuceBrenvikLib::PresetData data = presets.GetInstrumentPresetData();
            EXPECT_EQ(data.id.name, "Live");
            EXPECT_FLOAT_EQ(data.paramValues.at("Osc1Level"), 0.375f);
            EXPECT_EQ(data.id.transientText, "");
            EXPECT_EQ(data.id.transientFlags[0], 0);
            EXPECT_EQ(data.id.transientFlags[1], 0);

            // The mapping manager answers; this instrument has no macro 99.
            EXPECT_TRUE(presets.LoadSlotMappings(0, 0, true));
            EXPECT_TRUE(presets.GenerateMacro(1, 0, false));
            EXPECT_FALSE(presets.GenerateMacro(1, 99, true));
        });
    PresetManager alone(nullptr);
    alone.GetCurrentPreset().id.transientText = "edited";
    // The result equals a default preset as a whole, so the "edited" text set just above must not
    // come through either.
    EXPECT_TRUE(alone.GetInstrumentPresetData() == JuceBrenvikLib::PresetData());
    EXPECT_FALSE(alone.LoadSlotMappings(0, 0, false));
    EXPECT_FALSE(alone.GenerateMacro(1, 0, false));
    EXPECT_FALSE(alone.RemapSlotParameters());
}

// A product's converter that brings a renamed parameter's old entry over.
struct RenamingConverter : VersionnedPresetConverter
{
    // Notes the slot on each call, even when there is nothing to rename, so the test can tell a
    // call that changed nothing from no call. Returns 1 after a rename and 0 otherwise.
    uint32_t Convert(PresetConversionContext& context) override
    {
        slots.push_back(context.slot);
        auto old = context.preset->paramValues.find("OldLevel");
        if (old == context.preset->paramValues.end())
            return 0;
        // The value is copied to its new name before the erase, which makes old unusable.
        context.preset->paramValues[context.key + "Osc1Level"] = old->second;
        context.preset->paramValues.erase(old);
        return 1;
    }
    std::vector<uint32_t> slots;
};

// Supplies the recording converter through the controller's virtual getter. The converter is a
// member, so its slots list can be read as long as the controller lives.
struct ConvertingController : fixture::TestController
{
    VersionnedPresetConverter& GetVersionedPresetConverter() override { return converter; }
    RenamingConverter converter;
};

TEST(PresetManagerHooksTest, ALoadedPresetPassesTheProductsConverterBeforeItsValuesApply)
{
    // Kept as a second pointer to reach the converter; product releases the object, so it must not
    // be deleted here.
    auto* made = new ConvertingController();
    HooksProduct product(made);
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetData preset;
            preset.id.name = "Old";
            preset.id.instrumentId = 51;
            // The only value in the preset, under the old name. Osc1Level reading 0.625 after the
            // load therefore shows that the conversion came before the values were applied.
            preset.paramValues["OldLevel"] = 0.625f;
            EXPECT_EQ(product.Presets().LoadPresetData(preset, PresetManager::LoadOptions{}), 1);
            EXPECT_FLOAT_EQ(product.controller->GetParamFloatValue(product.Id("Osc1Level")), 0.625f);
            EXPECT_EQ(made->converter.slots, std::vector<uint32_t>{0});

            // A part the preset does not have, on a slot without an
            // instrument: nothing to convert, and the load still answers.
            PresetManager::LoadOptions part;
            // Slot 2 holds no instrument here. The load returns 1 all the same, and slots still
            // holds the single 0 of the first load, so the converter was not called again.
            part.mSlot = 2;
            EXPECT_EQ(product.Presets().LoadPresetData(preset, part), 1);
            EXPECT_EQ(made->converter.slots, std::vector<uint32_t>{0});
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
