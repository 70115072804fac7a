/*
 * Drives the limiter through a real controller whose slot 0 holds a small made-up instrument.
 * PolyRig builds that instrument, parses the XML and installs the limiter in the slot; the tests
 * then set parameters as the host would. They compare two readings of one parameter: Value, which
 * stays the user's, and Engine, which is what the limiter lets through. The last test goes by way
 * of an actions file instead of installing the limiter by hand.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Slot 0 of the limiter tests holds instrument 8 ("Trelm V2"), a number the
// limiter knows by name: polyphony 1/2/4/8/16, unison 1/2/4/8, two switches,
// an output count, the displays and the slot's cap parameters.
constexpr int32_t kPolyInstrument = 8;
// The same number as the instrument loaded in slot 0, so its limits meet parameters that exist.
constexpr uint32_t kTrelm = 8;
// Applied while slot 0 still holds the other instrument. That works because ApplyConfiguration
// takes the number it is given and finds parameters by name in the slot.
constexpr uint32_t kHalvec = 60;
// Has no entry in kLimiter, which leads ApplyConfiguration into its branch without a cap.
constexpr uint32_t kUnlistedInstrument = 13;

// Fills the shared descriptor table once. Later rigs find the instrument already there and return
// early, so changes to the layout belong here and not in a single test.
void EnsurePolyInstrument()
{
    fixture::InstrumentBuilder builder(kPolyInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Host", 0.0f);
    const std::vector<uint32_t> lists = {
        builder.AddInternalList("Poly", {"Mono", "2 voices", "4 voices", "8 voices", "Poly 16"}),
        builder.AddInternalList("Unison", {"1", "2", "4", "8"}),
        builder.AddInternalList("Out", {"1", "2", "4", "8", "16"}),
        builder.AddInternalList("Display", {"Mono", "Legato", "2 voices", "Poly 8", "Off"}),
        builder.AddInternalList("Shown", {"Mono", "2 voices", "4 voices", "8 voices", "16 voices"}),
    };
    // The order of these additions counts: Level is found further down as the third parameter
    // after the last list.
    builder.AddInternal("UniOn");
    builder.AddInternal("PolySwitch");
    builder.AddInternal("Level");
    // The three reserved parameters the limiter writes for the slot: cap, budget and CPU share.
    for (const char* name : {"PolyLimiter", "PolyBudget", "PolyMaxAllowedCPU"})
        builder.AddInternal(name);
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kPolyInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    // An id without its internal flag is the index into the internal table. BindParameter refuses
    // a parameter that is not discrete, so each list must be marked.
    for (const uint32_t list : lists)
        internal[list & ~kInternalParamFlag].mIsDiscrete = true;
    // "Off" is worth 3: four voices.
    const_cast<ItemList*>(internal[lists[3] & ~kInternalParamFlag].mItemList)->mValues[4] = 3;
    // With a maximum of 100, the preset 25 of kLimiter comes out as 0.25.
    internal[(lists.back() + 3) & ~kInternalParamFlag].mMapping.max = 100.0f; // Level
}

class PolyRig
{
public:
    PolyRig()
    {
        EnsurePolyInstrument();
        controller.Load(0, kPolyInstrument);
        controller.SetHandler(&host);
        controller.mInitialised = true;
        context.mNewSyntax = true;
        context.mSyntaxVersion = 2;
    }
    // The handler points at a member of this rig, so it is taken away before the members are
    // destroyed.
    ~PolyRig() { controller.SetHandler(nullptr); }
    PolyRig(const PolyRig&) = delete;
    PolyRig& operator=(const PolyRig&) = delete;

    // The call waits for the work, so the tests can capture their locals by reference.
    template <typename Work> void Run(Work&& work) { MessageThread::CallSync(work); }

    // Passes file slot 0, so XML without a "slot_id" makes a limiter for slot 0. Errors thrown by
    // Create pass through to the caller.
    std::unique_ptr<PolyLimiter> Make(const std::string& xml)
    {
        mDocuments.push_back(std::make_unique<testing::ParsedXml>(xml));
        return PolyLimiter::Create(*mDocuments.back()->root, 0, &controller, context);
    }
    // A limiter the controller keeps for slot 0, as the actions file makes it.
    PolyLimiter& Install(const std::string& xml)
    {
        // Putting the limiter into the slot is what lets Engine see its values. The returned
        // reference ends with Uninstall or the next Install.
        auto& slot = controller.GetParameters().GetSlot(0, false).mPolyLimiter;
        slot = Make(xml);
        return *slot;
    }
    void Uninstall() { controller.GetParameters().GetSlot(0, false).mPolyLimiter.reset(); }
    std::string Error(const std::string& xml)
    {
        return testing::ErrorOf([&] { Make(xml); });
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(0)(name); }
    float Value(const std::string& name) { return controller.GetParameters().GetParamFloatValue(Id(name)); }
    void Set(const std::string& name, float value)
    {
        // Sent with the host as its source, because the limiter ignores changes that carry its own
        // id.
        controller.SetParamValueFromSource(ParamSource::kHost, Id(name), ParamValue(value));
    }
    // What binding an engine would send for the parameter.
    float Engine(const std::string& name)
    {
        // Value reads the stored setting, this the limited one: with 16 voices asked and a cap of
        // 8, Value gives 1.0 and Engine 0.75.
        return *controller.GetParameters().FindParamFloatValue(Id(name));
    }

    // Declared before the controller, so it is destroyed after it.
    fixture::EditRecorder host;
    // The false stops IPtr from adding a reference, so it takes over the one that new created.
    Steinberg::IPtr<fixture::ActionsController> owned{new fixture::ActionsController, false};
    fixture::ActionsController& controller = *owned;
    ActionsContext context;

private:
    std::vector<std::unique_ptr<testing::ParsedXml>> mDocuments;
};

// The first instrument covers caps, presets and a CPU share above 100; its parameter "Nope" does
// not exist and has to be skipped. The second has no maximum, an output count and a switch of the
// "off" sense.
const char* kLimiter = R"(<poly_limiter poly_display_param="Shown">
    <instrument name="Trelm V2" poly_param="Poly" unison_param="Unison" unison_on_param="UniOn"
                max_voices_single="8" max_voices_multi="4" budget="200" max_allowed_cpu="150">
      <param name="Level" scaled_value="25"/>
      <param name="Unison" scaled_value_single="0" scaled_value_multi="1"/>
      <param name="Nope" scaled_value="1"/>
    </instrument>
    <instrument name="Halvec V" poly_param="Poly" output_poly_param="Out" poly_off_param="PolySwitch"/>
  </poly_limiter>)";

// Covers each way of reading a count: "Mono" and "Legato" give 1, "Poly 8" gives 8, and "Off" has
// no number, so its value 3 gives 4. Level has no items and yields an empty list.
TEST(PolyLimiterTest, VoiceListsFromItemTexts)
{
    PolyRig rig;
    const auto voices = [&](const char* name)
    { return PolyLimiter::VoiceList(rig.controller.GetParamDescriptorById(rig.Id(name))); };
    EXPECT_EQ(voices("Display"), (std::vector<int32_t>{1, 1, 2, 8, 4}));
    EXPECT_EQ(voices("Poly"), (std::vector<int32_t>{1, 2, 4, 8, 16}));
    EXPECT_TRUE(voices("Level").empty());
}

TEST(PolyLimiterTest, CapsPolyphonyByUnisonAndMaximum)
{
    PolyRig rig;
    rig.Run(
        [&]
        {
            // Set before the limiter exists, to show that applying a set limits a value already in
            // place.
            rig.Set("Poly", 1.0f); // 16 voices asked
            PolyLimiter* limiter = &rig.Install(kLimiter);
            limiter->ApplyConfiguration(kTrelm, false);
            // The set's presets, budget and CPU share went out.
            EXPECT_FLOAT_EQ(rig.Value("Level"), 0.25f);
            // 200 thousandths, and below it 150 percent cut to 100.
            EXPECT_FLOAT_EQ(rig.Value("PolyBudget"), 0.2f);
            EXPECT_FLOAT_EQ(rig.Value("PolyMaxAllowedCPU"), 1.0f);

            // Unison switched off: only the maximum of 8 counts.
            EXPECT_EQ(rig.Value("Poly"), 1.0f);
            // The cap of 8 is index 3 of the five polyphony items, hence 3/4.
            EXPECT_EQ(*limiter->GetLimitedValue(rig.Id("Poly")), 0.75f);
            EXPECT_EQ(rig.Engine("Poly"), 0.75f);
            EXPECT_EQ(rig.Value("Shown"), 0.75f);
            EXPECT_EQ(limiter->GetLimitedValue(rig.Id("Level")), std::nullopt);

            struct Case
            {
                float unison, poly, limitedPoly, limitedUnison;
            };
            // All rows run with the cap of 8 and unison on. The last two stay as asked: a request
            // for one voice is kept, and two single-voice notes fit.
            const Case cases[] = {
                {2.0f / 3.0f, 0.75f, 0.25f, 2.0f / 3.0f}, // 4 per note: 2 notes
                {1.0f, 0.75f, 0.0f, 1.0f},                // 8 per note: one note
                {1.0f, 0.0f, 0.0f, 1.0f},
                {0.0f, 0.25f, 0.25f, 0.0f},
            };
            rig.Set("UniOn", 1.0f);
            for (const Case& test : cases)
            {
                rig.Set("Unison", test.unison);
                rig.Set("Poly", test.poly);
                EXPECT_FLOAT_EQ(rig.Engine("Poly"), test.limitedPoly) << test.unison << " " << test.poly;
                EXPECT_FLOAT_EQ(rig.Engine("Unison"), test.limitedUnison);
                // The user's setting must survive the limiting.
                EXPECT_EQ(rig.Value("Poly"), test.poly);
            }
            // Polyphony, unison and the unison switch; the parameters that are merely preset do
            // not count.
            EXPECT_EQ(limiter->GetLimitedValues().size(), 3u);

            // The multi set presets item 1 and caps at 4: 8 per note is cut
            // to the last unison count not above it.
            limiter->ApplyConfiguration(kTrelm, true);
            // The multi value 1 is an item index, and index 1 of four items is 1/3.
            EXPECT_FLOAT_EQ(rig.Value("Unison"), 1.0f / 3.0f);
            rig.Set("Unison", 1.0f);
            // The last count not above 4 is at index 2 of {1, 2, 4, 8}.
            EXPECT_FLOAT_EQ(rig.Engine("Unison"), 2.0f / 3.0f);

            // Instrument 0 drops the bindings: the engine gets the user's values.
            limiter->ApplyConfiguration(PolyLimiter::kInstrumentNone, false);
            EXPECT_TRUE(limiter->GetLimitedValues().empty());
            // The same parameter read 2/3 a moment ago; without a binding the stored 1.0 comes
            // through.
            EXPECT_EQ(rig.Engine("Unison"), 1.0f);
            rig.Uninstall();
        });
}

TEST(PolyLimiterTest, DisplayFollowsOutputAndSwitch)
{
    PolyRig rig;
    rig.Run(
        [&]
        {
            PolyLimiter* limiter = &rig.Install(kLimiter);
            rig.Set("Poly", 0.5f);
            limiter->ApplyConfiguration(kHalvec, false);
            // No maximum: nothing is limited.
            EXPECT_EQ(rig.Engine("Poly"), 0.5f);
            // Remembered because the next step must not move it: with an output count bound, the
            // requested polyphony no longer drives the display.
            const float display = rig.Value("Shown");
            rig.Set("Poly", 1.0f);
            EXPECT_EQ(rig.Value("Shown"), display);
            rig.Set("Out", 0.75f); // 8 voices playing
            // Index 3 means 8 voices in both lists, so the two values agree.
            EXPECT_EQ(rig.Value("Shown"), 0.75f);
            // "poly_off_param" on: one voice.
            rig.Set("PolySwitch", 1.0f);
            // The display is recomputed when the output count changes, so the switch shows its
            // effect here. 16 voices are reported, yet the display falls to its one-voice item.
            rig.Set("Out", 1.0f);
            EXPECT_EQ(rig.Value("Shown"), 0.0f);
            // A data value of the output count reads as 0, with the model's
            // line.
            {
                Brenvik::testing::LogCapture log({"internal"}, kLogError);
                ParamValue data;
                const uint8_t byte = 1;
                data.SetData(&byte, 1);
                // Called directly, with a value holding bytes instead of a number. The log capture
                // checks that the conversion reports it exactly once.
                limiter->OnParamChanged(rig.Id("Out"), data, ParamSource::kHost);
                EXPECT_EQ(log.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);
            }

            // An instrument the element does not list: no cap.
            rig.Set("PolyLimiter", 0.5f);
            limiter->ApplyConfiguration(kUnlistedInstrument, /*multi=*/false);
            EXPECT_EQ(rig.Value("PolyLimiter"), 0.0f);
            rig.Uninstall();
        });
}

