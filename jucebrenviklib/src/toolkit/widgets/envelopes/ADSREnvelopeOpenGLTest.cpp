#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ADSREnvelope.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

constexpr int kAdsrGLWidth = 400;
constexpr int kAdsrGLHeight = 200;

// Opt-in, as the other OpenGL tests: an envelope with a vertical-bar
// feedback half way through its decay, drawn by the tracer shader.
class ADSREnvelopeOpenGLRenderTest : public testing::OpenGLOptInTest
{
protected:
    void SetUp() override
    {
        testing::OpenGLOptInTest::SetUp();
        if (IsSkipped())
            return;
        Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) +
                                                      "/resources");
        model.params[1] = {"Attack", {}, 0.3f, 0.0f, 0, {}};
        model.params[2] = {"Decay", {}, 0.3f, 0.0f, 0, {}};
        model.params[3] = {"Sustain", {}, 0.3f, 0.0f, 0, {}};
        model.params[4] = {"Release", {}, 0.3f, 0.0f, 0, {}};
        model.params[5] = {"Phase", {"Idle", "A", "D", "S", "R"}, 0.5f, 0.0f, 0, {}};
        model.params[6] = {"Position", {}, 0.5f, 0.0f, 0, {}};
        DeclarativeUI::testing::BindByName(shared, model);
    }

    // Its phase answers its item index, as the plug-in's does.
    EnvelopeTesting::EnvelopeTestModel model;
    DeclarativeUI::SShared shared;
};

TEST_F(ADSREnvelopeOpenGLRenderTest, TheShaderDrawsTheCurveAndTheEnginesPosition)
{
    const XmlFixtures::Fragment xml(
        R"(<adsrenvelope linear-time="0" point-size="20" )"
        R"(line-thickness="3" draw-glow="0" feedback-type="vertical-bar" feedback-color="ffff0000">)"
        R"(<multiple_params param="Attack" title="attack"/><multiple_params param="Decay" title="decay"/>)"
        R"(<multiple_params param="Sustain" title="sustain"/><multiple_params param="Release" title="release"/>)"
        R"(<multiple_params param="Phase" title="feedback_current_phase"/>)"
        R"(<multiple_params param="Position" title="feedback_phase_position"/></adsrenvelope>)");
    ADSREnvelope* envelope = nullptr;
    MessageThread::CallSync(
        [&]
        {
            envelope = ADSREnvelope::Create(xml.Node(), "env", shared);
            // The builder sets these from the element's attributes.
            for (const auto& [name, colour] :
                 {std::pair{"text-color", 0xff00ff00u}, std::pair{"bg-color", 0xff101418u}})
                envelope->GetAttributesMap().GetEntry(name).setter(
                    *envelope, DeclarativeUI::AttributeValue(juce::Colour(colour)));
            envelope->setSize(kAdsrGLWidth, kAdsrGLHeight);
            envelope->UpdateAfterChildrenLoading();
        });
    testing::ReadBackStage stage;
    stage.openGLAlone = true;
    if (!stage.Show(envelope, kAdsrGLWidth, kAdsrGLHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    float stageX = 0.0f;
    float midAttackY = 0.0f;
    MessageThread::CallSync(
        [&]
        {
            envelope->ParamChanged(5);
            envelope->ParamChanged(6);
            stageX = envelope->GetStagePosition().value_or(juce::Point<float>()).x;
            const juce::Point<float> a = envelope->GetPointCentre(1);
            const juce::Point<float> b = envelope->GetPointCentre(2);
            midAttackY = (a.y + b.y) / 2.0f;
        });
    const juce::Image frame = stage.root->NextFrame(*envelope);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-adsr.png").string(), 2);
    // The bar crosses the whole height where the engine is.
    const juce::Colour bar = frame.getPixelAt(static_cast<int>(stageX), 3);
    EXPECT_GT(bar.getRed(), 150) << bar.toString() << " at " << stageX;
    EXPECT_LT(bar.getGreen(), 100) << bar.toString();
    // The attack's line in the text colour.
    const int attackX =
        static_cast<int>((envelope->GetPointCentre(1).x + envelope->GetPointCentre(2).x) / 2.0f);
    bool line = false;
    for (int y = static_cast<int>(midAttackY) - 6; y <= static_cast<int>(midAttackY) + 6; ++y)
        line = line || frame.getPixelAt(attackX, y).getGreen() > 150;
    EXPECT_TRUE(line) << "no curve near row " << midAttackY << " at column " << attackX;
    // Above the curve, away from the bar: the background.
    const juce::Colour above = frame.getPixelAt(attackX, 2);
    EXPECT_LT(above.getGreen(), 60) << above.toString();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
