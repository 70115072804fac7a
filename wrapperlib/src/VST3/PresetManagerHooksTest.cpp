#include <gtest/gtest.h>

#include <string>

#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// An initialised controller over the fake engine, with its preset manager.
struct HooksProduct
{
    HooksProduct()
    {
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
        controller = new fixture::TestController();
        controller->LocateResources(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    }
    ~HooksProduct()
    {
        controller->terminate();
        controller->release();
    }
    uint32_t Id(const std::string& name) const { return *ParameterDescriptors::FindParamIdByName(51, name); }
    PresetManager& Presets() const { return *controller->GetPresetManager(); }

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
            const int32_t steps = undo.GetNumberOfTransactions();
            const uint32_t level = product.Id("Osc1Level");
            const float before = product.controller->GetParamFloatValue(level);
            presets.StorePresetStateForUndo(false);
            // The snapshot is taken: the edit's changes are not recorded one by one.
            EXPECT_FALSE(undo.IsEnabled());
            ParamValue value(0.875f);
            product.controller->SetParamValueFromSource(ParamSource::kController, level, value);
            presets.FinishPresetUndoStep();
            ASSERT_EQ(undo.GetNumberOfTransactions(), steps + 1);
            EXPECT_TRUE(undo.IsEnabled());
            undo.Undo();
            EXPECT_FLOAT_EQ(product.controller->GetParamFloatValue(level), before);
            EXPECT_EQ(presets.GetUndoSystemGetter(), product.controller);

            // A preset applied as the state: its values, whatever was edited.
            JuceBrenvikLib::PresetData state;
            state.id.name = "Restored";
            state.id.instrumentId = 51;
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
            EXPECT_EQ(presets.GetParameterDisplayName("Osc1Level"), "");
            // Slot 0 is the instrument itself; slot 1 holds none here.
            EXPECT_FALSE(presets.LoadSlotParameterFile(0));
            EXPECT_FALSE(presets.LoadSlotParameterFile(1));

            ParamMappingMgr& mappings = product.controller->GetParamMappingMgr();
            mappings.SetAssignModeParam(true);
            presets.SetCurrentChild(0);
            EXPECT_EQ(presets.currentChild, 0);
            EXPECT_FALSE(mappings.IsAssignModeOn());
        });
    PresetManager alone(nullptr);
    EXPECT_EQ(alone.GetParameterDisplayName("Osc 1 Amp Level"), "");
    EXPECT_EQ(alone.GetUndoSystemGetter(), nullptr);
    EXPECT_FALSE(alone.ApplyPresetData(JuceBrenvikLib::PresetData()));
    alone.SetCurrentChild(2);
    EXPECT_EQ(alone.currentChild, 2);
}

} // namespace
} // namespace Brenvik::WrapperLib
