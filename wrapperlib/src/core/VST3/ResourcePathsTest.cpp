/*
 * Checks the file lookup against real files written through a ControllerRig, and the base name
 * rule against a table of plain strings. The lookup test builds up its folder in stages and calls
 * Locate again after each change, since the paths are worked out in that call and do not follow
 * the disk afterwards.
 */
#include "wrapperlib/src/core/VST3/ResourcePaths.h"

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{
namespace
{

TEST(ResourcePathsTest, ResourceFilesByBaseName)
{
    fixture::ControllerRig rig;
    rig.Write("a.b/c.xml", "<rootnode/>");
    rig.Write("a.b/c_gui.xml", "<rootnode/>");
    rig.Write("a.b/c_actions.xml", "<rootnode/>");
    Preferences preferences;
    Preferences livePreferences;
    ResourcePaths paths(preferences, livePreferences);

    // A dot inside a folder is no extension; a real one is cut.
    for (const std::string base : {"/a.b/c", "/a.b/c.so"})
    {
        // Both bases must end at the same files, which shows that the stem and not the given name
        // is used.
        paths.Locate(rig.Resources() + base);
        EXPECT_EQ(paths.mParamXML, rig.Resources() + "/a.b/c.xml") << base;
        EXPECT_EQ(paths.mGUIXML, rig.Resources() + "/a.b/c_gui.xml");
        EXPECT_EQ(paths.mActionsXML, rig.Resources() + "/a.b/c_actions.xml");
        // No controllers folder has been written yet, so both candidates miss and the path is
        // cleared.
        EXPECT_EQ(paths.mMidiPrefsPath, "");
    }
    EXPECT_EQ(CSingleton<Resources>::GetInstance()->GetResourcesFolder(), rig.Resources() + "/a.b/");
    // Both sets of slot 0 keep their preferences in the same file.
    EXPECT_FALSE(preferences.GetFilePath().empty());
    EXPECT_EQ(livePreferences.GetFilePath(), preferences.GetFilePath());

    rig.Write("a.b/controllers/controllers-common.prefmidi.xml", "<rootnode/>");
    paths.Locate(rig.Resources() + "/a.b/c");
    EXPECT_EQ(paths.mMidiPrefsPath, rig.Resources() + "/a.b/controllers/controllers-common.prefmidi.xml");
    // The common file is still there, so this step proves precedence: with both present, the
    // specific one wins.
    rig.Write("a.b/controllers/controllers.prefmidi.xml", "<rootnode/>");
    paths.Locate(rig.Resources() + "/a.b/c");
    EXPECT_EQ(paths.mMidiPrefsPath, rig.Resources() + "/a.b/controllers/controllers.prefmidi.xml");
}

TEST(ResourcePathsTest, ResourceBaseNameDropsALeadingLib)
{
    // Covers a space in the name, a prefix that is cut once, a capital "Lib" that is kept, a path
    // without a slash, and a trailing slash that leaves an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Morv V.vst3/Contents/x86_64-linux/Morv V.so", "Morv V.so"},
        {"/usr/lib/libMorv V.so", "Morv V.so"},
        {"libwrapperlib_tests", "wrapperlib_tests"},
        {"/a/liblib.so", "lib.so"},
        {"/a/Library.so", "Library.so"},
        {"/a/b/", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ResourcePaths::GetResourceBaseName(path), expected) << path;
}

} // namespace
} // namespace Brenvik::WrapperLib
