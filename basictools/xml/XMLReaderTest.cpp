/*
 * Runs XMLReader on small files in a temporary folder and checks its three outcomes: opened with a
 * root, unopened with one logged error, or a CException for malformed text.
 */
#include "basictools/xml/XMLReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using ::testing::HasSubstr;

TEST(XMLReaderTest, OpensRootnode)
{
    TempFolder folder;
    XMLReader reader(folder.Write("a.xml", "<?xml version=\"1.0\"?>\n<rootnode><vst/></rootnode>"));
    EXPECT_TRUE(reader.IsOpened());
    ASSERT_NE(reader.GetRoot(), nullptr);
    // Finding "vst" directly below the root shows that the root is the rootnode element and not
    // the declaration before it.
    EXPECT_EQ(NameOf(reader.GetRoot()->first_node()), "vst");
}

TEST(XMLReaderTest, MissingEmptyOrRootlessFilesAreLoggedNotThrown)
{
    TempFolder folder;
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {folder / "missing.xml", " File not found : " + folder / "missing.xml"},
        {folder.Write("empty.xml", ""), " Error on opening XML file : " + folder / "empty.xml"},
        {folder.Write("other.xml", "<other/>"), " Error on opening XML file : " + folder / "other.xml"},
    };
    for (const auto& c : cases)
    {
        // The capture has to exist before the reader, because the constructor does the logging. A
        // new one for each case keeps the count of one line from including earlier cases.
        LogCapture log({"gui"});
        XMLReader reader(c.path);
        EXPECT_FALSE(reader.IsOpened()) << c.path;
        EXPECT_EQ(reader.GetRoot(), nullptr) << c.path;
        ASSERT_EQ(log.Lines().size(), 1u) << c.path;
        EXPECT_THAT(log.Lines()[0], HasSubstr("| gui"));
        EXPECT_THAT(log.Lines()[0], HasSubstr("error"));
        EXPECT_THAT(log.Lines()[0], HasSubstr("XMLReader.cpp:"));
        EXPECT_THAT(log.Lines()[0], HasSubstr(" [XMLReader] " + c.message));
    }
}

TEST(XMLReaderTest, MalformedFileThrows)
{
    TempFolder folder;
    // Two elements are opened and the single closing tag lacks its ">", so the text is malformed
    // whether or not closing names are compared.
    const std::string path = folder.Write("bad.xml", "<rootnode><a></rootnode");
    EXPECT_THROW(
        {
            try
            {
                XMLReader reader(path);
            }
            catch (const CException& error)
            {
                EXPECT_THAT(error.what(), HasSubstr("Failed to parse file: " + path));
                // Without the rethrow the block would end normally and EXPECT_THROW would fail.
                throw;
            }
        },
        CException);
}

} // namespace
} // namespace Brenvik
