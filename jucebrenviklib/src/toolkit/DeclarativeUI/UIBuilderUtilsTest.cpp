/*
 * Feeds small XML fragments to the child walk, the style lookups, the node copy and the list
 * readers, and compares the outcome with literal results. Walk flattens a walk into one string, so
 * that order, repetition and substitution show up in a single comparison. The tests build their
 * own contexts, since a walk reads and changes the constants held there. Refusals are checked by
 * the text of the error as well as by the fact that one is thrown.
 */
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;

// Walks the children of the element "parent" of xml and gives, per element
// handed over, its name and its "id" after substitution, joined by " ".
std::string Walk(const std::string& xml, SShared& shared, std::string_view name = {}, uint32_t flags = 1)
{
    // The callback gets pointers into this fragment, so it has to live until the walk is over.
    const Fragment fragment(xml);
    std::string handed;
    UIBuilderUtils::ForEachChildNode(
        fragment.Node("parent"), shared, name,
        [&](const XmlNode* node)
        {
            handed += std::string(NameOf(node));
            // The id is substituted while the walk stands at this element; later a loop constant
            // would have another value or be gone.
            if (const XmlAttribute* id = XMLUtils::GetAttribute("id", node, nullptr))
                handed += ":" + shared.ReplaceConstants(ValueOf(id));
            // Follows every element, the last one too, which is why the expected strings end in a
            // blank.
            handed += " ";
        },
        flags);
    return handed;
}

// A context of syntax version 2 (bracket references).
struct BracketContext : SShared
{
    // Version 2 replaces references such as ${ONE}; the list test further down shows version 1
    // replacing a bare SIZE.
    BracketContext() { SetSyntaxVersion(2); }
};

TEST(UIBuilderUtilsTest, ControlElementsExpandInPlace)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<if constant="1"><c id="a"/></if><c id="b"/>)", "c:a c:b "},
        {R"(<if constant="2"><c id="a"/></if>)", ""},
        {R"(<if constant="2" positive_or_negative="no"><c id="a"/></if>)", "c:a "},
        {R"(<if constant="0.9"><c id="a"/></if>)", ""},
        {R"(<if constant="${ONE}*ONE"><c id="a"/></if>)", "c:a "},
        {R"(<for src="i" from="1" to="3"><c id="k${i}"/><if constant="i==2"><c id="two"/></if></for>)",
         "c:k1 c:k2 c:two c:k3 "},
        {R"(<with src="W" double="2.7" src2="S" string2="s${ONE}"><c id="${W}${S}"/></with>)", "c:2s1 "},
        {R"(<attribute name="x"/><c id="a"/><other/>)", "c:a "},
        // Array children are handed as they are, control elements included.
        {R"(<array><replace src="A" from="1" to="2"/><c id="x${A}"/><if constant="1"><c id="in"/></if></array>)",
         "c:x1 c:x2 "},
        {R"(<c id="b"/><replace src="A" from="2"/><c id="x${A}"/>)", "c:b c:x2 c:b c:x1 c:b c:x0 "},
    };
    for (const auto& [xml, expected] : cases)
    {
        BracketContext shared;
        // A is entered beforehand, so the value an array leaves in it overwrites an entry and the
        // size check below holds for those rows too.
        shared.mStringConstants = {{"ONE", "1"}, {"A", "?"}};
        // ONE is known as text and as number, so both the bracketed and the bare form in
        // "${ONE}*ONE" have a value.
        shared.mNumericConstants["ONE"] = 1.0;
        EXPECT_EQ(Walk("<parent>" + xml + "</parent>", shared, "c"), expected) << xml;
        EXPECT_EQ(shared.mStringConstants.size(), 2u) << xml;
        // Arrays leave their last values; scopes leave nothing.
        EXPECT_EQ(shared.mNumericConstants.count("i") + shared.mNumericConstants.count("W"), 0u) << xml;
    }
}

