/*
 * Runs template definitions and instances through ComponentTemplate and UIBuilderUtils and checks
 * what the body of a template sees. ReadTemplates registers the definitions in an SShared; a walk
 * over a parent element then expands each instance and calls back for the elements of its body.
 * Parameters exist as constants of that SShared only while the callback runs, so the tests capture
 * values inside it and check afterwards that the maps are back to their earlier content. Context
 * bundles the two phases, and the error tests separate them because some mistakes show while
 * reading and others only on expansion.
 */
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ComponentTemplate.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;

// The two parameters differ in what an instance may leave out: size falls back to 10, while label
// has no default and, being a string, becomes empty. The body element has the template's own name,
// yet it is a plain knob and no instance, so it does not expand again.
constexpr const char* kKnob = R"(<templates>
    <template id="knob">
      <attribute name="size" type="double" default="10"/>
      <attribute name="label" type="string"/>
      <knob w="size" text="${label}"/>
    </template>
  </templates>)";

// Children are registered in document order, which decides which of two equal ids stays. The
// templates pointer is dereferenced at once and must not be null.
void ReadTemplates(const XmlNode* templates, SShared& shared)
{
    for (XmlNode* child = templates->first_node(); child != nullptr; child = child->next_sibling())
        ComponentTemplate::BuildTemplateNode(child, templates, shared);
}

// A context of the given syntax holding the templates of definitions.
struct Context
{
    Context(const std::string& definitions, int32_t syntax = 2) : xml(definitions)
    {
        // The syntax version is set before any template is read, so that reading and walking use
        // the same mode.
        shared.SetSyntaxVersion(syntax);
        ReadTemplates(xml.Node("templates"), shared);
    }

    // Walks the element "parent" of instances; each element handed over
    // gives its name and its attributes with constants replaced ("w"
    // evaluated).
    std::string Walk(const std::string& instances)
    {
        // The instances are parsed for this call alone; the result is built up as text, so it
        // holds nothing of the fragment once the walk ends.
        const Fragment fragment(instances);
        std::string handed;
        UIBuilderUtils::ForEachChildNode(
            fragment.Node("parent"), shared, {},
            [&](const XmlNode* node)
            {
                // With size bound to 2*10 and label to Cut, the body's knob gives
                // "knob{20,Cut,expanding} ": the w attribute is evaluated as an expression, the
                // text attribute only has its constants replaced, and a comma follows each.
                handed += std::string(NameOf(node)) + "{";
                for (const XmlAttribute* a = node->first_attribute(); a != nullptr; a = a->next_attribute())
                    handed +=
                        (NameOf(a) == "w"
                             ? XMLUtils::TruncatedText(XMLUtils::EvaluateWithConstants(shared, ValueOf(a)))
                             : shared.ReplaceConstants(ValueOf(a))) +
                        ",";
                // The flag is read during the callback, since it is cleared again once the walk
                // has returned.
                handed += shared.mTemplateExpansion ? "expanding} " : "} ";
            },
            1);
        return handed;
    }

    // Declared before shared, so the parsed definitions are destroyed after the SShared that was
    // filled from them.
    Fragment xml;
    SShared shared;
};

TEST(ComponentTemplateTest, InstancesBindTheirParametersWhileTheBodyIsWalked)
{
    Context bracket(kKnob);
    // The second knob sets nothing and gives 10 and an empty label, hence the two commas in a row.
    // It also shows that the first instance's 20 and Cut do not leak into its neighbour.
    EXPECT_EQ(bracket.Walk(R"(<parent><template:knob size="2*10" label="Cut"/><template:knob/></parent>)"),
              "knob{20,Cut,expanding} knob{10,,expanding} ");
    EXPECT_TRUE(bracket.shared.mStringConstants.empty());
    EXPECT_TRUE(bracket.shared.mNumericConstants.empty());
    EXPECT_FALSE(bracket.shared.mTemplateExpansion);

    // In plain mode the body names a string parameter as "${label}".
    Context plain(kKnob, 1);
    // The key is copied out inside the callback because the map is empty again after the walk.
    // Calling begin() there relies on label being bound at that moment.
    std::string key;
    const Fragment instance(R"(<parent><template:knob label="Cut"/></parent>)");
    UIBuilderUtils::ForEachChildNode(
        instance.Node("parent"), plain.shared, {},
        [&](const XmlNode*) { key = plain.shared.mStringConstants.begin()->first; }, 0);
    EXPECT_EQ(key, "${label}");
    EXPECT_TRUE(plain.shared.mStringConstants.empty());
}