// Each fault has to be reported while the element is read, not when the set is applied.
TEST(PolyLimiterTest, DeclarationFaultsThrow)
{
    PolyRig rig;
    // The pair rule is tried from both sides, since the message must name whichever half is
    // missing. In the last row "Host" is a host parameter, which slot 0 may not use for polyphony.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<poly_limiter><instrument name="Morv"/></poly_limiter>)",
         "poly_limiter: Unknown instrument \"Morv\"."},
        {R"(<poly_limiter><instrument name="Morv V" max_voices_single="8"/></poly_limiter>)",
         "PolyLimiter: Morv V: max_voices_multi required if you have max_voices_single"},
        {R"(<poly_limiter><instrument name="Morv V" budget_multi="8"/></poly_limiter>)",
         "PolyLimiter: Morv V: budget_single required if you have budget_multi"},
        {R"(<poly_limiter><instrument name="Morv V"><param name="Level"/></instrument></poly_limiter>)",
         "Attribute (scaled_value) required not defined"},
        {R"(<poly_limiter slot_id="3"/>)", "poly_limiter: slot_id out of range: 3"},
        {R"(<poly_limiter><instrument name="Morv V" poly_param="Host"/></poly_limiter>)",
         "PolyLimiter must be used with internal parameters only param:Host"},
    };
    rig.Run(
        [&]
        {
            for (const auto& [xml, message] : cases)
                EXPECT_NE(rig.Error(xml).find(message), std::string::npos) << xml;
        });
}

