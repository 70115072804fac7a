/*
 * Checks what a look and feel takes from XML and how it paints glowing strokes. The XML tests feed
 * small nodes to InitFromXML, then read the result back through the getters, or catch the error
 * text with ErrorOf and WhatOf. A BaseLookAndFeel keeps such settings to itself, while
 * ALookAndFeel writes its colours into the shared AColour registry. Because that registry and the
 * fonts are process-wide, the fixture destroys both after each test.
 */
#include "BaseLookAndFeel.h"

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using namespace JuceBrenvikLib::testing;

class BaseLookAndFeelTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so JUCE is still initialised while the
    // singletons go. Without it the popupmenu-bg and scrollbar-bg values written by
    // ProcessWideColoursEditTheRegistry would stay in the registry for the tests that follow.
    void TearDown() override
    {
        AColour::DestroyInstance();
        AFont::DestroyInstance();
    }

    // Declared first and therefore destroyed last, after mConstants.
    juce::ScopedJuceInitialiser_GUI mJuce;
    TestConstants mConstants;
};

TEST_F(BaseLookAndFeelTest, DefaultsAndCopies)
{
    // Before any XML is read, the menu background already equals the registry's colour, and the
    // constants have values of their own.
    BaseLookAndFeel look("base");
    EXPECT_EQ(look.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xFF103D6Au));
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId),
              CSingleton<AColour>::GetInstance()->GetColour("popupmenu-bg"));
    EXPECT_EQ(look.GetConstant("popupmenu-item-height"), 32.0f);
    EXPECT_TRUE(look.UsesDefaultToggleButtons());
    EXPECT_EQ(look.GetCloseButtonImage(1).getColour(), juce::Colour(0xFFC4C4C4u));
    EXPECT_EQ(look.GetCloseButtonImage(2).getColour(), juce::Colour(0xFF9F9F9Fu));

    // One switch, one metric and one colour, each moved away from its default, so a copy that
    // merely started from the defaults would fail below. The mere presence of user_togglebutton
    // turns the default toggle buttons off.
    const Xml xml(R"(<lookandfeel><user_togglebutton/><constants name="combo-txt-padding" value="7"/>
        <colour name="scrollbar-thumb" value="#FF123456"/></lookandfeel>)");
    look.InitFromXML(xml.Root(), mConstants);
    look.setColour(BaseLookAndFeel::kPopupMenuSeparatorColourId, juce::Colours::pink);

    // A copy takes colours, switches and metrics, but not the separator.
    const BaseLookAndFeel copy("copy", look);
    EXPECT_EQ(copy.findColour(juce::ScrollBar::thumbColourId), juce::Colour(0xFF123456u));
    EXPECT_FALSE(copy.UsesDefaultToggleButtons());
    EXPECT_EQ(copy.GetConstant("combo-txt-padding"), 7.0f);
    EXPECT_EQ(copy.findColour(BaseLookAndFeel::kPopupMenuSeparatorColourId),
              CSingleton<AColour>::GetInstance()->GetColour("popupmenu-separator-color"));
}

TEST_F(BaseLookAndFeelTest, ConfigurationFromXml)
{
    BaseLookAndFeel look("base");
    const Xml xml(R"(<root>
        <a><constants name="popupmenu-item-height" value="28"/><string name="popupmenu-tick-icon" value="v"/>
           <constants name="combo-roundedcorner" value="round"/>
           <colour name="combobox-text" value="#FF00FF00"/></a>
        <bogus><bogus/></bogus>
        <stops><constants name="nope" value="1"/><user_togglebutton/></stops>
        <str><string name="nope" value="1"/></str>
        <named><colour name="knob-bg" value="#FF000000"/></named>
        <bare><constants value="1"/></bare>
      </root>)");
    // The node's own name does not matter; its child elements are what is read.
    EXPECT_TRUE(look.InitFromXML(xml.Node("a"), mConstants));
    EXPECT_EQ(look.GetString("popupmenu-tick-icon"), "v");
    // A value that is not a number sets 0.
    EXPECT_EQ(look.GetConstant("combo-roundedcorner"), 0.0f);
    // The single name combobox-text colours the text, the button and the arrow of a combo box
    // together.
    for (const int id :
         {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId})
        EXPECT_EQ(look.findColour(id), juce::Colour(0xFF00FF00u));
    // The menu font follows popupmenu-item-height, here 28, taken as points at scale 1. Doubling
    // the scale doubles the height.
    look.SetScale(1.0f);
    EXPECT_NEAR(look.GetCurrentMenuFont().getHeightInPoints(), 28.0f, 0.01f);
    const float height = look.GetCurrentMenuFont().getHeight();
    look.SetScale(2.0f);
    EXPECT_NEAR(look.GetCurrentMenuFont().getHeight(), 2.0f * height, 0.01f);
    EXPECT_EQ(look.GetCloseButtonImage(0).getFontHeight(), 60.0f);

    // The complaint is about the inner element, since the outer one is only the node passed in.
    EXPECT_EQ(ErrorOf([&] { look.InitFromXML(xml.Node("bogus"), mConstants); }),
              "[XML] Invalid Node in LookAndFeel: bogus");
    // The elements after an error are not read.
    EXPECT_EQ(ErrorOf([&] { look.InitFromXML(xml.Node("stops"), mConstants); }),
              "Attribute nope not initialized on lookandfeel CTOR");
    // The switch stands after the failing constant in the same node, so finding it unchanged
    // proves that reading stopped there.
    EXPECT_TRUE(look.UsesDefaultToggleButtons());
    EXPECT_EQ(ErrorOf([&] { look.InitFromXML(xml.Node("str"), mConstants); }),
              "Attribute nope not initialized on lookandfeel <string>");
    EXPECT_EQ(WhatOf([&] { look.InitFromXML(xml.Node("named"), mConstants); }),
              "Colour knob-bg is not a part of the colors available for look'n'feel "
              "customization.(operator():212)");
    // An element without a name must fail too, but the wording of that error is left open.
    EXPECT_NE(ErrorOf([&] { look.InitFromXML(xml.Node("bare"), mConstants); }), kNothingThrown);
    // A null node is accepted and counts as success.
    EXPECT_TRUE(look.InitFromXML(nullptr, mConstants));
}

