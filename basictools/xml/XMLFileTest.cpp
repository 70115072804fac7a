/*
 * Runs the file functions on real files in a temporary folder and checks what they return, log,
 * throw and leave behind. Loading is covered from raw bytes through parsing to the chosen root,
 * including what a failed load does to the caller's document or holder. Saving is checked byte for
 * byte and by reading the result back. Parse error texts and string sources are tested here too,
 * because they share the same parser.
 */
#include "basictools/xml/XMLFile.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLStringSource.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::ReadWhole;
using Brenvik::testing::TempFolder;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(XMLFileTest, ReadFileContent)
{
    TempFolder folder;
    // The length is given because the literal holds a NUL, at which the string would otherwise end
    // after "a".
    const std::string bytes("a\0b\xff", 4);
    bool whole = false;
    EXPECT_EQ(ReadFileContent(folder.Write("f.bin", bytes), &whole), bytes);
    EXPECT_TRUE(whole);
    EXPECT_EQ(ReadFileContent(folder.Write("empty", "")), "");
    EXPECT_EQ(ReadFileContent(folder / "missing"), "");
    // A folder opens like a file but has no content to read.
    EXPECT_EQ(ReadFileContent(folder.Path()), "");
}

// A read that falls short is logged as what it was, and keeps the size the
// file had with its unread tail zero. The kernel's own files give both: a
// sysfs file has the size of a page and holds less, and some fail their
// read (the link speed of the loopback interface).
TEST(XMLFileTest, ShortReadsAreLoggedAsWhatTheyWere)
{
    const struct
    {
        const char* path;
        const char* logged;
    } cases[] = {
        {"/sys/devices/system/cpu/online", "Unexpected end of file while reading: "},
        {"/sys/class/net/lo/speed", "Error reading: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        struct stat status;
        // The skip leaves the whole test, so a machine without the first path does not try the
        // second either.
        if (::stat(c.path, &status) != 0)
            GTEST_SKIP() << "no " << c.path << " on this machine";
        Brenvik::testing::LogCapture capture({"description"});
        // Starts as true, so the false expected below can only come from the call.
        bool whole = true;
        const std::string content = ReadFileContent(c.path, &whole);
        EXPECT_FALSE(whole);
        EXPECT_EQ(content.size(), static_cast<size_t>(status.st_size));
        EXPECT_EQ(content.back(), '\0');
        const std::vector<std::string> lines = capture.Matching(std::string(c.logged) + c.path);
        // An assertion, because lines.front() is used next. The conditional keeps the failure text
        // from calling front() on an empty capture.
        ASSERT_EQ(lines.size(), 1u) << (capture.Lines().empty() ? "" : capture.Lines().front());
        EXPECT_THAT(lines.front(), HasSubstr("| error   | "));
        // One line in all: a short read still counts as read, so no "Not read" line may join it.
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
}

// A holder is replaced only by a document that parsed; its root skips the
// declaration the full parse keeps.
TEST(XMLFileTest, DocumentHoldersAreReplacedOnlyByParsedFiles)
{
    TempFolder folder;
    std::unique_ptr<XmlDocumentHolder> holder;
    const std::string declared =
        folder.Write("declared.xml", "<?xml version=\"1.0\"?><first a=\"1\"/><second/>");
    // The default flags make no node for the declaration, while the full flags make it the first
    // node and the loader steps over it. Both must end at "first" and not at its sibling "second".
    for (const bool full : {false, true})
    {
        ASSERT_TRUE(LoadXmlDocument(declared, holder, full)) << full;
        ASSERT_NE(holder->root, nullptr) << full;
        EXPECT_EQ(NameOf(holder->root), "first") << full;
    }
    const XmlDocumentHolder* kept = holder.get();
    EXPECT_FALSE(LoadXmlDocument(folder.Write("empty.xml", ""), holder));
    EXPECT_FALSE(LoadXmlDocument(folder / "missing.xml", holder));
    // This fails even though the default flags do not compare closing names: "</a>" closes b, and
    // the text then ends with a still open.
    const std::string broken = folder.Write("broken.xml", "<a><b></a>");
    try
    {
        LoadXmlDocument(broken, holder);
        ADD_FAILURE() << "no error";
    }
    catch (const CException& error)
    {
        EXPECT_THAT(error.what(), HasSubstr("Failed to parse file: " + broken + "\nwith message: \""));
    }
    // The same pointer shows that the holder itself survived the three failed loads, not merely
    // one with equal content.
    EXPECT_EQ(holder.get(), kept);
    EXPECT_EQ(NameOf(holder->root), "first");
}

TEST(XMLFileTest, LoadAndRoot)
{
    TempFolder folder;
    XmlDocument document;
    std::string text;

    EXPECT_FALSE(LoadXmlFile(folder.Write("empty.xml", ""), document, text));
    EXPECT_EQ(document.first_node(), nullptr);
    EXPECT_EQ(LoadXmlRoot(folder / "empty.xml", document, text), nullptr);
    EXPECT_EQ(LoadXmlRoot(folder / "missing.xml", document, text), nullptr);
    // Here the file parses and fills the document; null only says that no top-level element is
    // called "rootnode".
    EXPECT_EQ(LoadXmlRoot(folder.Write("other.xml", "<other/>"), document, text), nullptr);

    // The closing tag is only compared with the full flag set.
    const std::string mismatched = folder.Write("mismatched.xml", "<rootnode><a></b></rootnode>");
    // Without the full flags "</b>" simply closes the innermost open element, a.
    EXPECT_NE(LoadXmlRoot(mismatched, document, text), nullptr);
    EXPECT_THROW(LoadXmlRoot(mismatched, document, text, true), CException);

    // The root is looked up by name, so the declaration and the element x before it do not matter.
    XmlNode* root = LoadXmlRoot(folder.Write("good.xml", "<?xml version=\"1.0\"?><x/><rootnode v=\"1\"/>"),
                                document, text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ValueOf(root->first_attribute("v")), "1");
}

TEST(XMLFileTest, MalformedFileNamesFileAndParserMessage)
{
    TempFolder folder;
    // After the attribute and its blank the parser accepts only ">", "/" or another name. It finds
    // "<", so it reports "expected >" at "<b>", and the snippet stops before the line end.
    const std::string path = folder.Write("bad.xml", "<rootnode>\n  <param name=\"a\" <b>\n</rootnode>\n");
    XmlDocument document;
    std::string text;
    try
    {
        LoadXmlFile(path, document, text);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        const std::string message = error.what();
        EXPECT_THAT(message, StartsWith("Failed to parse file: " + path +
                                        "\nwith message: \"expected >\""
                                        "\nat location: <b>("));
        EXPECT_THAT(message, HasSubstr("XMLParseError.cpp:"));
    }
    // The nodes built before the error are cleared, so a caller cannot walk a half-read document.
    EXPECT_EQ(document.first_node(), nullptr);
}

TEST(XMLFileTest, ParseErrorSnippetStopsAtLineEndOrAfterHundredCharacters)
{
    const std::string longTail(150, 'x');
    // In the first three cases b is followed by a blank and then no "=", so the error stands at
    // the next character. The snippet ends before a line break, after a ">" or at 100 of the 150
    // characters. In the last case the text ends where ">" is expected, which leaves an empty
    // location.
    const struct
    {
        std::string text;
        std::string location;
    } cases[] = {
        {"<rootnode><a b c d\nnext", "c d"},
        {"<rootnode><a b c=\"1\">rest", "c=\"1\">"},
        {"<rootnode><a b " + longTail, longTail.substr(0, 100)},
        {"<rootnode", ""},
    };
    for (const auto& c : cases)
    {
        try
        {
            MakeStringInputSource(c.text, false);
            ADD_FAILURE() << "no exception for " << c.text;
        }
        catch (const CException& error)
        {
            const std::string message = error.what();
            EXPECT_THAT(message, StartsWith("Failed to parse file: <string>\nwith message: \""));
            EXPECT_THAT(message, HasSubstr("\"\nat location: " + c.location + "(")) << message;
        }
    }
}

TEST(XMLFileTest, SavedDocumentIsByteExact)
{
    TempFolder folder;
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(PrintXmlToString(&document), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n");

    XmlNode* param = document.allocate_node(rapidxml::node_element, "param");
    // RapidXml stores the pointers it is given without copying, which suits literals. The "&" is
    // plain in memory, is written as "&amp;" and becomes "&" again on loading.
    param->append_attribute(document.allocate_attribute("name", "Cutoff & Res"));
    root->append_node(param);
    const std::string path = folder / "prefs.xml";
    ASSERT_TRUE(SaveXmlFile(path, &document));
    EXPECT_EQ(ReadWhole(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<rootnode>\n"
                               "\t<param name=\"Cutoff &amp; Res\"/>\n"
                               "</rootnode>\n");

    // What was saved reads back the same.
    XmlDocument reread;
    std::string text;
    XmlNode* loaded = LoadXmlRoot(path, reread, text);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ValueOf(loaded->first_node("param")->first_attribute("name")), "Cutoff & Res");

    EXPECT_EQ(CreateXmlDocument(nullptr), nullptr);
    // A null document is refused before the path is touched.
    EXPECT_FALSE(SaveXmlFile(path, nullptr));
}

TEST(XMLFileTest, SaveIntoAMissingFolderFails)
{
    TempFolder folder;
    XmlDocument valid;
    // The document is complete, so only the missing parent folder can make the save fail; saving
    // does not create it.
    CreateXmlDocument(&valid);
    EXPECT_FALSE(SaveXmlFile(folder / "missing/prefs.xml", &valid));
}

// A value holding "&#0;" loads; saved and loaded again it is the same.
TEST(XMLFileTest, LoadedValuesSaveAndLoadAgainUnchanged)
{
    TempFolder folder;
    const std::string path =
        folder.Write("prefs.xml", "<rootnode><p value=\"&#0;&#1;x\">&#0;</p><q/></rootnode>");
    // The first round reads the handwritten file, the second what the first round saved, so a
    // value changed by printing would show up there.
    for (int round = 0; round < 2; ++round)
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRoot(path, document, text, true);
        ASSERT_NE(root, nullptr) << round;
        // The references are expanded to real characters, so the expected text needs its length,
        // 3, to reach past the leading NUL.
        EXPECT_EQ(ValueOf(root->first_node("p")->first_attribute("value")), std::string("\0\x01x", 3));
        EXPECT_EQ(ValueOf(root->first_node("p")), std::string("\0", 1));
        // Finding q shows that a NUL produced by a reference does not end the parse.
        EXPECT_NE(root->first_node("q"), nullptr);
        ASSERT_TRUE(SaveXmlFile(path, &document));
    }
}

TEST(XMLFileTest, CloneElementCopiesAttributesAndChildElements)
{
    auto source =
        MakeStringInputSource("<rootnode><style a=\"1\" b=\"\">text<inner c=\"x\">more</inner></style>"
                              "</rootnode>",
                              false);
    XmlDocument target;
    XmlNode* root = CreateXmlDocument(&target);
    const XmlNode* style = source->GetRoot()->first_node("style");
    // The name is a temporary that is gone after this statement, so the later print works only if
    // CloneElement copied it.
    XmlNode* clone = CloneElement(target, std::string("copy"), root, style);
    ASSERT_EQ(root->first_node(), clone);
    // The source goes before the clone is printed: names and values still pointing into its text
    // would now dangle. The expected output also lacks "text" and "more", as only attributes and
    // child elements are cloned.
    source.reset();
    EXPECT_EQ(PrintXmlToString(&target), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<rootnode>\n"
                                         "\t<copy a=\"1\" b=\"\">\n"
                                         "\t\t<inner c=\"x\"/>\n"
                                         "\t</copy>\n"
                                         "</rootnode>\n");
}

TEST(XMLFileTest, PredefinedStyleName)
{
    // The first two elements carry both attributes, with "no" in the one that must be ignored, so
    // reading the wrong one is noticed.
    auto source = MakeStringInputSource("<rootnode><predefined-style title=\"knob\" predefined-style=\"no\"/>"
                                        "<slider predefined-style=\"knob\" title=\"no\"/><plain/></rootnode>",
                                        false);
    const XmlNode* first = source->GetRoot()->first_node();
    EXPECT_EQ(GetPredefinedStyleName(first), "knob");
    EXPECT_EQ(GetPredefinedStyleName(first->next_sibling()), "knob");
    EXPECT_EQ(GetPredefinedStyleName(first->next_sibling()->next_sibling()), "");
    EXPECT_EQ(GetPredefinedStyleName(nullptr), "");
}

TEST(XMLFileTest, StringSourceRootSkipsDeclaration)
{
    EXPECT_EQ(NameOf(MakeStringInputSource("<?xml version=\"1.0\"?><a/><b/>", true)->GetRoot()), "a");
    EXPECT_EQ(NameOf(MakeStringInputSource("<a/><b/>", true)->GetRoot()), "a");
    // An empty text parses without an error and gives a source with a null root, so callers must
    // check it.
    EXPECT_EQ(MakeStringInputSource("", false)->GetRoot(), nullptr);
}

} // namespace
} // namespace Brenvik
