#include "morv/src/controller/PolyConstrainer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib::Morv
{
namespace
{

using fixture::ActionRig;

// Slot 1: the unison voices, the polyphony and the switch.
constexpr int32_t kVoicesInstrument = 572;

void EnsureVoicesInstrument()
{
    fixture::InstrumentBuilder builder(kVoicesInstrument);
    if (!builder.IsEmpty())
        return;
    for (const char* name : {"Unison", "Poly", "Switch"})
        builder.AddInternal(name);
}

std::string Constrainer(const std::string& attributes = "")
{
    return "<polyconstrainer " + attributes +
           R"(><param name="Unison"/><param name="Poly"/><param name="Switch"/></polyconstrainer>)";
}

class VoicesRig : public ActionRig
{
public:
    VoicesRig()
    {
        EnsureVoicesInstrument();
        controller.Load(1, kVoicesInstrument);
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
        unison = Id("Unison");
        poly = Id("Poly");
        switchId = Id("Switch");
        for (const uint32_t id : {unison, poly})
            controller.GetParameters().RegisterParamListener(id, &heard);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    std::unique_ptr<IParamAction> Make(const std::string& xml)
    {
        return Create(&PolyConstrainer::Create, xml, 1);
    }
    std::string Error(const std::string& xml) { return ErrorOf(&PolyConstrainer::Create, xml, 1); }
    // A constrainer over unison voices set to unisonValue.
    std::unique_ptr<IParamAction> MakeStarted(const std::string& xml, float unisonValue)
    {
        auto constrainer = Make(xml);
        Set(unison, unisonValue);
        return constrainer;
    }

    uint32_t unison = 0;
    uint32_t poly = 0;
    uint32_t switchId = 0;
};

TEST(PolyConstrainerTest, PolyphonyFollowsTheUnisonVoicesBothWays)
{
    VoicesRig rig;
    rig.Run(
        [&]
        {
            // Unison 1 voice, polyphony 4 voices.
            auto constrainer = rig.MakeStarted(Constrainer(), 0.0f);
            rig.Set(rig.poly, 3.0f / 9.0f);
            rig.TakeWrites();

            // Unison up to 6 voices: polyphony to 6 voices, with the user's
            // change source.
            rig.Set(rig.unison, 5.0f / 7.0f, WrapperLib::ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 5.0f / 9.0f);
            EXPECT_EQ(rig.Count(rig.poly, WrapperLib::ParamSource::kMidiLearned), 1u);

            // Polyphony down to 3 voices: unison to 3 voices.
            rig.Set(rig.poly, 2.0f / 9.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.unison), 2.0f / 7.0f);

            // Polyphony 12 voices over unison 8: nothing moves.
            rig.Set(rig.unison, 1.0f);
            rig.Set(rig.poly, 8.0f / 9.0f);
            rig.TakeWrites();
            rig.Set(rig.poly, 8.0f / 9.0f + 0.01f);
            EXPECT_EQ(rig.Count(rig.unison, WrapperLib::ParamSource::kHost), 0u);
            EXPECT_FLOAT_EQ(rig.Value(rig.unison), 1.0f);
        });
}

TEST(PolyConstrainerTest, TheCountsStartFromTheSlotLoadsOnlyFollowThemAndTheSwitchRestoresTheirOrder)
{
    VoicesRig rig;
    rig.Run(
        [&]
        {
            // The slot starts at unison 4 and polyphony 1: the very first
            // unison change is checked against them.
            rig.Set(rig.unison, 3.0f / 7.0f);
            auto constrainer = rig.Make(Constrainer());
            EXPECT_EQ(dynamic_cast<PolyConstrainer&>(*constrainer).GetUnisonVoices(), 4);
            rig.Set(rig.unison, 5.0f / 7.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 5.0f / 9.0f);
            rig.Set(rig.poly, 0.0f);
            rig.Set(rig.unison, 3.0f / 7.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 3.0f / 9.0f);

            // During a preset load the two counts may end in any order ...
            rig.controller.GetHostState().ExchangePresetLoading(true);
            rig.Set(rig.switchId, 0.8f);
            rig.Set(rig.unison, 5.0f / 7.0f);
            rig.Set(rig.poly, 0.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.unison), 5.0f / 7.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 0.0f);
            // ... but the switch at its middle or below restores the order,
            // in the load as well ...
            rig.Set(rig.switchId, 0.3f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 5.0f / 9.0f);
            // ... and a count the load writes after it stands.
            rig.Set(rig.poly, 0.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 0.0f);
            rig.controller.GetHostState().ExchangePresetLoading(false);
            rig.Set(rig.switchId, 0.8f);
            rig.Set(rig.switchId, 0.3f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 5.0f / 9.0f);

            // Above the middle the switch does nothing.
            rig.Set(rig.poly, 0.0f);
            rig.TakeWrites();
            rig.Set(rig.switchId, 0.8f);
            EXPECT_EQ(rig.TakeWrites().size(), 0u);
        });
}

TEST(PolyConstrainerTest, CountsBeyondTheVoiceListStayOnItsSteps)
{
    VoicesRig rig;
    rig.Run(
        [&]
        {
            // Nine unison steps: the last means 12 voices, the polyphony's
            // step 8 (8/9, never 11/9).
            {
                auto constrainer = rig.MakeStarted(Constrainer(R"(max-unison-voices="9")"), 0.0f);
                rig.Set(rig.poly, 0.0f);
                rig.Set(rig.unison, 1.0f);
                EXPECT_FLOAT_EQ(rig.Value(rig.poly), 8.0f / 9.0f);
            }
            // A list of its own, sorted; the unison steps past its end mean
            // its last count, and lowering the polyphony lands on the
            // highest unison step it can hold.
            rig.Set(rig.unison, 0.0f);
            rig.Set(rig.poly, 0.0f);
            auto constrainer = rig.MakeStarted(Constrainer(R"(poly-voices="16,4,8")"), 0.0f);
            EXPECT_EQ(static_cast<PolyConstrainer&>(*constrainer).GetPolyphonyValues(),
                      (std::vector<int32_t>{4, 8, 16}));
            rig.Set(rig.unison, 1.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.poly), 1.0f);
            rig.Set(rig.poly, 0.5f);
            EXPECT_FLOAT_EQ(rig.Value(rig.unison), 1.0f / 7.0f);
            EXPECT_EQ(static_cast<PolyConstrainer&>(*constrainer).GetUnisonVoices(), 8);
        });
}

