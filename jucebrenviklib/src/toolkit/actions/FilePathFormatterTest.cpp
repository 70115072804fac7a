#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/FilePathFormatter.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Texts = std::vector<std::string>;

// Four labels, each connected to one of the formatter's signals.
constexpr const char* kFormatterLabels = R"~(<label title="path" x="0" y="0" w="10" h="10"/>
    <label title="ext" x="0" y="10" w="10" h="10"/><label title="name" x="0" y="20" w="10" h="10"/>
    <label title="folder" x="0" y="30" w="10" h="10"/>)~";

std::string FormatterActions(const std::string& attributes)
{
    return R"~(<file-path-formatter title="f" empty-path-file-name="(none)" empty-path-parent-folder-name="-" )~" +
           attributes + R"~(/>
        <connect src="f" signal="FilePath" dest="path" slot="SetText"/>
        <connect src="f" signal="FileNameWithExt" dest="ext" slot="SetText"/>
        <connect src="f" signal="FileName" dest="name" slot="SetText"/>
        <connect src="f" signal="ParentFolderName" dest="folder" slot="SetText"/>)~";
}

class FilePathFormatterTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    Texts Shown()
    {
        return {Widget("path").GetText(), Widget("ext").GetText(), Widget("name").GetText(),
                Widget("folder").GetText()};
    }
};

TEST_F(FilePathFormatterTest, PathsAreSplitForDisplay)
{
    const std::string existing = folder.Write("b/c.wav", "RIFF");
    const std::string missing = folder.Path() + "/b/gone.wav";
    struct Case
    {
        std::string path;
        bool check;
        Texts shown;
    };
    const Case cases[] = {
        {existing, true, {existing, "c.wav", "c", "b"}},
        {missing, true, {"", "(none)", "(none)", "-"}},
        {missing, false, {missing, "gone.wav", "gone", "b"}},
        {"c.wav", false, {"c.wav", "c.wav", "c", "-"}},
        {"", true, {"", "(none)", "(none)", "-"}},
        {"/a/b/c.tar.gz", false, {"/a/b/c.tar.gz", "c.tar.gz", "c.tar", "b"}},
        {"/c.wav", false, {"/c.wav", "c.wav", "c", "-"}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(
            Build(kFormatterLabels, FormatterActions(c.check ? "" : R"~(check-if-path-exists="false")~")),
            "");
        testing::CallSlot(Get<FilePathFormatter>("f"), "FormatFilePath", c.path);
        EXPECT_EQ(Shown(), c.shown) << c.path;
    }
}

TEST_F(FilePathFormatterTest, ADataParameterIsFollowed)
{
    const std::string kick = folder.Write("drums/kick.wav", "RIFF");
    const std::string snare = folder.Write("snares/snare.aif", "FORM");
    model.parameters.at(3).data = kick;
    ASSERT_EQ(Build(kFormatterLabels, FormatterActions(R"~(param="Sample")~")), "");
    EXPECT_EQ(Shown(), (Texts{kick, "kick.wav", "kick", "drums"}));
    model.SetData(3, snare);
    EXPECT_EQ(Shown(), (Texts{snare, "snare.aif", "snare", "snares"}));
    model.SetData(3, "");
    EXPECT_EQ(Shown(), (Texts{"", "(none)", "(none)", "-"}));

    // The path comes from the parameter alone.
    SignalInfo info;
    EXPECT_FALSE(Get<FilePathFormatter>("f").GetSlot("FormatFilePath", info));

    EXPECT_NE(Build(kFormatterLabels, FormatterActions(R"~(param="Cutoff")~"))
                  .find("[FilePathFormatter] Parameter Cutoff is not a data."),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
