/*
 * Drives a layer through opening, closing, keys, clicks, resizes and focus changes, and checks the
 * result in bounds, visibility, pixels, signals and the log. Build turns a snippet of view XML
 * into children of the fixture's root and returns an error text, empty on success; connections and
 * styles go in as its second and third arguments. All tests but the last work on such a view, find
 * the layer by its title and then call it directly. The last one constructs the layer by hand,
 * because it needs a parent that the view could not give it.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/IAccessibilityLayersManager.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// The default name matches the title that the snippets here give their layer. Tests that build
// several views look the layer up again after each Build instead of keeping the pointer.
class TopLevelTest : public testing::DialogViewTest
{
protected:
    ATopLevelComponent* Layer(const std::string& name = "layer") { return Find<ATopLevelComponent>(name); }
};

TEST_F(TopLevelTest, OpensCentredOverATintedPanelAndSignalsEachOpening)
{
    // The witness starts visible and the signal is wired to its closing slot, so its disappearance
    // proves that "OpenFinished" was emitted. The odd width of 801 pins the rounding: the exact
    // centre would put the layer at x 300.5, and 300 is expected. Vertically (400 - 100) / 2 gives
    // 150.
    ASSERT_EQ(
        Build(R"(<smartcomponent title="under" x="0" y="0" w="801" h="400" bg-color="0xFFFFFFFF"/>
                       <toplevel title="layer" x="0" y="0" w="200" h="100" darkening-parent="1" bg-color="0xFF0000FF"/>
                       <smartcomponent title="witness" x="0" y="0" w="1" h="1"/>)",
              R"(<connect src="layer" signal="OpenFinished" dest="witness" slot="CloseComponentVoid"/>)"),
        "");
    ATopLevelComponent* layer = Layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isVisible()) << "a layer waits to be opened";
    SmartComponent& panel = layer->GetTransparentPanel();
    // The panel is a sibling of the layer, not its child: only so can it cover the whole parent
    // and still lie under the layer.
    EXPECT_EQ(panel.getParentComponent(), &root);
    EXPECT_EQ(panel.getName(), "layer_TransparentPanel");

    layer->OpenComponent();
    EXPECT_EQ(layer->getBounds(), juce::Rectangle<int>(300, 150, 200, 100)) << "801 / 2 - 200 / 2 = 300";
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 801, 400));
    EXPECT_TRUE(panel.isVisible());
    // Layer in front, panel right under it, both above every sibling.
    const int count = root.getNumChildComponents();
    EXPECT_EQ(root.getChildComponent(count - 1), layer);
    EXPECT_EQ(root.getChildComponent(count - 2), &panel);
    SmartComponent* witness = Find("witness");
    EXPECT_FALSE(witness->isVisible()) << "\"OpenFinished\" reached the witness";

    // The layer spans x 300 to 499 and y 150 to 249, so (400, 200) falls inside it. The point (10,
    // 10) is outside both the layer and the one-pixel witness and shows only the white sibling
    // through the panel.
    const juce::Image snapshot = root.createComponentSnapshot(root.getLocalBounds());
    WritePng(snapshot, "open");
    // White under black at alpha 0x80 outside, the layer's own blue inside.
    EXPECT_NEAR(snapshot.getPixelAt(10, 10).getRed(), 0x7F, 1);
    EXPECT_EQ(snapshot.getPixelAt(400, 200), juce::Colour(0xFF0000FFu));

    // Without showing the witness again, the last check would pass on the state left by the first
    // opening.
    witness->setVisible(true);
    layer->CloseComponent();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(panel.isVisible());
    layer->OpenComponent();
    EXPECT_FALSE(witness->isVisible()) << "every opening signals";
}

TEST_F(TopLevelTest, OverlayColourFollowsTheDarkeningAttributes)
{
    struct Case
    {
        const char* attributes;
        uint32_t overlay;
    };
    // The first row names no colour and gets the default, black at alpha 0x80. The second names an
    // opaque green but switches darkening off, so the overlay must stay transparent. The third has
    // both and uses its own colour.
    const Case cases[] = {
        {R"(darkening-parent="1")", 0x80000000u},
        {R"(darkening-parent="0" darkening-color="0xFF00FF00")", 0x00FFFFFFu},
        {R"(darkening-parent="true" darkening-color="0x4000FF00")", 0x4000FF00u},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(std::string("<toplevel title=\"layer\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" ") +
                        c.attributes + "/>"),
                  "")
            << c.attributes;
        Layer()->OpenComponent();
        // The panel is painted alone into an image that starts out transparent, so the pixel holds
        // the overlay colour itself, not a blend with siblings.
        const juce::Image pixel = Layer()->GetTransparentPanel().createComponentSnapshot({0, 0, 1, 1});
        // Painting with alpha 0 leaves the pixel at 0, whatever the other channels say: 0x00FFFFFF
        // is therefore expected as 0, while 0x4000FF00 is compared as it stands.
        EXPECT_EQ(pixel.getPixelAt(0, 0).getARGB(), (c.overlay >> 24) != 0 ? c.overlay : 0u) << c.attributes;
    }
}

TEST_F(TopLevelTest, StyleMayGiveTheColourBeforeTheFlag)
{
    // The style lists the colour before the flag. Reading the flag must not put the default
    // 0x80000000 back over a colour that was already given.
    const std::string error =
        Build(R"(<toplevel title="layer" x="0" y="0" w="10" h="10" predefined-style="Dark"/>)", "",
              R"(<predefined-style title="Dark" darkening-color="0x20FF0000" darkening-parent="1"/>)");
    ASSERT_EQ(error, "");
    EXPECT_EQ(Layer()->GetDarkeningColour(), juce::Colour(0x20FF0000u));
}

TEST_F(TopLevelTest, KeysFollowTheEscapeAndCaptureFlags)
{
    struct Case
    {
        const char* attributes;
        juce::KeyPress key;
        bool handled;
        bool stillOpen;
    };
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    const juce::KeyPress shiftEscape(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress cmdEscape(juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0);
    // Being handled and closing are separate results. Only Escape without modifiers closes, so
    // Shift or Command with it passes through unhandled. With capture-all-keys and no
    // close-on-escape, Escape is swallowed and the layer stays open.
    const Case cases[] = {
        {R"(close-on-escape="1")", escape, true, false},
        {R"(close-on-escape="1")", shiftEscape, false, true},
        {R"(close-on-escape="1")", cmdEscape, false, true},
        {R"(close-on-escape="0")", escape, false, true},
        {R"(close-on-escape="0" capture-all-keys="1")", escape, true, true},
        {R"(capture-all-keys="1")", juce::KeyPress('a'), true, true},
        {"", juce::KeyPress('a'), false, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(std::string("<toplevel title=\"layer\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" ") +
                        c.attributes + "/>"),
                  "");
        ATopLevelComponent* layer = Layer();
        layer->OpenComponent();
        // The key goes straight to the layer, so this test needs neither keyboard focus nor a
        // window on a display.
        EXPECT_EQ(layer->keyPressed(c.key), c.handled) << c.attributes << " " << c.key.getTextDescription();
        EXPECT_EQ(layer->isVisible(), c.stillOpen) << c.attributes << " " << c.key.getTextDescription();
    }
}

TEST_F(TopLevelTest, ClickBesideTheLayerClosesOnlyWithAPanelAndTheFlag)
{
    struct Case
    {
        const char* attributes;
        bool panelAttached;
        bool closes;
    };
    // In the last row the panel is never attached to a parent, so close-on-click has nothing to
    // act through. That row also sets close-on-escape, which leaves a way to close the layer.
    const Case cases[] = {
        {R"(close-on-click="1")", true, true},
        {R"(close-on-click="0")", true, false},
        {R"(close-on-click="1" close-on-escape="1" disable-transparent-overlay="1")", false, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(std::string("<toplevel title=\"layer\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" ") +
                        c.attributes + "/>"),
                  "");
        ATopLevelComponent* layer = Layer();
        SmartComponent& panel = layer->GetTransparentPanel();
        EXPECT_EQ(panel.getParentComponent() != nullptr, c.panelAttached) << c.attributes;
        layer->OpenComponent();
        EXPECT_EQ(panel.isVisible(), c.panelAttached) << c.attributes;
        // Without a panel nothing catches a click beside the layer.
        if (c.panelAttached)
            Click(panel);
        EXPECT_EQ(layer->isVisible(), !c.closes) << c.attributes;
        if (!c.panelAttached)
        {
            EXPECT_TRUE(layer->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            EXPECT_FALSE(layer->isVisible()) << "Escape still closes";
        }
    }
}

TEST_F(TopLevelTest, AlignedLayerFollowsItsReferenceWhenTheParentResizes)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="anchor" x="100" y="200" w="50" h="20"/>
                       <toplevel title="layer" x="0" y="0" w="40" h="30" rf-container-ref="anchor"
                                 rf-alignment="BOLI" rf-padding-alignment="4"/>)"),
              "");
    // With the numbers below the layer lands at x 100 + 50 - 40 + 4 = 114 and y 200 + 20 - 4 =
    // 216.
    ATopLevelComponent* layer = Layer();
    layer->OpenComponent();
    // Under the anchor, right edges aligned, padded 4 up and 4 right.
    EXPECT_EQ(layer->getPosition(), juce::Point<int>(100 + 50 - 40 + 4, 200 + 20 - 4));

    // No call to the layer follows: the resize alone has to place it again.
    root.setSize(1602, 800);
    const juce::Rectangle<int> anchor = Find("anchor")->getBounds();
    // If the anchor had not moved, the check below could pass with a layer that never reacted.
    ASSERT_NE(anchor.getX(), 100) << "the anchor is laid out again with its parent";
    // The layer's width is read anew because the resize may change it, whereas the padding stays 4
    // at the new size.
    EXPECT_EQ(layer->getPosition(),
              juce::Point<int>(anchor.getRight() - layer->getWidth() + 4, anchor.getBottom() - 4));
}

TEST_F(TopLevelTest, ReferenceSlotPlacesUntilCloseAndLogsWhatCannotFit)
{
    // Three references are listed and the layer ends up against the last. "low" would have fitted
    // too, at (500, 270), so the expected (100, 170) tells them apart: 170 is the anchor's y of
    // 200 minus the layer's height of 30.
    ASSERT_EQ(Build(R"(<smartcomponent title="top" x="300" y="0" w="50" h="20"/>
                       <smartcomponent title="low" x="500" y="300" w="50" h="20"/>
                       <smartcomponent title="anchor" x="100" y="200" w="50" h="20"/>
                       <toplevel title="layer" x="0" y="0" w="40" h="30" rf-container-ref="top;low;anchor"/>)"),
              "");
    ATopLevelComponent* layer = Layer();
    layer->OpenComponent();
    // No alignment: on top of the reference, left edges aligned.
    EXPECT_EQ(layer->getPosition(), juce::Point<int>(100, 170));

    Brenvik::testing::LogCapture log;
    SignalInfo slot;
    ASSERT_TRUE(layer->GetSlot("SetReferencePosition", slot));
    // any_cast needs the exact stored type and throws on any other, so this line also pins the
    // slot's signature.
    const auto setReference = boost::any_cast<std::function<void(const std::string&)>>(slot.object);
    setReference("low");
    EXPECT_EQ(layer->getPosition(), juce::Point<int>(500, 270));
    // On top of "top" the layer would start at y 0 - 30 = -30, outside the parent. The call must
    // not throw: it logs one message and leaves the layer where "low" had put it.
    setReference("top");
    EXPECT_EQ(layer->getPosition(), juce::Point<int>(500, 270)) << "30 high above y 0 cannot fit";
    ASSERT_EQ(
        log.Matching("Can not set the reference position: Component not well positionned - y:-30.000000")
            .size(),
        1u);

    layer->CloseComponent();
    layer->OpenComponent();
    EXPECT_EQ(layer->getPosition(), juce::Point<int>(100, 170)) << "closing restores the declared reference";
}

// A layer with listed references is placed only inside a parent: taken out
// of it, the slot leaves it where it is rather than centring it on its host.
TEST_F(TopLevelTest, ReferenceSlotMovesNothingOutsideAParent)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="anchor" x="100" y="200" w="50" h="20"/>
                       <toplevel title="layer" x="0" y="0" w="40" h="30" center-on-opening="1"
                                 rf-container-ref="anchor"/>)"),
              "");
    ATopLevelComponent* layer = Layer();
    juce::Component* parent = layer->getParentComponent();
    ASSERT_NE(parent, nullptr);
    // removeChildComponent detaches without deleting, so the layer stays usable here and is handed
    // back to its parent at the end.
    parent->removeChildComponent(layer);
    // A position that neither the anchor, which would give (100, 170), nor centring would produce,
    // so any move shows.
    layer->setTopLeftPosition(7, 9);

    SignalInfo slot;
    ASSERT_TRUE(layer->GetSlot("SetReferencePosition", slot));
    boost::any_cast<std::function<void(const std::string&)>>(slot.object)("anchor");
    EXPECT_EQ(layer->getPosition(), juce::Point<int>(7, 9));
    parent->addChildComponent(layer);
}

// One keyboard layer whose first component is given.
class FirstOfLayer : public IAccessibilityLayersManager, public IAccessibilityLayer
{
public:
    SmartComponent* GetFirstOrLastComponent(bool) override { return first; }
    std::string GetShortcutText(int, const juce::ModifierKeys&) override { return {}; }
    SmartComponent* FindShortcutComponent(const std::string&) override { return nullptr; }
    SmartComponent* GetNextFocusableItem(bool) override { return nullptr; }
    // One object plays both the layer and its manager. The interface wants a non-const pointer
    // from a const method, hence the cast.
    IAccessibilityLayersManager* GetLayersManager() const override { return const_cast<FirstOfLayer*>(this); }

    // Not owned; the test sets it to a component of the view.
    SmartComponent* first = nullptr;
};

TEST_F(TopLevelTest, FocusGoesBackWhereItWasElseToTheFirstOfTheLayer)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keyboard focus needs a window on an X display";
    WrapperLib::InstallX11ErrorHandler();
    ASSERT_EQ(Build(R"(<smartcomponent title="field" x="0" y="0" w="50" h="20"/>
                       <smartcomponent title="first" x="0" y="30" w="50" h="20"/>
                       <textbox title="name" x="0" y="60" w="80" h="20" editable="1"/>
                       <toplevel title="layer" x="0" y="0" w="100" h="100"/>)"),
              "");
    SmartComponent* field = Find("field");
    SmartComponent* first = Find("first");
    ATopLevelComponent* layer = Layer();
    // grabKeyboardFocus gives a component the focus only if it wants it, and only while it is
    // showing in a window, which is why root goes on the desktop below.
    field->setWantsKeyboardFocus(true);
    first->setWantsKeyboardFocus(true);
    FirstOfLayer keyboardLayer;
    keyboardLayer.first = first;
    root.SetAccessibilityLayer(&keyboardLayer);
    root.addToDesktop(0);
    root.setVisible(true);

    field->grabKeyboardFocus();
    ASSERT_TRUE(field->hasKeyboardFocus(false));
    layer->OpenComponent();
    EXPECT_TRUE(layer->hasKeyboardFocus(true));
    EXPECT_EQ(layer->GetPreviousFocus(), field);
    // On this second opening the focus is already inside the layer. Recording it would make
    // closing return the focus to a hidden component, so the earlier field must be kept.
    layer->OpenComponent();
    EXPECT_EQ(layer->GetPreviousFocus(), field) << "the layer's own focus is not worth restoring";
    layer->CloseComponent();
    EXPECT_TRUE(field->hasKeyboardFocus(false));

    // Typed into, a text box's editor has the keys: the box gets them back
    // and typing goes on there.
    auto* name = Find<TextBox>("name");
    ASSERT_NE(name, nullptr);
    name->SetEditMode(true);
    ASSERT_TRUE(name->GetEditor().hasKeyboardFocus(false));
    layer->OpenComponent();
    // The keys were in the editor inside the box, but the layer remembers the box, which resumes
    // editing when it gets the focus back.
    EXPECT_EQ(layer->GetPreviousFocus(), name);
    layer->CloseComponent();
    EXPECT_TRUE(name->GetEditor().hasKeyboardFocus(false)) << "the text box lost the keys";
    EXPECT_TRUE(name->IsInEditMode());

    field->grabKeyboardFocus();
    layer->OpenComponent();
    // The remembered component dies while the layer is open. The layer must drop its pointer, and
    // closing then falls back to the first component of the keyboard layer.
    root.DeleteChild(field);
    EXPECT_EQ(layer->GetPreviousFocus(), nullptr);
    layer->CloseComponent();
    EXPECT_TRUE(first->hasKeyboardFocus(false)) << "the first component of the keyboard layer";

    // keyboardLayer is local to this test and root outlives it, so root must let go of it first.
    root.SetAccessibilityLayer(nullptr);
    root.removeFromDesktop();
}

TEST_F(TopLevelTest, PlainToolkitParentFailsTheLayer)
{
    // Declared before the layer, so it is destroyed after it and the layer can still leave its
    // parent.
    juce::Component plain;
    ATopLevelComponent layer("orphan", ATopLevelComponent::kCenterOnOpening);
    plain.addChildComponent(layer);
    try
    {
        layer.UpdateAfterChildrenLoading();
        FAIL() << "no error";
    }
    catch (const std::exception& error)
    {
        // The text is compared in full, including the position in parentheses, so any rewording of
        // the message fails here.
        EXPECT_STREQ(error.what(), "The parent component of toplevel orphan should be a "
                                   "smartcomponent(src/widgets/ATopLevelComponent:53)");
    }
    layer.OpenComponent();
    EXPECT_FALSE(layer.isVisible()) << "no parent known: opening does nothing";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
