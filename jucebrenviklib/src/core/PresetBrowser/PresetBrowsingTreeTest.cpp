/*
 * Builds a small tree through the static helpers and checks lookup by name and kind, parent links,
 * and names at the edges of the highlight range.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowsingTree.h"

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(PresetBrowsingTreeTest, NodesAreFoundByNameAndKindAndHighlightedInRange)
{
    PresetBrowsingTree tree;
    PresetBrowsingNode& root = tree.Root();
    PresetBrowsingNode& favourites = PresetBrowsingTree::FindOrAddNode(root, "My Favorites", kFavouritesNode);
    // The same name of another kind is another node; the same pair is found.
    PresetBrowsingTree::FindOrAddNode(root, "My Favorites", kPlaylistsNode);
    // Comparing addresses shows that the lookup returned the existing node, even after a sibling
    // was added.
    EXPECT_EQ(&PresetBrowsingTree::FindOrAddNode(root, "My Favorites", kFavouritesNode), &favourites);
    EXPECT_EQ(PresetBrowsingTree::CountItems(root), 2);
    EXPECT_EQ(favourites.parent, &root);

    PresetBrowsingTree::AddNode(favourites, "Liked Sounds", kLikedSoundsNode, nullptr, nullptr);
    struct Case
    {
        int32_t highlighted;
        const char* name;
    };
    // With one child, 0 is the only index in range; 1 and -1 lie just past either end and give an
    // empty name.
    for (const Case& c : {Case{0, "Liked Sounds"}, Case{1, ""}, Case{-1, ""}})
    {
        favourites.highlighted = c.highlighted;
        EXPECT_EQ(PresetBrowsingTree::HighlightedName(favourites), c.name) << c.highlighted;
    }
    EXPECT_EQ(tree.Current(), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