TEST(UIBuilderUtilsTest, ScopedConstantsExistInsideTheirBodyOnly)
{
    BracketContext shared;
    const Fragment xml(R"(<parent><with src="W" double="2.7" src2="C" color2="ff0000ff">
        <for src="i" from="1" to="2"><c/></for></with></parent>)");
    std::vector<std::string> seen;
    UIBuilderUtils::ForEachChildNode(
        xml.Node("parent"), shared, "c",
        [&](const XmlNode*)
        {
            // The constants are read inside the callback, the only time they exist; at() throws if
            // one is missing instead of adding an empty entry. For W the text is the truncated
            // "2", while the number stays 2.7.
            seen.push_back(shared.mStringConstants.at("W") + " " +
                           std::to_string(shared.mNumericConstants.at("W")) + " " +
                           shared.mStringConstants.at("i") + " " +
                           std::to_string(shared.mNumericConstants.at("i")) + " " +
                           shared.mColourConstants.at("C").toDisplayString(true).toStdString());
        },
        UIBuilderUtils::PublishNumericConstants);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"2 2.700000 1 1.000000 FF0000FF", "2 2.700000 2 2.000000 FF0000FF"}));
    // The context started empty, so anything left here would come from the <with> or the <for>.
    EXPECT_TRUE(shared.mStringConstants.empty());
    EXPECT_TRUE(shared.mNumericConstants.empty());
    EXPECT_TRUE(shared.mColourConstants.empty());
}

TEST(UIBuilderUtilsTest, MalformedControlElementsAreRefused)
{
    const std::vector<std::tuple<std::string, uint32_t, std::string>> cases{
        {R"(<if><c/></if>)", 1, "if: Attribute (constant) required not defined("},
        {R"(<with src="W"/>)", 1, "<with>: src needs string or double or color.("},
        {R"(<with src="W" string="a" src2="V" string2="b" double2="1"/>)", 1,
         "<with>: src2 can't have both string2 and double2.("},
        {R"(<with src="W" string="a" color="red"/>)", 1, "<with>: src can't have both string and color.("},
        {R"(<with src="W" double="1" color="red"/>)", 1, "<with>: src can't have both double and color.("},
        {R"(<with src="W" double="1"><with src="W" double="2"/></with>)", 1,
         "Double constant W already exists !("},
        {R"(<replace src="A"/><for src="i" from="0" to="1"/>)", 1,
         "Can't mix <for> and <replace> inside the same node("},
        {R"(<replace src="A"/>)", 5,
         "<array> and <replace> nodes are not supported in this context. Use <for> instead.("},
        {R"(<array/>)", 5,
         "<array> and <replace> nodes are not supported in this context. Use <for> instead.("},
        {R"(<template:knob/>)", 1, "template: invalid id: 'knob' not found in the component template map("},
    };
    for (const auto& [xml, flags, message] : cases)
    {
        // A new context per row, so that nothing a refused walk leaves behind can reach the next
        // one.
        BracketContext shared;
        // The bindings are captured by name with initialisers, because C++17 doesn't let a lambda
        // capture structured bindings directly.
        const std::string error = ErrorOf([&, &flags = flags, &xml = xml]
                                          { Walk("<parent>" + xml + "</parent>", shared, {}, flags); });
        // Finding the message at position 0 makes this a prefix check; whatever follows the
        // opening parenthesis isn't compared.
        EXPECT_EQ(error.rfind(message, 0), 0u) << xml << " gives " << error;
    }
    // An empty callback is only noticed when it is called, so the parent needs one element to hand
    // over.
    SShared shared;
    const Fragment xml("<parent><c/></parent>");
    EXPECT_THROW(UIBuilderUtils::ForEachChildNode(xml.Node("parent"), shared, {}, {}, 0),
                 std::bad_function_call);
}

