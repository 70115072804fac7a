/*
 * Drives a component's signals and slots as an outside caller would: by name, through GetSignal
 * and GetSlot, which fill a SignalInfo whose type-erased object is cast to the exact function or
 * signal type before use. Small subclasses override hooks of the component and record what reaches
 * them, so a test can follow a slot's argument to the drawable call, JUCE state, emitted signal or
 * log line it causes. The fixture keeps JUCE initialised while a test body runs. A log capture has
 * to exist before the call whose lines it is to see.
 */
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// Keeps what the slots hand to the drawable hooks.
class SignalsWidget : public SmartComponent
{
public:
    explicit SignalsWidget(const std::string& name) : SmartComponent(name) {}
    using SmartComponent::DrawableColour;
    using SmartComponent::RegisterSignalImpl;

    // Kept in call order, with the colour as its ARGB value so that expected entries can be
    // written as integers.
    std::vector<std::pair<DrawableColour, uint32_t>> colours;
    // Both switch hooks share this list under labels of their own, so the order between border and
    // underline calls is checked too.
    std::vector<std::pair<std::string, bool>> switches;
    // Independent of the text drawable's own layout mode: a test that wants wrapped text has to
    // set both.
    bool multiLine = false;

protected:
    // Does not call the base hook, so a colour sent this way is only recorded and reaches no
    // drawable.
    void SetDrawableColour(DrawableColour which, juce::Colour colour) override
    {
        colours.emplace_back(which, colour.getARGB());
    }
    void SetDrawableBorderShown(bool shown) override { switches.emplace_back("border", shown); }
    void SetDrawableUnderlined(bool underlined) override { switches.emplace_back("underline", underlined); }
    bool IsTextMultiLine() const override { return multiLine; }
};

// Claims no name: each question is noted and answered with false, so the lookup goes on as if
// nobody knew the signal or slot.
class Registration : public IRegisterSignalSlotListener
{
public:
    bool onSmartComponentSignalRegistered(SmartComponent*, const std::string& name) override
    {
        asked.push_back("signal " + name);
        return false;
    }
    bool onSmartComponentSlotRegistered(SmartComponent*, const std::string& name) override
    {
        asked.push_back("slot " + name);
        return false;
    }
    std::vector<std::string> asked;
};

// The least an effect needs in order to be added to a component; the tests look only at its active
// flag.
class Effect : public IComponentFX
{
public:
    Effect() : IComponentFX(kLayerAfterBackground) {}
    juce::Rectangle<int> GetBounds() const override { return {}; }

protected:
    void DrawEffect(juce::Graphics&, juce::Rectangle<int>) override {}
};

// Returns the named slot as a callable of signature Sig. An unknown name gives an empty
// std::function, which throws std::bad_function_call when called. A known slot of another
// signature makes the cast throw boost::bad_any_cast, because any_cast converts nothing: Sig must
// match down to the const reference.
template <typename Sig> std::function<Sig> Slot(SmartComponent& component, const std::string& name)
{
    SignalInfo info;
    if (!component.GetSlot(name, info))
        return {};
    return boost::any_cast<std::function<Sig>>(info.object);
}

