#include "jucebrenviklib/src/toolkit/widgets/panels/PanelMenuButton.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A panel of a knob, a switch and a knob in a group inside it, with its
// menu button; a knob outside the panel.
class PanelMenuButtonTest : public ::testing::Test
{
protected:
    PanelMenuButtonTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[1] = {"Cutoff", {}, 0.9f, 0.3f, 0, {}};
        model.params[2] = {"KeyTrack", {"Off", "On"}, 1.0f, 0.0f, 0, {}};
        model.params[3] = {"Drift", {}, 0.7f, 0.2f, 0, {}};
        model.params[4] = {"Elsewhere", {}, 0.8f, 0.1f, 0, {}};
    }

    std::string Build(const std::string& panel)
    {
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components>"
                        "<smartcomponent title=\"panel\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">" +
                            panel +
                            "<panel-menu title=\"menu\" panel-name=\"Filter\" x=\"180\" y=\"0\" w=\"20\" "
                            "h=\"20\"/></smartcomponent>"
                            "<softknob title=\"other\" param=\"Elsewhere\" x=\"250\" y=\"0\" w=\"40\" "
                            "h=\"40\"/></components></rootnode>");
        builder.BuildUI(main);
        menu = dynamic_cast<PanelMenuButton*>(builder.FindComponent("menu"));
        return builder.GetLastError();
    }

    // "text" of each item, "-" for a disabled one, "#" for the header.
    std::vector<std::string> MenuTexts()
    {
        std::vector<std::string> texts;
        const juce::PopupMenu built = menu->BuildMenu();
        for (juce::PopupMenu::MenuItemIterator it(built); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            const std::string mark = item.isSectionHeader ? "#" : (item.isEnabled ? "" : "-");
            texts.push_back(mark + item.text.toStdString());
        }
        return texts;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    PanelMenuButton* menu = nullptr;
};

// The menu's one entry returns every control of the panel, however deep,
// to its default, as one named undo step; nothing outside the panel moves.
TEST_F(PanelMenuButtonTest, TheMenuResetsThePanelsControlsAsOneUndoStep)
{
    ASSERT_EQ(Build(R"(<softknob title="knob" param="Cutoff" x="0" y="0" w="40" h="40"/>
                       <buttoncontrolled title="switch" param="KeyTrack" x="50" y="0" w="40" h="20"/>
                       <smartcomponent title="group" x="0" y="50" w="100" h="50">
                         <softknob title="deep" param="Drift" x="0" y="0" w="40" h="40"/>
                       </smartcomponent>)"),
              "");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"#Filter", "Reset Filter to Default"}));

    menu->OnMenuResult(0);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.9f) << "a dismissed menu resets nothing";

    // Made by hand to be given a history.
    testing::RecordingUndoPresetManager history;
    auto* button = new PanelMenuButton("with history", "Filter", &history);
    DeclarativeUI::SmartComponent& panel = *builder.FindComponent("panel");
    panel.addAndMakeVisible(button);
    panel.RegisterChild(button);
    button->OnMenuResult(PanelMenuButton::kResetItem);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.3f);
    EXPECT_FLOAT_EQ(model.params[2].value, 0.0f);
    EXPECT_FLOAT_EQ(model.params[3].value, 0.2f);
    EXPECT_FLOAT_EQ(model.params[4].value, 0.8f);
    EXPECT_EQ(history.undo.calls, (std::vector<std::string>{"begin Reset Filter", "end"}));
}

// A panel of displays only has nothing to reset: the entry says so by being
// off; an element without "panel-name" is refused.
TEST_F(PanelMenuButtonTest, APanelWithoutControlsOffersNoResetAndTheNameIsRequired)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="display" x="0" y="0" w="40" h="40"/>)"), "");
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"#Filter", "-Reset Filter to Default"}));

    const std::string main = folder.Write(
        "main.xml", R"(<rootnode syntax_version="2"><components><panel-menu title="nameless" x="0" y="0"
                       w="20" h="20"/></components></rootnode>)");
    root.ClearRecordedChildren();
    builder.GetShared().mComponents.clear();
    builder.BuildUI(main);
    EXPECT_NE(builder.GetLastError().find("panel-name"), std::string::npos) << builder.GetLastError();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
