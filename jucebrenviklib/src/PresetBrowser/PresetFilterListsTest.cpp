#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

#include "jucebrenviklib/src/PresetBrowser/PresetFilterLists.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The lists stand alone: their selections decide the conditions and what
// counts as narrowing, with no browser or database behind them.
TEST(PresetFilterListsTest, ASelectionConditionsTheResultListUnlessItsOwnListIsLeftOut)
{
    PresetFilterLists lists;
    EXPECT_TRUE(lists.BuildConditions(nullptr).banks.text.empty());
    lists.Banks().SetSelectedItems({"Keys"}, /*notify=*/false);
    lists.Artists().SetSelectedItems({"Ana"}, /*notify=*/false);

    const PresetFilterConditions all = lists.BuildConditions(nullptr);
    EXPECT_FALSE(all.banks.text.empty());
    EXPECT_FALSE(all.artists.text.empty());
    const PresetFilterConditions withoutBanks = lists.BuildConditions(&lists.Banks());
    EXPECT_TRUE(withoutBanks.banks.text.empty());
    EXPECT_EQ(withoutBanks.artists.text, all.artists.text);
}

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