class SmartComponentSignalsTest : public ::testing::Test
{
protected:
    // JUCE must be initialised before a component is built and stay so until the last one is gone.
    // A fixture member is built before the test body and destroyed after the body's locals.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SmartComponentSignalsTest, BuiltInNamesAreMadeOnRequestWithTheirTags)
{
    SignalsWidget widget("w");
    Registration registration;
    widget.SetRegistrationListener(&registration);
    EXPECT_TRUE(widget.mSignals.empty());
    EXPECT_TRUE(widget.mSlots.empty());

    const std::pair<const char*, SignalType> signals[] = {
        {"ComponentChanged", e_void_string}, {"MouseClick", e_void_int},
        {"MouseUpVoid", e_void_void},        {"IsShown", e_void_int},
        {"TextChanged", e_void_string},      {"NewTooltipMessage", e_void_string}};
    // Asking for the type is enough to create the entry: these six distinct names account for the
    // six entries counted below.
    for (const auto& [name, type] : signals)
        EXPECT_EQ(widget.GetSignalType(name), type) << name;
    const std::pair<const char*, SignalType> slots[] = {
        {"SetImage", e_void_string},
        {"OpenOrCloseVoid", e_void_void},
        {"SetAlpha", e_void_int},
        {"SimulateMouseClick", e_void_void},
        {"SetNotInterceptMouseClickAllowClickOnChildren", e_void_int},
        {"TooltipDisplayOnlyParamName", e_void_int}};
    for (const auto& [name, type] : slots)
        EXPECT_EQ(widget.GetSlotType(name), type) << name;
    // The table answers from then on.
    SignalInfo info;
    // Made by the loop above, so this lookup finds it and adds no seventh entry.
    EXPECT_TRUE(widget.GetSignal("MouseClick", info));
    EXPECT_EQ(widget.mSignals.size(), 6u);
    // Built-in names are resolved without asking the listener, so it has heard nothing yet.
    EXPECT_TRUE(registration.asked.empty());

    // Other names go to the registration listener, then the attribute step.
    Brenvik::testing::LogCapture log({"gui"});
    EXPECT_FALSE(widget.GetSignal("Nope", info));
    // With the listener declining, the name is read as an attribute: Set is dropped and
    // NoSuchThing becomes no-such-thing, which is the name the log line gives.
    EXPECT_FALSE(widget.GetSlot("SetNoSuchThing", info));
    EXPECT_EQ(registration.asked, (std::vector<std::string>{"signal Nope", "slot SetNoSuchThing"}));
    EXPECT_EQ(
        log.Matching("Slot SetNoSuchThing: attribute 'no-such-thing' not found in component 'w'").size(), 1u);
}

TEST_F(SmartComponentSignalsTest, ASecondRegistrationKeepsTheSignalAndItsConnections)
{
    SignalsWidget widget("w");
    SignalInfo first;
    ASSERT_TRUE(widget.GetSignal("MouseClick", first));
    // The entry holds a pointer to the signal, so comparing addresses later shows whether the
    // signal was replaced.
    auto* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(first.object);
    std::vector<int> heard;
    // Connected before the second registration: had that put a new signal in the table, this
    // handler would not hear it.
    signal->connect([&heard](int value) { heard.push_back(value); });

    Brenvik::testing::LogCapture log({"internal"});
    EXPECT_TRUE(widget.RegisterSignalImpl("MouseClick"));
    SignalInfo second;
    ASSERT_TRUE(widget.GetSignal("MouseClick", second));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(int)>*>(second.object), signal);
    (*signal)(1);
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_TRUE(log.Matching("registered for the second time").empty());
}

// Counts the changes its drawables report.
class Repainted : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    // Counts first, then forwards, so the component's own handling of the change still runs.
    void DrawableChanged(IDrawable& drawable) override
    {
        ++changes;
        SmartComponent::DrawableChanged(drawable);
    }
    int changes = 0;
};

TEST_F(SmartComponentSignalsTest, SetAttributeSlotsChangeDrawablesAndRepaintOnChangesOnly)
{
    Repainted widget("r");
    widget.setBounds(0, 0, 20, 10);
    // The argument type follows the attribute behind the name: a colour comes as text, a thickness
    // as a double, a switch as an int. SetAttributeColor takes one more text, the attribute's
    // name.
    EXPECT_EQ(widget.GetSlotType("SetBgColor"), e_void_string);
    EXPECT_EQ(widget.GetSlotType("SetHoverBorderThickness"), e_void_double);
    EXPECT_EQ(widget.GetSlotType("SetTextMultiline"), e_void_int);
    EXPECT_EQ(widget.GetSlotType("SetAttributeColor"), e_void_string_string);

    const auto setBg = Slot<void(const std::string&)>(widget, "SetBgColor");
    setBg("FF102030");
    // Repeats the colour already in place. The count stays at 1, so an equal value is not reported
    // as a change.
    setBg("FF102030");
    EXPECT_EQ(widget.GetBackground().GetColour(), juce::Colour(0xff102030u));
    EXPECT_EQ(widget.changes, 1);

    Slot<void(double)>(widget, "SetHoverBorderThickness")(2.5);
    EXPECT_EQ(widget.GetHoverDrawable().GetBorder().GetThickness(), 2.5f);
    // The hover state has a border of its own: 2.5 went there and the normal border keeps 0.
    EXPECT_EQ(widget.GetBorder().GetThickness(), 0.0f);
    Slot<void(int)>(widget, "SetTextMultiline")(1);
    EXPECT_EQ(widget.GetTextPart().GetLayoutMode(), TextDrawable::kMultiLine);

    // The two-argument slots name the attribute at each call.
    Brenvik::testing::LogCapture log({"gui"});
    const auto setColour = Slot<void(const std::string&, const std::string&)>(widget, "SetAttributeColor");
    setColour("disable-bg-color", "FF00FF00");
    EXPECT_EQ(widget.GetDisableDrawable().GetBackground().GetColour(), juce::Colour(0xff00ff00u));
    // The attribute is known only when the slot is called, so a wrong one is logged then; fetching
    // the slot succeeded.
    setColour("nope", "FF00FF00");
    EXPECT_EQ(log.Matching("Slot SetAttributeColor: attribute 'nope' not found in component r").size(), 1u);
    Slot<void(const std::string&, int)>(widget, "SetAttributeInt")("border", 1);
    EXPECT_TRUE(widget.GetBorderEnabled());
}

