#include <memory>
#include <string>
#include <vector>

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

    // The envelope with the given feedback attributes, shown on stage with
    // the engine half way through its decay; nullptr when the display has
    // no OpenGL.
    ADSREnvelope* Show(testing::ReadBackStage& stage, const std::string& feedback)
    {
        auto& xml = *mXml.emplace_back(std::make_unique<XmlFixtures::Fragment>(
            R"(<adsrenvelope linear-time="0" point-size="20" line-thickness="3" draw-glow="0" )" + feedback +
            R"( feedback-color="ffff0000">)"
            R"(<multiple_params param="Attack" title="attack"/><multiple_params param="Decay" title="decay"/>)"
            R"(<multiple_params param="Sustain" title="sustain"/><multiple_params param="Release" title="release"/>)"
            R"(<multiple_params param="Phase" title="feedback_current_phase"/>)"
            R"(<multiple_params param="Position" title="feedback_phase_position"/></adsrenvelope>)"));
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
        stage.openGLAlone = true;
        if (!stage.Show(envelope, kAdsrGLWidth, kAdsrGLHeight))
            return nullptr;
        MessageThread::CallSync(
            [&]
            {
                envelope->ParamChanged(5);
                envelope->ParamChanged(6);
            });
        return envelope;
    }

    // Its phase answers its item index, as the plug-in's does.
    EnvelopeTesting::EnvelopeTestModel model;
    DeclarativeUI::SShared shared;
    // The elements live as long as the envelopes built from them.
    std::vector<std::unique_ptr<XmlFixtures::Fragment>> mXml;
};

TEST_F(ADSREnvelopeOpenGLRenderTest, TheShaderDrawsTheCurveAndTheEnginesPosition)
{
    testing::ReadBackStage stage;
    ADSREnvelope* envelope = Show(stage, R"(feedback-type="vertical-bar")");
    if (envelope == nullptr)
        GTEST_SKIP() << "the X display offers no OpenGL";
    float stageX = 0.0f;
    float midAttackY = 0.0f;
    MessageThread::CallSync(
        [&]
        {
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

// The bar is as wide as it is told and crosses the whole height; the
// scanners light only the fill behind the engine's position.
TEST_F(ADSREnvelopeOpenGLRenderTest, EachFeedbackLookLightsItsOwnPartOfTheFrame)
{
    struct Case
    {
        const char* type;
        int dx;
        bool underCurve;
        bool lit;
    };
    const Case cases[] = {
        {"vertical-bar", 6, false, true},   {"vertical-bar", 15, false, false},
        {"vertical-bar", -6, true, true},   {"hard-scanner", -6, true, true},
        {"hard-scanner", -6, false, false}, {"hard-scanner", 6, true, false},
        {"hard-scanner", -25, true, false}, {"smooth-scanner", -6, true, true},
        {"smooth-scanner", 6, true, false},
    };
    for (const char* type : {"vertical-bar", "hard-scanner", "smooth-scanner"})
    {
        testing::ReadBackStage stage;
        ADSREnvelope* envelope =
            Show(stage, std::string(R"(feedback-width="20" feedback-type=")") + type + "\"");
        if (envelope == nullptr)
            GTEST_SKIP() << "the X display offers no OpenGL";
        juce::Point<float> position;
        MessageThread::CallSync([&] { position = envelope->GetStagePosition().value_or(position); });
        const juce::Image frame = stage.root->NextFrame(*envelope);
        ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
        for (const Case& c : cases)
        {
            if (std::string(c.type) != type)
                continue;
            // Well under the decay's line, or in the top rows above it.
            const int y = c.underCurve ? static_cast<int>(position.y) + 20 : 3;
            const juce::Colour pixel = frame.getPixelAt(static_cast<int>(position.x) + c.dx, y);
            if (c.lit)
                EXPECT_GT(pixel.getRed(), 30) << type << " " << c.dx << "," << y << " " << pixel.toString();
            else
                EXPECT_LT(pixel.getRed(), 20) << type << " " << c.dx << "," << y << " " << pixel.toString();
        }
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
