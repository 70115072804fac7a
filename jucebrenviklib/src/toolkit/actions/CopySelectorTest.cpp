#include "jucebrenviklib/src/toolkit/actions/CopySelector.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyIcon.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Four icons c1 .. c4 over Sel (10: None, 1 .. 4), the selection flags
// F1 .. F4 (11 .. 14) and the target flags T1 .. T4 (21 .. 24). Each icon
// stands for a block of two parameters, P100 P101, P110 P111, ...
class CopySelectorTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    CopySelectorTest()
    {
        model.parameters[10] = {"Sel", 0.0f, {"None", "1", "2", "3", "4"}, {}, false};
        for (uint32_t u = 1; u <= 4; ++u)
        {
            model.parameters[10 + u] = {"F" + std::to_string(u), 0.0f, {}, {}, false};
            model.parameters[20 + u] = {"T" + std::to_string(u), 0.0f, {}, {}, false};
            for (uint32_t j = 0; j < 2; ++j)
            {
                const uint32_t id = 90 + 10 * u + j;
                model.parameters[id] = {
                    "P" + std::to_string(id), static_cast<float>(id) / 1000.0f, {}, {}, false};
            }
        }
        model.writable = true;
    }

    static std::string Icons(int count = 4)
    {
        std::string icons;
        for (int u = 1; u <= count; ++u)
            icons += "<copyicon title=\"c" + std::to_string(u) + "\" x=\"" + std::to_string(20 * u) +
                     "\" y=\"0\" w=\"20\" h=\"20\" index=\"" + std::to_string(u) + "\"/>";
        return icons;
    }
    static std::string Params()
    {
        std::string params = R"(<multiple_params param="Sel"/>)";
        for (const char* prefix : {"F", "T"})
            for (int u = 1; u <= 4; ++u)
                params += "<multiple_params param=\"" + std::string(prefix) + std::to_string(u) + "\"/>";
        return params;
    }
    static std::string Components(int count = 4)
    {
        std::string components;
        for (int u = 1; u <= count; ++u)
            components += "<component name=\"c" + std::to_string(u) + "\"/>";
        return components;
    }
    std::string BuildSelector(const std::string& attributes, const std::string& extraActions = "")
    {
        return Build(Icons(), R"(<copyselector title="cs" nb-components="4" )" + attributes + ">" + Params() +
                                  Components() + "</copyselector>" + extraActions);
    }
    // A selector over the built icons that records its transactions.
    CopySelector& MakeWithHistory(const std::string& attributes)
    {
        EXPECT_EQ(BuildSelector(attributes), "");
        rapidxml::xml_document<char> document;
        std::string text = R"(<copyselector title="own" nb-components="4" )" + attributes + ">" + Params() +
                           Components() + "</copyselector>";
        document.parse<0>(text.data());
        own.reset(CopySelector::Create(document.first_node(), "own", &presets, builder->GetShared()));
        Record(*own);
        return *own;
    }

    CopyIcon& Icon(int u) { return dynamic_cast<CopyIcon&>(Widget("c" + std::to_string(u))); }
    void Click(int u)
    {
        CopyIcon& icon = Icon(u);
        icon.mouseDown(SliderTesting::SliderTestEvent(icon, 5, 5, juce::ModifierKeys::leftButtonModifier, 1,
                                                      {5.0f, 5.0f}));
        icon.mouseUp(SliderTesting::SliderTestEvent(icon, 5, 5, {}, 1, {5.0f, 5.0f}));
    }
    float Value(uint32_t id) { return model.parameters.at(id).value; }
    std::vector<float> Flags() { return {Value(11), Value(12), Value(13), Value(14)}; }
    std::vector<float> Block(uint32_t u) { return {Value(90 + 10 * u), Value(91 + 10 * u)}; }
    std::vector<float> Original(uint32_t u)
    {
        return {static_cast<float>(90 + 10 * u) / 1000.0f, static_cast<float>(91 + 10 * u) / 1000.0f};
    }
    void Record(CopySelector& selector)
    {
        for (const char* name : {"TrigCopy", "TrigPaste"})
            testing::ConnectSignal<void()>(selector, name, [this, name] { signals.push_back(name); });
    }
    std::vector<std::string> TakeSignals() { return std::exchange(signals, {}); }

    testing::RecordingUndoPresetManager presets;
    std::unique_ptr<CopySelector> own;
    std::vector<std::string> signals;
};

