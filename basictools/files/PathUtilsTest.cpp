/*
 * Runs the path helpers over small tables of inputs and expected texts, with weight on the edges:
 * separators alone, dots in folder names, and names that are all extension or all prefix.
 */
#include "basictools/files/PathUtils.h"

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

TEST(PathUtilsTest, ParentFolder)
{
    const struct
    {
        const char* path;
        const char* parent;
    } cases[] = {
        {"a/b/c/", "a/b"}, {"a//b", "a/"}, {"/abc", ""},   {"abc", ""},
        {"", ""},          {"///", ""},    {"/a/b", "/a"}, {"a\\b/c\\\\", "a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetParentFolder(c.path), c.parent) << c.path;
}

TEST(PathUtilsTest, FileNameAndExtension)
{
    // In each row the last two texts joined give the path again.
    const struct
    {
        const char* path;
        const char* fileName;
        const char* withoutExtension;
        const char* extension;
    } cases[] = {
        {"a/b.c", "b.c", "a/b", ".c"},
        {"a.b/c", "c", "a.b/c", ""},
        {".cfg", ".cfg", "", ".cfg"},
        {"a/b/", "", "a/b/", ""},
        {"knob.png", "knob.png", "knob", ".png"},
        {"noext", "noext", "noext", ""},
        {"x/Morv V.so", "Morv V.so", "x/Morv V", ".so"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
    }
    // Name, suffix and extension joined put the suffix before the extension.
    EXPECT_EQ(RemoveExtension("knob.png") + "1" + GetExtension("knob.png"), "knob1.png");
}

TEST(PathUtilsTest, StripLibPrefix)
{
    EXPECT_EQ(StripLibPrefix("libmorvProcessor"), "morvProcessor");
    EXPECT_EQ(StripLibPrefix("lib"), "");
    EXPECT_EQ(StripLibPrefix("mylib"), "mylib");
    // "lib" is found at 3 here, not at 0, so it stays.
    EXPECT_EQ(StripLibPrefix("foolibbar"), "foolibbar");
}

} // namespace
} // namespace Brenvik
