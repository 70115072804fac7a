/*
 * Checks CustomablePresetParam on a small instrument with a four-item selector, two affected
 * parameters, a lock and a plain parameter. CustomRig loads that instrument into slot 1, builds
 * actions from XML text and sets or reads parameters by name. The tests cover refused
 * declarations, the round trip between presets and custom values, writes posted from another
 * thread, and the options for locking, recall and preset loading. Most steps start from the values
 * the previous step left, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/actions/CustomablePresetParam.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

constexpr int32_t kCustomInstrument = 5902;

// The instrument tables are reached through a singleton and outlive a rig, so only the first rig
// fills them; later ones find the builder not empty and leave.
void EnsureCustomInstrument()
{
    fixture::InstrumentBuilder builder(kCustomInstrument);
    if (!builder.IsEmpty())
        return;
    const uint32_t sel = builder.AddInternalList("Sel", {"p0", "p1", "p2", "custom"});
    builder.AddInternal("X");
    builder.AddInternal("Y");
    builder.AddInternal("Lock");
    builder.AddInternal("Plain");
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kCustomInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    // Create refuses a selector that is not discrete. Clearing the flag bit turns the parameter id
    // into its index in the internal table.
    internal[sel & ~kInternalParamFlag].mIsDiscrete = true;
}

// Three presets of X and Y, written both ways.
const std::string kPresets =
    R"(<preset values="0.1,,0.2"/><preset><value value="0.3"/><value value="0.4"/></preset>
                                <preset values="0.5,0.6"/>)";

class CustomRig : public ActionRig
{
public:
    CustomRig()
    {
        // Must come before Load, which needs the instrument's parameters to exist.
        EnsureCustomInstrument();
        controller.Load(1, kCustomInstrument);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    float At(const std::string& name) { return Value(Id(name)); }
    // The default source, kHost, plays the part of a hand edit: it is none of the quiet sources
    // the action treats apart.
    void SetAt(const std::string& name, float value, ParamSource source = ParamSource::kHost)
    {
        Set(Id(name), value, source);
    }
    // Attributes go on the element itself and extra nodes between the parameters and the presets.
    // The three presets match the four items of Sel, the last being custom.
    std::unique_ptr<IParamAction> Make(const std::string& attributes = "", const std::string& extra = "")
    {
        return Create(&CustomablePresetParam::Create,
                      "<customablepresetparam " + attributes + R"(><preset_param name="Sel"/>
                       <param name="X"/><param name="Y"/>)" +
                          extra + kPresets + "</customablepresetparam>",
                      1);
    }
    std::vector<float> XY() { return {At("X"), At("Y")}; }
};

TEST(CustomablePresetParamTest, DeclarationErrors)
{
    CustomRig rig;
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const std::string params = R"(<param name="X"/><param name="Y"/>)";
    // Some cases hold more than one error, and the expected text shows which check comes first.
    // The single preset with three values fails on its value count before the number of presets is
    // looked at, and 1.5 fails while being read. In the second case the unknown last preset_param
    // overrides the good first one.
    const Case cases[] = {
        {"<customablepresetparam>" + params + kPresets + "</customablepresetparam>",
         "[CustomablePresetParam] should declare one preset_param node"},
        {R"(<customablepresetparam><preset_param name="Sel"/><preset_param name="Nope"/>)" + params +
             kPresets + "</customablepresetparam>",
         "[CustomablePresetParam] should declare one preset_param node"},
        {R"(<customablepresetparam><preset_param name="Plain"/>)" + params + kPresets +
             "</customablepresetparam>",
         "[CustomablePresetParam] preset param must be discrete"},
        {R"(<customablepresetparam><preset_param name="Sel"/>)" + params +
             R"(<preset values="0.1,0.2"/><preset values="0.1,0.2"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough preset nodes were given"},
        {R"(<customablepresetparam><preset_param name="Sel"/>)" + params +
             R"(<preset values="0.1,0.2,0.3"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough or too many values given in preset node according to the number "
         "of "
         "affected parameter given"},
        {R"(<customablepresetparam><preset_param name="Sel"/>)" + params +
             R"(<preset><value value="0.1"/><value/></preset></customablepresetparam>)",
         "Attribute (value) required not defined"},
        {R"(<customablepresetparam><preset_param name="Sel"/>)" + params +
             R"(<preset values="0.1,1.5"/></customablepresetparam>)",
         "[CustomablePresetParam] preset value out of range 0..1: 1.5"},
        {R"(<customablepresetparam><preset_param name="Sel"/><param name="Nope"/></customablepresetparam>)",
         "not found"},
    };
    rig.Run(
        [&]
        {
            // A fragment of the message is enough, so text added around it does not fail the case.
            for (const Case& test : cases)
            {
                const std::string error = rig.ErrorOf(&CustomablePresetParam::Create, test.xml, 1);
                EXPECT_NE(error.find(test.error), std::string::npos) << test.xml << " threw " << error;
            }
            // The refused ones left no listener: moving X moves nothing.
            rig.SetAt("X", 0.7f);
            EXPECT_FLOAT_EQ(rig.At("Sel"), 0.0f);
        });
}

TEST(CustomablePresetParamTest, PresetsApplyAndHandEditsBecomeCustom)
{
    CustomRig rig;
    rig.Run(
        [&]
        {
            auto action = rig.Make();
            // 0.3 x 4 = 1.2: preset 1.
            rig.SetAt("Sel", 0.3f);
            EXPECT_EQ(rig.XY(), (std::vector<float>{0.3f, 0.4f}));
            // Preset 0's values came from "0.1,,0.2".
            rig.SetAt("Sel", 0.0f);
            EXPECT_EQ(rig.XY(), (std::vector<float>{0.1f, 0.2f}));

            // A hand edit: the selector goes to custom, the values stay.
            rig.SetAt("X", 0.9f);
            // Sel stood on item 0, so the edit of X writes 1.0 to it. The remembered pair is X as
            // edited and Y as preset 0 left it.
            EXPECT_FLOAT_EQ(rig.At("Sel"), 1.0f);
            EXPECT_EQ(rig.XY(), (std::vector<float>{0.9f, 0.2f}));
            EXPECT_EQ(static_cast<CustomablePresetParam&>(*action).GetCustomValues(),
                      (std::vector<float>{0.9f, 0.2f}));

            // 0.5 x 4 = 2. The writes of a preset carry the action's own source and leave the
            // remembered pair alone, which is why the next step can bring back 0.9 and 0.2.
            rig.SetAt("Sel", 0.5f); // preset 2
            EXPECT_EQ(rig.XY(), (std::vector<float>{0.5f, 0.6f}));
            rig.SetAt("Sel", 1.0f); // custom restored
            EXPECT_EQ(rig.XY(), (std::vector<float>{0.9f, 0.2f}));
        });
}

TEST(CustomablePresetParamTest, PostedEchoesOfAPresetDoNotTurnItCustom)
{
    CustomRig rig;
    std::unique_ptr<IParamAction> action;
    // Silent changes only refresh the custom values.
    rig.Run(
        [&]
        {
            action = rig.Make();
            // Puts 0.3 in the store beforehand: the action reads the selector from there and would
            // otherwise still find item 0 when notified from the thread.
            rig.SetAt("Sel", 0.3f, ParamSource::kSilent);
            rig.controller.GetMessages().CreateListener();
        });
    // Notified off the message thread: its writes are posted and come back
    // after it has returned (Run waits for them).
    std::thread([&] { action->OnParamChanged(rig.Id("Sel"), ParamValue(0.3f), ParamSource::kHost); }).join();
    rig.Run(
        [&]
        {
            EXPECT_EQ(rig.XY(), (std::vector<float>{0.3f, 0.4f}));
            // Had the posted writes to X and Y been taken for hand edits, Sel would have moved to
            // 1.0.
            EXPECT_FLOAT_EQ(rig.At("Sel"), 0.3f);
            // Prepares the second thread in the same way: the new Y is stored, but Sel stays on
            // preset 1 until the action is told.
            rig.SetAt("Y", 0.8f, ParamSource::kSilent);
        });
    // A hand edit handled likewise still reaches custom.
    std::thread([&] { action->OnParamChanged(rig.Id("Y"), ParamValue(0.8f), ParamSource::kHost); }).join();
    rig.Run(
        [&]
        {
            EXPECT_FLOAT_EQ(rig.At("Sel"), 1.0f);
            rig.controller.GetMessages().GetListenerHolder().reset();
        });
}

TEST(CustomablePresetParamTest, LockNoRecallAndPresetLoads)
{
    CustomRig rig;
    rig.Run(
        [&]
        {
            {
                auto action = rig.Make("", R"(<lock_param name="Lock"/>)");
                // 2 x 0.5 = 1 locks, so the move of Sel to preset 1 leaves X and Y at their
                // initial 0.
                rig.SetAt("Lock", 0.5f);
                rig.SetAt("Sel", 0.3f);
                EXPECT_EQ(rig.XY(), (std::vector<float>{0.0f, 0.0f}));
                // Locked, a hand edit still moves the selector to custom.
                rig.SetAt("X", 0.25f);
                EXPECT_FLOAT_EQ(rig.At("Sel"), 1.0f);
                // 2 x 0.49 = 0.98 truncates to 0 and unlocks; preset 0 is then applied as usual.
                rig.SetAt("Lock", 0.49f);
                rig.SetAt("Sel", 0.0f);
                EXPECT_EQ(rig.XY(), (std::vector<float>{0.1f, 0.2f}));
            }
            {
                // The inner blocks end the life of each action before the next is made, so that
                // two of them never answer the same parameters.
                auto action = rig.Make(R"(no-recall="true")");
                rig.SetAt("X", 0.7f);
                EXPECT_FLOAT_EQ(rig.At("Sel"), 1.0f);
                // With no-recall a hand edit still moves the selector but is not remembered: the
                // pair keeps its initial zeros.
                EXPECT_EQ(static_cast<CustomablePresetParam&>(*action).GetCustomValues(),
                          (std::vector<float>{0.0f, 0.0f}));
                rig.SetAt("Sel", 0.0f);
                rig.SetAt("X", 0.7f);
                rig.SetAt("Sel", 1.0f); // writes nothing
                // X is the hand edit and Y comes from preset 0. A recall would have written the
                // two zeros instead.
                EXPECT_EQ(rig.XY(), (std::vector<float>{0.7f, 0.2f}));
            }
            for (const bool clear : {false, true})
            {
                auto action = rig.Make(clear ? R"(clear-recall-values-on-preset-loading="1")" : "");
                // Brings X and Y to 0.1 and 0.2 in both passes, whatever the pass before left
                // behind.
                rig.SetAt("Sel", 0.0f);
                // Held by reference, so the checks below see the values as they are at that
                // moment.
                const auto& custom = static_cast<CustomablePresetParam&>(*action).GetCustomValues();
                // A preset load: the values only refresh the custom ones.
                rig.controller.GetHostState().ExchangePresetLoading(true);
                rig.SetAt("X", 0.45f);
                rig.SetAt("Sel", 0.5f);
                rig.controller.GetHostState().ExchangePresetLoading(false);
                // Sel reached item 2 during the load, yet preset 2 (0.5 and 0.6) was not applied:
                // X keeps the loaded 0.45 and Y its 0.2.
                EXPECT_EQ(rig.XY(), (std::vector<float>{0.45f, 0.2f})) << clear;
                EXPECT_FLOAT_EQ(rig.At("Sel"), 0.5f);
                EXPECT_EQ(custom,
                          clear ? (std::vector<float>{0.0f, 0.0f}) : (std::vector<float>{0.45f, 0.2f}));
                // So do quiet changes (stored without telling, then told).
                rig.SetAt("Y", 0.35f, ParamSource::kSilent);
                // A silent change does not reach the action by itself, hence the direct call after
                // the value is stored.
                action->OnParamChanged(rig.Id("Y"), ParamValue(0.35f), ParamSource::kSilent);
                EXPECT_FLOAT_EQ(rig.At("Sel"), 0.5f);
                EXPECT_EQ(custom,
                          clear ? (std::vector<float>{0.0f, 0.0f}) : (std::vector<float>{0.45f, 0.35f}));
            }
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
