/*
 * Exercises the tags controller against a temporary preset setup, checking its entries, the
 * database rows, the tag files and the calls its view receives. Each controller test builds its
 * own rig, so tags changed in one do not carry over through the controller. Since row updates are
 * posted, a test has to pump the message queue before it looks at them, whereas highlights are
 * recorded at once. The icon test needs no rig and samples single pixels.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"

namespace juce
{
// The toolkit's own message step, which its headers do not declare.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Passing true makes the step return when nothing is pending instead of waiting. The limit of 1000
// ends the loop even if messages keep posting new ones.
void PumpTagMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Writes each call down as text in order of arrival, so a test can compare both what was called
// and in which sequence, for example "highlight 2 on".
class RecordingTagsView : public ITagsListView
{
public:
    void UpdateTagRows(bool recreate) override { calls.push_back(recreate ? "rebuild" : "update"); }
    void SetHighlightedTagRow(int32_t row, bool highlighted) override
    {
        calls.push_back("highlight " + std::to_string(row) + (highlighted ? " on" : " off"));
    }
    void FocusResultList() override { calls.push_back("focus"); }
    std::vector<std::string> calls;
};

std::vector<std::string> EntryNames(const TagsController& tags)
{
    std::vector<std::string> names;
    for (const TagEntry& entry : tags.GetEntries())
        names.push_back(entry.name);
    return names;
}

TEST(TagsControllerTest, ListsTheShownTagsOrAllInEditMode)
{
    Brenvik::testing::ControllerEditRig rig;
    PresetBrowserController& controller = rig.Start();
    TagsController& tags = controller.GetTagsController();
    tags.UpdateTags();
    EXPECT_EQ(EntryNames(tags), (std::vector<std::string>{"Red", "Orange", "Yellow"}));
    tags.mEditMode = true;
    tags.UpdateTags();
    EXPECT_EQ(EntryNames(tags),
              (std::vector<std::string>{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"}));
    // Index 3 is Green, the first tag that the list outside edit mode leaves out.
    EXPECT_EQ(tags.GetEntries()[3].color, "2C8F06");
    EXPECT_FALSE(tags.GetEntries()[3].shown);

    // The display name follows the entries.
    for (const auto& [current, shown] : std::vector<std::pair<std::string, std::string>>{
             {"Liked", "Liked"}, {"", ""}, {"Blue", "Blue"}, {"Pink", ""}})
    {
        // No view is attached, so this only sets the name and posts nothing. "Pink" matches no
        // entry and therefore has no display name.
        tags.SetCurrentTag(current, false);
        EXPECT_EQ(tags.GetCurrentTagDisplayName(), shown) << current;
    }
    tags.mEditMode = false;
    tags.UpdateTags();
    EXPECT_EQ(tags.GetCurrentTagDisplayName(), "");
}

TEST(TagsControllerTest, TaggingAHiddenTagShowsItAndKeepsTheFileInStep)
{
    Brenvik::testing::ControllerEditRig rig;
    const std::string a = rig.Write("Pads", "A");
    const std::string b = rig.Write("Pads", "B");
    PresetBrowserController& controller = rig.Start();
    TagsController& tags = controller.GetTagsController();
    RecordingTagsView view;
    // With no current tag, attaching the view posts nothing, so the recorded calls start empty.
    tags.SetView(&view);
    tags.UpdateTags();

    tags.AddPresetsToTag({a, b}, "Green");
    // The entries are already new before any message is pumped; only the view's rebuild waits for
    // the queue.
    EXPECT_EQ(EntryNames(tags), (std::vector<std::string>{"Red", "Orange", "Yellow", "Green"}));
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Preset_Tags_V2"), "2\n");
    EXPECT_NE(rig.Bytes(rig.root + "/Shared/Tags/Green.json").find(R"("show_in_menu":true)"),
              std::string::npos);
    PumpTagMessages();
    EXPECT_EQ(view.calls, std::vector<std::string>{"rebuild"});

    // More presets for a shown tag reload nothing.
    view.calls.clear();
    // Green stays shown throughout, so adding the preset again is no change from hidden to shown.
    // Both presets are tagged afterwards, which the move below relies on.
    tags.RemovePresetsFromTag({a}, "Green");
    tags.AddPresetsToTag({a}, "Green");
    PumpTagMessages();
    EXPECT_TRUE(view.calls.empty());

    // A preset moved onto a place the tag holds leaves one entry.
    tags.UpdatePresetPathInTag(a, b, "Green");
    // The tag already held b, so the entry for a was dropped rather than renamed, and only b's key
    // is left.
    EXPECT_EQ(rig.Query("SELECT preset_key FROM Preset_Tags_V2"), std::to_string(rig.KeyOf(b)) + "\n");
    const std::string moved = rig.root + "/Morv V/User/Pads/C";
    // The file moves on disk first, then the tag is told.
    std::filesystem::rename(b, moved);
    tags.UpdatePresetPathInTag(b, moved, "Green");
    // A second TagFile shows what was saved, with the path stored relative to the rig's root.
    TagFile green("Green", *controller.GetModel());
    ASSERT_EQ(green.GetData().presets.size(), 1u);
    EXPECT_EQ(green.GetData().presets[0].path, "/Morv V/User/Pads/C");

    // Tag names are case-sensitive: "green" is not "Green".
    EXPECT_THROW(tags.AddPresetsToTag({a}, "green"), CException);
    // The view is destroyed before the rig, so it is detached to leave the controller no dangling
    // pointer.
    tags.SetView(nullptr);
}

TEST(TagsControllerTest, TheViewFollowsTheCurrentTagAndTheHighlight)
{
    Brenvik::testing::ControllerEditRig rig;
    PresetBrowserController& controller = rig.Start();
    TagsController& tags = controller.GetTagsController();
    tags.UpdateTags();
    RecordingTagsView view;
    tags.SetView(&view);
    tags.SetCurrentTag("Orange", true);
    EXPECT_EQ(tags.GetCurrentTag(), "Orange");
    // Nothing has reached the view yet, as the update is still queued.
    EXPECT_TRUE(view.calls.empty());
    PumpTagMessages();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"update", "focus"}));
    view.calls.clear();
    tags.SelectTagInView("Yellow");
    tags.SelectTagInView("");
    // Recorded without pumping. Yellow is the third entry, hence row 2, and the empty name
    // switches off row 0.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"highlight 2 on", "highlight 0 off"}));
    // Work posted before the view left finds none.
    tags.SetCurrentTag("Red", false);
    // The update for "Red" is already queued, but it looks for the view only when it runs, so the
    // count stays at the two highlight calls.
    tags.SetView(nullptr);
    PumpTagMessages();
    EXPECT_EQ(view.calls.size(), 2u);
}

TEST(TagsControllerTest, IconsAreDiscsOrRings)
{
    const juce::Image disc = TagsController::CreateTagIcon("E41D1D", true);
    EXPECT_EQ(disc.getWidth(), 100);
    // The hex text carries no alpha; the colour comes out fully opaque.
    EXPECT_EQ(disc.getPixelAt(50, 50).getARGB(), 0xFFE41D1Du);
    EXPECT_EQ(disc.getPixelAt(50, 1).getRed(), 0xE4);
    // About 67 pixels from the centre, outside the disc's radius of 50, so still transparent.
    EXPECT_EQ(disc.getPixelAt(2, 2).getAlpha(), 0);
    const juce::Image ring = TagsController::CreateTagIcon("E41D1D", false);
    EXPECT_EQ(ring.getPixelAt(50, 50).getAlpha(), 0);
    // The ring covers 10 to 20 pixels from the top: 12 lies on it, 5 lies outside and the centre
    // is open.
    EXPECT_EQ(ring.getPixelAt(50, 12).getARGB(), 0xFFE41D1Du);
    EXPECT_EQ(ring.getPixelAt(50, 5).getAlpha(), 0);
    EXPECT_THROW(TagsController::CreateTagIcon("nope", true), CException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
