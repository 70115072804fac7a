/*
 * Exercises how a SmartComponent takes its settings from a view element, how the same settings are
 * read and written by name through AttributesMap, and what CopyDrawable carries over. The fixture
 * tests go through Read, which builds a new parent and a new widget, runs InitFromXML on a small
 * fragment and hands back the error text, empty on success. The shared object outlives the single
 * Read, so a style or the hosted flag stored in it before a Read acts on the ones after it. The
 * drawable copies are tested without the fixture, on drawables built in place.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableImage.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableLine.h"
#include "jucebrenviklib/src/toolkit/graphics/FilledDrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/Gradient.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;

// A widget whose settings the tests read, and whose text part may be
// multi-line; "drawable" elements under "graphics" become fills.
class XmlWidget : public SmartComponent
{
public:
    using SmartComponent::GetStateColour;
    using SmartComponent::mAlignSelf;
    using SmartComponent::mBgImageMarginX;
    using SmartComponent::mCheckBounds;
    using SmartComponent::mExcludedRegion;
    using SmartComponent::mFitHeightToText;
    using SmartComponent::mFitWidthToText;
    using SmartComponent::mFlex;
    using SmartComponent::mFlexMarginLeft;
    using SmartComponent::mForceScaleResize;
    using SmartComponent::mNoAlphaHitTest;
    using SmartComponent::mNoise;
    using SmartComponent::mPaintBoundsRect;
    using SmartComponent::mTooltipDelayMs;
    using SmartComponent::mTooltipOffsetY;
    using SmartComponent::mTooltipOnLeft;
    using SmartComponent::SmartComponent;
    using SmartComponent::StateColour;

    // Answers from a plain field, which Read fills before InitFromXML runs; text fitting depends
    // on this answer while the attributes are being read.
    bool IsTextMultiLine() const override { return multiLine; }
    // Records the call instead of doing work, so a test can check that a clean read ends in one
    // call and which style node was passed. The style pointer is borrowed from the fragment that
    // declares it.
    void PostInitFromXML(const XmlNode*, const XmlNode* style, SShared&) override
    {
        postInitCalls++;
        postInitStyle = style;
    }
    std::unique_ptr<IDrawable> CreateGraphicsDrawable(std::string_view kind,
                                                      const std::string& title) override
    {
        // Null tells the caller to leave the element out without an error. The graphics test
        // relies on this with a "line" element, whereas a "circle" already fails as an unknown
        // type.
        if (kind != "drawable")
            return nullptr;
        auto drawable = std::make_unique<FilledDrawable>();
        drawable->SetName(title);
        return drawable;
    }

    bool multiLine = false;
    int postInitCalls = 0;
    const XmlNode* postInitStyle = nullptr;
};

// Differs from a plain SmartComponent in one answer, which is enough to make a child read its flex
// attributes. Under the plain parent, flex="3" leaves mFlex at -1.
class FlexParent : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    bool IsFlexContainer() const override { return true; }
};

// The message without the "(source:line)" that follows it.
std::string MessageOf(const std::string& error)
{
    // Searching from the end keeps a parenthesis inside the message itself: "a (b)(file:12)"
    // becomes "a (b)". With no parenthesis rfind gives npos, and the text comes back whole, so an
    // empty error stays empty.
    return error.substr(0, error.rfind('('));
}

// The entry's getter is given the widget to read, because the map belongs to no single widget; two
// XmlWidget objects return the same map.
AttributeValue GetByName(const SmartComponent& widget, std::string_view name)
{
    return widget.GetAttributesMap().GetEntry(name).getter(widget);
}

void SetByName(SmartComponent& widget, std::string_view name, const AttributeValue& value)
{
    widget.GetAttributesMap().GetEntry(name).setter(widget, value);
}

// The members are destroyed in reverse order: first the widget, then its parent, the fragment with
// its nodes, the shared object, and JUCE at the very end. Keep that order when adding members, for
// JUCE components need the running GUI part of the library.
class SmartComponentXmlTest : public ::testing::Test
{
protected:
    // A 200 x 100 parent (a flex container when asked) holding "w", which
    // reads <w x="0" y="0" w="100" h="50" attributes>children</w>.
    std::string Read(const std::string& attributes, const std::string& children = "", bool flexParent = false)
    {
        // On a second Read this destroys the old parent while the old widget is still its child. A
        // JUCE component detaches its children without deleting them, so the old widget is freed
        // just once, by the assignment further down.
        parent =
            flexParent ? std::make_unique<FlexParent>("parent") : std::make_unique<SmartComponent>("parent");
        // These sizes give the expected numbers of the tests: with PW as 200, "PW/4" is 50,
        // "PW/50" is 4 and "PW-199" is 1.
        parent->setBounds(0, 0, 200, 100);
        widget = std::make_unique<XmlWidget>("w");
        widget->multiLine = multiLine;
        // The widget needs its parent before the attributes are read, since PW and the flex
        // settings are taken from it.
        parent->addChildComponent(widget.get());
        // The attributes are pasted into the start tag as they are, so a quote inside a value has
        // to be written as &quot; by the caller. The old fragment is replaced after the old widget
        // has gone.
        fragment = std::make_unique<Fragment>("<w x=\"0\" y=\"0\" w=\"100\" h=\"50\" " + attributes + ">" +
                                              children + "</w>");
        return ErrorOf([&] { SmartComponent::InitFromXML(fragment->Node("w"), widget.get(), shared); });
    }

    // Declared first, so JUCE is up before the other members are made and shut down after they are
    // gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    // Kept across the Reads of one test and new for the next test.
    SShared shared;
    // Copied into the new widget by each Read; set it before calling Read, not on the widget
    // afterwards.
    bool multiLine = false;
    std::unique_ptr<Fragment> fragment;
    std::unique_ptr<SmartComponent> parent;
    std::unique_ptr<XmlWidget> widget;
};

// Runs a table of attribute strings, each on a widget of its own, so no widget setting carries
// over from one row to the next.
TEST_F(SmartComponentXmlTest, AttributesReachTheWidget)
{
    struct Case
    {
        const char* attributes;
        std::function<void(const XmlWidget&)> check;
    };
    // Regions are stored as fractions of the 100 x 50 widget. "THIS_W-10" is 90 pixels, thus 0.9.
    // Extending the painting by 5 on the left and right starts it at -5/100 = -0.05 and makes it
    // 110/100 = 1.1 wide.
    const Case cases[] = {
        {"excluded-region=\"c,c,10,20\"",
         [](const XmlWidget& w)
         {
             // "c" centres the region: (100 - 10) / 2 = 45 pixels, or 0.45 of the width, and (50 -
             // 20) / 2 = 15 pixels, or 0.3 of the height. The size 10 x 20 becomes 0.1 and 0.4.
             EXPECT_FLOAT_EQ(w.mExcludedRegion.getX(), 0.45f);
             EXPECT_FLOAT_EQ(w.mExcludedRegion.getY(), 0.3f);
             EXPECT_FLOAT_EQ(w.mExcludedRegion.getWidth(), 0.1f);
             EXPECT_FLOAT_EQ(w.mExcludedRegion.getHeight(), 0.4f);
         }},
        {"excluded-region=\"THIS_W-10,0,10,THIS_H\"",
         [](const XmlWidget& w) { EXPECT_FLOAT_EQ(w.mExcludedRegion.getX(), 0.9f); }},
        {"extend-painting-bounds-by=\"5,0,5,0\"", [](const XmlWidget& w)
         { EXPECT_EQ(w.mPaintBoundsRect, juce::Rectangle<double>(-0.05, 0.0, 1.1, 1.0)); }},
        {"popup-position=\"10,-4\"",
         [](const XmlWidget& w) { EXPECT_EQ(w.GetPopupPosition(), juce::Point<int>(10, -4)); }},
        {"popup-position=\"+3,0\"",
         [](const XmlWidget& w) { EXPECT_EQ(w.GetPopupPosition(), juce::Point<int>(3, 0)); }},
        {"is-resizing=\"0\"", [](const XmlWidget& w) { EXPECT_EQ(w.GetPositionMode(), kPositionFixed); }},
        {"using-scale=\"1\"", [](const XmlWidget& w) { EXPECT_EQ(w.GetPositionMode(), kPositionScaled); }},
        {"is-resizing=\"2\" using-desktop-scale=\"true\"",
         [](const XmlWidget& w) { EXPECT_EQ(w.GetPositionMode(), kPositionDesktopScaled); }},
        {"using-scale=\"0\"", [](const XmlWidget& w) { EXPECT_EQ(w.GetPositionMode(), kPositionFixed); }},
        {"", [](const XmlWidget& w) { EXPECT_EQ(w.GetPositionMode(), kPositionRelative); }},
        {"check-bounds=\"false\" alpha-hit-test=\"0\"",
         [](const XmlWidget& w)
         {
             EXPECT_FALSE(w.mCheckBounds);
             // The member holds the opposite of the attribute: alpha-hit-test="0" sets it to true.
             EXPECT_TRUE(w.mNoAlphaHitTest);
         }},
        {"tooltip=\"Cutoff\" tooltip-offset-y=\"PW/4\" tooltip-on-left=\"1\"",
         [](const XmlWidget& w)
         {
             EXPECT_EQ(w.GetTooltipText(), "Cutoff");
             // The offset is an expression on the parent's width: 200 / 4 = 50.
             EXPECT_EQ(w.mTooltipOffsetY, 50);
             EXPECT_TRUE(w.mTooltipOnLeft);
             // The element sets no delay, so this is the value the widget starts with.
             EXPECT_EQ(w.mTooltipDelayMs, 350);
         }},
        {"bg-image=\"NO_IMAGE\"",
         [](const XmlWidget& w) { EXPECT_EQ(w.GetImagePath("bg-image-hover"), SmartComponent::kNoImage); }},
        // A margin as wide as the widget is ignored.
        {"bg-image-margin-x=\"100\"", [](const XmlWidget& w) { EXPECT_EQ(w.mBgImageMarginX, 0.0f); }},
        {"bg-image-margin-x=\"99.5\"", [](const XmlWidget& w) { EXPECT_EQ(w.mBgImageMarginX, 99.5f); }},
        {"hover-color=\"FF00FF00\"",
         [](const XmlWidget& w)
         {
             EXPECT_EQ(w.GetStateColour(XmlWidget::StateColour::HoverFill), juce::Colour(0xFF00FF00u));
             // A hover fill makes the widget repaint when the mouse enters or leaves; the disabled
             // fill in the next case must not do so.
             EXPECT_TRUE(w.RepaintsOnMouseActivity());
         }},
        {"bg-disable-color=\"FF112233\"",
         [](const XmlWidget& w)
         {
             EXPECT_EQ(w.GetStateColour(XmlWidget::StateColour::DisabledFill), juce::Colour(0xFF112233u));
             EXPECT_FALSE(w.RepaintsOnMouseActivity());
         }},
        {"disable=\"true\" hide=\"PW-199\" url=\"https://example.org\"",
         [](const XmlWidget& w)
         {
             EXPECT_FALSE(w.isEnabled());
             // "PW-199" gives 1, which counts as true: the flag is evaluated as an expression and
             // not just compared with words.
             EXPECT_FALSE(w.GetRequestedVisible());
             EXPECT_EQ(w.GetUrl(), "https://example.org");
         }},
        // A link to anything but a plain web address makes no link.
        {"url=\"file:///etc/passwd\"", [](const XmlWidget& w) { EXPECT_EQ(w.GetUrl(), ""); }},
        {"url=\"https://example.org/&quot;;xterm\"", [](const XmlWidget& w) { EXPECT_EQ(w.GetUrl(), ""); }},
        {"rotate=\"90\"", [](const XmlWidget& w) { EXPECT_TRUE(w.isTransformed()); }},
        {"intercept-mouse=\"0\" allow-click-on-children=\"1\"",
         [](const XmlWidget& w)
         {
             // Both start as the opposite of what is expected, so a call that left them untouched
             // would fail the checks.
             bool self = true, children = false;
             w.getInterceptsMouseClicks(self, children);
             EXPECT_FALSE(self);
             EXPECT_TRUE(children);
         }},
        // Only read by the children of a flex container.
        {"flex=\"3\"", [](const XmlWidget& w) { EXPECT_EQ(w.mFlex, -1); }},
        {"fit-height-to-text=\"1\"",
         [](const XmlWidget& w)
         {
             EXPECT_TRUE(w.mFitHeightToText);
             EXPECT_FALSE(w.mFitWidthToText);
             // The flag is stored, but this widget's text is not multi-line and the height stays
             // at the 50 of the element. TextFittingFollowsTheTextLayout covers the case where the
             // height does change.
             EXPECT_EQ(w.getHeight(), 50);
         }},
        {"bg-noise=\"1\" bg-noise-texture=\"noise.png\"", [](const XmlWidget& w) { EXPECT_TRUE(w.mNoise); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The fatal form ends the test at the first failed read, for the check would otherwise
        // look at a half-configured widget.
        ASSERT_EQ(Read(c.attributes), "");
        c.check(*widget);
        // The widget is new in each round, so the count is one and does not grow along the table.
        EXPECT_EQ(widget->postInitCalls, 1);
    }
}

// Each row pairs attributes with a part of the error they must give. The first row has two errors
// and expects the one about the style, which shows that the style is looked up before the delay is
// parsed. For the popup position, "10," has two parts with an empty one and fails as a number,
// while "10" and "10,,4" have the wrong number of parts and fail on the form.
TEST_F(SmartComponentXmlTest, BadAttributesGiveTheirErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"predefined-style=\"nope\" tooltip-delay-ms=\"x(\"", "Style nope not existing"},
        {"bg-image=\"\"", "Can't find background image  for component w"},
        {"bg-image=\"missing.png\"", "Can't find background image missing.png for component w"},
        {"hover-bg-image=\"missing.png\" bg-image-hover=\"NO_IMAGE\"",
         "Can't find background image hover missing.png for component w"},
        {"excluded-region=\"1,2,3\"",
         "Excluded region must explicit x, y, w & h coordinates for component w"},
        {"extend-painting-bounds-by=\"1,2\"",
         "Extended painting bounds must explicit l, t, r & b offsets for component w"},
        {"using-scale=\"1\" using-desktop-scale=\"1\"",
         "w: Can't use both 'using-scale' and 'using-desktop-scale'"},
        {"clip-children=\"1\" excluded-region=\"0,0,1,1\"",
         "w: excluded-region and clip-children are incompatible"},
        {"popup-position=\"10,4.5\"", "x and y position for popup must be integers for component w"},
        {"popup-position=\"10,99999999999\"", "x and y position for popup must be integers for component w"},
        {"popup-position=\"10,\"", "x and y position for popup must be integers for component w"},
        {"popup-position=\"10\"", "Poupup position must be defined as a string \"x,y\" for component w"},
        {"popup-position=\"10,,4\"", "Poupup position must be defined as a string \"x,y\" for component w"},
        {"fit-height-to-text=\"1\" fit-width-to-text=\"true\"",
         "w: fit-height-to-text and fit-width-to-text are incompatible"},
        {"bg-noise=\"1\"", "Attribute (bg-noise-texture) required not defined"},
        {"tooltip-container=\"main\"", "The tooltip container main has not been found."},
        {"tooltip-delay-ms=\"3000000000\"", "too big"},
        {"check-bounds=\"yes\"", "check-bounds"},
    };
    for (const auto& [attributes, message] : cases)
    {
        SCOPED_TRACE(attributes);
        // A search is used because the error also carries its source position. The second Read
        // runs only when the check fails, to print the full text.
        EXPECT_NE(Read(attributes).find(message), std::string::npos) << Read(attributes);
    }
}

// The style fills in what the element omits, and the element wins where both set a value.
TEST_F(SmartComponentXmlTest, StyleAnswersForTheElement)
{
    Fragment styles("<s tooltip=\"From style\" hover-color=\"FF0000FF\"><lookandfeel>"
                    "<constants name=\"popupmenu-item-height\" value=\"28\"/></lookandfeel></s>");
    // The table refers to a node owned by the local fragment, so that fragment has to stay alive
    // for the Read below.
    shared.mPredefinedStyles["knob"] = styles.Node("s");
    ASSERT_EQ(Read("predefined-style=\"knob\" hover-color=\"FFFF0000\""), "");
    EXPECT_EQ(widget->GetTooltipText(), "From style");
    // Red comes from the element; the style's blue must not replace it.
    EXPECT_EQ(widget->GetStateColour(XmlWidget::StateColour::HoverFill), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(widget->postInitStyle, styles.Node("s"));
    // The style's look and feel element gives the widget its own look.
    const auto* look = dynamic_cast<BaseLookAndFeel*>(&widget->getLookAndFeel());
    // Fatal, because the pointer is used right below.
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetName(), "w");
    EXPECT_EQ(look->GetConstant("popupmenu-item-height"), 28.0f);
}

// With a flex container as parent the item settings are read, and they are written together or not
// at all.
TEST_F(SmartComponentXmlTest, FlexChildrenReadTheirItemSettings)
{
    ASSERT_EQ(Read("flex=\"PW/50\" flex-margin-left=\"2\" align-self=\"center\" force-scale-resize=\"0\"", "",
                   true),
              "");
    // 200 / 50 = 4, which also shows that the value may be an expression.
    EXPECT_EQ(widget->mFlex, 4);
    EXPECT_EQ(widget->mFlexMarginLeft, 2);
    EXPECT_EQ(widget->mAlignSelf, juce::FlexItem::AlignSelf::center);
    EXPECT_FALSE(widget->mForceScaleResize);

    // The names must match exactly: an unknown word fails, and so does "Stretch" with a capital
    // letter.
    EXPECT_EQ(MessageOf(Read("align-self=\"middle\"", "", true)), "middle: 'middle' doesn't exist.");
    EXPECT_EQ(MessageOf(Read("align-self=\"Stretch\"", "", true)), "Stretch: 'Stretch' doesn't exist.");
    // Nothing is written when one setting fails.
    EXPECT_EQ(Read("flex=\"2\" align-self=\"middle\"", "", true).empty(), false);
    // The value 2 was valid, yet the widget still has its starting -1, because align-self failed
    // in the same read.
    EXPECT_EQ(widget->mFlex, -1);
}

TEST_F(SmartComponentXmlTest, TextFittingFollowsTheTextLayout)
{
    multiLine = true;
    // Width fitting is refused for multi-line text; height fitting is accepted and replaces the
    // element's height of 50.
    EXPECT_EQ(MessageOf(Read("fit-width-to-text=\"1\"")),
              "w: fit-width-to-text and text-multiline are incompatible");
    ASSERT_EQ(Read("fit-height-to-text=\"1\" padding-for-fit-to-text=\"3\""), "");
    // The empty text is one line of the font, plus the padding above and below.
    EXPECT_EQ(widget->getHeight(), static_cast<int>(std::ceil(juce::Font(14.0f).getHeight())) + 6);
}

TEST_F(SmartComponentXmlTest, HostedEditorHidesAndDisables)
{
    const char* attributes = "hide-if-hosted=\"1\" disable-if-hosted=\"true\"";
    // The first pass shows that the attributes alone change nothing. The same attributes are then
    // read into a new widget with the hosted flag set.
    ASSERT_EQ(Read(attributes), "");
    EXPECT_TRUE(widget->GetRequestedVisible());
    EXPECT_TRUE(widget->isEnabled());
    shared.mHosted = true;
    ASSERT_EQ(Read(attributes), "");
    EXPECT_FALSE(widget->GetRequestedVisible());
    EXPECT_FALSE(widget->isEnabled());
}

TEST_F(SmartComponentXmlTest, GraphicsChildrenBecomeExtraDrawables)
{
    // The drawable sets no y, w or h: it starts at the top and takes what is left of the widget,
    // so x = 100 / 2 = 50 leaves a width of 50 and the full height of 50.
    ASSERT_EQ(Read("", "<graphics><drawable title=\"bar\" color=\"FF00FF00\" x=\"PW/2\"/>"
                       "<line title=\"later\"/></graphics>"),
              "");
    // A kind the widget cannot make is left out.
    ASSERT_EQ(widget->GetExtraDrawables().size(), 1u);
    // Borrowed from the widget, so it must not be used after the next Read, which replaces that
    // widget.
    const IDrawable& bar = *widget->GetExtraDrawables()[0];
    EXPECT_EQ(bar.GetName(), "bar");
    // A cast to a reference throws when the type is wrong, which fails the test instead of reading
    // through a null pointer.
    EXPECT_EQ(dynamic_cast<const FilledDrawable&>(bar).GetColour(), juce::Colour(0xFF00FF00u));
    // Placed relative to the widget: PW is its width there.
    EXPECT_EQ(bar.GetBounds(), juce::Rectangle<float>(50.0f, 0.0f, 50.0f, 50.0f));

    EXPECT_EQ(MessageOf(Read("", "<graphics><circle title=\"c1\"/></graphics>")),
              "Unknown drawable type : circle for drawable c1");
    // The title is never taken from the style.
    Fragment styles("<s title=\"styled\"/>");
    // The style does have a title, and the read must still complain that the title is missing.
    shared.mPredefinedStyles["st"] = styles.Node("s");
    EXPECT_NE(Read("", "<graphics><drawable predefined-style=\"st\"/></graphics>")
                  .find("Attribute (title) required not defined"),
              std::string::npos);
}

// Checks the exact type of each copy before casting to it, then the values it carries, and ends
// with a kind that cannot be copied.
TEST(CopyDrawableTest, CopiesEachKindWithItsSettingsAndOnlyThose)
{
    EXPECT_EQ(CopyDrawable(nullptr), nullptr);

    // A composite keeps what it set and leaves unset what it did not.
    ADrawable composite("box");
    composite.SetBackgroundColour(juce::Colour(0xFF102030u));
    composite.SetText("label");
    composite.SetCornerSize(4.0f);
    composite.SetBounds({1.0f, 2.0f, 30.0f, 40.0f});
    const std::unique_ptr<IDrawable> copy = CopyDrawable(&composite);
    // The named reference gives typeid the object's dynamic type without a call inside the typeid
    // operand.
    const IDrawable& copyRef = *copy;
    ASSERT_EQ(typeid(copyRef), typeid(ADrawable));
    const auto& box = static_cast<const ADrawable&>(*copy);
    EXPECT_EQ(box.GetName(), "box");
    EXPECT_EQ(box.GetBackground().GetColour(), juce::Colour(0xFF102030u));
    EXPECT_EQ(box.GetText(), "label");
    EXPECT_EQ(box.GetCornerSize(), 4.0f);
    EXPECT_EQ(box.GetBounds(), juce::Rectangle<float>(1.0f, 2.0f, 30.0f, 40.0f));
    // An empty own colour shows that the copy did not turn an inherited or default value into one
    // it set itself.
    EXPECT_FALSE(box.GetBorder().GetOwnColour().has_value());

    // The copy is its own: it follows neither its source nor its parent.
    ADrawable parent("parent");
    parent.SetTextColour(juce::Colours::red);
    ADrawable child("child");
    child.SetParent(&parent);
    const std::unique_ptr<IDrawable> orphan = CopyDrawable(&child);
    EXPECT_EQ(orphan->GetParent(), nullptr);
    // The child showed red through its parent only. The copy has no parent, so red must not have
    // been stored in it.
    EXPECT_NE(static_cast<const ADrawable&>(*orphan).GetTextColour(), juce::Colours::red);
    composite.SetText("changed");
    EXPECT_EQ(box.GetText(), "label");

    DrawableImage image("picture");
    image.SetImagePath("folder/picture.png");
    image.SetBackgroundColour(juce::Colours::blue);
    const std::unique_ptr<IDrawable> imageCopy = CopyDrawable(&image);
    const IDrawable& imageCopyRef = *imageCopy;
    ASSERT_EQ(typeid(imageCopyRef), typeid(DrawableImage));
    EXPECT_EQ(static_cast<const DrawableImage&>(*imageCopy).GetImagePath(), "folder/picture.png");
    EXPECT_EQ(static_cast<const DrawableImage&>(*imageCopy).GetBackground().GetColour(), juce::Colours::blue);

    DrawableLine line("rule");
    line.SetLine({0.0f, 0.5f, 1.0f, 0.25f});
    line.SetColour(juce::Colours::green);
    const std::unique_ptr<IDrawable> lineCopy = CopyDrawable(&line);
    const IDrawable& lineCopyRef = *lineCopy;
    ASSERT_EQ(typeid(lineCopyRef), typeid(DrawableLine));
    EXPECT_EQ(static_cast<const DrawableLine&>(*lineCopy).GetLine(),
              (DrawableLine::Line{0.0f, 0.5f, 1.0f, 0.25f}));
    EXPECT_EQ(static_cast<const DrawableLine&>(*lineCopy).GetColour(), juce::Colours::green);

    FilledDrawable fill;
    fill.SetName("fill");
    // Searching backwards from position 0 matches at the start or nowhere, so a result of 0 means
    // "starts with". The text stops before the source line number, which may change.
    EXPECT_EQ(ErrorOf([&] { CopyDrawable(&fill); })
                  .rfind("Can't copy drawable fill: Unknown drawable type.(CopyDrawable:", 0),
              0u);
}

TEST_F(SmartComponentXmlTest, AttributesMapReadsAndWritesTheSettings)
{
    ASSERT_EQ(Read("tooltip=\"A\""), "");
    XmlWidget other("other");
    const AttributesMap& map = widget->GetAttributesMap();
    // The map is one object for the class, which is why its getters and setters take the widget as
    // an argument.
    EXPECT_EQ(&map, &other.GetAttributesMap());

    EXPECT_EQ(static_cast<const std::string&>(GetByName(*widget, "tooltip")), "A");
    EXPECT_EQ(static_cast<int>(GetByName(*widget, "max-width")), -1);
    // A state colour that was not set reads as the default colour through the map, while
    // GetStateColour reports it as nullopt.
    EXPECT_EQ(static_cast<juce::Colour>(GetByName(*widget, "hover-color")), juce::Colour());

    EXPECT_FALSE(widget->RepaintsOnMouseActivity());
    SetByName(*widget, "hover-color", juce::Colour(0xFF123456u));
    EXPECT_TRUE(widget->RepaintsOnMouseActivity());
    EXPECT_EQ(static_cast<juce::Colour>(GetByName(*widget, "hover-color")), juce::Colour(0xFF123456u));
    // Alpha 0 means no colour: the write clears the stored value and also turns off the repainting
    // that the earlier write had turned on.
    SetByName(*widget, "hover-color", juce::Colour(0x00FFFFFFu));
    EXPECT_FALSE(widget->RepaintsOnMouseActivity());
    EXPECT_EQ(widget->GetStateColour(XmlWidget::StateColour::HoverFill), std::nullopt);

    SetByName(*widget, "fit-height-to-text", true);
    // In XML the two flags together are an error; written through the map, the later one switches
    // the earlier one off.
    SetByName(*widget, "fit-width-to-text", true);
    EXPECT_FALSE(widget->mFitHeightToText);
    SetByName(*widget, "alpha-hit-test", false);
    EXPECT_TRUE(widget->mNoAlphaHitTest);
    // The map takes the alignment as a number; 4 is the value of stretch in JUCE's enum.
    SetByName(*widget, "align-self", 4);
    EXPECT_EQ(widget->mAlignSelf, juce::FlexItem::AlignSelf::stretch);
}

TEST_F(SmartComponentXmlTest, DrawableAttributesReachTheirDrawablesByName)
{
    ASSERT_EQ(Read("bg-color=\"#102030\" text-color=\"#405060\" hover-border-thickness=\"2\""), "");
    // The states read what they do not set from the base drawable; a border
    // thickness of the hover state switches only its own border on.
    EXPECT_EQ(static_cast<juce::Colour>(GetByName(*widget, "bg-color")), juce::Colour(0xff102030u));
    // Nothing set a hover background, so the read falls through to the base drawable's 102030. The
    // disabled text colour below does the same.
    EXPECT_EQ(static_cast<juce::Colour>(GetByName(*widget, "hover-bg-color")), juce::Colour(0xff102030u));
    EXPECT_EQ(static_cast<juce::Colour>(GetByName(*widget, "disable-text-color")), juce::Colour(0xff405060u));
    EXPECT_EQ(static_cast<float>(GetByName(*widget, "hover-border-thickness")), 2.0f);
    EXPECT_TRUE(static_cast<bool>(GetByName(*widget, "hover-border")));
    EXPECT_FALSE(static_cast<bool>(GetByName(*widget, "border")));
    EXPECT_EQ(widget->GetAttributesMap().FindEntry("hover-nope"), nullptr);

    const juce::Colour colour(0xff112233u);
    struct Case
    {
        const char* name;
        AttributeValue value;
        // What the drawable the name reaches holds afterwards.
        std::function<AttributeValue(XmlWidget&)> landed;
    };
    // The rows run on one and the same widget, so what they write adds up. The checks after the
    // loop count on the values left behind here.
    const Case cases[] = {
        {"bg-color", colour, [](XmlWidget& w) { return AttributeValue(w.GetBackground().GetColour()); }},
        {"fg-color", colour, [](XmlWidget& w) { return AttributeValue(w.GetForeground().GetColour()); }},
        {"border-thickness", 3.0f, [](XmlWidget& w) { return AttributeValue(w.GetBorder().GetThickness()); }},
        {"border-dash-length", 5.0f,
         [](XmlWidget& w) { return AttributeValue(w.GetBorder().GetDashLength()); }},
        {"text-color", colour, [](XmlWidget& w) { return AttributeValue(w.GetTextColour()); }},
        {"text-multiline", true,
         [](XmlWidget& w)
         { return AttributeValue(w.GetTextPart().GetLayoutMode() == TextDrawable::kMultiLine); }},
        {"bg-gradient-color", std::string("0.000000,FF000000;1.000000,FFFFFFFF"),
         [](XmlWidget& w)
         { return AttributeValue(Gradient::ColoursToString(w.GetBackground().GetGradient().stops)); }},
        {"rounded-corners-size", 4.0f, [](XmlWidget& w) { return AttributeValue(w.GetCornerSize()); }},
        {"hover-bg-color", colour,
         [](XmlWidget& w) { return AttributeValue(w.GetHoverDrawable().GetBackground().GetColour()); }},
        {"hover-rounded-corners-size", 6.0f,
         [](XmlWidget& w) { return AttributeValue(w.GetHoverDrawable().GetCornerSize()); }},
        {"disable-border-color", colour,
         [](XmlWidget& w) { return AttributeValue(w.GetDisableDrawable().GetBorder().GetColour()); }},
        {"disable-text-color", colour,
         [](XmlWidget& w) { return AttributeValue(w.GetDisableDrawable().GetTextColour()); }},
    };
    for (const Case& c : cases)
    {
        SetByName(*widget, c.name, c.value);
        // Two checks, since a name bound to the wrong drawable in both its getter and setter would
        // still read back what was written; looking into the drawable itself reveals it.
        EXPECT_TRUE(GetByName(*widget, c.name) == c.value) << c.name;
        EXPECT_TRUE(c.landed(*widget) == c.value) << c.name;
    }
    // The base drawable keeps its own values.
    EXPECT_EQ(widget->GetCornerSize(), 4.0f);
    EXPECT_EQ(widget->GetBorder().GetColour(), juce::Colour());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
