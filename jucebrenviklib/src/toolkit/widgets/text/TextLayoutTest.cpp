/*
 * Drives the paragraph widget through the fixture's markup builder and checks three stages in
 * turn: the runs read from the markup, the parameter ids bound from them, and the attributed
 * string and layout made for display. Each markup test finds the widget by its title, so a failed
 * build shows up as a null pointer. The fixture's model supplies the parameter values, and
 * changing one there must reach the laid out text with no further call on the widget. Faulty
 * markup is checked through the error text that the build returns.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextLayout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class TextLayoutTest : public ButtonTesting::ButtonFixture
{
protected:
    // Adds a parameter with id 8 whose bytes spell "Hi" followed by zeros, so that a run can show
    // text as well as a number.
    TextLayoutTest() { model.params[8] = {"Name", {}, 0.0f, 0.0f, 8, {'H', 'i', 0, 0, 0, 0, 0, 0}}; }

    // Wraps content in a 200 by 60 element and puts attributes into its opening tag. A build error
    // is reported but does not stop here, so callers must check the returned pointer before using
    // it.
    TextLayout* BuildLayout(const std::string& content, const std::string& attributes = "")
    {
        EXPECT_EQ(Build(R"(<text-layout title="t" x="0" y="0" w="200" h="60" )" + attributes + "><content>" +
                        content + "</content></text-layout>"),
                  "");
        return Find<TextLayout>("t");
    }

    // The glyphs of the current layout.
    static int Glyphs(const juce::TextLayout& layout)
    {
        // Adds up the glyphs of each run on each line. Comparing two totals shows whether the
        // stored layout was really rebuilt, which the attributed string cannot show because it is
        // made anew on request.
        int count = 0;
        for (int l = 0; l < layout.getNumLines(); ++l)
            for (const juce::TextLayout::Run* run : layout.getLine(l).runs)
                count += run->glyphs.size();
        return count;
    }
};

TEST(TextLayoutNormaliseTest, LineFeedsAndIndentsGo)
{
    // A feed takes the blanks after it along, but a space in front of it stays: "Hello \n
    // world" gives "Hello world", while without that space the words join. Leading tabs go even
    // with no feed before them, whereas leading spaces stay, as "  lead" shows. Spaces at the very
    // end also stay when no feed precedes them.
    const std::pair<const char*, const char*> cases[] = {
        {"\n      Hello\n      world\n    ", "Helloworld"},
        {"\n      Hello \n      world\n    ", "Hello world"},
        {"\t\tHello\n\t world  ", "Helloworld  "},
        {"  lead\n   on", "  leadon"},
        {"  no feed  ", "  no feed  "},
        {"\n", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(TextLayout::NormaliseText(text), shown) << text;
}

TEST_F(TextLayoutTest, ParameterRunsShowLiveValues)
{
    // Parameter 4 is the one the markup calls "Switch"; 0.05 is shown as "5%".
    model.params[4].value = 0.05f;
    TextLayout* layout = BuildLayout(R"(Gain:<param param="Switch"/>dB<br/><param param="Switch"/>
                                        <param param="8"/>)",
                                     R"(text-color="FFFFFFFF" bg-color="FF000000")");
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->GetTextDisplay());
    // The six runs are "Gain:", the parameter, "dB", the break, the parameter again and parameter
    // 8. The line feed and indentation between the last two elements shrink to nothing and add no
    // run.
    ASSERT_EQ(layout->GetRuns().size(), 6u);
    // The run holds a position in the list of bound parameters, here 0 for the first, and not the
    // parameter's id, which is 4.
    EXPECT_EQ(std::get<unsigned>(layout->GetRuns()[1].content), 0u);
    EXPECT_EQ(std::get<std::string>(layout->GetRuns()[3].content), "\n");
    // The same parameter twice is bound twice.
    std::vector<int32_t> ids;
    for (const ParamControllerEntry& entry : layout->GetEntries())
        ids.push_back(entry.paramId);
    // The entries follow the order of appearance, which the indices in the runs depend on.
    // Dropping the second 4 would shift parameter 8 from index 2 to 1.
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 4, 8}));

    EXPECT_EQ(layout->BuildAttributedString().getText(), "Gain:5%dB\n5%Hi");
    EXPECT_EQ(layout->GetLayout().getNumLines(), 2);
    const int glyphs = Glyphs(layout->GetLayout());
    // The new value arrives from the host side only. Both the text and the stored layout must
    // follow it without a call from the test.
    model.ChangeFromHost(4, 1.0f);
    EXPECT_EQ(layout->BuildAttributedString().getText(), "Gain:100%dB\n100%Hi");
    // Both runs of the parameter grew by two characters.
    EXPECT_EQ(Glyphs(layout->GetLayout()), glyphs + 4);
    testing::SaveSnapshot(layout->createComponentSnapshot(layout->getLocalBounds(), true, 1.0f), "gain");
}

TEST_F(TextLayoutTest, FontSpansNestAndScale)
{
    TextLayout* layout =
        BuildLayout(R"(<font text-color="FFFF0000" fontsize="20"><font fontsize="12">small<br/></font>
                                        big</font>
                                        Hello
                                        world<param param="Switch"/>)",
                    R"(text-color="FF00FF00")");
    ASSERT_NE(layout, nullptr);
    const auto& runs = layout->GetRuns();
    // The five runs are "small", its break, "big", "Helloworld" and the parameter. The indentation
    // before "big" and the feed between "Hello" and "world" leave no trace.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(std::get<std::string>(runs[0].content), "small");
    EXPECT_EQ(runs[0].size, 12.0f);
    EXPECT_EQ(runs[0].colour, juce::Colour(0xFFFF0000u));
    // The break is a run of its own and carries the style of the innermost font around it, so its
    // size is 12 like that of "small".
    EXPECT_EQ(runs[1].size, 12.0f);
    EXPECT_EQ(runs[1].colour, juce::Colour(0xFFFF0000u));
    EXPECT_EQ(std::get<std::string>(runs[2].content), "big");
    // Closing the inner font brings back the outer size of 20, since a nested style changes only
    // the runs inside it.
    EXPECT_EQ(runs[2].size, 20.0f);
    EXPECT_EQ(std::get<std::string>(runs[3].content), "Helloworld");
    // Outside the font elements the run stores no style at all. The default is filled in later,
    // when the attributed string is built.
    EXPECT_FALSE(runs[3].colour.has_value());
    EXPECT_FALSE(runs[3].size.has_value());

    DeclarativeUI::RenderContext context;
    // Sizes in the markup are multiplied by this scale when the string is built: 12 becomes 24
    // points and 20 becomes 40. The runs themselves keep the unscaled numbers.
    context.uiScale = 2.0f;
    layout->SetRenderContext(&context);
    const juce::AttributedString text = layout->BuildAttributedString();
    EXPECT_EQ(text.getText(), "small\nbigHelloworld0%");
    // Neighbours of one style share an attribute: small with its break,
    // and the unstyled text with the parameter.
    ASSERT_EQ(text.getNumAttributes(), 3);
    EXPECT_FLOAT_EQ(text.getAttribute(0).font.getHeightInPoints(), 24.0f);
    // The range covers the five letters of "small" and the break after them, with the end
    // excluded.
    EXPECT_EQ(text.getAttribute(0).range, juce::Range<int>(0, 6));
    EXPECT_FLOAT_EQ(text.getAttribute(1).font.getHeightInPoints(), 40.0f);
    EXPECT_EQ(text.getAttribute(1).colour, juce::Colour(0xFFFF0000u));
    // Runs without a style of their own take the drawable's.
    EXPECT_EQ(text.getAttribute(2).colour, juce::Colour(0xFF00FF00u));
    EXPECT_FLOAT_EQ(text.getAttribute(2).font.getHeightInPoints(),
                    layout->GetTextPart().GetFont().getHeightInPoints());
    // The context is a local of this test, so the widget must give up its pointer before the
    // context goes out of scope.
    layout->SetRenderContext(nullptr);
}

TEST_F(TextLayoutTest, ControlElementsExpandInsideTheMarkup)
{
    // The loop runs over both of its bounds, giving "-1" and "-2", and ${W} becomes "w" inside the
    // nested font. Neither control element leaves a run of its own.
    TextLayout* layout = BuildLayout(
        R"(A<for src="i" from="1" to="2">-${i}</for><with src="W" string="w"><font fontsize="9">${W}</font>)"
        R"(<param param="Switch"/></with>)");
    ASSERT_NE(layout, nullptr);
    std::vector<std::string> texts;
    for (const TextLayout::AttributedString& run : layout->GetRuns())
        texts.push_back(std::holds_alternative<std::string>(run.content) ? std::get<std::string>(run.content)
                                                                         : "#");
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "-1", "-2", "w", "#"}));
    EXPECT_EQ(layout->GetRuns()[3].size, 9.0f);
    EXPECT_EQ(layout->GetEntries().size(), 1u);
}

TEST_F(TextLayoutTest, RefusesFaultyMarkup)
{
    // The cases with a faulty child element also carry a valid parameter, so that the markup error
    // is seen and not the one for a missing parameter. A text child is reported by its text, "x",
    // and an element child by its name, "i".
    const std::pair<std::string, std::string> cases[] = {
        {R"(<param param="Switch"/><b>x</b>)", "[TextLayout] found unknown node <b> !"},
        {R"(<param param="Switch">x</param>)",
         "[TextLayout] node <param> can't have child nodes ! (Found x)"},
        {R"(<param param="Switch"/><br><i/></br>)",
         "[TextLayout] node <br> can't have child nodes ! (Found i)"},
        {R"(<param/>)", "Attribute (param) required not defined"},
        {R"(<param param="Nope"/>)", "[TextLayout] parameter not found: Nope"},
        // A parameter's name is taken as written: no constant is substituted.
        {R"(<with src="P" string="Switch"><param param="${P}"/></with>)",
         "[TextLayout] parameter not found: ${P}"},
        {R"(only text)", "Init failed, no param id defined for component"},
    };
    for (const auto& [content, message] : cases)
    {
        const std::string error = Build(R"(<text-layout title="t" x="0" y="0" w="50" h="20"><content>)" +
                                        content + "</content></text-layout>");
        // The expected message needs only to be contained in the error, which may have more text
        // around it. The lookup then confirms that a failed build leaves no widget under that
        // title.
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_EQ(Find<TextLayout>("t"), nullptr) << content;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
