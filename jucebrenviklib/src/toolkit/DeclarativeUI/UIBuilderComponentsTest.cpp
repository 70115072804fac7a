/*
 * Builds small XML views with a test builder and checks what comes out: the component tree, the
 * widgets' classes, tooltips, log lines and error texts. Most tests pass a body to the fixture's
 * Build, which wraps it in a root element, writes it to main.xml and runs a new builder over the
 * fixture's root component. They then compare Tree(), a one-line text of the recorded children, or
 * look widgets up by title in the builder. The root is shared by the builds within a test, so
 * tests that build repeatedly usually clear its recorded children in between.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributeValue.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/Midi/AutoScrollLabel.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBSeparator.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/TagsListComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DraggableModulationContainer.h"
#include "jucebrenviklib/src/toolkit/debug/gui/ColorSelector.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/ModulationDragSourceDisplay.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ViewFolder;

// Records the late initialisations it gets.
class LateWidget : public SmartComponent
{
public:
    LateWidget(const std::string& name, std::vector<std::string>& calls) : SmartComponent(name), mCalls(calls)
    {
    }
    // Both hooks append to one list, so a test can check that they ran and also in which order.
    void InitAfterAllGUILoaded(SShared&) override { mCalls.push_back(getName().toStdString() + " loaded"); }
    void InitAsynchronouslyAtTheEnd() override { mCalls.push_back(getName().toStdString() + " at the end"); }

private:
    // Refers to the lateCalls of the builder that made the widget. The fixture's root outlives its
    // builder, so a widget may still exist when this list is gone; neither hook may run after
    // that.
    std::vector<std::string>& mCalls;
};

// A builder whose root is a 400 x 300 component and whose product hook
// makes a widget for "product-widget" and, when asked, for the toolbar.
class TreeBuilder : public UIBuilder
{
public:
    // The first two constructor arguments of UIBuilder stay null in these tests. Slot 0 builds as
    // the main editor does, while the tests pass 1 for a processor slot.
    explicit TreeBuilder(SmartComponent& root, int32_t slot = 0) : UIBuilder(nullptr, nullptr, &root, slot) {}

    // Returning null means that the product does not claim the element and the builder goes on
    // with its own kinds. A claimed element comes back as a raw new object that is kept nowhere
    // here, so the caller has to take it over.
    SmartComponent* CreateProductComponent(const void* element, const std::string& name) override
    {
        const std::string_view tag = NameOf(static_cast<const XmlNode*>(element));
        // The prefix shows in the component's name which side built it: title "pw" is found as
        // "product:pw", whereas a toolbar made by the toolkit keeps its bare title "tb".
        if (tag == "product-widget" || (tag == "browser_toolbar_preset" && productToolbar))
            return new SmartComponent("product:" + name);
        if (tag == "late-widget")
            return new LateWidget(name, lateCalls);
        return nullptr;
    }

    // The product's slider hook claims "softknob" ahead of the toolkit's sliders.
    bool CreateSliderComponent(SmartComponent*& component, const XmlNode*, const std::string& tag,
                               const std::string& name) override
    {
        // False leaves the component argument untouched, so the builder can try other kinds. True
        // goes with a component that has been set.
        if (tag != "softknob")
            return false;
        component = new SmartComponent("product slider:" + name);
        return true;
    }

    // Read while the view is being built, so it has to be set between constructing the builder and
    // calling BuildUI, as Build does.
    bool productToolbar = false;
    std::vector<std::string> lateCalls;
};

// "name(x y w h)" and its recorded children in braces.
std::string Describe(const SmartComponent& component)
{
    // JUCE writes a rectangle as "x y w h", so a button b at 10, 20 of size 5 by 40 becomes "b(10
    // 20 5 40)". The position is relative to the parent component.
    std::string text =
        component.getName().toStdString() + "(" + component.getBounds().toString().toStdString() + ")";
    const auto& children = component.GetRecordedChildren();
    // This early return also guards the last step of the function, which overwrites the final
    // character and needs at least one child to have been written.
    if (children.empty())
        return text;
    text += "{";
    // A record may hold a name without a component; it is written as "name(-)" instead of being
    // followed.
    for (const auto& record : children)
        text += (record.child != nullptr ? Describe(*record.child) : record.name + "(-)") + ",";
    // Each child leaves a trailing comma, and the last one is turned into the closing brace:
    // "{a(..),b(..)," becomes "{a(..),b(..)}".
    text.back() = '}';
    return text;
}

// Reads an attribute the way the attribute table does, through the getter stored in the entry of
// that name, so a test needs no accessor on the component itself.
AttributeValue GetAttribute(const SmartComponent& component, std::string_view name)
{
    return component.GetAttributesMap().GetEntry(name).getter(component);
}

// Holds one root and at most one builder at a time. Build replaces the builder but not the root,
// so components of an earlier build stay in the root until ClearRecordedChildren is called, and
// pointers taken from the previous builder must not be used after the next Build.
class UIBuilderComponentsTest : public ::testing::Test
{
protected:
    // The expected numbers rest on this size: at the top level PW is 400 and PH is 300.
    UIBuilderComponentsTest() { root.setBounds(0, 0, 400, 300); }

    // Builds main.xml (bracket references) holding body; the error text, empty on success.
    std::string Build(const std::string& body, int32_t slot = 0, bool productToolbar = false)
    {
        // The new builder is constructed before the assignment destroys the old one, so for a
        // moment both exist over the same root.
        builder = std::make_unique<TreeBuilder>(root, slot);
        builder->productToolbar = productToolbar;
        // Syntax version 2 is what makes references such as ${i} work in the body. A test that
        // needs the older bare names, or its own attributes on the outer elements, writes the file
        // itself.
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\">" + body + "</rootnode>");
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    std::string Tree() const { return Describe(root); }

    // Members are destroyed in reverse order: the builder first, then the root with its widgets,
    // then the folder, and JUCE last. Components need JUCE's message system while they live, so
    // this one has to stay first and the builder has to stay below the root it points to.
    juce::ScopedJuceInitialiser_GUI mJuce;
    ViewFolder folder;
    SmartComponent root{"root"};
    std::unique_ptr<TreeBuilder> builder;
};

// Covers placement expressions, predefined styles, groups, loops and elements that leave no
// component in one view. The inner components element adds no level of its own, and params,
// graphics and point do not appear in the tree.
TEST_F(UIBuilderComponentsTest, ElementsBecomeANamedPlacedTree)
{
    const std::string error = Build(R"(
        <predefined-styles>
          <predefined-style title="Box" component="button" w="30" h="10"/>
        </predefined-styles>
        <components>
          <params/>
          <button title="b" x="10" y="20" w="5" h="40"/>
          <label title="next" x="PXE" y="PYB" w="PXC" h="PYC"/>
          <components>
            <smartcomponent title="group" x="100" y="100" w="200" h="100">
              <graphics/>
              <point/>
              <tuto-list title="k" x="0" y="0" w="PW/2" h="PH"><label title="ignored" x="0" y="0" w="1" h="1"/></tuto-list>
              <component title="generic" predefined-style="Box" x="PXE+1" y="0"/>
              <component title="plain" x="0" y="PYE" w="PXC" h="5"/>
            </smartcomponent>
          </components>
          <for src="i" from="1" to="2">
            <button title="r${i}" x="i*20" y="250" w="10" h="10"/>
          </for>
        </components>)");
    ASSERT_EQ(error, "");
    // Traced from b at 10, 20 with size 5 by 40: PXE is 10+5 = 15, PYB is 20, PXC is 10+5/2, cut
    // to 12, and PYC is 20+40/2 = 40, which gives "next(15 20 12 40)". Inside the 200 wide group,
    // k gets PW/2 = 100, generic starts at 100+1 = 101 with the style's 30 by 10, and plain takes
    // its width from generic's centre, 101+15 = 116.
    EXPECT_EQ(Tree(),
              "root(0 0 400 300){b(10 20 5 40),next(15 20 12 40),group(100 100 200 100){k(0 0 100 100),"
              "generic(101 0 30 10),plain(0 10 116 5)},r1(20 250 10 10),r2(40 250 10 10)}");
    for (const char* name : {"b", "next", "group", "k", "generic", "plain"})
        EXPECT_NE(builder->FindComponent(name), nullptr) << name;
    // A tuto-list is built but its child elements are not, so the label inside it has no component
    // under its title.
    EXPECT_EQ(builder->FindComponent("ignored"), nullptr);
    EXPECT_TRUE(builder->FindComponent("b")->isVisible());
    EXPECT_EQ(builder->FindComponent("k")->getParentComponent(), builder->FindComponent("group"));
    // The times are keyed by the element's tag and not by its title, hence "tuto-list" where the
    // component is called k.
    EXPECT_EQ(builder->Times().Components().count("tuto-list"), 1u);
    EXPECT_EQ(builder->Times().Components().count("smartcomponent"), 1u);
}

TEST_F(UIBuilderComponentsTest, TheBuildCachesTheBrowserWidgetsByNameAndClass)
{
    ASSERT_EQ(Build(R"(
        <components>
          <button title="All Sounds Button" x="0" y="0" w="10" h="10"/>
          <label title="Toolbar_Preset_Lib" x="0" y="20" w="10" h="10"/>
        </components>)"),
              "");
    const UIBuilder::KeptObjects& cached = builder->GetKeptObjects();
    // This program is not one the build recognises as a test program by name.
    EXPECT_EQ(cached.allSoundsButton.getComponent(), builder->FindComponent("All Sounds Button"));
    // The comparison above would also hold if both sides were null, so this line is what proves
    // that the button was found.
    EXPECT_NE(cached.allSoundsButton, nullptr);
    // A label of a button's name, and names the tree lacks, are left empty.
    EXPECT_EQ(cached.presetLibButton, nullptr);
    EXPECT_EQ(cached.toolbarPreset, nullptr);
    EXPECT_EQ(cached.searchBar, nullptr);
    EXPECT_EQ(cached.tagsList, nullptr);
}

// Clicks every widget under component, depth first.
void ClickEveryWidget(juce::Component& component)
{
    // The loop walks the component's live child list, so a click must not add or remove siblings
    // while it runs.
    for (juce::Component* child : component.getChildren())
    {
        // A child that is not a SmartComponent gets no click, but its own children are still
        // visited below.
        if (auto* widget = dynamic_cast<SmartComponent*>(child))
        {
            const juce::MouseEvent event = widget->MakeSyntheticMouseEvent();
            widget->mouseDown(event);
            widget->mouseUp(event);
        }
        ClickEveryWidget(*child);
    }
}

// A view file of a few hundred bytes once built a million labels in minutes
// and gigabytes: nested loops, templates that instance each other, text
// constants that double each other. What a view expands to is bounded as a
// whole, and the build stops naming the file.
TEST_F(UIBuilderComponentsTest, WhatAViewExpandsToIsBounded)
{
    // Each level instances the one below it eight times, so t6 stands for 8^6 = 262144 copies of
    // t0. That is far over the limit of 50000, although the file holds only 48 instancing elements
    // in its templates.
    std::string fanOut = R"(<templates><template id="t0"/>)";
    for (int level = 1; level <= 6; ++level)
    {
        fanOut += "<template id=\"t" + std::to_string(level) + "\">";
        for (int k = 0; k < 8; ++k)
            fanOut += "<template:t" + std::to_string(level - 1) + "/>";
        fanOut += "</template>";
    }
    fanOut += "</templates><components><template:t6/></components>";
    // A0 has 32 characters and each later constant is twice the one before, so A24 would come to
    // 32 * 2^24 characters, or 512 MiB, against a limit of 16 MiB.
    std::string doubling = R"(<constants><string name="A0" value="0123456789abcdef0123456789abcdef"/>)";
    for (int level = 1; level <= 24; ++level)
        doubling += "<string name=\"A" + std::to_string(level) + "\" value=\"${A" +
                    std::to_string(level - 1) + "}${A" + std::to_string(level - 1) + "}\"/>";
    doubling += "</constants><components/>";
    // Files before syntax version 2 name constants bare.
    std::string bareDoubling = R"(<rootnode><constants><string name="K0" value="0123456789abcdef"/>)";
    // The names run K0, Kb, Kc and so on up to Ky, each one holding its predecessor twice. With a
    // single letter after the K no name is the beginning of another, so a bare reference such as
    // KbKb can be split in one way only. From 16 characters, 24 doublings would reach 256 MiB.
    for (int level = 1; level <= 24; ++level)
        bareDoubling += "<string name=\"K" + std::string(1, static_cast<char>('a' + level)) + "\" value=\"K" +
                        std::string(1, static_cast<char>(level == 1 ? '0' : 'a' + level - 1)) + "K" +
                        std::string(1, static_cast<char>(level == 1 ? '0' : 'a' + level - 1)) + "\"/>";
    bareDoubling += "</constants><components/></rootnode>";
    // Each row exceeds one limit by a different route. The nested loops need no content for it: 40
    // * 40 * 40 = 64000 passes already exceed 50000 elements.
    const struct
    {
        const char* what;
        std::string body;
        std::string error;
    } cases[] = {
        {"nested loops",
         R"(<components><for src="i" from="1" to="40"><for src="j" from="1" to="40">)"
         R"(<for src="k" from="1" to="40"/></for></for></components>)",
         "The view expands to more than 50000 elements through its loops, arrays, blocks and templates"},
        {"template fan-out", fanOut,
         "The view expands to more than 50000 elements through its loops, arrays, blocks and templates"},
        {"self-doubling constants", doubling,
         "The view expands to more than 16 MiB of text through its constants"},
    };
    for (const auto& entry : cases)
    {
        const std::string error = Build(entry.body);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; whatever follows the expected text in the error is ignored.
        EXPECT_EQ(error.rfind("[XML] Error on parse file main.xml : " + entry.error, 0), 0u)
            << entry.what << ": " << error;
    }
    // Bypasses Build, whose wrapper would declare syntax version 2 and so turn the bare names into
    // plain text.
    builder = std::make_unique<TreeBuilder>(root);
    builder->BuildUI(folder.Write("main.xml", bareDoubling));
    EXPECT_EQ(builder->GetLastError().rfind(
                  "[XML] Error on parse file main.xml : The view expands to more than 16 MiB of text", 0),
              0u)
        << builder->GetLastError();
}

// The files lay a view out in their reference size, the last resolution:
// a root without a size is built in it at once, with no failed first pass.
TEST_F(UIBuilderComponentsTest, ARootWithoutASizeIsBuiltInTheReferenceSize)
{
    // Takes back the 400 by 300 from the fixture's constructor. The build then sizes the root
    // itself from the last resolution, 600 by 400, and PW and PH in the view follow that size.
    root.setBounds(0, 0, 0, 0);
    const std::string error = Build(R"(
        <resolutions>
          <resolution name="50%" w="300" h="200"/>
          <resolution name="100%" w="600" h="400"/>
        </resolutions>
        <components>
          <smartcomponent title="panel" x="0" y="0" w="PW" h="PH"/>
        </components>)");
    EXPECT_EQ(error, "");
    EXPECT_EQ(Tree(), "root(0 0 600 400){panel(0 0 600 400)}");
}

// The components element carries the root's own attributes. Without a
// position or a size there (or in its style) the root keeps the size the
// editor gave it; a bare element leaves the root as it was.
TEST_F(UIBuilderComponentsTest, TheComponentsElementCarriesTheRootsOwnAttributes)
{
    // An untouched component supplies the default background, so the rows without a colour compare
    // against whatever the default is instead of a fixed value.
    const SmartComponent fresh{"fresh"};
    const auto freshBackground = static_cast<juce::Colour>(GetAttribute(fresh, "bg-color"));
    // In the rows that place the root, PW and PH mean its old size of 400 by 300: PW/2 = 200 and
    // PH - 100 = 200. The panel inside then sees the new size. The last row gives a width without
    // x, which ends the build before the tooltip is applied or the panel is made.
    const struct
    {
        const char* attributes;
        const char* tree;
        const char* tooltip;
        juce::Colour background;
        const char* error;
    } cases[] = {
        {"", "root(0 0 400 300){panel(0 0 400 300)}", "", freshBackground, ""},
        {R"(tooltip="Main view" bg-color="FF102030")", "root(0 0 400 300){panel(0 0 400 300)}", "Main view",
         juce::Colour(0xFF102030u), ""},
        {R"(x="10" y="0" w="PW/2" h="PH - 100")", "root(10 0 200 200){panel(0 0 200 200)}", "",
         freshBackground, ""},
        {R"(predefined-style="Root")", "root(0 0 300 300){panel(0 0 300 300)}", "From its style",
         freshBackground, ""},
        {R"(w="200" tooltip="Half placed")", "root(0 0 400 300)", "", freshBackground,
         "root: Attribute (x) required not defined"},
    };
    // The text stops inside the start tag of components, so a row's attributes can be put in as
    // they are; the closing part begins with the bracket that ends the tag.
    const std::string opening =
        R"(<rootnode syntax_version="2"><predefined-styles>)"
        R"(<predefined-style title="Root" tooltip="From its style" x="0" y="0" w="300" h="PH"/>)"
        R"(</predefined-styles><components )";
    const std::string closing =
        R"(><smartcomponent title="panel" x="0" y="0" w="PW" h="PH"/></components></rootnode>)";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Each row gets its own root and builder because the attributes land on the root itself: a
        // tooltip or colour set by one row would otherwise still be there in the next.
        SmartComponent viewRoot{"root"};
        viewRoot.setBounds(0, 0, 400, 300);
        TreeBuilder viewBuilder(viewRoot);
        viewBuilder.BuildUI(folder.Write("main.xml", opening + c.attributes + closing));
        const std::string error = viewBuilder.GetLastError();
        if (std::string_view(c.error).empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(Describe(viewRoot), c.tree);
        EXPECT_EQ(viewRoot.GetTooltipText(), c.tooltip);
        EXPECT_EQ(static_cast<juce::Colour>(GetAttribute(viewRoot, "bg-color")), c.background);
    }
}

TEST_F(UIBuilderComponentsTest, AFailedBuildLeavesNoListenerBehind)
{
    // The actions phase fails after a dispatcher and connections into it and
    // between widgets were made.
    const std::string error = Build(R"(
        <components>
          <button title="a" x="0" y="0" w="20" h="20"/>
          <smartcomponent title="group" x="30" y="0" w="100" h="100">
            <button title="b" x="0" y="0" w="20" h="20"/>
          </smartcomponent>
        </components>
        <actions>
          <signal_dispatcher title="d" slot_transfered="TransfertIntToChildren">
            <target title="b" slot="SetEnabled"/>
          </signal_dispatcher>
          <connect src="a" signal="MouseClick" dest="b" slot="SetEnabled"/>
          <connect src="a" signal="MouseClick" dest="d" slot="Enable"/>
          <connect src="b" signal="MouseClick" dest="d" slot="Enable"/>
          <connect src="a" signal="NoSuchSignal" dest="b" slot="SetEnabled"/>
        </actions>)");
    // The unknown signal is in the last connect, so the dispatcher and the three earlier
    // connections already exist when the phase fails. An assertion is used because the clicks
    // below prove nothing if the build failed for another reason.
    ASSERT_NE(error.find("NoSuchSignal"), std::string::npos) << error;

    // Whatever the failed build left in the root reaches nothing that is gone
    // (the address sanitizer watches), neither now nor once the builder is.
    ClickEveryWidget(root);
    // The root and its widgets outlive the builder, so the second round of clicks would reach any
    // connection that still pointed into it or its actions.
    builder.reset();
    ClickEveryWidget(root);
}

TEST_F(UIBuilderComponentsTest, FaultyElementsStopTheBuildNamingTheElement)
{
    // A top-level element's parent is the root, named as it is.
    root.setName("MainRoot");
    struct Case
    {
        const char* body;
        const char* expected;
    };
    // Some rows depend on their nesting. In the foo row the (2) counts the two enclosing labels,
    // where a top-level element reports (0). The two labels called twice have different parents,
    // so titles must be unique across the whole view. "View Component" is refused although the
    // body uses it once, so that name is taken before the elements are read.
    const Case cases[] = {
        {R"(<button x="0" y="0" w="1" h="1"/>)",
         "button: Attribute (title) required not defined. Parent: MainRoot"},
        {R"(<label title="box" x="0" y="0" w="9" h="9"><button x="0" y="0" w="1" h="1"/></label>)",
         "button: Attribute (title) required not defined. Parent: box"},
        {R"(<component title="c" component="" x="0" y="0" w="1" h="1"/>)",
         "Use of generic component tag <component/> but \" component\" attribute is left empty."},
        {R"(<label title="a" x="0" y="0" w="50" h="50"><label title="b" x="0" y="0" w="9" h="9">)"
         R"(<foo title="t"/></label></label>)",
         "[XML]         (2) Node not existing foo title = t"},
        {R"(<xmlfile_component title="f" filename="part.xml"><label title="x"/></xmlfile_component>)",
         "XML File component f Should not have children"},
        {R"(<xmlfile_component title="f"/>)", "Attribute (filename) required not defined"},
        {R"(<label title="twice" x="0" y="0" w="1" h="1"/><label title="g" x="0" y="0" w="9" h="9">)"
         R"(<label title="twice" x="0" y="0" w="1" h="1"/></label>)",
         "Component twice already found."},
        {R"(<label title="View Component" x="0" y="0" w="1" h="1"/>)",
         "Component View Component already found."},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(std::string("<components>") + c.body + "</components>");
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.body << " gave " << error;
        // A failed build can leave the components it made before the error in the root; they are
        // dropped so that the next row starts from an empty tree.
        root.ClearRecordedChildren();
    }
}

TEST_F(UIBuilderComponentsTest, SlotAndHooksChooseWhatAnEntryBuilds)
{
    const std::string body = R"(<components>
        <presetbrowser title="pb" x="0" y="0" w="100" h="100"><label title="inner" x="0" y="0" w="5" h="5"/></presetbrowser>
        <browser_toolbar_preset title="tb" x="0" y="0" w="10" h="10"/>
        <product-widget title="pw" x="0" y="0" w="10" h="10"/>
      </components>)";
    // In slot 0 with the product's toolbar switched on, the preset browser builds its child
    // elements and the product's hook wins over the toolkit's own toolbar.
    ASSERT_EQ(Build(body, 0, true), "");
    EXPECT_NE(builder->FindComponent("inner"), nullptr);
    EXPECT_NE(builder->FindComponent("product:tb"), nullptr);
    EXPECT_NE(builder->FindComponent("product:pw"), nullptr);
    root.ClearRecordedChildren();

    // The same view in slot 1 without the product's toolbar: the browser is still there under its
    // title, but its child is not built, and the toolbar comes from the toolkit under its plain
    // name.
    ASSERT_EQ(Build(body, 1), "");
    ASSERT_NE(builder->FindComponent("pb"), nullptr);
    EXPECT_EQ(builder->FindComponent("inner"), nullptr);
    EXPECT_NE(builder->FindComponent("tb"), nullptr);
    root.ClearRecordedChildren();

    // The main editor's browser and MIDI widgets stand empty in a processor slot.
    ASSERT_EQ(Build(R"(<components>
        <presetbrowser title="pb" x="0" y="0" w="10" h="10"/>
        <preset-viewer title="pv" x="0" y="0" w="10" h="10"/>
        <toolbar_midiconfig title="mc" x="0" y="0" w="10" h="10"/>
      </components>)",
                    1),
              "");
    for (const char* name : {"pb", "pv", "mc"})
    {
        SmartComponent* built = builder->FindComponent(name);
        ASSERT_NE(built, nullptr) << name;
        EXPECT_EQ(typeid(*built), typeid(SmartComponent)) << name;
    }
    root.ClearRecordedChildren();

    EXPECT_NE(Build(R"(<components><nope title="n" x="0" y="0" w="1" h="1"/></components>)")
                  .find("[XML] (0) Node not existing nope title = n"),
              std::string::npos);
}

// The kinds each widget folder registers build their own classes; an
// element outside the vocabulary goes to the product's sliders first.
TEST_F(UIBuilderComponentsTest, RegisteredKindsBuildTheirWidgets)
{
    struct Case
    {
        const char* element;
        const char* title;
        // The hook's widgets carry a prefix.
        const char* builtName;
        bool (*isExpectedClass)(SmartComponent*);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. The last row asks for the exact class because the product's hook makes a bare
    // SmartComponent, found under the hook's prefixed name.
    const Case cases[] = {
        {"opengl-smartcomponent", "gl", "gl",
         [](SmartComponent* c) { return dynamic_cast<OpenGLRenderedSmartComponent*>(c) != nullptr; }},
        {"autoscroll-label", "scroll", "scroll",
         [](SmartComponent* c) { return dynamic_cast<AutoScrollLabel*>(c) != nullptr; }},
        {"draggable_modulation_container", "drag", "drag",
         [](SmartComponent* c) { return dynamic_cast<DraggableModulationContainer*>(c) != nullptr; }},
        {"modulation_drag_source_display", "display", "display",
         [](SmartComponent* c) { return dynamic_cast<ModulationDragSourceDisplay*>(c) != nullptr; }},
        {"softknob", "knob", "product slider:knob",
         [](SmartComponent* c) { return typeid(*c) == typeid(SmartComponent); }},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(std::string("<components><") + c.element + " title=\"" + c.title +
                        "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></components>"),
                  "")
            << c.element;
        SmartComponent* built = builder->FindComponent(c.builtName);
        ASSERT_NE(built, nullptr) << c.element;
        EXPECT_TRUE(c.isExpectedClass(built)) << c.element;
        root.ClearRecordedChildren();
    }
}

// The vocabulary's own names build the classes of the older names, in the
// main view and in file components alike, and nothing stands as a plain
// component for want of its class.
TEST_F(UIBuilderComponentsTest, TheVocabularysOwnNamesBuildTheirClasses)
{
    // The same element is used once in this file and once in the main view, so that both ways of
    // reading a view are checked with it.
    folder.Write("panel.xml", R"(<rootnode syntax_version="2"><components>
        <mcb-separator title="line b" x="0" y="0" w="5" h="5"/></components></rootnode>)");
    ::Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(Build(R"(<components>
        <simplebutton title="press" x="0" y="0" w="10" h="10"/>
        <mcb-separator title="line a" x="0" y="0" w="10" h="10"/>
        <label title="text" x="0" y="0" w="10" h="10"/>
        <xmlfile_component title="panel" filename="panel.xml"/>
      </components>)"),
              "");
    EXPECT_NE(dynamic_cast<Button*>(builder->FindComponent("press")), nullptr);
    for (const char* name : {"line a", "line b"})
        EXPECT_NE(dynamic_cast<MCBSeparator*>(builder->FindComponent(name)), nullptr) << name;
    // The front() in the message is evaluated only when the check fails, which is when at least
    // one matching line exists; with an empty list it would have no element to return.
    EXPECT_TRUE(log.Matching("is not built yet").empty()) << log.Matching("is not built yet").front();
}

TEST_F(UIBuilderComponentsTest, FileComponentsSpliceTheirViewIn)
{
    // The components element here has a position and a size, so the file becomes a component of
    // its own, named after the xmlfile_component, with the file's button inside it. The constant
    // and the template are the file's own.
    folder.Write("boxed.xml",
                 R"(<rootnode syntax_version="2"><constants><double name="SIDE" value="7"/></constants>
        <templates><template id="cell"><button title="in-box" x="1" y="2" w="SIDE" h="SIDE"/></template></templates>
        <components x="50" y="60" w="100" h="80"><template:cell/></components>
      </rootnode>)");
    // Without a position on its components element this file gets no component of its own: its
    // button goes straight into the parent, and the title "unused" appears nowhere in the tree.
    folder.Write(
        "loose.xml",
        R"(<rootnode syntax_version="2"><predefined-styles><predefined-style title="Small" w="3" h="3"/>
        </predefined-styles><components><button title="loose" predefined-style="Small" x="PXE" y="0"/></components>
      </rootnode>)");
    const std::string error = Build(R"(<components>
        <label title="first" x="0" y="0" w="10" h="10"/>
        <xmlfile_component title="box" filename="boxed.xml"/>
        <xmlfile_component title="unused" filename="loose.xml"/>
      </components>)");
    ASSERT_EQ(error, "");
    // In in-box both sides are SIDE = 7. The button from the second file is placed after box, the
    // component before it: PXE = 50+100 = 150, with 3 by 3 from the style Small.
    EXPECT_EQ(Tree(),
              "root(0 0 400 300){first(0 0 10 10),box(50 60 100 80){in-box(1 2 7 7)},loose(150 0 3 3)}");
    // The file's styles went with its document.
    EXPECT_EQ(builder->GetShared().mPredefinedStyles.count("Small"), 0u);
    root.ClearRecordedChildren();
    // So do its templates, whose elements died with it.
    EXPECT_NE(
        Build(
            R"(<components><xmlfile_component title="box" filename="boxed.xml"/><template:cell/></components>)")
            .find("template: invalid id: 'cell' not found"),
        std::string::npos);
    root.ClearRecordedChildren();

    // A file that splices itself in is refused, not read until the stack runs out.
    folder.Write("self.xml", R"(<rootnode syntax_version="2"><components>
        <xmlfile_component title="again" filename="self.xml"/></components></rootnode>)");
    // The main view is not the one that repeats. The refusal comes when self.xml, already being
    // read, asks for itself again.
    EXPECT_NE(Build(R"(<components><xmlfile_component title="s" filename="self.xml"/></components>)")
                  .find("View file names itself"),
              std::string::npos);
    root.ClearRecordedChildren();

    // Generated views belong to the main editor only.
    ASSERT_EQ(
        Build(R"(<components><xmlfile_component title="macros" filename="gui_xml/gui-macro-generated.xml"/>
      </components>)",
              1),
        "");
    // In slot 1 the build succeeds although the test never writes this file. What remains is a
    // record without a size under the element's title, which shows in the tree but, as the next
    // check says, cannot be looked up by name.
    EXPECT_EQ(Tree(), "root(0 0 400 300){macros(0 0 0 0)}");
    EXPECT_EQ(builder->FindComponent("macros"), nullptr);
}

TEST_F(UIBuilderComponentsTest, AProcessorSlotLeavesTheActionsOfTheViewsItSharesWithTheMainEditor)
{
    // One text is written under two file names, so any difference between the builds comes from
    // the name and the slot and not from the content.
    const std::string document = R"(<rootnode syntax_version="2">
        <components><button title="tool" x="0" y="0" w="10" h="10"/></components>
        <actions><signal_dispatcher title="wiring" slot_transfered="TransfertIntToChildren"/></actions></rootnode>)";
    folder.Write("gui_xml/gui-toolbar-generated.xml", document);
    folder.Write("gui_xml/gui-toolbar-own.xml", document);
    const std::string view = R"(<components>
        <xmlfile_component title="bar" filename="gui_xml/gui-toolbar-generated.xml"/></components>)";
    // Goes through the fixture's builder pointer at each call, so after another Build it asks the
    // new builder.
    const auto built = [&](const std::string& title)
    { return builder->GetShared().mActions.count(title) == 1; };

    ASSERT_EQ(Build(view, 1), "");
    EXPECT_NE(builder->FindComponent("tool"), nullptr);
    EXPECT_FALSE(built("wiring"));
    // In the actions' place the slot records an empty component of the file component's name.
    EXPECT_EQ(Tree(), "root(0 0 400 300){tool(0 0 10 10),bar(0 0 0 0)}");
    root.ClearRecordedChildren();

    // The main editor wires the actions of the same file, and then no placeholder called bar is
    // recorded.
    ASSERT_EQ(Build(view, 0), "");
    EXPECT_TRUE(built("wiring"));
    EXPECT_EQ(Tree(), "root(0 0 400 300){tool(0 0 10 10)}");
    root.ClearRecordedChildren();

    // Another document, even one alike, is wired in every slot.
    ASSERT_EQ(Build(R"(<components>
        <xmlfile_component title="bar" filename="gui_xml/gui-toolbar-own.xml"/></components>)",
                    1),
              "");
    EXPECT_TRUE(built("wiring"));
}

TEST_F(UIBuilderComponentsTest, SharedComponentsDeclareStylesForTheTree)
{
    // The shared section is read before the tree, so its styles are ready when the labels ask for
    // them. Conditions and loops work in it too: the loop declares Tall1 and Tall2. An unknown
    // element is passed over here, while inside components it would stop the build.
    const std::string error = Build(R"(
        <sharedcomponents>
          <predefined-style title="Wide" w="PW" h="20"/>
          <dialog_midi_assign/>
          <if constant="1"><messagemanager/></if>
          <for src="i" from="1" to="2"><predefined-style title="Tall${i}" w="10" h="40"/></for>
          <anything-else/>
        </sharedcomponents>
        <components><label title="bar" predefined-style="Wide" x="0" y="0"/>
          <label title="post" predefined-style="Tall2" x="0" y="20"/></components>)");
    ASSERT_EQ(error, "");
    // The style Wide gets its width from the root, PW = 400. The message manager does not show
    // here because Tree() lists recorded children only.
    EXPECT_EQ(Tree(), "root(0 0 400 300){bar(0 0 400 20),post(0 20 10 40)}");
    EXPECT_NE(builder->GetMessageManager(), nullptr);
}

TEST_F(UIBuilderComponentsTest, TheMessageManagerShowsTheTooltipsOfTheBuiltWidgetsInTheBottomBar)
{
    // The message manager is declared before the components it refers to, so its tooltip root and
    // the description label can be connected only once the tree has been built.
    const std::string error = Build(R"(
        <sharedcomponents>
          <messagemanager show-description="1" popup-bg-color="0xFF203040" tooltip-root="panel"/>
        </sharedcomponents>
        <components>
          <smartcomponent title="panel" x="0" y="0" w="400" h="280">
            <smartcomponent title="save" x="10" y="10" w="50" h="20" tooltip="Saves the preset"/>
            <smartcomponent title="plain" x="70" y="10" w="50" h="20"/>
          </smartcomponent>
          <autoscroll-label title="Toolbar_bottom_Description" x="0" y="280" w="400" h="20"/>
        </components>)");
    ASSERT_EQ(error, "");
    MessageManager* manager = builder->GetMessageManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getName(), "Message Manager");
    EXPECT_EQ(manager->getParentComponent(), &root);
    EXPECT_EQ(builder->FindComponent("Message Manager"), manager);
    EXPECT_EQ(manager->GetShowDescription(), 1);
    EXPECT_EQ(manager->GetPopupBgColour(), juce::Colour(0xFF203040u));
    EXPECT_EQ(manager->GetBoxContainer(), builder->FindComponent("panel"));
    auto* label = dynamic_cast<AutoScrollLabel*>(builder->FindComponent("Toolbar_bottom_Description"));
    ASSERT_NE(label, nullptr);
    // No attribute names this label: the manager is given the one titled
    // "Toolbar_bottom_Description".
    EXPECT_EQ(manager->GetDescriptionLabel(), label);
    EXPECT_EQ(builder->GetShared().mParamTooltipManager, builder->GetParamTooltipManager());
    ASSERT_NE(builder->GetParamTooltipManager(), nullptr);
    EXPECT_EQ(builder->GetParamTooltipManager()->GetDisplay(), manager);

    TextTooltipManager* texts = builder->GetTextTooltipManager();
    ASSERT_NE(texts, nullptr);
    SmartComponent* save = builder->FindComponent("save");
    // Of the widgets in the view only save has a tooltip text; panel, plain and the label have
    // none and are not registered.
    EXPECT_EQ(texts->GetRegistrations().size(), 1u);
    EXPECT_EQ(texts->GetRegistrations().count(save), 1u);
    // Calls the listener directly with a made-up event, which checks the way from the widget's
    // tooltip to the label without a real mouse or window.
    texts->onSmartComponentMouseEnter(save, save->MakeSyntheticMouseEvent());
    EXPECT_EQ(label->GetText(), "Saves the preset");
}

TEST_F(UIBuilderComponentsTest, TheMessageManagerGoesIntoTheComponentItsParentNames)
{
    const std::string panel = R"(<components><smartcomponent title="panel" x="0" y="0" w="400" h="280"/>
        </components>)";
    RenderContext drawing;
    root.SetRenderContext(&drawing);
    ASSERT_EQ(Build(R"(<sharedcomponents><messagemanager parent="panel"/></sharedcomponents>)" + panel), "");
    EXPECT_EQ(builder->GetMessageManager()->getParentComponent(), builder->FindComponent("panel"));
    // It draws in the root's context, as the components built beside it do.
    EXPECT_EQ(builder->GetMessageManager()->GetRenderContext(), &drawing);
    root.ClearRecordedChildren();
    // The drawing context is a local of this test while the root belongs to the fixture and lives
    // longer, so the pointer has to be taken out before the test returns.
    root.SetRenderContext(nullptr);

    // The name is taken as written, and one that no component bears ends the build.
    const std::string error = Build(R"(<constants><string name="P" value="panel"/></constants>
        <sharedcomponents><messagemanager parent="${P}"/></sharedcomponents>)" +
                                    panel);
    EXPECT_NE(error.find("Couldn't find component ${P} (parent of messagemanager)"), std::string::npos)
        << error;
}

TEST_F(UIBuilderComponentsTest, TheSharedColourSelectorLivesUntilTheNextBuild)
{
    // Without a display there is no desktop to put the window on, so the test is skipped instead
    // of failing.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the colour selector is a window of the desktop";
    // No window manager here: its atoms are missing.
    WrapperLib::InstallX11ErrorHandler();
    ASSERT_EQ(Build(R"(<sharedcomponents><color_selector/></sharedcomponents><components/>)"), "");
    // Valid only until the next build, which destroys the selector, so it is not used again after
    // that.
    const ColorSelector* first = builder->GetColorSelector();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isOnDesktop());
    EXPECT_EQ(first->getName(), "Color Selector : MyColor");

    // The next build of the same builder drops it first; a view without one keeps none.
    const std::string main =
        folder.Write("main.xml", R"(<rootnode syntax_version="2"><components/></rootnode>)");
    // Calls BuildUI on the existing builder on purpose. Build would make a new builder, and its
    // empty selector would say nothing about dropping the old one.
    builder->BuildUI(main);
    EXPECT_EQ(builder->GetColorSelector(), nullptr);
}

TEST_F(UIBuilderComponentsTest, ABubbleOrAMessageManagerButNotBoth)
{
    // The order of the two elements decides. With the bubble first, the message manager is
    // refused; the other way round, both are built and share the work: the bubble shows the
    // widgets' texts and the manager keeps the parameter tooltips.
    EXPECT_NE(Build(R"(<sharedcomponents><text_tooltip/><messagemanager/></sharedcomponents><components/>)")
                  .find("Can't have both \"text_tooltip\" and \"messagemanager\"."),
              std::string::npos);
    ASSERT_EQ(Build(R"(<sharedcomponents><messagemanager/><text_tooltip/></sharedcomponents>
        <components><smartcomponent title="save" x="10" y="10" w="50" h="20" tooltip="Saves"/></components>)"),
              "");
    ASSERT_NE(builder->GetTooltipBubble(), nullptr);
    EXPECT_EQ(builder->GetTextTooltipManager()->GetDisplay(), builder->GetTooltipBubble());
    EXPECT_EQ(builder->GetTextTooltipManager()->GetRegistrations().size(), 1u);
    EXPECT_EQ(builder->GetParamTooltipManager()->GetDisplay(), builder->GetMessageManager());
}

TEST_F(UIBuilderComponentsTest, TheRootsTooltipShowsAsABuiltWidgetsDoes)
{
    ASSERT_EQ(Build(R"(<sharedcomponents><text_tooltip/></sharedcomponents>
        <components tooltip="Main view"><smartcomponent title="save" x="10" y="10" w="50" h="20" tooltip="Saves"/>
        </components>)"),
              "");
    const auto& registered = builder->GetTextTooltipManager()->GetRegistrations();
    // One entry is save and the other is the root, whose tooltip comes from the components
    // element.
    EXPECT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered.count(&root), 1u);
}

// A root given no size has nothing to take the fractions of: it paints
// whole, and says so.
TEST_F(UIBuilderComponentsTest, ASizeLessRootIgnoresItsExcludedRegionAndPaintingBounds)
{
    root.setBounds(0, 0, 0, 0);
    const Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(Build(R"(<components bg-color="FF102030" excluded-region="0,0,10,10"
        extend-painting-bounds-by="1,1,1,1"/>)"),
              "");
    // One line covers both attributes, so exactly one match is expected and not one for each.
    EXPECT_EQ(
        log.Matching("component root has no size: its excluded-region and extend-painting-bounds-by are "
                     "ignored")
            .size(),
        1u);
    // The size comes after the build. Pixel (5, 5) lies inside the region "0,0,10,10", so finding
    // the background there shows that the excluded region was dropped for good and does not return
    // once the root has a size.
    root.setBounds(0, 0, 40, 40);
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics graphics(image);
    root.paintEntireComponent(graphics, false);
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour(0xFF102030u));
}

TEST_F(UIBuilderComponentsTest, ATooltipContainerIsAComponentBuiltBefore)
{
    ASSERT_EQ(Build(R"(<components>
          <smartcomponent title="panel" x="0" y="0" w="100" h="40"/>
          <smartcomponent title="knob" x="0" y="50" w="40" h="40" tooltip-container="panel"/>
        </components>)"),
              "");
    EXPECT_EQ(builder->FindComponent("knob")->GetTooltipContainer(), builder->FindComponent("panel"));
    // The container is looked up while the element is being built, so a component that comes later
    // in the file is not found and the build ends with an error.
    EXPECT_NE(Build(R"(<components>
          <smartcomponent title="knob" x="0" y="50" w="40" h="40" tooltip-container="later"/>
          <smartcomponent title="later" x="0" y="0" w="100" h="40"/>
        </components>)")
                  .find("The tooltip container later has not been found."),
              std::string::npos);
}

TEST_F(UIBuilderComponentsTest, RequiredComponentsAreFoundOrNamedInTheError)
{
    ASSERT_EQ(Build(R"(<components><label title="Bar" x="0" y="0" w="1" h="1"/></components>)"), "");
    const SShared& shared = builder->GetShared();
    EXPECT_EQ(UIBuilderUtils::GetRequiredComponent(shared, "Bar", "", ""), builder->FindComponent("Bar"));
    // The first argument is put in brackets before the message and the second is added after it;
    // an empty one leaves nothing behind, not even a blank.
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"Foo", ""}, "[Foo] Mandatory component Baz not found."},
        {{"", "for the toolbar"}, "Mandatory component Baz not found. for the toolbar"},
    };
    for (const auto& [arguments, expected] : cases)
    {
        // The structured binding is captured through a new reference of the same name, since C++17
        // does not let a lambda capture a structured binding directly.
        const std::string error = testing::ErrorOf(
            [&, &arguments = arguments]
            { UIBuilderUtils::GetRequiredComponent(shared, "Baz", arguments.first, arguments.second); });
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
}

// Outlines of the built tree: the widgets themselves paint nothing yet.
void OutlineTree(juce::Graphics& g, const juce::Component& component, juce::Point<int> origin, int depth)
{
    // A component's bounds are relative to its parent, so the parent's position in the picture is
    // added on the way down. In the snapshot below, knob1 at 100, 20 in the panel at 10, 60 is
    // drawn at 110, 80.
    const juce::Rectangle<int> area = component.getBounds() + origin;
    // The hue moves by 0.15 per level, so a component and its parent get different colours.
    g.setColour(juce::Colour::fromHSV(0.15f * static_cast<float>(depth), 0.8f, 0.9f, 1.0f));
    g.drawRect(area, 2);
    g.setFont(12.0f);
    g.drawText(component.getName(), area.reduced(3), juce::Justification::topLeft);
    // Walks JUCE's own child list and not the recorded children, so it draws components that
    // Tree() would leave out.
    for (const juce::Component* child : component.getChildren())
        OutlineTree(g, *child, area.getPosition(), depth + 1);
}

// The tutorial editor works on the last zone selection the builder made.
TEST_F(UIBuilderComponentsTest, TheBuilderKeepsTheLastZoneSelectionItMade)
{
    ASSERT_EQ(Build(R"(<components>
        <tuto-zone-selection title="z1" x="0" y="0" w="5" h="5"/>
        <tuto-zone-selection title="z2" x="0" y="0" w="5" h="5"/>
      </components>)"),
              "");
    EXPECT_EQ(static_cast<SmartComponent*>(builder->GetKeptObjects().zoneSelection.getComponent()),
              builder->FindComponent("z2"));
    EXPECT_EQ(builder->GetKeptObjects().sampleMissingPopup.getComponent(), nullptr);
    // Clearing the root destroys z2. The builder's reference does not own the widget and turns
    // null with it, instead of pointing to freed memory.
    root.ClearRecordedChildren();
    EXPECT_EQ(builder->GetKeptObjects().zoneSelection.getComponent(), nullptr);
}

// A partial build (the widget previewer's) starts the widgets it builds as
// a whole build does.
TEST_F(UIBuilderComponentsTest, APartialBuildInitialisesItsWidgetsLate)
{
    const std::string main =
        folder.Write("main.xml", R"(<rootnode syntax_version="2"><components/></rootnode>)");
    // The parser takes a writable buffer and its nodes can point into it, so the string is not
    // const and has to live, unchanged, until BuildUI has returned.
    std::string text = R"(<components><late-widget title="w" x="0" y="0" w="5" h="5"/></components>)";
    XmlDocument subtree;
    subtree.parse<0>(text.data());
    builder = std::make_unique<TreeBuilder>(root, 0);
    // The main file has no components of its own, so the widget comes from the subtree passed as
    // the last argument.
    ASSERT_TRUE(builder->BuildUI(main, {}, {}, false, subtree.first_node())) << builder->GetLastError();
    // The order counts as well: the call for the loaded GUI comes before the one at the very end.
    EXPECT_EQ(builder->lateCalls, (std::vector<std::string>{"w loaded", "w at the end"}));
}

// The builder's own log lines: their category, level and text.
TEST_F(UIBuilderComponentsTest, TheBuildersLinesCarryTheirCategoryAndLevel)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
        const char* category;
        const char* level;
        std::string text;
    };
    // One line of the list has the form "source;target". The source is never created, so the copy
    // has to fail and its log line names both paths.
    const std::string copyList =
        folder.Write("xml_files.txt", (folder / "absent.xml") + ";" + (folder / "copy.xml") + "\n");
    // A folder is given where the list file is expected; reading it fails with the system's text
    // "Is a directory", which the row below looks for.
    std::filesystem::create_directories(folder / "list-folder");
    const Case cases[] = {
        {"first child of a group",
         [&] { Build(R"(<components><params/><label title="a" x="0" y="0" w="1" h="1"/></components>)"); },
         "gui", "info", "Child  not found for component root - recursive search : 0"},
        {"file component read",
         [&]
         {
             folder.Write("part.xml", R"(<rootnode syntax_version="2"><components/></rootnode>)");
             Build(R"(<components><xmlfile_component title="P" filename="part.xml"/></components>)");
         },
         "timing", "info", "XML File component P : "},
        {"file component missing",
         [&] { Build(R"(<components><xmlfile_component title="M" filename="nothere.xml"/></components>)"); },
         "timing", "info", "XML File component M : "},
        {"file component skipped in a slot",
         [&]
         {
             Build(R"(<components><xmlfile_component title="S" filename="gui_xml/gui-macro-generated.xml"/>
                 </components>)",
                   1);
         },
         "timing", "info", "XML File component S : "},
        {"copy list unreadable", [&] { BaseView::ReadXmlCopyList(folder / "list-folder"); },
         "Error while reading xml_files.txt", "error", "Is a directory"},
        {"copy failed",
         [&]
         {
             BaseView view(nullptr, nullptr, /*guiLoaded=*/true, copyList);
             view.CopyXmlFiles();
         },
         "Error while copying xml file ", "error", (folder / "absent.xml") + " to " + (folder / "copy.xml")},
    };
    for (const Case& c : cases)
    {
        // A new capture per row, opened before the action runs, keeps the lines of earlier rows
        // out of the count of one below.
        const Brenvik::testing::LogCapture log({"gui", "timing"});
        c.run();
        root.ClearRecordedChildren();
        const std::vector<std::string> lines = log.Matching(c.text);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // A log line holds its parts between bars, so the category is looked for after "| " and
        // the level after " | " with a blank behind it. That way neither matches a mere piece of
        // the message.
        const std::string& line = lines.front();
        EXPECT_NE(line.find(std::string("| ") + c.category), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(std::string(" | ") + c.level + " "), std::string::npos) << c.name << ": " << line;
    }
}

TEST_F(UIBuilderComponentsTest, SnapshotOfASmallView)
{
    // The header ends at 10+40 = 50, so the panel starts at 60 and is 400-20 = 380 wide and
    // 300-50-20 = 230 high. The four knobs stand at 10, 100, 190 and 280 inside it.
    ASSERT_EQ(Build(R"(<components>
        <label title="header" x="10" y="10" w="PW-20" h="40"/>
        <smartcomponent title="panel" x="10" y="PYE+10" w="PW-20" h="PH-PYE-20">
          <for src="i" from="0" to="3">
            <smartcomponent title="knob${i}" x="10+i*90" y="20" w="80" h="80"/>
          </for>
          <button title="ok" x="PW-90" y="PH-40" w="80" h="30"/>
        </smartcomponent>
      </components>)"),
              "");
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    {
        // The inner scope ends the drawing context before the picture is compared, so that all
        // drawing has reached the image.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        OutlineTree(g, root, {}, 0);
    }
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, "tree"));
    // PW and PH mean the panel here and not the root: 380-90 = 290 and 230-40 = 190. The check on
    // the numbers holds independently of the stored picture.
    EXPECT_EQ(builder->FindComponent("ok")->getBounds(), juce::Rectangle<int>(290, 190, 80, 30));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