TEST_F(CopySelectorTest, DeclarationFaultsAreRefused)
{
    struct Case
    {
        std::string components;
        std::string attributes;
        const char* message;
    };
    const Case cases[] = {
        {R"(<component name="zz"/>)", R"(nb-components="4")", "[Copy Selector] Component zz does not exist."},
        {R"(<component name="label"/>)", R"(nb-components="4")",
         "[Copy Selector] Component label is not an CopyIcon."},
        {R"(<component name="c2"/>)", R"(nb-components="4")",
         "[Copy Selector] Component c2 has index 2, expected 1."},
        {Components(), R"(nb-components="3")", "[Copy Selector] cs : 9 parameters for 3 components"},
        // Without the attribute there are six.
        {Components(), "", "[Copy Selector] cs : 9 parameters for 6 components"},
        {Components(), R"(nb-components="x4")", "[Copy Selector] cs : 9 parameters for 0 components"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(Icons() + R"(<label title="label" x="0" y="40" w="20" h="20"/>)",
                                        R"(<copyselector title="cs" )" + c.attributes + ">" + Params() +
                                            c.components + "</copyselector>");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << ": " << error;
    }
    // Digits are read up to the first other character.
    EXPECT_EQ(Build(Icons(), R"(<copyselector title="cs" nb-components="4 icons">)" + Params() +
                                 Components() + "</copyselector>"),
              "");
}

TEST_F(CopySelectorTest, TextsAndShowOnCopyAreTakenOnlyWhenWrittenInFull)
{
    ASSERT_EQ(BuildSelector(R"(copy-text="C" copied-text="D" show-on-copy="true")"), "");
    for (int u = 1; u <= 4; ++u)
        EXPECT_EQ(Icon(u).GetText(), "") << u;
    Icon(1).setVisible(false);
    Click(2);
    EXPECT_FALSE(Icon(1).isVisible()) << "only the number 1 means show-on-copy";

    ASSERT_EQ(BuildSelector(R"(copy-text="C" copied-text="D" paste-text="P" show-on-copy="1")"), "");
    EXPECT_EQ(Icon(3).GetText(), "C");
    Icon(1).setVisible(false);
    Click(2);
    EXPECT_TRUE(Icon(1).isVisible());
    EXPECT_EQ(Icon(2).GetText(), "D");
    EXPECT_EQ(Icon(3).GetText(), "P");
    EXPECT_EQ(Icon(3).GetMode(), 1);
}

// The parameter copier does the copying: its selectors are the selection
// flags and its target the selection.
TEST_F(CopySelectorTest, TwoClicksCopyOneBlockOntoAnotherThroughTheCopier)
{
    ASSERT_EQ(BuildSelector("", R"(<param_copier title="pc" selectors_count="4" jump="8">
            <multiple_params param="F1"/><multiple_params param="F2"/><multiple_params param="F3"/>
            <multiple_params param="F4"/><multiple_params param="P100"/><multiple_params param="P101"/>
            <multiple_params param="Sel"/></param_copier>
        <connect src="cs" signal="TrigCopy" dest="pc" slot="Copy"/>
        <connect src="cs" signal="TrigPaste" dest="pc" slot="Paste"/>
        <connect src="pc" signal="PasteSignalVoid" dest="cs" slot="PasteDone"/>)"),
              "");
    auto& selector = Get<CopySelector>("cs");
    Record(selector);

    Click(2);
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"TrigCopy"});
    EXPECT_EQ(selector.GetMode(), CopySelector::kCopying);
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    EXPECT_EQ(Flags(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Icon(2).IsAnimating());
    EXPECT_FALSE(Icon(4).IsAnimating());

    Click(4);
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"TrigPaste"});
    EXPECT_EQ(Block(4), Original(2));
    EXPECT_EQ(Block(3), Original(3));
    EXPECT_EQ(Block(2), Original(2));
    // The copier's report ended the copy.
    EXPECT_EQ(selector.GetMode(), CopySelector::kIdle);
    EXPECT_TRUE(Icon(4).IsAnimating());
    EXPECT_FLOAT_EQ(Value(10), 0.0f);
    EXPECT_EQ(Flags(), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Icon(4).GetMode(), 0);
}