TEST_F(SmartComponentSignalsTest, EffectSlotsFollowTheEffectCount)
{
    SignalsWidget widget("w");
    for (int i = 0; i < 3; ++i)
        widget.AddComponentFX(std::make_unique<Effect>());
    SignalInfo info;
    // The number in the name counts from 1, so three effects give 1 to 3 and neither 0 nor 4. It
    // must be written plainly: 01 is refused although it would read as 1.
    for (const char* name : {"ActivateComponentFX_1", "ActivateComponentFX_3"})
        EXPECT_TRUE(widget.GetSlot(name, info)) << name;
    for (const char* name : {"ActivateComponentFX_0", "ActivateComponentFX_4", "ActivateComponentFX_01"})
        EXPECT_FALSE(widget.GetSlot(name, info)) << name;

    // Number 3 is the element at index 2.
    const auto activate = Slot<void(int)>(widget, "ActivateComponentFX_3");
    activate(0);
    EXPECT_FALSE(widget.GetComponentFX()[2]->IsActive());
    // The argument need not be 1 to switch the effect on.
    activate(2);
    EXPECT_TRUE(widget.GetComponentFX()[2]->IsActive());
    // After the list shrank the slot only repaints.
    widget.GetComponentFX().clear();
    // Index 2 was valid when the slot was fetched, so the list's size has to be checked at each
    // call, not just at lookup.
    EXPECT_NO_THROW(activate(1));
}