// The file holds two limiters for slot 0 with caps of 8 and 1, so the engine's value tells which
// one was kept.
TEST(PolyLimiterTest, ControllerKeepsTheFirstLimiterOfASlotAndAppliesIt)
{
    PolyRig rig;
    Brenvik::testing::TempFolder folder;
    rig.controller.GetResourcePaths().mActionsXML = folder.Write(
        "Morv V_actions.xml",
        std::string(R"(<rootnode syntax_version="2">)") + kLimiter +
            R"(<poly_limiter><instrument name="Trelm V2" poly_param="Poly" max_voices="1"/></poly_limiter>
               </rootnode>)");
    rig.Run(
        [&]
        {
            rig.controller.GetBehaviours().CreateAndAddAllParamActions(
                rig.controller.GetParameters().GetSlotData(0), "");
            PolyLimiter* limiter = rig.controller.GetParameters().GetSlot(0, false).mPolyLimiter.get();
            ASSERT_NE(limiter, nullptr);
            rig.Set("Poly", 1.0f);
            // Selecting the engine applies the set; the test does not call ApplyConfiguration
            // itself.
            rig.controller.GetInstruments().SelectSlotEngine(rig.controller.GetParameters().GetSlotData(0),
                                                             {});
            // 0.75 is the 8 voices of the first limiter; the cap of 1 in the second would have
            // given 0.
            EXPECT_EQ(rig.Engine("Poly"), 0.75f);
            rig.controller.GetParameters().GetSlot(0, false).ClearBehaviours();
            // With the behaviours cleared, the limiter is gone and the user's 16 voices reach the
            // engine again.
            EXPECT_EQ(rig.Engine("Poly"), 1.0f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
