/*
 * Checks how predefined styles, component templates and loops in a view file reach the components.
 * The first test runs a whole build and compares what WalkingBuilder was handed; the others pass a
 * parsed fragment straight to the styles phase and look at the style map or the error. The map
 * holds nodes, not copies of text, so a fragment has to stay alive while its styles are in use,
 * and a build empties the map when it ends.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;
using testing::ViewFolder;
using testing::WalkingBuilder;

using testing::Joined;

// The attributes of element as "name=value,...", and its children's names.
std::string DescribeElement(const XmlNode* element)
{
    // Attributes and children are written in document order, with "|" between them, so a
    // comparison also pins the order in which an inherited style is put together.
    std::string text;
    for (const XmlAttribute* a = element->first_attribute(); a != nullptr; a = a->next_attribute())
        text += std::string(NameOf(a)) + "=" + std::string(ValueOf(a)) + ",";
    text += "|";
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
        text += std::string(NameOf(child)) + ",";
    return text;
}

TEST(UIBuilderStylesTest, ComponentsReadTheirStylesTemplatesAndLoops)
{
    // The build asks the toolkit for fonts; its caches go at its end.
    juce::ScopedJuceInitialiser_GUI juce;
    ViewFolder folder;
    // The file brings its own constant. The style's width is expected as the text FILEW, so
    // handing over a style does not evaluate it.
    folder.Write("styles.xml",
                 R"(<rootnode syntax_version="2"><constants><double name="FILEW" value="7"/></constants>
        <predefined-styles><predefined-style title="FromFile" width="FILEW"/></predefined-styles></rootnode>)");
    // Each style title is produced in another way. The loop gives Knob1 and Knob2, the array gives
    // Row3 and Row4 from N running 3 to 4, the zero condition drops Never, and a constant of 2 is
    // accepted for Maybe because positive_or_negative is set. "Big:Knob" declares Big on top of
    // Knob and is used as plain "Big".
    const std::string main = folder.Write("main.xml", R"(<rootnode syntax_version="2">
      <constants><string name="KIND" value="Knob"/><string name="N" value="0"/><double name="HOSTED" value="__HOSTED__"/></constants>
      <predefined-styles>
        <predefined-style title="Knob" width="10" height="20"><shadow/></predefined-style>
        <predefined-style title="Big:Knob" width="30" colour="red"><glow/></predefined-style>
        <for src="i" from="1" to="2"><predefined-style title="Knob${i}" width="i*10" tag="k${i}"/></for>
        <if constant="0"><predefined-style title="Never"/></if>
        <if constant="2" positive_or_negative="1"><predefined-style title="Maybe" width="2"/></if>
        <array><replace src="N" from="3" to="4"/><predefined-styles><predefined-style title="Row${N}"/></predefined-styles></array>
        <predef-xml-file filename="styles.xml"/>
      </predefined-styles>
      <templates>
        <template id="knob"><attribute name="size" type="double" default="1"/><attribute name="label" type="string"/>
          <knob predefined-style="${KIND}" height="size" text="${label}"/>
        </template>
      </templates>
      <components>
        <knob id="plain" predefined-style="Knob"/>
        <knob id="own" predefined-style="Knob" width="5"/>
        <knob id="big" predefined-style="Big"/>
        <for src="i" from="1" to="2"><knob id="loop${i}" predefined-style="Knob${i}"/></for>
        <knob id="maybe" predefined-style="Maybe"/>
        <knob id="row" predefined-style="Row4"/>
        <knob id="file" predefined-style="FromFile"/>
        <template:knob size="3" label="Cut"/>
        <with src="W" double="2.5"><knob id="w${W}"/></with>
      </components></rootnode>)");

    // In the expected text an element's own attributes come first, followed by those of its style
    // that it lacks: "own" keeps width=5 and takes title and height from Knob, but not width=10.
    // ${i} is replaced inside text, giving tag=k1, while expressions such as i*10 and size stay as
    // written. The double 2.5 appears in an id as 2, hence "w2".
    WalkingBuilder builder;
    ASSERT_TRUE(builder.BuildUI(main)) << builder.GetLastError();
    // A style element answers for every attribute it has, its title too.
    EXPECT_EQ(Joined(builder.handed), "knob{id=plain,predefined-style=Knob,title=Knob,width=10,height=20}\n"
                                      "knob{id=own,predefined-style=Knob,width=5,title=Knob,height=20}\n"
                                      "knob{id=big,predefined-style=Big,height=20,width=30,colour=red}\n"
                                      "knob{id=loop1,predefined-style=Knob1,title=Knob1,width=i*10,tag=k1}\n"
                                      "knob{id=loop2,predefined-style=Knob2,title=Knob2,width=i*10,tag=k2}\n"
                                      "knob{id=maybe,predefined-style=Maybe,title=Maybe,width=2}\n"
                                      "knob{id=row,predefined-style=Row4,title=Row4}\n"
                                      "knob{id=file,predefined-style=FromFile,title=FromFile,width=FILEW}\n"
                                      "knob{predefined-style=Knob,height=size,text=Cut,title=Knob,width=10}\n"
                                      "knob{id=w2}\n");
    // The styles pointed into documents that are gone with the build.
    EXPECT_TRUE(builder.GetShared().mPredefinedStyles.empty());
    EXPECT_TRUE(builder.GetShared().mComponentTemplates.empty());
}

TEST(UIBuilderStylesTest, InheritedStylesLayTheirAttributesAndChildrenOverTheBase)
{
    // Three generations, each declared after its base, since a style can inherit only from one
    // already in the map.
    const Fragment xml(R"(<predefined-styles>
        <predefined-style title="Knob" width="10" height="20"><shadow/></predefined-style>
        <predefined-style title="Big:Knob" width="30" colour="red"><glow/></predefined-style>
        <predefined-style title="Huge:Big" height="50"/>
      </predefined-styles>)");
    WalkingBuilder builder;
    builder.BuildPredefinedStylesNode(xml.Node("predefined-styles"));
    const auto& styles = builder.GetShared().mPredefinedStyles;
    // What remains of the base comes first and the style's own attributes follow: Knob's width=10
    // gives way to 30, so height=20 leads. Children are not replaced but added, the base's before
    // the style's. The title is not carried along; the map key holds the name.
    EXPECT_EQ(DescribeElement(styles.at("Big")), "height=20,width=30,colour=red,|shadow,glow,");
    // Inherits from the merged Big, so it has Knob's shadow as well. Its height=50 replaces the
    // inherited 20 and therefore moves to the end.
    EXPECT_EQ(DescribeElement(styles.at("Huge")), "width=30,colour=red,height=50,|shadow,glow,");
    // The base still reads as declared, so inheriting must not modify the base's node.
    EXPECT_EQ(DescribeElement(styles.at("Knob")), "title=Knob,width=10,height=20,|shadow,");
    // The key is the part before the colon; the full title is not a style name.
    EXPECT_EQ(styles.count("Big:Knob"), 0u);
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      // Takes the title attribute of the second style, "Big:Knob", and looks it up
                      // unsplit, which has to fail.
                      UIBuilderUtils::GetStyleNodeFromMap(
                          XMLUtils::GetAttribute(
                              "title", xml.Node("predefined-styles")->first_node()->next_sibling(), nullptr),
                          styles);
                  })
                  .rfind("Style Big:Knob not existing", 0),
              0u);
}

TEST(UIBuilderStylesTest, MalformedDeclarationsAreRefused)
{
    // Pairs of one faulty declaration and a part of the error it must raise. The first case has
    // base and heir in the wrong order, so Knob is not yet known when Big asks for it. The
    // conditions show that 2 and -1 are both refused, the latter even with positive_or_negative
    // set.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<predefined-style title="Big:Knob"/><predefined-style title="Knob"/>)",
         "Style    Knob not found in predefined styles so Big can't inherits from("},
        {R"(<predefined-style title="Knob"/><predefined-style title="Knob"/>)",
         "Style    Knob already found    in predefined styles("},
        {R"(<if constant="2"><predefined-style title="A"/></if>)",
         "<if>: constant must evaluate to 0 or 1.("},
        {R"(<if constant="-1" positive_or_negative="1"/>)", "<if>: constant must evaluate to 0 or 1.("},
        {R"(<if/>)", "if: Attribute (constant) required not defined("},
        {R"(<with src="A" string="x"/>)", "predefined-styles    - Node not existing    with("},
        {R"(<template:knob/>)", "predefined-styles    - Node not existing    template:knob("},
        {R"(<predefined-style width="1"/>)", "Attribute (title) required not defined("},
        {R"(<array><replace src="Q1" from="1"/><group/></array>)",
         "Node (predefined-styles) required not defined"},
        {R"(<predef-xml-file filename="missing.xml"/>)", "template-xml-file: File missing.xml not found("},
        {R"(<predef-xml-file filename="self.xml"/>)", "View file names itself through the files it names: "},
    };
    ViewFolder folder;
    // A file that names itself, for the last case. "missing.xml" is deliberately not written.
    folder.Write(
        "self.xml",
        R"(<rootnode><predefined-styles><predef-xml-file filename="self.xml"/></predefined-styles></rootnode>)");
    for (const auto& [xml, message] : cases)
    {
        const Fragment fragment("<predefined-styles>" + xml + "</predefined-styles>");
        // A new builder per case keeps the styles of one case from counting as duplicates in the
        // next.
        WalkingBuilder builder;
        // Gives the array case a constant to replace, so that the expected error is about the
        // group without predefined-styles.
        builder.GetShared().mStringConstants["Q1"] = "";
        const std::string error =
            ErrorOf([&] { builder.BuildPredefinedStylesNode(fragment.Node("predefined-styles")); });
        EXPECT_NE(error.find(message), std::string::npos) << xml << " gives " << error;
    }
}

TEST(UIBuilderStylesTest, CleaningRemovesWhatTheElementDeclaredButNotItsFiles)
{
    ViewFolder folder;
    folder.Write(
        "shared.xml",
        R"(<rootnode><predefined-styles><predefined-style title="Shared"/></predefined-styles></rootnode>)");
    // The first element stands for styles declared elsewhere, and Big inherits from its Knob,
    // which is why it has to be built first.
    const Fragment xml(R"(<early><predefined-style title="Knob"/></early>
      <predefined-styles>
        <predefined-style title="Local"/><predefined-style title="Big:Knob"/>
        <for src="i" from="1" to="2"><predefined-style title="Li"/></for>
        <predef-xml-file filename="shared.xml"/>
      </predefined-styles>)");
    WalkingBuilder builder;
    // In syntax version 1 the loop variable is replaced without ${}, so "Li" becomes L1 and L2 and
    // the two rounds do not clash.
    builder.GetShared().SetSyntaxVersion(1);
    builder.BuildPredefinedStylesNode(xml.Node("early"));
    builder.BuildPredefinedStylesNode(xml.Node("predefined-styles"));
    // Knob from the early element, then Local, Big, L1 and L2 from the second one, and Shared from
    // the file.
    EXPECT_EQ(builder.GetShared().mPredefinedStyles.size(), 6u);
    // Given the same element that was built, cleaning takes out Local, Big, L1 and L2. Knob stays
    // because another element declared it, and Shared because it came from a file.
    builder.Styles().CleanPredefinedStylesFromNode(xml.Node("predefined-styles"));
    std::string left;
    for (const auto& [name, style] : builder.GetShared().mPredefinedStyles)
        left += name + ",";
    EXPECT_EQ(left, "Knob,Shared,");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
