/*
 * Builds real panels from small view files against a model of parameters held in memory, then
 * checks both ends: what the sliders show and which bytes the parameters hold. The fixture's Build
 * writes the view, clears what an earlier build left and returns the builder's error text, so one
 * test can build several panels in turn. The tests cover the parameter list rules, child order and
 * scale, MIDI learn on the selector, editing and reset, and the export and import of text files.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/DispersionPanel.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Led.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/DispersionSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The voice feedbacks take three ids in a row from kDispVoiceId, so they are 4, 5 and 6, and a new
// id has to start at 7.
constexpr uint32_t kDispSelectorId = 1;
constexpr uint32_t kDispPitchId = 2;
constexpr uint32_t kDispCutoffId = 3;
constexpr uint32_t kDispVoiceId = 4;

// Packs floats into the raw bytes a data parameter holds; Floats does the reverse. The empty case
// skips memcpy, which must not be given a null pointer.
std::vector<uint8_t> DispBytes(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// A panel "dp" over a selector of two entries, "Pitch" and "Cutoff", each a
// list of 32-bit floats, and the voice feedbacks "V0" to "V2".
class DispersionPanelTest : public ::testing::Test
{
protected:
    // Sets up the model before a view is built. Pitch starts as all zeros and Cutoff with three
    // different values, so a test can tell from the sliders which entry is shown.
    DispersionPanelTest()
    {
        root.setBounds(0, 0, 700, 300);
        model.params[kDispSelectorId] = {
            DispersionPanel::kSelectorName, {"Pitch", "Cutoff"}, 0.0f, 0.0f, 0, {}};
        model.params[kDispPitchId] = {"Pitch", {}, 0.0f, 0.0f, 12, DispBytes({0.0f, 0.0f, 0.0f})};
        model.params[kDispCutoffId] = {"Cutoff", {}, 0.0f, 0.0f, 12, DispBytes({0.5f, -0.5f, 0.25f})};
        for (uint32_t i = 0; i < 3; ++i)
            model.params[kDispVoiceId + i] = {"V" + std::to_string(i), {}, 0.0f, 0.0f, 0, {}};
    }

    // Each name in params becomes one node, in the given order, which is the order the panel
    // relies on. voices is pasted in as attribute text, so an empty string leaves nb-voices out.
    // Returns an empty string on success.
    std::string Build(const std::string& voices, const std::vector<std::string>& params)
    {
        std::string nodes;
        for (const std::string& name : params)
            nodes += "<multiple_params param=\"" + name + "\" title=\"" + name + "\"/>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><dispersion_panel title=\"dp\" x=\"0\" y=\"0\" "
            "w=\"600\" h=\"200\" " +
                voices + ">" + nodes + "</dispersion_panel></components></rootnode>");
        // The pointer is dropped before the children it may belong to, then the component list and
        // the old error are cleared, so that a result cannot come from an earlier build.
        panel = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        // Stays null if no panel named "dp" was built, so tests check the returned error before
        // they use panel.
        panel = dynamic_cast<DispersionPanel*>(builder.FindComponent("dp"));
        // Forgets the calls made while building, which leaves just those that the test itself
        // causes.
        model.calls.clear();
        return builder.GetLastError();
    }
    // The full form for two items and three voices: one selector, two data parameters and three
    // feedbacks, six in all.
    std::string BuildFull()
    {
        return Build("nb-voices=\"3\"",
                     {DispersionPanel::kSelectorName, "Pitch", "Cutoff", "V0", "V1", "V2"});
    }

    // Reads what the model holds, not what the sliders show, so a test can tell a written value
    // from a displayed one.
    std::vector<float> Floats(uint32_t id)
    {
        const std::vector<uint8_t>& bytes = model.params[id].data;
        std::vector<float> values(bytes.size() / sizeof(float));
        if (!values.empty())
            std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        return values;
    }
    // Reads the sliders in voice order. It needs a panel that was built successfully.
    std::vector<float> Shown()
    {
        std::vector<float> values;
        for (DispersionSlider* slider : panel->GetSliders())
            values.push_back(slider->GetValue());
        return values;
    }
    // Makes a left-button event at height y. The x position is fixed at 10 because the sliders
    // under test are vertical.
    static juce::MouseEvent At(juce::Component& c, float y)
    {
        return SliderTesting::SliderTestEvent(c, 10.0f, y, juce::ModifierKeys::leftButtonModifier, 1,
                                              {10.0f, y});
    }

    // Members are built in this order and destroyed in reverse: JUCE has to be up before the first
    // component and outlast the last one, and builder refers to root and model.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    // A plain pointer into the built view, renewed by each Build; the fixture does not delete it.
    DispersionPanel* panel = nullptr;
};

TEST_F(DispersionPanelTest, TheParameterListDecidesSlidersAndLeds)
{
    const std::string sizeError = "must define as many parameter as the number of discrete value";
    struct Case
    {
        std::string voices;
        std::vector<std::string> params;
        size_t sliders;
        size_t leds;
        // Part of the expected error text; empty means that the build must succeed. For the
        // failing cases the slider and LED counts are not checked.
        std::string error;
    };
    // With two items and three voices, 3 and 6 parameters are accepted and 4 is refused. The last
    // three cases give a negative, a too large and a missing voice count.
    const std::vector<Case> cases = {
        {"nb-voices=\"3\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff"}, 3, 0, ""},
        {"nb-voices=\"3\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff", "V0", "V1", "V2"}, 3, 3, ""},
        {"nb-voices=\"0\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff"}, 0, 0, ""},
        {"nb-voices=\"3\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff", "V0"}, 0, 0, sizeError},
        {"nb-voices=\"3\"", {"Pitch", "Cutoff"}, 0, 0, "must define a discrete parameter named"},
        {"nb-voices=\"-1\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff"}, 0, 0, "nb-voices"},
        {"nb-voices=\"100000\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff"}, 0, 0, "nb-voices"},
        {"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff"}, 0, 0, "nb-voices"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.voices, c.params);
        if (!c.error.empty())
        {
            // A search for part of the text, so the builder may add its own words around the
            // panel's message.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.voices << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << c.voices;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetItemCount(), 2);
        EXPECT_EQ(panel->GetSliders().size(), c.sliders);
        EXPECT_EQ(panel->GetLeds().size(), c.leds);
        if (!panel->GetSliders().empty())
        {
            // The accepted cases with sliders all have three voices, so the last slider has index
            // 2.
            EXPECT_EQ(panel->GetSliders().back()->getName(), "Dispersion_Voice_2");
        }
    }
}

// The panel's own children come in the order selector, buttons, sliders,
// LEDs, and draw at the panel's scale; its dialogs open in the working
// folder.
TEST_F(DispersionPanelTest, ItsChildrenComeInOrderAtThePanelsScale)
{
    // A scale other than 1 shows that the children really took over the context. It is set on root
    // before the build, because the children inherit it while they are being added.
    DeclarativeUI::RenderContext context;
    context.uiScale = 2.0f;
    root.SetRenderContext(&context);
    ASSERT_EQ(BuildFull(), "");
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < panel->getNumChildComponents(); ++i)
        names.push_back(panel->getChildComponent(i)->getName().toStdString());
    // The constructor makes the LEDs before the sliders, so this order also checks the reordering
    // in UpdateAfterChildrenLoading.
    EXPECT_EQ(names, (std::vector<std::string>{"dp_ParameterSelection", "dp_ResetButton", "dp_ExportButton",
                                               "dp_ImportButton", "Dispersion_Voice_0", "Dispersion_Voice_1",
                                               "Dispersion_Voice_2", "dp_VoiceLed_0", "dp_VoiceLed_1",
                                               "dp_VoiceLed_2"}));
    EXPECT_FLOAT_EQ(panel->GetSelector()->GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(panel->GetSliders().front()->GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(panel->GetLeds().back()->GetScale(), 2.0f);
    // context is a local and dies before the fixture does, so the children are cleared and root
    // lets go of it first. The check after that is a static call and needs no panel.
    root.ClearRecordedChildren();
    root.SetRenderContext(nullptr);
    EXPECT_EQ(DispersionPanel::GetChooserFolder(), juce::File::getCurrentWorkingDirectory());
}

// The panel binds its selector itself; the selector still reads what its
// parameter is learned on and shows the learn overlay.
TEST_F(DispersionPanelTest, TheSelectorShowsItsLearnedControllerInLearnMode)
{
    BasicMidiAssignmentManager manager;
    manager.GetCurrentMidiConfig(false).SetCCAssignment(12, 3, kDispSelectorId, {});
    // Has to be set before the build, because Create passes the manager to the selector at that
    // point.
    builder.GetShared().mMidiAssignmentManager = &manager;
    ASSERT_EQ(BuildFull(), "");
    MidiAssignable& learn = panel->GetSelector()->GetMidiAssignable(-1);
    EXPECT_EQ(learn.GetAssignmentFirst(), 12);
    learn.SetLearnModeOn(true);
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    // The image just gives the overlay something to paint on; the test looks at the return value,
    // not at the pixels.
    EXPECT_TRUE(learn.PaintOverlay(g));
    // manager is destroyed at the end of this test while the builder lives on in the fixture, so
    // the shared pointer is cleared.
    builder.GetShared().mMidiAssignmentManager = nullptr;
}

TEST_F(DispersionPanelTest, SlidersShowAndWriteTheSelectedEntry)
{
    ASSERT_EQ(BuildFull(), "");
    EXPECT_EQ(Shown(), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // 150 pixels up from 0 ends at 1; the whole list is written.
    DispersionSlider& first = *panel->GetSliders()[0];
    // The drag goes from 100 to -50, beyond the slider's top edge, which gives the 150 pixels.
    first.mouseDown(At(first, 100.0f));
    first.mouseDrag(At(first, -50.0f));
    first.mouseUp(At(first, -50.0f));
    EXPECT_FLOAT_EQ(first.GetValue(), 1.0f);
    EXPECT_EQ(first.GetText(), "1.000000");
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    // A double click puts the slider back to 0 and writes the list like any other edit.
    first.mouseDoubleClick(At(first, 0.0f));
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // Another entry shows its own list; a shorter one only the first sliders.
    model.ChangeFromHost(kDispSelectorId, 1.0f);
    EXPECT_EQ(Shown(), (std::vector<float>{0.5f, -0.5f, 0.25f}));
    // The data is changed in the model without telling the panel, so the new list appears when the
    // selector next changes.
    model.params[kDispPitchId].data = DispBytes({0.125f});
    model.ChangeFromHost(kDispSelectorId, 0.0f);
    // The one value of Pitch fills the first slider; -0.5 and 0.25 are left over from Cutoff.
    EXPECT_EQ(Shown(), (std::vector<float>{0.125f, -0.5f, 0.25f}));
    // Showing writes nothing back.
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{0.125f}));
    EXPECT_EQ(Floats(kDispCutoffId), (std::vector<float>{0.5f, -0.5f, 0.25f}));

    // Reset: every slider to 0, the last write holding all zeros.
    juce::Component& reset = *panel->GetResetButton();
    // Press and release together make the click that leads to Reset.
    reset.mouseDown(At(reset, 5.0f));
    reset.mouseUp(At(reset, 5.0f));
    EXPECT_EQ(Shown(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // The one-value list now has three zeros, since an edit writes one float per slider.
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // A voice feedback lights its LED and re-reads the entry.
    model.ChangeFromHost(kDispVoiceId + 1, 1.0f);
    EXPECT_TRUE(panel->GetLeds()[1]->HasReceivedValue());

    panel->setSize(600, 200);
    // Over the dark panel it sits on in an editor.
    juce::Image image(juce::Image::ARGB, 600, 200, true);
    {
        // The block ends the drawing before the image is saved and its pixels are read.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff303438u));
        g.drawImageAt(panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f), 0, 0);
    }
    testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / "DispersionPanel.png").string());
    // The selector shows the chosen entry's name in white.
    int white = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 300; ++x)
            white += image.getPixelAt(x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT(white, 20);
}

TEST_F(DispersionPanelTest, ExportAndImportRoundTripAndBadLinesAreReported)
{
    ASSERT_EQ(BuildFull(), "");
    // Set straight in the model without a notification, which shows that the export reads the
    // parameters and not the sliders.
    model.params[kDispPitchId].data = DispBytes({0.25f, -0.1f, 0.0f});
    const juce::File file(folder.Path() + "/dispersion.txt");
    ASSERT_EQ(panel->ExportTo(file), "");
    EXPECT_EQ(file.loadFileAsString().toStdString(),
              "Pitch : 0.250000, -0.100000, 0.000000\nCutoff : 0.500000, -0.500000, 0.250000\n");

    // The unchanged file writes the same lists back.
    model.calls.clear();
    ASSERT_EQ(panel->ImportFrom(file), "");
    // Six decimals are enough here: "-0.100000" reads back as the same float as -0.1f.
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{0.25f, -0.1f, 0.0f}));
    EXPECT_EQ(Floats(kDispCutoffId), (std::vector<float>{0.5f, -0.5f, 0.25f}));
    // The selected entry's sliders follow.
    EXPECT_EQ(Shown(), (std::vector<float>{0.25f, -0.1f, 0.0f}));

    // Two values write two floats and five write five, whatever the voices;
    // the sliders show the first three.
    file.replaceWithText("Cutoff : 0.5, -0.25\nPitch : 1, 2, 3, 4, 5\n");
    ASSERT_EQ(panel->ImportFrom(file), "");
    // Two floats of four bytes each, so the three values held before were replaced and not just
    // overwritten in part.
    EXPECT_EQ(model.params[kDispCutoffId].data.size(), 8u);
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(Shown(), (std::vector<float>{1.0f, 2.0f, 3.0f}));

    // Bad lines are skipped and told; the good one is still taken.
    file.replaceWithText("Unknown : 1\nPitch : abc\nPitch\nCutoff : 0.5, nan\nCutoff : 0.75\n");
    const std::string message = panel->ImportFrom(file);
    EXPECT_NE(message.find("1 entries read"), std::string::npos) << message;
    EXPECT_NE(message.find("line 1: unknown entry \"Unknown\""), std::string::npos) << message;
    EXPECT_NE(message.find("line 2: \"Pitch\" has no list of numbers"), std::string::npos) << message;
    EXPECT_NE(message.find("line 3:"), std::string::npos) << message;
    EXPECT_NE(message.find("line 4:"), std::string::npos) << message;
    // Neither of the two bad Pitch lines touched the list from the import before.
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(Floats(kDispCutoffId), (std::vector<float>{0.75f}));

    EXPECT_NE(panel->ImportFrom(juce::File(folder.Path() + "/missing.txt")).find("Cannot read"),
              std::string::npos);
    // An export that cannot be written says so and leaves nothing behind.
    const juce::File blocked(folder.Path() + "/no/such/folder/out.txt");
    EXPECT_NE(panel->ExportTo(blocked).find("Could not write"), std::string::npos);
    EXPECT_FALSE(blocked.exists());
}

// Without voices there is nothing to show, yet the lists still travel.
TEST_F(DispersionPanelTest, APanelWithoutVoicesExportsAndImportsWholeLists)
{
    // With no voices, three parameters satisfy both accepted sizes, and the panel has neither
    // sliders nor LEDs.
    ASSERT_EQ(Build("nb-voices=\"0\"", {DispersionPanel::kSelectorName, "Pitch", "Cutoff"}), "");
    const juce::File file(folder.Path() + "/none.txt");
    ASSERT_EQ(panel->ExportTo(file), "");
    EXPECT_EQ(file.loadFileAsString().toStdString(),
              "Pitch : 0.000000, 0.000000, 0.000000\nCutoff : 0.500000, -0.500000, 0.250000\n");
    // The file names just one entry and replaces its three values with two, so the length comes
    // from the file and not from the voice count.
    file.replaceWithText("Pitch : 0.5, 0.25\n");
    ASSERT_EQ(panel->ImportFrom(file), "");
    EXPECT_EQ(Floats(kDispPitchId), (std::vector<float>{0.5f, 0.25f}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
