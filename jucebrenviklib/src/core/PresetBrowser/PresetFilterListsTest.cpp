#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

#include "jucebrenviklib/src/core/PresetBrowser/PresetFilterLists.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The lists stand alone: their selections decide what counts as narrowing,
// with no browser or database behind them (the conditions they put on the
// result list need the database, and are tested with the controller).
TEST(PresetFilterListsTest, OneTypeAloneIsNoNarrowingAndClearingKeepsTheSoundBanksUnlessAsked)
{
    PresetFilterLists lists;
    lists.Types().SetSelectedItems({"Bass"}, /*notify=*/false);
    EXPECT_FALSE(lists.HasSelectionExceptTypes());
    EXPECT_EQ(lists.SelectedTypeCount(), 1U);
    // The sound banks are the browser's own bank choice, no filter.
    lists.SoundBanks().SetSelectedItems({"Factory"}, /*notify=*/false);
    EXPECT_FALSE(lists.HasSelectionExceptTypes());
    lists.Designers().SetSelectedItems({"Lee"}, /*notify=*/false);
    EXPECT_TRUE(lists.HasSelectionExceptTypes());

    lists.ClearSelections(/*soundBanks=*/false);
    EXPECT_EQ(lists.SelectedTypeCount(), 0U);
    EXPECT_FALSE(lists.HasSelectionExceptTypes());
    EXPECT_EQ(lists.SoundBanks().GetSelection().size(), 1U);
    lists.ClearSelections(/*soundBanks=*/true);
    EXPECT_TRUE(lists.SoundBanks().GetSelection().empty());
}

TEST(PresetFilterListsTest, AViewWithoutTheBankOrTypeListIsRefusedAndNothingIsAttached)
{
    PresetFilterLists lists;
    juce::Component view;
    EXPECT_THROW(lists.AttachViews(view), std::runtime_error);
    EXPECT_EQ(lists.All().size(), 8U);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
