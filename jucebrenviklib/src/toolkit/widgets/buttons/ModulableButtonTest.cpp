#include "jucebrenviklib/src/toolkit/widgets/buttons/ModulableButton.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Switch (4) is the on/off value, Two (8) the modulation parameter, Mode (5)
// the feedback of four items.
class ModulableButtonTest : public ButtonTesting::ButtonFixture
{
protected:
    // The image cache outlives the test otherwise, and its pictures with it.
    void TearDown() override { BrenvikImageManager::DestroyInstance(); }

    ModulableButtonTest()
    {
        model.params[8] = {"Two", {"Off", "On"}, 0.0f, 0.0f, 0, {}};
        model.params[9] = {"Three", {"A", "B", "C"}, 0.0f, 0.0f, 0, {}};
    }

    static std::string Element(const std::string& params, const std::string& attributes = {},
                               const std::string& title = "m")
    {
        std::string text =
            "<modbutton title=\"" + title + R"(" x="0" y="0" w="40" h="20" )" + attributes + ">";
        size_t start = 0;
        while (start < params.size())
        {
            const size_t end = params.find(',', start);
            const std::string id =
                params.substr(start, end == std::string::npos ? std::string::npos : end - start);
            text += R"(<multiple_params param=")" + id + R"("/>)";
            start = end == std::string::npos ? params.size() : end + 1;
        }
        return text + "</modbutton>";
    }

    juce::Colour Centre(ModulableButton& button)
    {
        const juce::Image snapshot = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
        return snapshot.getPixelAt(20, 10);
    }

    static void SavePng(juce::Component& component, const std::string& name)
    {
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(
            component.createComponentSnapshot(component.getLocalBounds(), true, 4.0f), name));
    }
};

TEST_F(ModulableButtonTest, ParameterListIsCheckedWhenBuilt)
{
    struct Case
    {
        const char* params;
        const char* error;
        bool feedback;
    };
    const Case cases[] = {
        {"4", "ModulableButton need a param for the on/off value and a param for the modulation.", false},
        {"4,8", "", false},
        {"4,8,5", "", true},
        {"4,8,9", "ModulableButton: Feedback param must have 4 discrete values", false},
        {"4,8,7", "ModulableButton: Feedback param must have 4 discrete values", false},
        // A modulation parameter that is no two-item switch takes no feedback.
        {"4,9,7", "", false},
        {"4,7,5", "", false},
    };
    for (const Case& c : cases)
    {
        const std::string title = "m" + std::to_string(&c - cases);
        // The builder keeps its last error: a build that succeeds is known by its widget.
        const std::string error = Build(Element(c.params, {}, title));
        auto* button = Find<ModulableButton>(title);
        if (std::string(c.error).empty())
        {
            ASSERT_NE(button, nullptr) << c.params;
            EXPECT_EQ(button->HasFeedback(), c.feedback) << c.params;
            // What the modulation manager reads through its interface.
            const ModulationManagerDest& dest = *button;
            EXPECT_EQ(dest.GetAmountParamIndex(), 1);
            EXPECT_EQ(dest.GetActivatedParamIndex(), -1);
            EXPECT_EQ(dest.GetDestAssignedParamIndex(), -1);
            EXPECT_EQ(dest.GetNeutralAmount(0.5f), 0.0f);
        }
        else
        {
            EXPECT_EQ(button, nullptr) << c.params;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.params << ": " << error;
        }
    }
}