TEST(PolyConstrainerTest, MalformedElementsBuildNothing)
{
    VoicesRig rig;
    rig.Run(
        [&]
        {
            struct Case
            {
                std::string xml;
                std::string error;
            };
            const Case cases[] = {
                {R"(<polyconstrainer><param name="Unison"/><param name="Poly"/></polyconstrainer>)",
                 "[PolyConstrainer] needs three param nodes (unison voices, polyphony, switch), found 2"},
                {R"(<polyconstrainer><param name="Unison"/><param/><param name="Switch"/></polyconstrainer>)",
                 "[PolyConstrainer] param node without name"},
                {R"(<polyconstrainer><param name="Unison"/><param name="Nope"/><param name="Switch"/>
                    </polyconstrainer>)",
                 "[PolyConstrainer] unknown param Nope"},
                {Constrainer(R"(poly-voices="4,,8")"),
                 "[PolyConstrainer] poly-voices is not a voice count: ''"},
                {Constrainer(R"(max-unison-voices="0")"),
                 "[PolyConstrainer] max-unison-voices is not a voice count: '0'"},
            };
            for (const Case& test : cases)
                EXPECT_NE(rig.Error(test.xml).find(test.error), std::string::npos) << test.xml << "\n"
                                                                                   << rig.Error(test.xml);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib::Morv