TEST_F(BaseLookAndFeelTest, IncludedFiles)
{
    TempFolder folder;
    folder.Write("lnf/extra.xml", R"(<rootnode><lookandfeel><constants name="combo-two-triangles" value="1"/>
        </lookandfeel></rootnode>)");
    folder.Write("lnf/self.xml",
                 R"(<rootnode><lookandfeel><xmlfile filename="lnf/self.xml"/></lookandfeel></rootnode>)");
    folder.Write("lnf/noroot.xml", R"(<other/>)");
    // The xmlfile names are relative, such as lnf/extra.xml, and are found through the resource
    // paths, so the folder has to be registered before InitFromXML runs.
    CSingleton<Resources>::GetInstance()->AddNewResourcesPath(folder.Path());

    BaseLookAndFeel look("base");
    const Xml xml(R"(<root>
        <ok><xmlfile filename="lnf/${NAME}.xml"/><xmlfile filename="lnf/absent.xml"/></ok>
        <self><xmlfile filename="lnf/self.xml"/></self>
        <noroot><xmlfile filename="lnf/noroot.xml"/></noroot>
      </root>)");
    // Fills the placeholder in the file name, so lnf/${NAME}.xml becomes lnf/extra.xml.
    mConstants.strings.emplace("NAME", "extra");
    LogCapture log({"gui"});
    look.InitFromXML(xml.Node("ok"), mConstants);
    EXPECT_EQ(look.GetConstant("combo-two-triangles"), 1.0f);
    EXPECT_EQ(log.Matching("Read xmlfilecomponent").size(), 2u);

    // A file that includes itself is an error, not endless recursion.
    EXPECT_NE(ErrorOf([&] { look.InitFromXML(xml.Node("self"), mConstants); }), kNothingThrown);
    EXPECT_NE(ErrorOf([&] { look.InitFromXML(xml.Node("noroot"), mConstants); }).find("rootnode in file"),
              std::string::npos);
}

TEST_F(BaseLookAndFeelTest, ProcessWideColoursEditTheRegistry)
{
    // Unlike a BaseLookAndFeel, this one changes the shared registry itself, and its own control
    // colours follow from there.
    ALookAndFeel look;
    const Xml xml(R"(<root><a><colour name="popupmenu-bg" value="#FF010203"/></a>
        <b><colour name="nothing-such" value="#FF010203"/></b></root>)");
    look.InitFromXML(xml.Node("a"), mConstants);
    EXPECT_EQ(CSingleton<AColour>::GetInstance()->GetColour("popupmenu-bg"), juce::Colour(0xFF010203u));
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xFF010203u));

    // Even without a node the registry's colours reach the controls.
    CSingleton<AColour>::GetInstance()->SetColour("scrollbar-bg", juce::Colours::orange);
    look.InitFromXML(nullptr, mConstants);
    EXPECT_EQ(look.findColour(juce::ScrollBar::backgroundColourId), juce::Colours::orange);
    EXPECT_EQ(ErrorOf([&] { look.InitFromXML(xml.Node("b"), mConstants); }),
              "Colour nothing-such not defined.");
}

TEST_F(BaseLookAndFeelTest, GlowsFadeOutwards)
{
    // The line runs along y 20 in an image 40 high. Row 11 covers 8 to 9 px above it, where 2 % of
    // 255 gives 5; row 8 covers 11 to 12 px and is beyond the glow.
    BaseLookAndFeel look("base");
    juce::Path line;
    line.startNewSubPath(0.0f, 20.0f);
    line.lineTo(100.0f, 20.0f);
    const juce::Image image = Render(100, 40,
                                     [&](juce::Graphics& g)
                                     { look.StrokeGlowingPath(g, line, juce::Colours::white, 2.0f, 20.0f); });
    SaveSnapshot(image, "lookandfeel_glow");
    // Only the widest layer (2 % of the alpha) reaches 9 px from the line.
    EXPECT_EQ(image.getPixelAt(50, 11).getAlpha(), 5);
    EXPECT_EQ(image.getPixelAt(50, 8).getAlpha(), 0);
    EXPECT_LT(image.getPixelAt(50, 11).getAlpha(), image.getPixelAt(50, 17).getAlpha());
    EXPECT_EQ(image.getPixelAt(50, 20).getAlpha(), 255);

    // The gradient's alphas are scaled by 0.2, 0.5, 0.6 and 0.8 in turn.
    juce::ColourGradient gradient(juce::Colours::red, 0, 0, juce::Colours::blue, 100, 0, false);
    Render(100, 40, [&](juce::Graphics& g) { look.DrawGradientGlow(g, line, gradient, 10.0f); });
    // The caller's gradient is itself faded, because it is changed in place. Rounding happens at
    // each step: 255 becomes 51, then 26, 16 and 13, whereas a single multiplication by 0.048
    // would give 12.
    EXPECT_EQ(gradient.getColour(0).getAlpha(), 13);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
