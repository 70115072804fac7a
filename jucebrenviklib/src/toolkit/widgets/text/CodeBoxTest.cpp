/*
 * Checks the code box at two levels: the pure cutting of text into coloured runs, and the editor,
 * displayed text and picture after SetColouredText. Both tests get their box from BuildBox, which
 * builds it from XML through the dialog fixture.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/CodeBox.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class CodeBoxTest : public testing::DialogViewTest
{
protected:
    CodeBox& BuildBox()
    {
        EXPECT_EQ(Build(R"(<codebox title="code" x="0" y="0" w="240" h="24" bg-color="FF1E1E1E"/>)"), "");
        CodeBox* box = Find<CodeBox>("code");
        // A failed EXPECT does not stop the test, and a reference cannot be null, so a missing box
        // has to end the test by an exception.
        if (box == nullptr)
            throw std::runtime_error("no code box");
        return *box;
    }
};

TEST_F(CodeBoxTest, MarkersStringsAndPlainRunsTakeTheirColours)
{
    CodeBox& box = BuildBox();
    constexpr juce::uint32 P = CodeBox::kPlainColour;
    constexpr juce::uint32 M = CodeBox::kMarkerColour;
    constexpr juce::uint32 S = CodeBox::kStringColour;
    using Runs = std::vector<std::pair<std::string, juce::uint32>>;
    struct Case
    {
        std::string text;
        Runs runs;
    };
    // The cases cover neighbouring markers, quotes without a marker beside them, plain text at the
    // end, an unclosed quote, markers inside quotes, empty text and two-byte UTF-8 letters beside
    // a marker.
    const Case cases[] = {
        {R"(<a b="c"/>)", {{"<", M}, {"a b", P}, {"=", M}, {"\"c\"", S}, {"/", M}, {">", M}}},
        {R"(x"y"z)", {{"x", P}, {"\"y\"", S}, {"z", P}}},
        {"<a>tail", {{"<", M}, {"a", P}, {">", M}, {"tail", P}}},
        {R"(a="open)", {{"a", P}, {"=", M}, {"\"open", S}}},
        {R"("x<y=z")", {{"\"x<y=z\"", S}}},
        {"/>", {{"/", M}, {">", M}}},
        {"", {}},
        {"é=ü", {{"é", P}, {"=", M}, {"ü", P}}},
    };
    for (const Case& c : cases)
    {
        Runs runs;
        for (const CodeBox::Section& section : box.GetColouredSections(c.text))
            runs.emplace_back(section.text, section.colour.getARGB());
        EXPECT_EQ(runs, c.runs) << c.text;
    }
}

TEST_F(CodeBoxTest, ColouredTextReplacesTheEditorAndTheDisplayedText)
{
    CodeBox& box = BuildBox();
    box.SetColouredText(R"(<knob title="Cutoff" x="10"/>)");
    EXPECT_EQ(box.GetEditor().getText().toStdString(), R"(<knob title="Cutoff" x="10"/>)");
    EXPECT_EQ(box.GetText(), R"(<knob title="Cutoff" x="10"/>)");
    // The last run inserted is the marker ">", so this fails if the editor is left in the colour
    // of the last run.
    EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::textColourId).getARGB(), CodeBox::kPlainColour);

    // Edit mode would refill the editor from the displayed text: show the
    // coloured editor as it is.
    box.GetEditor().setVisible(true);
    const juce::Image image = box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "knob"));
    // Looks for one pixel of exactly the wanted colour, alpha aside. Smoothed glyph edges blend
    // with the background and do not match, so some pixel must be fully covered by the text.
    const auto seen = [&image](juce::uint32 argb)
    {
        const juce::Colour wanted(argb);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).withAlpha(1.0f) == wanted)
                    return true;
        return false;
    };
    EXPECT_TRUE(seen(CodeBox::kPlainColour));
    EXPECT_TRUE(seen(CodeBox::kMarkerColour));
    EXPECT_TRUE(seen(CodeBox::kStringColour));

    // Each call starts afresh, with nothing left to undo.
    box.SetColouredText("");
    // Empty text has no sections, so nothing is inserted after the clearing and no undo step
    // arises.
    EXPECT_EQ(box.GetEditor().getText(), "");
    EXPECT_EQ(box.GetText(), "");
    EXPECT_FALSE(box.GetEditor().undo());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
