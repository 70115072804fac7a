/*
 * Drives the editor through a real UI build over a fake parameter model. Build writes an XML view,
 * loads it and finds the editor; HostPattern and ChangeFromHost play the host's side, Click plays
 * the user's, and Written shows the bytes that reached the model. The tests cover the parameter
 * checks, the path from pattern to length, the path from clicks and length to the record, and data
 * of the wrong size. Each test must call Build before it uses editor.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/RhythmicPatternEditor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using PatternTestBytes = std::vector<uint8_t>;

// These ids are the keys into model.params, and the pattern's id also appears in the logged call
// text "data 60:".
constexpr uint32_t kPatternTestData = 60;
constexpr uint32_t kPatternTestLength = 61;

// A pattern editor "rp" with 16 step buttons, one of them inside a group,
// over a 17-byte "Pattern" and a "Length" of items 4, 8 and 16.
class RhythmicPatternEditorTest : public ::testing::Test
{
protected:
    RhythmicPatternEditorTest()
    {
        root.setBounds(0, 0, 400, 100);
        model.params[kPatternTestData] = {"Pattern", {}, 0.0f, 0.0f, 17, PatternTestBytes(17, 0)};
        model.params[kPatternTestLength] = {"Length", {"4", "8", "16"}, 0.0f, 0.0f, 0, {}};
        // "Plain" has neither items nor data, so it can stand in the wrong place for both roles.
        model.params[62] = {"Plain", {}, 0.0f, 0.0f, 0, {}};
    }

    // Returns the builder's last error, empty on success. It can run several times in one test,
    // and a changed model.params entry takes effect at the next call.
    std::string Build(const std::string& params = "<multiple_params title=\"pattern\" param=\"Pattern\"/>"
                                                  "<multiple_params title=\"length\" param=\"Length\"/>")
    {
        std::string steps;
        for (int i = 0; i < 15; ++i)
            steps += "<button title=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                     "\" y=\"0\" w=\"18\" h=\"18\"/>";
        // The last step sits in a group: steps are found at any depth.
        steps += "<smartcomponent title=\"group\" x=\"300\" y=\"0\" w=\"40\" h=\"20\"><button title=\"s15\" "
                 "x=\"0\" "
                 "y=\"0\" w=\"18\" h=\"18\"/></smartcomponent>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><rhythmic-pattern-editor title=\"rp\" x=\"0\" "
            "y=\"0\" w=\"400\" h=\"20\">" +
                params + steps + "</rhythmic-pattern-editor></components></rootnode>");
        // The pointer is cleared before the old tree goes, so a failed build leaves editor null,
        // not pointing at the previous editor.
        editor = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        editor = dynamic_cast<RhythmicPatternEditor*>(builder.FindComponent("rp"));
        // Calls logged during the build are dropped, so tests count only what happens afterwards.
        model.calls.clear();
        return builder.GetLastError();
    }

    // The host sets the pattern: length, then the steps that are on.
    void HostPattern(uint8_t length, const PatternTestBytes& on)
    {
        // Steps count from 0 and must stay below 16: step 15 lands in byte 16, the last one.
        PatternTestBytes record(17, 0);
        record[0] = length;
        for (const uint8_t step : on)
            record[1 + step] = 1;
        model.params[kPatternTestData].data = record;
        model.ChangeFromHost(kPatternTestData, 0.0f);
    }

    void Click(size_t step)
    {
        // at() throws for a step that does not exist. The button gets a press and a release at the
        // same point, so the click takes the button's own path to its listeners.
        Button& button = *editor->GetStepButtons().at(step);
        const auto event = [&](juce::ModifierKeys mods) {
            return SliderTesting::SliderTestEvent(button, 5, 5, mods, 1, {5.0f, 5.0f});
        };
        button.mouseDown(event(juce::ModifierKeys::leftButtonModifier));
        button.mouseUp(event({}));
    }

    const PatternTestBytes& Written() const { return model.params.at(kPatternTestData).data; }

    // Declared first, so JUCE is running before the components below are built and is shut down
    // after they are destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    RhythmicPatternEditor* editor = nullptr;
};

TEST_F(RhythmicPatternEditorTest, ChecksItsParametersWhileBuilding)
{
    const struct
    {
        std::string params;
        const char* error;
    } cases[] = {
        {"<multiple_params title=\"length\" param=\"Length\"/>", "rp: Missing required parameter"},
        {"<multiple_params title=\"pattern\" param=\"Plain\"/><multiple_params title=\"length\" "
         "param=\"Length\"/>",
         "[RhythmicPatternEditor] rp: needs to have a data parameter"},
        {"<multiple_params title=\"pattern\" param=\"Pattern\"/><multiple_params title=\"length\" "
         "param=\"Plain\"/>",
         "[RhythmicPatternEditor] rp: needs to have a discrete parameter for the pattern length"},
    };
    for (const auto& c : cases)
    {
        EXPECT_NE(Build(c.params).find(c.error), std::string::npos) << c.params;
        EXPECT_EQ(editor, nullptr) << c.params;
    }
    // Three ways to be no integer: no digits at the start, text after the digits, and nothing at
    // all.
    for (const std::vector<std::string>& items :
         {std::vector<std::string>{"4", "eight"}, std::vector<std::string>{"4", "8x"},
          std::vector<std::string>{""}})
    {
        model.params[kPatternTestLength].items = items;
        EXPECT_NE(Build().find(
                      "[RhythmicPatternEditor] rp: the length parameter must have integer discrete values"),
                  std::string::npos)
            << items.back();
    }
    // The model outlives each build, so the valid items have to be put back before the build that
    // should succeed.
    model.params[kPatternTestLength].items = {"4", "8", "16"};
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(editor->GetLengthTable(), (std::vector<uint8_t>{4, 8, 16}));
    ASSERT_EQ(editor->GetStepButtons().size(), 16u);
    EXPECT_EQ(editor->GetStepButtons()[15]->GetName(), "s15");
}

TEST_F(RhythmicPatternEditorTest, PatternFromTheHostSetsStepsAndLength)
{
    ASSERT_EQ(Build(), "");
    // A length in the table selects its item; one outside selects the last.
    const std::pair<uint8_t, float> cases[] = {{8, 0.5f}, {4, 0.0f}, {12, 1.0f}, {16, 1.0f}};
    // With three items the normalised values are 0, 0.5 and 1. Length 12 is no item, so the
    // parameter goes to 1.
    for (const auto& [length, value] : cases)
    {
        HostPattern(length, {0, 3, 15});
        EXPECT_FLOAT_EQ(model.params[kPatternTestLength].value, value) << int(length);
    }
    const std::vector<Button*>& buttons = editor->GetStepButtons();
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(buttons[i]->GetToggleState(), i == 0 || i == 3 || i == 15) << i;
    EXPECT_EQ(editor->GetRecord()[0], 16);
}

TEST_F(RhythmicPatternEditorTest, LengthChangesWriteTheRecordAndEnableTheSteps)
{
    ASSERT_EQ(Build(), "");
    HostPattern(8, {1, 2});
    const std::vector<Button*>& buttons = editor->GetStepButtons();
    // A click beyond the length changes only the copy.
    model.calls.clear();
    // Step 10 is beyond length 8: byte 11 changes in the editor's record but not in the model.
    Click(10);
    EXPECT_TRUE(buttons[10]->GetToggleState());
    EXPECT_EQ(editor->GetRecord()[11], 1);
    EXPECT_EQ(Written()[11], 0);
    // Inside the length a click writes the whole record without notifying.
    Click(5);
    // An assertion that ends the test, because the next lines read calls[0].
    ASSERT_EQ(model.calls.size(), 1u);
    EXPECT_EQ(model.calls[0].rfind("data 60:", 0), 0u);
    EXPECT_NE(model.calls[0].substr(model.calls[0].size() - 2), " n");
    // Length 8, then steps 1 and 2 from the host and step 5 from the click. The 1 in byte 11 is
    // the earlier click on step 10, carried along because the record is written whole.
    EXPECT_EQ(Written(), (PatternTestBytes{8, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));

    // Length 8 to 4: steps 4 on are disabled, the steps stay.
    model.ChangeFromHost(kPatternTestLength, 0.0f);
    EXPECT_EQ(Written(), (PatternTestBytes{4, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(buttons[i]->isEnabled(), i < 4) << i;
    // Back to 16: the step clicked beyond the length is written too.
    model.ChangeFromHost(kPatternTestLength, 1.0f);
    EXPECT_EQ(Written()[0], 16);
    EXPECT_EQ(Written()[11], 1);
    EXPECT_TRUE(buttons[15]->isEnabled());
    // A pattern of the current length keeps the enabled states.
    buttons[3]->setEnabled(false);
    HostPattern(16, {0});
    EXPECT_FALSE(buttons[3]->isEnabled());
}

TEST_F(RhythmicPatternEditorTest, OversizeOrShortPatternIsBoundedToTheRecord)
{
    ASSERT_EQ(Build(), "");
    // 40 bytes of 1 with length 8 in front. Only the first 17 are taken, so byte 16 is the last
    // that can reach the record.
    PatternTestBytes big(40, 1);
    big[0] = 8;
    model.params[kPatternTestData].data = big;
    model.ChangeFromHost(kPatternTestData, 0.0f);
    EXPECT_EQ(editor->GetRecord()[16], 1);
    EXPECT_TRUE(editor->GetStepButtons()[15]->GetToggleState());
    // Length 4, step 0 off, step 1 on. The other bytes of the record still come from the oversize
    // pattern.
    model.params[kPatternTestData].data = {4, 0, 1};
    model.ChangeFromHost(kPatternTestData, 0.0f);
    EXPECT_EQ(editor->GetRecord()[0], 4);
    EXPECT_FALSE(editor->GetStepButtons()[0]->GetToggleState());
    EXPECT_TRUE(editor->GetStepButtons()[1]->GetToggleState());
    // Steps the short record did not reach keep their state.
    EXPECT_TRUE(editor->GetStepButtons()[5]->GetToggleState());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