TEST_F(SmartComponentSignalsTest, ColourTextsAndSwitches)
{
    struct Case
    {
        const char* text;
        uint32_t argb;
    };
    // The text is read as a hexadecimal ARGB value, after optional blanks and 0x. Missing leading
    // digits count as zero, so 00FF00 becomes 0x0000FF00, a green with alpha 0, and 12abc becomes
    // 0x00012ABC. Text without a number, or with one too large, gives 0x00FFFFFF.
    const Case cases[] = {{"FF00FF00", 0xFF00FF00u},
                          {"00FF00", 0x0000FF00u},
                          {"zz", 0x00FFFFFFu},
                          {"  0x80ff0000", 0x80FF0000u},
                          {"12abc", 0x00012ABCu},
                          {"", 0x00FFFFFFu},
                          {"123456789012345678901234567890", 0x00FFFFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(SmartComponent::ColourFromText(c.text).getARGB(), c.argb) << c.text;

    SignalsWidget widget("w");
    Slot<void(const std::string&)>(widget, "SetTextColor")("FF00FF00");
    // Text that is no colour is not dropped: the hook gets the fallback 0x00FFFFFF.
    Slot<void(const std::string&)>(widget, "SetBorderColor")("zz");
    Slot<void(int)>(widget, "DisplayBorder")(0);
    Slot<void(int)>(widget, "SetUnderlined")(3);
    using Colour = std::pair<SignalsWidget::DrawableColour, uint32_t>;
    EXPECT_EQ(widget.colours, (std::vector<Colour>{{SignalsWidget::DrawableColour::Text, 0xFF00FF00u},
                                                   {SignalsWidget::DrawableColour::Border, 0x00FFFFFFu}}));
    EXPECT_EQ(widget.switches,
              (std::vector<std::pair<std::string, bool>>{{"border", false}, {"underline", true}}));
}

TEST_F(SmartComponentSignalsTest, VisibilityEnablementOpacityAndClickSlots)
{
    SignalsWidget widget("w");
    widget.setVisible(true);
    // The two slots read one number in opposite ways: 0 hides through OpenOrClose and shows
    // through CloseOrOpen.
    Slot<void(int)>(widget, "OpenOrClose")(0);
    EXPECT_FALSE(widget.isVisible());
    Slot<void(int)>(widget, "CloseOrOpen")(0);
    EXPECT_TRUE(widget.isVisible());
    const auto toggle = Slot<void()>(widget, "OpenOrCloseVoid");
    // Takes no argument and flips the current visibility, so two calls restore it.
    toggle();
    EXPECT_FALSE(widget.isVisible());
    toggle();
    EXPECT_TRUE(widget.isVisible());

    Slot<void(int)>(widget, "SetDisabled")(0);
    EXPECT_TRUE(widget.isEnabled());
    // Negative values count as off, not as non-zero and therefore on.
    Slot<void(int)>(widget, "SetEnabled")(-2);
    EXPECT_FALSE(widget.isEnabled());

    const auto alpha = Slot<void(int)>(widget, "SetAlpha");
    // Opacity is a whole number from 0 to 255, limited at both ends: 128 gives about 0.502, 300
    // gives 1 and -5 gives 0.
    const std::pair<int, float> opacities[] = {{128, 128.0f / 255.0f}, {300, 1.0f}, {-5, 0.0f}};
    for (const auto& [value, expected] : opacities)
    {
        alpha(value);
        EXPECT_FLOAT_EQ(widget.getAlpha(), expected) << value;
    }

    struct Case
    {
        const char* slot;
        int value;
        bool self;
        bool children;
    };
    // The flags say whether the component itself and its children take clicks. With -1, both
    // AllowClickOnChildren slots switch off the component alone, while SetInterceptMouseClick
    // switches off the children as well.
    const Case cases[] = {{"SetNotInterceptMouseClickAllowClickOnChildren", -1, false, true},
                          {"SetNotInterceptMouseClickAllowClickOnChildren", 0, true, true},
                          {"SetInterceptMouseClickAllowClickOnChildren", -1, false, true},
                          {"SetInterceptMouseClick", -1, false, false},
                          {"SetInterceptMouseClick", 1, true, true}};
    for (const Case& c : cases)
    {
        // A new component for each case starts with both flags on, JUCE's default, so no case
        // inherits the flags of the one before.
        SignalsWidget target("t");
        Slot<void(int)>(target, c.slot)(c.value);
        bool self = false;
        bool children = false;
        target.getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, c.self) << c.slot << c.value;
        EXPECT_EQ(children, c.children) << c.slot << c.value;
    }
}

TEST_F(SmartComponentSignalsTest, TextSignalsAndFitting)
{
    SignalsWidget parent("parent");
    parent.setBounds(0, 0, 200, 100);
    auto* widget = new SignalsWidget("w");
    widget->setBounds(10, 10, 50, 20);
    parent.addAndMakeVisible(widget);
    // From here the parent's record owns the widget, so the test does not delete it.
    parent.RegisterChild(widget);
    std::vector<std::string> emitted;
    SignalInfo info;
    ASSERT_TRUE(widget->GetSignal("TextChanged", info));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
        ->connect([&](const std::string& text) { emitted.push_back(text); });
    ASSERT_TRUE(widget->GetSignal("TextChangedVoid", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)
        ->connect([&] { emitted.push_back("void"); });

    // Fits the width and not the height, with 3 pixels of padding on either side.
    widget->SetFitToText(true, false, 3);
    // Only ASCII letters change case: the bytes c3 a9, a small e with an acute accent in UTF-8,
    // pass through untouched.
    Slot<void(const std::string&)>(*widget, "SetTextUpperCase")("ab\xc3\xa9");
    EXPECT_EQ(widget->GetText(), "AB\xc3\xa9");
    // One change emits both signals, the one with the text first.
    EXPECT_EQ(emitted, (std::vector<std::string>{"AB\xc3\xa9", "void"}));
    const juce::Font font(14.0f);
    // The text is measured with a space on each side and rounded up to a whole pixel; the 6 is the
    // padding of 3, twice. The font height of 14 has to agree with the component's own for this to
    // match.
    const int expected =
        static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(" AB\xc3\xa9 ")))) + 6;
    EXPECT_EQ(widget->getWidth(), expected);
    // The parent keeps the fitted width through a relayout.
    parent.setSize(200, 100);
    // The size set above is the one the parent already had, for which JUCE reports no resize, so
    // the relayout is called directly. It would bring back the recorded width of 50 had the fitted
    // one not been saved.
    parent.UpdateChildrenBounds();
    EXPECT_EQ(widget->getWidth(), expected);

    // The same text again: nothing.
    widget->setSize(5, 20);
    // The width was just set to 5, so a needless second fit would show.
    widget->SetText("AB\xc3\xa9");
    EXPECT_EQ(emitted.size(), 2u);
    EXPECT_EQ(widget->getWidth(), 5);

    // An empty text still takes the two spaces and the padding.
    widget->SetText("");
    EXPECT_EQ(widget->getWidth(), static_cast<int>(std::ceil(font.getStringWidthFloat("  "))) + 6);

    // Multi-line text fits the height instead, its long lines wrapped at the
    // width: here one word a line.
    widget->GetTextPart().SetLayoutMode(TextDrawable::kMultiLine);
    widget->multiLine = true;
    widget->SetFitToText(false, true, 1);
    // Less the padding of 1 on each side this still leaves room for cc, but not for two words.
    widget->setSize(static_cast<int>(font.getStringWidthFloat("cc")) + 4, 20);
    // Guards the premise: if aa bb fitted on one line, the line count below would be wrong.
    ASSERT_LT(widget->getWidth(), font.getStringWidthFloat("aa bb"));
    widget->SetText("aa bb\ncc");
    // Three lines, aa, bb and cc, then 1 pixel of padding above and below.
    EXPECT_EQ(widget->getHeight(), static_cast<int>(std::ceil(3.0f * font.getHeight())) + 2);
}