TEST(ComponentTemplateTest, InstanceValuesComeFromTheStyleThenTheInstance)
{
    Context context(kKnob);
    const Fragment style(R"(<style size="30" label="S"/>)");
    context.shared.mPredefinedStyles["Big"] = style.Node("style");
    // Three layers meet here: the default 10, the style's 30 and the instance's 5. The first knob
    // takes 30 from the style, the second takes its own 5 but still gets S from the style. The id
    // attribute is no parameter of the template and is accepted without an error.
    EXPECT_EQ(context.Walk(R"(<parent><template:knob predefined-style="Big"/>
                                   <template:knob predefined-style="Big" size="5" id="ignored"/></parent>)"),
              "knob{30,S,expanding} knob{5,S,expanding} ");
}

TEST(ComponentTemplateTest, TemplatesInheritDefaults)
{
    // The capture has to exist before the Context, because the message is logged while the
    // definitions are read.
    Brenvik::testing::LogCapture log({"gui"});
    // The closing tag, 12 characters long, is replaced by more templates, so the replacement text
    // must end with a closing tag of its own.
    Context context(std::string(kKnob).replace(std::string(kKnob).rfind("</templates>"), 12,
                                               R"(<template id="big:knob" size="40" colour="red"/>
                                                  <template id="knob"><other/></template></templates>)"));
    // The template big takes the body and the label parameter from knob and changes only the
    // default of size, from 10 to 40. The plain knob still gives 10, so the base is untouched by
    // its heir, and the later definition of knob with another body has no effect.
    EXPECT_EQ(context.Walk(R"(<parent><template:big label="L"/><template:knob/></parent>)"),
              "knob{40,L,expanding} knob{10,,expanding} ");
    // An unknown attribute on an inheriting template is reported once and otherwise ignored; the
    // walk above succeeded all the same.
    EXPECT_EQ(
        log.Matching("Inherited template defines an attribute \"colour\" but this attribute is not defined "
                     "in the base template.")
            .size(),
        1u);
}

TEST(ComponentTemplateTest, ParametersOfEveryTypeBecomeConstants)
{
    Context context(R"(<templates><template id="t">
        <attribute name="n" type="index"/><attribute name="c" type="color" default="ff00ff00"/>
        <attribute name="s" type="string" default="d"/>
        <c id="${n}"/></template></templates>)");
    // Set after the templates are read and before the walk, this constant stands for one the
    // surrounding view already has.
    context.shared.mStringConstants["OUTER"] = "o";
    std::string seen;
    const Fragment instance(R"(<parent><template:t n="2.7" s="${OUTER}x"/></parent>)");
    UIBuilderUtils::ForEachChildNode(
        instance.Node("parent"), context.shared, {},
        [&](const XmlNode*)
        {
            const SShared& shared = context.shared;
            // The index 2.7 is cut to 2 and bound twice, as the number 2.000000 and as the string
            // 2. The colour comes from its default, and s becomes ox because OUTER is replaced by
            // o in the instance's value, which wins over the default d. A parameter that was not
            // bound would make at() throw.
            seen = std::to_string(shared.mNumericConstants.at("n")) + " " + shared.mStringConstants.at("n") +
                   " " + shared.mColourConstants.at("c").toDisplayString(true).toStdString() + " " +
                   shared.mStringConstants.at("s");
        },
        0);
    EXPECT_EQ(seen, "2.000000 2 FF00FF00 ox");
    // Only OUTER is left: the walk removes what it bound and keeps what was there before.
    EXPECT_EQ(context.shared.mStringConstants.size(), 1u);
    EXPECT_TRUE(context.shared.mColourConstants.empty());
}

TEST(ComponentTemplateTest, ParametersHideConstantsOnlyInsideAnotherTemplate)
{
    // The panel template holds an instance of knob followed by an element that reads size itself,
    // so the value is seen both during and after the inner expansion.
    Context context(std::string(kKnob).replace(std::string(kKnob).rfind("</templates>"), 12,
                                               R"(<template id="panel"><template:knob size="7"/>
                                                  <panel w="size"/></template></templates>)"));
    context.shared.mNumericConstants["size"] = 99.0;
    // Inside the nested knob size is 7; once that instance is done the panel's own element sees 99
    // again, so the hidden value is restored and not merely removed.
    EXPECT_EQ(context.Walk("<parent><template:panel/></parent>"), "knob{7,,expanding} panel{99,expanding} ");
    EXPECT_EQ(context.shared.mNumericConstants.at("size"), 99.0);
    // Directly in a view the same clash is an error instead. Searching backwards from position 0
    // can match only at the start, so this compares a prefix and leaves the rest of the message
    // open.
    EXPECT_EQ(
        ErrorOf([&] { context.Walk("<parent><template:knob/></parent>"); })
            .rfind("template:: attribute size is already defined in the map, probably declared twice in the "
                   "definition node(",
                   0),
        0u);
}

TEST(ComponentTemplateTest, MalformedTemplatesAndInstancesAreRefused)
{
    // Each pair is a definition and the start of the error it gives. The expected texts stop at
    // the opening bracket, and whatever follows it is not compared.
    const std::vector<std::pair<std::string, std::string>> definitions{
        {R"(<template id="t"><attribute name="a" type="integer"/></template>)",
         "<attribute>: type integer is not supported. Supported types: 'double', 'string', 'color'("},
        {R"(<template id="t"><attribute name="predefined-style" type="string"/></template>)",
         "Template: attribute name 'predefined-style' is not allowed.("},
        {R"(<template id="big:none"/>)", "template: trying to inherit from undefined template \"none\"("},
        {R"(<template id="t"/><template id="big:t"><extra/></template>)",
         "Template: defining extra XML nodes is not supported when inheriting from a base template.("},
        {R"(<template><attribute name="a" type="double"/></template>)",
         "Attribute (id) required not defined("},
    };
    for (const auto& [xml, message] : definitions)
    {
        // Each row gets a fresh SShared, so no template of an earlier row can influence it.
        // Context is not used here, as the error would leave its constructor outside ErrorOf.
        SShared shared;
        const Fragment fragment("<templates>" + xml + "</templates>");
        const std::string error = ErrorOf([&] { ReadTemplates(fragment.Node("templates"), shared); });
        EXPECT_EQ(error.rfind(message, 0), 0u) << xml << " gives " << error;
    }

    // An empty value does not fall back to the default of 10 but is refused, and a double without
    // a default must be given. The cycles are named with their whole chain, and the one in loop is
    // found even though it sits inside an if element.
    const std::vector<std::pair<std::string, std::string>> instances{
        {R"(<template:knob size=""/>)", "template:: attribute has no value("},
        {R"(<template:strict/>)", "template:: attribute d must be defined or have a default value("},
        {R"(<template:loop/>)", "template:loop: a template may not produce itself (loop -> loop)("},
        {R"(<template:ping/>)", "template:ping: a template may not produce itself (ping -> pong -> ping)("},
    };
    for (const auto& [xml, message] : instances)
    {
        // Reading these definitions raises no error, even for the templates that produce
        // themselves; the refusal comes only when an instance is expanded.
        Context context(
            std::string(kKnob).replace(std::string(kKnob).rfind("</templates>"), 12,
                                       R"(<template id="strict"><attribute name="d" type="double"/></template>
                                                      <template id="loop"><if constant="1"><template:loop/></if></template>
                                                      <template id="ping"><template:pong/></template>
                                                      <template id="pong"><template:ping/></template></templates>)"));
        // The name xml is a structured binding, which C++17 does not let a lambda capture by
        // default, so it is captured through a reference of its own.
        const std::string error = ErrorOf([&, &xml = xml] { context.Walk("<parent>" + xml + "</parent>"); });
        EXPECT_EQ(error.rfind(message, 0), 0u) << xml << " gives " << error;
    }
}

TEST(ComponentTemplateTest, TheFirstDeclarationOfAnIdStays)
{
    Context context(
        R"(<templates><template id="t"><first/></template><template id="t"><second/></template></templates>)");
    // The second definition of t is dropped without an error. The body element has no attributes,
    // so no comma comes before the flag.
    EXPECT_EQ(context.Walk("<parent><template:t/></parent>"), "first{expanding} ");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