TEST(UIBuilderUtilsTest, MessagesAreLoggedOnlyWhenNoticesAre)
{
    const std::string xml = R"(<parent><message title="t" text="w=${W}*2" eval="1"/><message/></parent>)";
    BracketContext shared;
    shared.mStringConstants["W"] = "3";
    // This has to run before the capture below turns notices on: without them both messages are
    // handed over like ordinary elements.
    EXPECT_EQ(Walk(xml, shared), "message message ");
    {
        Brenvik::testing::LogCapture log({"gui"}, kLogNotice);
        // Now the messages are logged instead and the callback sees neither of them.
        EXPECT_EQ(Walk(R"(<parent><message title="t" text="${W}*2.5" eval="1"/><message/></parent>)", shared),
                  "");
        // With W as 3 the text becomes 3*2.5, which is 7.5 and is logged as 7.
        EXPECT_EQ(log.Matching("[XML][DEBUG] Message node t: 3*2.5. Evaluated to: 7").size(), 1u);
        // A message without title and text still logs its line, with both left blank.
        EXPECT_EQ(log.Matching("[XML][DEBUG] Message node : ").size(), 1u);
    }
}

TEST(UIBuilderUtilsTest, TitledLoopsAndArraysAreTimedOnRequest)
{
    // Two arrays with a title and one loop without; all are empty, which doesn't keep the titled
    // ones from being timed.
    const std::string xml = R"(<parent title="p"><for src="i" from="1" to="2" title="loop"/>
        <array title="rows"/><for src="j" from="1" to="2"/></parent>)";
    BracketContext shared;
    Brenvik::testing::LogCapture log({"timing"});
    Walk(xml, shared, {}, UIBuilderUtils::PublishNumericConstants);
    // Checked before the second walk, as the capture collects the lines of both.
    EXPECT_TRUE(log.Matching("Build Array").empty());
    Walk(xml, shared, {}, UIBuilderUtils::PublishNumericConstants | UIBuilderUtils::LogArrayTiming);
    EXPECT_EQ(log.Matching("Build Array loop - parent : p : ").size(), 1u);
    EXPECT_EQ(log.Matching("Build Array rows - parent : p : ").size(), 1u);
    // Two lines in all, so the loop without a title added none.
    EXPECT_EQ(log.Matching("Build Array").size(), 2u);
}

TEST(UIBuilderUtilsTest, StylesAreFoundByTheirSubstitutedName)
{
    BracketContext shared;
    const Fragment xml(R"(<style/><node predefined-style="${S}"/><plain predefined-style="Knob"/>)");
    shared.mStringConstants["S"] = "Knob";
    shared.mPredefinedStyles["Knob"] = xml.Node("style");
    const XmlAttribute* reference = XMLUtils::GetAttribute("predefined-style", xml.Node("node"), nullptr);
    // Compares pointers: the lookup gives back the registered node itself.
    EXPECT_EQ(UIBuilderUtils::GetStyleNode(shared, reference), xml.Node("style"));
    EXPECT_EQ(UIBuilderUtils::GetStyleNode(shared, nullptr), nullptr);
    // The map version doesn't substitute, so it looks for the literal "${S}" and names it in the
    // error, even though S is set in the context.
    EXPECT_EQ(ErrorOf([&] { UIBuilderUtils::GetStyleNodeFromMap(reference, shared.mPredefinedStyles); })
                  .rfind("Style ${S} not existing", 0),
              0u);
    EXPECT_EQ(
        UIBuilderUtils::GetStyleNodeFromMap(
            XMLUtils::GetAttribute("predefined-style", xml.Node("plain"), nullptr), shared.mPredefinedStyles),
        xml.Node("style"));
}