TEST_F(ModulableButtonTest, ModulationModeSwitchesTheModulationParameterInstead)
{
    ASSERT_EQ(Build(Element("4,8")), "");
    auto* button = Find<ModulableButton>("m");
    ASSERT_NE(button, nullptr);
    std::vector<int> sent;
    SignalOf<void(int)>(*button, "HasModulation").connect([&](int value) { sent.push_back(value); });

    Click(*button);
    EXPECT_EQ(model.params[4].value, 1.0f);
    EXPECT_EQ(model.params[8].value, 0.0f);
    EXPECT_TRUE(sent.empty());

    // Entering tells the modulation parameter's state, leaving sends 0; a
    // mode set twice says nothing more.
    button->SetModulationAllowed(true, 0.0f);
    button->SetModulationAllowed(true, 0.0f);
    EXPECT_EQ(sent, std::vector<int>{0});
    button->SetModulationAllowed(false, 0.0f);
    button->SetModulationAllowed(false, 0.0f);
    EXPECT_EQ(sent, (std::vector<int>{0, 0}));

    button->SetModulationAllowed(true, 0.0f);
    sent.clear();
    model.calls.clear();
    Click(*button);
    EXPECT_EQ(model.params[8].value, 1.0f);
    EXPECT_EQ(model.params[4].value, 1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hook 4", "begin 8", "set 8=1 n", "end 8"}));
    Click(*button);
    EXPECT_EQ(model.params[8].value, 0.0f);
    EXPECT_EQ(sent, (std::vector<int>{1, 0}));

    // A press the controller takes changes nothing.
    model.takePress = true;
    Click(*button);
    EXPECT_EQ(model.params[8].value, 0.0f);
    model.takePress = false;

    // Outside modulation mode, changes of the modulation parameter are silent.
    button->SetModulationAllowed(false, 0.0f);
    sent.clear();
    model.ChangeFromHost(8, 1.0f);
    EXPECT_TRUE(sent.empty());
    model.ChangeFromHost(4, 0.0f);
    EXPECT_FALSE(button->GetToggleState());
    // Entering with the modulation parameter already on says so.
    button->SetModulationAllowed(true, 0.0f);
    EXPECT_EQ(sent, std::vector<int>{1});
}

TEST_F(ModulableButtonTest, FeedbackFromAnAssignSourceDisablesAndExplains)
{
    const std::string picture = folder.Path() + "/assigned_on.png";
    {
        juce::Image image(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(0xFF00C000u));
        juce::FileOutputStream out{juce::File(picture)};
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    // Already held by an assign source when the editor opens.
    model.params[5].value = 0.25f;
    // No fill of its own: the button's fill lies over its state image.
    ASSERT_EQ(Build(Element("4,8,5", R"(img-assigned-on=")" + picture + "\"")), "");
    auto* button = Find<ModulableButton>("m");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetFeedbackValue(), ModulableButton::kFeedbackNotAssignedOff);
    EXPECT_FALSE(button->isEnabled());
    // No "img-assigned-off": the state image, here none, stays.
    EXPECT_EQ(Centre(*button).getAlpha(), 0);

    model.ChangeFromHost(5, 0.5f);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(Centre(*button), juce::Colour(0xFF00C000u));
    SavePng(*button, "assigned_on");
    std::vector<TooltipLine> lines;
    button->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, 4);
    EXPECT_EQ(lines[0].title, "Display Switch");
    EXPECT_EQ(lines[0].text, "On (Controlled by an ASSIGN source)");

    button->SetModulationAllowed(true, 0.0f);
    EXPECT_TRUE(button->isEnabled());
    button->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "On");
    EXPECT_EQ(lines[1].paramId, 8);
    EXPECT_EQ(lines[1].title, "Display Two");
    EXPECT_EQ(lines[1].text, "Off");

    // The modulation parameter on: the mod colour fills the button.
    model.ChangeFromHost(8, 1.0f);
    EXPECT_EQ(Centre(*button), juce::Colour(ModulableButton::kDefaultModColour));
    SavePng(*button, "mod");
    button->GetTooltipLines(lines);
    EXPECT_EQ(lines[1].text, "On");

    button->SetModulationAllowed(false, 0.0f);
    EXPECT_FALSE(button->isEnabled());
    // On and Off from the feedback give the button back, with the usual lines.
    for (const float value : {0.75f, 0.0f})
    {
        model.ChangeFromHost(5, value);
        EXPECT_TRUE(button->isEnabled()) << value;
        button->GetTooltipLines(lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "0%") << value;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
