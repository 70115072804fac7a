/*
 * Checks attribute lookup, value reading, removal and colon splitting on literal strings, then the
 * replacement of whole elements in files inside a temporary folder. The replacement tests write
 * kViewFile, get the new element by parsing a short string, and compare the complete resulting
 * file, so a changed byte outside the element fails them too. FindElementSpan is tested on the
 * text alone, its offsets compared with plain string searches.
 */
#include "basictools/xml/XMLTextEdit.h"

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/xml/XMLStringSource.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::ReadWhole;
using Brenvik::testing::TempFolder;

TEST(XMLTextEditTest, AttributesInText)
{
    // The tightest form that occurs anywhere wins.
    EXPECT_EQ(FindAttributeInText("<a style = \"x\" style=\"y\"/>", "style"), 15u);
    // One space before the equals sign, after it or on both sides still matches; the doubled
    // spaces of the last case do not.
    EXPECT_EQ(FindAttributeInText("<a style = \"x\"/>", "style"), 3u);
    EXPECT_EQ(FindAttributeInText("<a style =\"x\"/>", "style"), 3u);
    EXPECT_EQ(FindAttributeInText("<a style= \"x\"/>", "style"), 3u);
    EXPECT_EQ(FindAttributeInText("<a style  =  \"x\"/>", "style"), std::string::npos);

    EXPECT_EQ(GetAttributeValueFromText("<a x=\"a:b\"/>", "x"), "a:b");
    EXPECT_EQ(GetAttributeValueFromText("<a x=\"a:b\"/>", "x", true), "a");
    // The colon belongs to y, past the closing quote of x, so it must not shorten the value.
    EXPECT_EQ(GetAttributeValueFromText("<a x=\"ab\" y=\"c:d\"/>", "x", true), "ab");
    EXPECT_EQ(GetAttributeValueFromText("<a x=\"ab\"/>", "y"), "");
    EXPECT_EQ(GetAttributeValueFromText("", "x"), "");
    EXPECT_EQ(GetAttributeValueFromText("<a x=\"ab\"/>", ""), "");

    std::string text = "<a x=\"1\" y=\"2\"/>";
    RemoveAttributeFromText(text, "x");
    EXPECT_EQ(text, "<a  y=\"2\"/>");
    RemoveAttributeFromText(text, "z");
    EXPECT_EQ(text, "<a  y=\"2\"/>");
    // Without a closing quote the erasure runs to the end of the text.
    std::string open = "<a x=\"1";
    RemoveAttributeFromText(open, "x");
    EXPECT_EQ(open, "<a ");

    // Filled beforehand to show that a text without a colon clears both outputs instead of leaving
    // old values in them.
    std::string before = "keep", after = "keep";
    SplitAtColon("abc", before, after);
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "");
    SplitAtColon("a:b:c", before, after);
    EXPECT_EQ(before, "a");
    EXPECT_EQ(after, "b:c");
}

// Each title occurs once, and so does x="1", which the replacement test searches for to build its
// expected text.
const char* const kViewFile = "<rootnode>\n"
                              "\t<knob title=\"cut\" x=\"1\"/>\n"
                              "\t<group title=\"g\">\n"
                              "\t\t<knob title=\"a\" x=\"2\"/>\n"
                              "\t</group>\n"
                              "\t<knob title=\"res\" x=\"3\"/>\n"
                              "</rootnode>\n";

TEST(XMLTextEditTest, ReplaceElementKeepsTheRestOfTheFile)
{
    TempFolder folder;
    const std::string path = folder.Write("view.xml", kViewFile);

    auto knob = MakeStringInputSource("<knob title=\"cut\" x=\"5\"/>", false);
    ASSERT_TRUE(ReplaceElementInFile(path, knob->GetRoot()));
    std::string expected = kViewFile;
    expected.replace(expected.find("x=\"1\""), 5, "x=\"5\"");
    EXPECT_EQ(ReadWhole(path), expected);

    auto group =
        MakeStringInputSource("<group title=\"g\" y=\"1\"><knob title=\"a\" x=\"9\"/></group>", false);
    ASSERT_TRUE(ReplaceElementInFile(path, group->GetRoot()));
    // The tab before <group stays because the replaced span starts at the "<". The new text is
    // printed from depth 0, so its child has one tab where the file had two, and </group> has
    // none.
    EXPECT_EQ(ReadWhole(path), "<rootnode>\n"
                               "\t<knob title=\"cut\" x=\"5\"/>\n"
                               "\t<group title=\"g\" y=\"1\">\n"
                               "\t<knob title=\"a\" x=\"9\"/>\n"
                               "</group>\n"
                               "\t<knob title=\"res\" x=\"3\"/>\n"
                               "</rootnode>\n");
}

TEST(XMLTextEditTest, UnlocatableElementLeavesTheFileAlone)
{
    TempFolder folder;
    const std::string path = folder.Write("view.xml", kViewFile);
    // A matching title is not enough: "cut" occurs in the file, but on a knob, not a slider. The
    // group matches in both name and title, yet it is refused because its content is text.
    for (const char* element : {"<knob title=\"other\" x=\"5\"/>", "<knob x=\"5\"/>",
                                "<group title=\"g\">text</group>", "<slider title=\"cut\"/>"})
    {
        auto source = MakeStringInputSource(element, false);
        EXPECT_FALSE(ReplaceElementInFile(path, source->GetRoot())) << element;
        EXPECT_EQ(ReadWhole(path), kViewFile) << element;
    }
    EXPECT_FALSE(ReplaceElementInFile(path, nullptr));
    auto knob = MakeStringInputSource("<knob title=\"cut\"/>", false);
    EXPECT_FALSE(ReplaceElementInFile(folder.Write("empty.xml", ""), knob->GetRoot()));
    EXPECT_EQ(ReadWhole(folder / "empty.xml"), "");
}

TEST(XMLTextEditTest, ElementSpan)
{
    // Has no x, unlike the knob in the file: name and title are enough to find it, past the two
    // knobs before it.
    auto knob = MakeStringInputSource("<knob title=\"res\"/>", false);
    size_t start = 0, end = 0;
    FindElementSpan(kViewFile, knob->GetRoot(), 0, start, end);
    const std::string view = kViewFile;
    EXPECT_EQ(start, view.find("<knob title=\"res\""));
    EXPECT_EQ(end, view.find("/>", start) + 2);

    auto untitled = MakeStringInputSource("<knob/>", false);
    // Marker values that must survive, since an element without a title sets neither output.
    start = 7;
    end = 9;
    FindElementSpan(kViewFile, untitled->GetRoot(), 0, start, end);
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 9u);
}

} // namespace
} // namespace Brenvik