TEST(UIBuilderUtilsTest, CopiesOwnTheirTextsAndSubstituteAttributes)
{
    // Declared outside the block, because the copied nodes and texts live in this document and are
    // read after the source is gone.
    XmlDocument copies;
    XmlNode* copy = nullptr;
    {
        const Fragment xml(
            R"(<for title="k${i}"><style a="${i}" b="x"><inner c="${i}${i}">text</inner></style></for>)");
        // Without a parent the copy stays detached, and the returned pointer is the way to reach
        // it. Only the top element is renamed; the children keep their names.
        copy = UIBuilderUtils::CopyNodeWithConstants(copies, "renamed", nullptr, xml.Node("for"),
                                                     {{"i", "7"}}, true);
    }
    // The source document is gone; the copy still reads.
    EXPECT_EQ(NameOf(copy), "renamed");
    EXPECT_EQ(ValueOf(copy->first_attribute("title")), "k7");
    const XmlNode* style = copy->first_node("style");
    EXPECT_EQ(ValueOf(style->first_attribute("a")), "7");
    EXPECT_EQ(ValueOf(style->first_attribute("b")), "x");
    EXPECT_EQ(ValueOf(style->first_node("inner")->first_attribute("c")), "77");
    // The text is read from the child node, where the copy puts it, and not from the element.
    EXPECT_EQ(ValueOf(style->first_node("inner")->first_node()), "text");
}

TEST(UIBuilderUtilsTest, ListsSplitTheTextAfterItsConstantsInTheContextMode)
{
    SShared shared;
    shared.mStringConstants = {{"SIZE", "20"}, {"SEP", ";"}};
    // With SIZE as 20, list becomes ";a;;20;"; the leading, doubled and trailing separators would
    // give empty items, which are dropped, leaving a and 20.
    const Fragment xml(R"(<n list=";a;;${SIZE};" plain="a,b" old="SIZE;b"/>)");
    const XmlNode* node = xml.Node("n");
    using List = std::vector<std::string>;

    shared.SetSyntaxVersion(2);
    EXPECT_EQ(UIBuilderUtils::GetAttributeList(shared, "list", node, nullptr, ";"), (List{"a", "20"}));
    EXPECT_EQ(UIBuilderUtils::GetAttributeList(shared, "plain", node, nullptr, ";"), (List{"a,b"}));
    // With no separators there is nowhere to cut, so the whole text is one item.
    EXPECT_EQ(UIBuilderUtils::GetAttributeList(shared, "plain", node, nullptr, ""), (List{"a,b"}));
    EXPECT_EQ(UIBuilderUtils::GetAttributeList(shared, "none", node, nullptr, ";"), List{});

    // The same context is switched over, so the mode counts at the time of the call: "SIZE;b" now
    // becomes "20;b".
    shared.SetSyntaxVersion(1);
    EXPECT_EQ(UIBuilderUtils::GetAttributeList(shared, "old", node, nullptr, ";"), (List{"20", "b"}));
}

TEST(UIBuilderUtilsTest, ColourListsReadEveryItemAsAColour)
{
    SShared shared;
    shared.SetSyntaxVersion(2);
    shared.mColourConstants = {{"accent", juce::Colour(0xCC112233u)}};
    shared.mStringConstants = {{"HEX", "#102030"}};
    const Fragment xml(R"(<n src-colors="accent,${HEX},, blue" bad="accent,nothing,blue"/>)");
    using UIBuilderUtils::GetAttributeColourList;

    // Covers a named constant that keeps its own alpha, a hex text from a constant that becomes
    // opaque, a skipped empty item and a name with a blank before it.
    EXPECT_EQ(GetAttributeColourList(shared, "src-colors", xml.Node("n"), nullptr, ","),
              (std::vector<juce::Colour>{juce::Colour(0xCC112233u), juce::Colour(0xFF102030u),
                                         juce::Colours::blue}));
    EXPECT_TRUE(GetAttributeColourList(shared, "none", xml.Node("n"), nullptr, ",").empty());
    // The good "accent" ahead of the bad item doesn't help: the call throws and names the item
    // that failed.
    EXPECT_NE(ErrorOf([&] { GetAttributeColourList(shared, "bad", xml.Node("n"), nullptr, ","); })
                  .find("Attribute color malformed nothing"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
