#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Names = std::vector<std::string>;

TEST(OutputMidiManagerNames, DefaultControllersAndIncludesInOrder)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("main.xml", R"(<rootnode>
  <defaultcontroller name="Generic MIDI Controller"/>
  <controller name="Sabrel mkII"/><controller name="Sabrel mkII"/>
  <include controllers="more.xml"/>
</rootnode>)");
    // An included file's default and its own include count; repeats do not.
    folder.Write("more.xml", R"(<rootnode><defaultcontroller name="Sabrel mkII"/>
  <controller name="Dorvel Keys"/><include controllers="deep.xml"/></rootnode>)");
    folder.Write("deep.xml", R"(<rootnode><controller name="Deep Pad"/></rootnode>)");
    folder.Write("product.xml", R"(<rootnode><controller name="Dorvel Keys"/><controller name="Own"/></rootnode>)");

    OutputMidiManager manager;
    manager.SetProductFilePath(folder / "product.xml");
    EXPECT_EQ(manager.ParseControllerNames(folder / "main.xml", true),
              (Names{"Generic MIDI Controller", "Sabrel mkII", "Sabrel mkII", "Dorvel Keys", "Deep Pad", "Own"}));
    // Without the default requirement the product file is not read.
    EXPECT_EQ(manager.ParseControllerNames(folder / "more.xml", false),
              (Names{"Sabrel mkII", "Dorvel Keys", "Deep Pad"}));
}

TEST(OutputMidiManagerNames, FilesWithoutNamesAndBadFiles)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("empty.xml", "");
    folder.Write("none.xml", "<rootnode><defaultcontroller name=\"A\"/></rootnode>");
    folder.Write("nodefault.xml", "<rootnode><controller name=\"A\"/></rootnode>");
    folder.Write("noname.xml", "<rootnode><controller/></rootnode>");
    folder.Write("broken.xml", "<rootnode><controller name=\"A\"></rootnode>");
    folder.Write("loop.xml", "<rootnode><controller name=\"L\"/><include controllers=\"loop.xml\"/></rootnode>");

    OutputMidiManager manager;
    EXPECT_TRUE(manager.ParseControllerNames(folder / "missing.xml", true).empty());
    EXPECT_TRUE(manager.ParseControllerNames(folder / "empty.xml", true).empty());
    EXPECT_TRUE(manager.ParseControllerNames(folder / "none.xml", true).empty());
    EXPECT_EQ(manager.ParseControllerNames(folder / "nodefault.xml", false), Names{"A"});
    EXPECT_THROW(manager.ParseControllerNames(folder / "nodefault.xml", true), CException);
    EXPECT_THROW(manager.ParseControllerNames(folder / "noname.xml", false), CException);
    EXPECT_ANY_THROW(manager.ParseControllerNames(folder / "broken.xml", false));
    // A file that includes itself ends instead of recursing for ever.
    EXPECT_EQ(manager.ParseControllerNames(folder / "loop.xml", false), Names{"L"});
}

} // namespace
} // namespace Brenvik::WrapperLib