TEST_F(SmartComponentSignalsTest, ImageSlotsKeepKeysThatCannotBeResolved)
{
    Brenvik::testing::LogCapture log({"gui"});
    SignalsWidget widget("w");
    Slot<void(const std::string&)>(widget, "SetBackgroundImage")("NO_IMAGE");
    Slot<void(const std::string&)>(widget, "SetBackgroundImageHover")("NO_IMAGE");
    // A path the image folders do not hold changes neither key.
    Slot<void(const std::string&)>(widget, "SetBackgroundAndHoverImages")("missing.png");
    EXPECT_EQ(widget.GetImagePath(), "NO_IMAGE");
    widget.SetSimulatedHover(true);
    // The hover key is reported while the widget is hovered, which shows that the failed path left
    // that key in place.
    EXPECT_EQ(widget.GetCurrentBackgroundImageKey(), "bg-image-hover");
    // An empty path removes both.
    Slot<void(const std::string&)>(widget, "SetBackgroundAndHoverImages")("");
    EXPECT_EQ(widget.GetImagePath(), "");
    // Still hovered, but without a hover image the choice falls back to the plain key.
    EXPECT_EQ(widget.GetCurrentBackgroundImageKey(), "bg-image");
}

// What a slot throws stays in the slot: its emitter may be a toolkit
// callback.
class Throwing : public SignalsWidget
{
public:
    Throwing() : SignalsWidget("throwing") {}

protected:
    void SetDrawableText(std::string_view) override { throw std::runtime_error("no text part"); }
};

TEST_F(SmartComponentSignalsTest, SlotsLogWhatTheyThrow)
{
    Throwing widget;
    Brenvik::testing::LogCapture log({"gui"});
    EXPECT_NO_THROW(Slot<void(const std::string&)>(widget, "SetText")("x"));
    // The line carries the slot's name in brackets, then the exception's text.
    EXPECT_EQ(log.Matching("[SetText] no text part").size(), 1u);
}

TEST_F(SmartComponentSignalsTest, SetNamesBecomeAttributeNames)
{
    // A capital that starts a word gets a dash before it, and all letters become small. A run of
    // capitals is one word, except that its last one starts the next word if a small letter
    // follows: URLText gives url-text, AB gives ab. A name that lacks the exact prefix Set, or has
    // nothing after it, gives an empty text.
    const std::pair<const char*, const char*> cases[] = {{"SetBgColor", "bg-color"},
                                                         {"SetURLText", "url-text"},
                                                         {"SetX", "x"},
                                                         {"SetW", "w"},
                                                         {"SetHoverBGColor", "hover-bg-color"},
                                                         {"Set2Knobs", "2-knobs"},
                                                         {"Set", ""},
                                                         {"Se", ""},
                                                         {"setBgColor", ""},
                                                         {"SetAB", "ab"}};
    for (const auto& [slot, attribute] : cases)
        EXPECT_EQ(SmartComponent::SlotNameToAttributeName(slot), attribute) << slot;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