TEST_F(CopySelectorTest, TheDestinationClickIsOneNamedUndoTransaction)
{
    CopySelector& selector = MakeWithHistory(R"x(transaction_name="Copy to @ (@)")x");
    selector.onSmartComponentClicked(&Icon(2), Icon(2).MakeSyntheticMouseEvent());
    EXPECT_TRUE(presets.undo.calls.empty()) << "choosing the source opens none";
    selector.onSmartComponentClicked(&Icon(3), Icon(3).MakeSyntheticMouseEvent());
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"TrigCopy", "TrigPaste"}));
    EXPECT_EQ(presets.undo.calls, std::vector<std::string>{"begin Copy to 3 (@)"});
    // A second destination before the paste is done keeps the one step.
    selector.onSmartComponentClicked(&Icon(2), Icon(2).MakeSyntheticMouseEvent());
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"TrigPaste"}) << "the source is a destination too";
    EXPECT_TRUE(selector.HoldsTransaction());
    selector.PasteDone();
    EXPECT_EQ(presets.undo.calls, (std::vector<std::string>{"begin Copy to 3 (@)", "end"}));
    EXPECT_FALSE(presets.undo.IsTransactionOpen());

    // A transaction of someone else is left to them.
    presets.undo.calls.clear();
    presets.undo.BeginTransaction("other", true);
    selector.onSmartComponentClicked(&Icon(1), Icon(1).MakeSyntheticMouseEvent());
    selector.onSmartComponentClicked(&Icon(4), Icon(4).MakeSyntheticMouseEvent());
    selector.PasteDone();
    EXPECT_EQ(presets.undo.calls, std::vector<std::string>{"begin other"});
    presets.undo.EndTransaction(false);

    // An unnamed step takes the selector's name; a selector that goes away
    // mid-paste closes what it opened.
    presets.undo.calls.clear();
    CopySelector& unnamed = MakeWithHistory("");
    unnamed.onSmartComponentClicked(&Icon(1), Icon(1).MakeSyntheticMouseEvent());
    unnamed.onSmartComponentClicked(&Icon(4), Icon(4).MakeSyntheticMouseEvent());
    own.reset();
    EXPECT_EQ(presets.undo.calls, (std::vector<std::string>{"begin own", "end"}));
}

TEST_F(CopySelectorTest, MarkedTargetsAreSelectedAndFlashedTogether)
{
    ASSERT_EQ(BuildSelector(R"(show-on-copy="1")"), "");
    auto& selector = Get<CopySelector>("cs");
    model.Set(22, 1.0f);
    model.Set(24, 1.0f);
    model.Set(23, 1.0f);
    model.Set(23, 0.0f);
    EXPECT_EQ(selector.GetTargets(), (std::vector<bool>{false, true, false, true}));

    Click(1);
    Click(2);
    EXPECT_EQ(Flags(), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
    for (int u = 1; u <= 4; ++u)
        Icon(u).stopTimer();
    selector.PasteDone();
    EXPECT_TRUE(Icon(2).isTimerRunning());
    EXPECT_TRUE(Icon(4).isTimerRunning());
    EXPECT_FALSE(Icon(1).isTimerRunning());
    EXPECT_FALSE(Icon(1).isVisible()) << "show-on-copy hides what is no target";
    EXPECT_FALSE(Icon(3).isVisible());
    EXPECT_TRUE(Icon(2).isVisible());
}

TEST_F(CopySelectorTest, WithoutResetTheSelectionKeepsTheDestination)
{
    ASSERT_EQ(BuildSelector(R"(reset-to-first-index="false")"), "");
    auto& selector = Get<CopySelector>("cs");
    Click(1);
    Click(3);
    selector.PasteDone();
    EXPECT_FLOAT_EQ(Value(10), 0.75f);
    EXPECT_EQ(selector.GetSelected(), 3u);
    EXPECT_EQ(Flags(), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(selector.GetMode(), CopySelector::kIdle);
}

TEST_F(CopySelectorTest, AStrayPasteDoneAndGoneIconsAreHarmless)
{
    ASSERT_EQ(BuildSelector(""), "");
    auto& selector = Get<CopySelector>("cs");
    {
        Brenvik::testing::LogCapture log({"gui"}, kLogError);
        testing::CallSlot(selector, "PasteDone");
        EXPECT_EQ(log.Matching("cs: PasteDone with no icon selected (0)").size(), 1u);
    }
    EXPECT_EQ(selector.GetMode(), CopySelector::kIdle);

    Click(1);
    Record(selector);
    root.RemoveChild("c3", true);
    EXPECT_TRUE(selector.GetIcons().empty()) << "one icon gone, the selector forgets them all";
    Click(2);
    EXPECT_TRUE(TakeSignals().empty());
    selector.PasteDone();
    EXPECT_EQ(selector.GetMode(), CopySelector::kIdle);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
