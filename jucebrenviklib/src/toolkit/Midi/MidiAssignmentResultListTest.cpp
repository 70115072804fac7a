/*
 * Checks the MIDI assignment list against a learn manager, a fake parameter generator and a preset
 * manager that live in the fixture. A test prepares the configuration, calls Make to build and
 * fill the list, then acts through the list, its row editors or the manager. It compares the rows,
 * as one line of text, and the stored entries. An edit made in a row's own editor reaches the rows
 * later, so tests call timerCallback by hand instead of waiting. The last fixture also reads the
 * user file back through a second manager.
 */
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentResultList.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentRowEditors.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace juce
{
// The toolkit's own message pump, declared in its sources only.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

// Keeps the learn state as the plug-in controller does.
class ListLearnManager : public BasicMidiAssignmentManager
{
public:
    bool IsMidiLearnActive() const override { return learnOn; }
    void SetMidiLearnActive(bool on) override { learnOn = on; }
    int32_t GetMidiLearnParamId() override { return learned; }
    // The id is stored before the listeners are told, so a listener that asks GetMidiLearnParamId
    // during the call already gets the new parameter. An id of -1 means that nothing is being
    // learned.
    void SetMidiLearnParamId(int32_t paramId, bool fallback) override
    {
        learned = paramId;
        NotifyMidiLearnParamSelected(paramId, fallback);
    }
    // Starts on, so that a test can see the list turn it off.
    bool learnOn = true;
    int32_t learned = -1;
};

struct ListPair
{
    int32_t cc;
    int32_t channel;
    int32_t paramId;
};

// Starts from three assignments: param 3 on cc 5 and param 2 on cc 7, both on channel 0, and param
// 1 on cc 20 of channel 2. Params 4 and 5 exist but are unassigned, which leaves them free to be
// learned.
class MidiAssignmentListTest : public ::testing::Test
{
protected:
    MidiAssignmentListTest()
    {
        // The row menu opens a real window; a bare X server refuses JUCE's
        // atoms.
        WrapperLib::InstallX11ErrorHandler();
        for (uint32_t id = 1; id <= 5; ++id)
            generator.params[id] = {"Param " + std::to_string(id), {}, 0.0f, 0.0f, 0, {}};
        MidiAssignmentConfig config;
        config.SetName("Mine");
        // The arguments are controller, channel, parameter and flags, with channels counted from
        // 0. The three are entered in the reverse of the order in which the list shows them, so
        // the expected rows also prove the sorting.
        config.SetCCAssignment(20, 2, 1, {});
        config.SetCCAssignment(7, 0, 2, {});
        config.SetCCAssignment(5, 0, 3, {});
        manager.AddMidiConfig({"Mine", false}, config, false);
        manager.SetCurrentMidiConfigName({"Mine", false});
    }

    // A pointer argument picks the overload below and a bool picks this one, because an exact
    // match wins over the conversion from pointer to bool.
    void Make(bool controllerEditMode = false) { Make(&presets, controllerEditMode); }
    void Make(IPresetManager* presetManager, bool controllerEditMode = false)
    {
        SResultListInfos infos;
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        MidiAssignmentListStyle style;
        style.sliderMargin = 3;
        style.controllerEditMode = controllerEditMode;
        // As the preset manager lists them, not by id.
        const auto offered = [] { return std::vector<uint32_t>{4, 1, 2, 3, 5}; };
        // When a list already exists, the new one is built before the assignment destroys the old
        // one, so for a moment both are alive.
        list = std::make_unique<MidiAssignmentResultList>("MidiList", infos, style, presetManager, &manager,
                                                          &generator, offered);
        list->setSize(400, 200);
        list->UpdateChildrenBounds();
        // Reaches OnMidiConfigChanged, which rebuilds the rows from the configuration selected at
        // this point. Entries that a test writes straight into a configuration before Make are
        // therefore listed without a notification of their own.
        manager.NotifyMidiConfigChanged();
    }

    std::vector<ListPair> Rows() const
    {
        std::vector<ListPair> out;
        for (const MidiAssignmentRow& row : list->GetRows())
            out.push_back({row.cc, row.channel, row.paramId});
        return out;
    }

    // Writes each row as parameter@controller/channel and a space, in list order: param 3 on cc 5
    // of channel 0 gives "3@5/0 ", and a placeholder for param 4 gives "4@-1/-1 ".
    static std::string Text(const std::vector<ListPair>& rows)
    {
        std::string out;
        for (const ListPair& p : rows)
            out += std::to_string(p.paramId) + "@" + std::to_string(p.cc) + "/" + std::to_string(p.channel) +
                   " ";
        return out;
    }

    // Looks in the current user configuration, not in the controller's, and returns null when the
    // pair has no entry. Each check calls it again rather than keeping the pointer across an edit.
    const MidiCCAssignment* Entry(int32_t cc, int32_t channel)
    {
        return manager.GetCurrentMidiConfig(false).FindCCAssignment(cc, channel);
    }

    // Members are destroyed in reverse order, so the list goes first, while the manager, generator
    // and preset manager whose addresses it was given are still alive.
    ListLearnManager manager;
    FakeControllerGenerator generator;
    IPresetManager presets;
    std::unique_ptr<MidiAssignmentResultList> list;
};

TEST_F(MidiAssignmentListTest, ListsAssignmentsByChannelThenControllerWithTheirEditorsInTheirColumns)
{
    Make();
    // Channel decides before controller: cc 5 and cc 7 of channel 0 come first, and cc 20 of
    // channel 2 comes last.
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 ");
    // Channels are stored from 0 but shown from 1, so channel 2 reads "3".
    EXPECT_EQ(list->GetCellText(2, 0), "3");
    // Columns 1 and 3 give no text, since the controller box and the minimum slider sit there.
    EXPECT_EQ(list->GetCellText(2, 1), "");
    EXPECT_EQ(list->GetCellText(0, 2), "Display Param 3");
    EXPECT_EQ(list->GetCellText(0, 3), "");
    // A row past the end gives an empty text, while a column above 4 throws even for a row that
    // exists.
    EXPECT_EQ(list->GetCellText(7, 0), "");
    EXPECT_THROW(list->GetCellText(0, 5), CException);

    const MidiAssignmentRow& row = list->GetRows()[1];
    const auto& columns = list->GetColumns();
    ASSERT_EQ(columns.size(), 5u);
    // Row 1 starts at y = 1 * 20. The margin of 3 is taken on both sides, hence x + 3 and width -
    // 6, and the slider is one pixel lower than the 20 pixel row.
    EXPECT_EQ(row.minSlider->getBounds(),
              juce::Rectangle<int>(columns[3].x + 3, 20, columns[3].width - 6, 19));
    EXPECT_EQ(row.maxSlider->getX(), columns[4].x + 3);
    EXPECT_EQ(row.channelSelector->getBounds(), juce::Rectangle<int>(columns[0].x, 20, columns[0].width, 19));
    EXPECT_EQ(row.ccBox->getBounds(), juce::Rectangle<int>(columns[1].x, 20, columns[1].width, 20));
    EXPECT_EQ(row.ccBox->GetCommittedText(), "7");
    EXPECT_EQ(row.minSlider->getName(), "Param_2_Min_Slider");
    EXPECT_EQ(row.channelSelector->getName(), "Channel_Selector_2");

    // The selector draws nothing but a faint light while the mouse is over it.
    const auto centre = [](juce::Component& c)
    { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f).getPixelAt(5, 5).getARGB(); };
    // A wholly transparent pixel: the selector lies over column 0 and lets the channel number that
    // the list gives as cell text show through.
    EXPECT_EQ(centre(*row.channelSelector), 0u);
    row.channelSelector->SetSimulatedHover(/*pressed=*/true);
    EXPECT_EQ(centre(*row.channelSelector), 0x16FFFFFFu);
}

TEST_F(MidiAssignmentListTest, LearningAddsASelectedRowAndASecondControllerUpdatesItOnTheNextTick)
{
    Make();
    // Param 4 has no row, so learning it appends a placeholder and selects it.
    manager.SetMidiLearnParamId(4, false);
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 4@-1/-1 ");
    EXPECT_EQ(list->GetSelection(), std::vector<int>{3});

    // Puts param 4 on cc 30 of channel 1.
    manager.SetMIDICCAssigned(4, 30, 1, false, true);
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 4@-1/-1 ") << "the placeholder waits for the timer";
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    // The placeholder is filled where it stands and the list is not sorted again: channel 1 stays
    // below channel 2 until the next rebuild.
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 4@30/1 ");
    EXPECT_NE(list->GetRows()[3].ccBox, nullptr);

    // Learned on another controller: the same row follows, no second row.
    manager.SetMIDICCAssigned(4, 31, 1, false, true);
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 4@31/1 ");

    // An assignment nobody lists appears at once, selected.
    manager.SetMidiLearnParamId(-1, false);
    manager.SetMIDICCAssigned(5, 40, 0, false, true);
    // The new row goes to the end too, although channel 0 would sort before the rows of channels 1
    // and 2.
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 4@31/1 5@40/0 ");
    EXPECT_EQ(list->GetSelection(), std::vector<int>{4});
}

// Typed text is read as a leading number and then clamped to 0..127: "200" gives 127, "-4" gives
// 0, "12x" gives 12, and "abc", with no number at all, gives 0.
TEST_F(MidiAssignmentListTest, TheControllerBoxCommitsANumberKeptToTheControllerRange)
{
    struct Case
    {
        const char* typed;
        int32_t cc;
    };
    for (const Case& c : {Case{"200", 127}, Case{"abc", 0}, Case{"-4", 0}, Case{"12x", 12}})
    {
        SCOPED_TRACE(c.typed);
        // Selecting the configuration again brings back its three stored assignments. Without
        // this, the second case would start with param 2 on cc 127 and the third with param 2 on
        // cc 0, sorted above param 3, so row 1 would hold another parameter.
        manager.SetCurrentMidiConfigName({"Mine", false});
        Make();
        // This reference is used only up to the commit; after the tick the row is read from the
        // list again.
        MidiAssignementCC& box = *list->GetRows()[1].ccBox;
        box.CommitText(c.typed);
        EXPECT_EQ(Entry(7, 0), nullptr);
        ASSERT_NE(Entry(c.cc, 0), nullptr);
        EXPECT_EQ(Entry(c.cc, 0)->paramId, 2);
        // The box went on living through its own removal; the row follows
        // on the next tick.
        EXPECT_TRUE(list->GetRows()[1].pending || list->GetRows()[1].cc == c.cc);
        list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
        EXPECT_EQ(list->GetRows()[1].cc, c.cc);
        EXPECT_EQ(list->GetRows()[1].paramId, 2);
    }
}

TEST_F(MidiAssignmentListTest, EditorsMovingOntoATakenPairUnassignItsParameterFirst)
{
    Make();
    // Bounds are kept as whole steps of 127: 0.25 * 127 = 31.75 becomes 32 and 0.75 * 127 = 95.25
    // becomes 95. Both must travel with param 2 to its new controller.
    manager.SetAssignmentRange(7, 0, false, 0.25f, 0.75f);
    // Param 2 on cc 7 moves onto cc 5, which param 3 holds.
    list->GetRows()[1].ccBox->CommitText("5");
    ASSERT_NE(Entry(5, 0), nullptr);
    EXPECT_EQ(Entry(5, 0)->paramId, 2);
    EXPECT_EQ(Entry(5, 0)->min, 32);
    EXPECT_EQ(Entry(5, 0)->max, 95);
    // Param 3 loses its only assignment, because a controller and channel pair holds one parameter
    // at a time.
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).GetParamAssignments(3, false).empty());

    // The channel selector moves param 1 from channel 3 to channel 1's cc 20.
    manager.SetCurrentMidiConfigName({"Mine", false});
    Make();
    const int row = 2;
    // ChooseChannel takes the stored channel, counted from 0, not the number shown in the cell.
    list->GetRows()[row].channelSelector->ChooseChannel(0);
    EXPECT_EQ(Entry(20, 2), nullptr);
    ASSERT_NE(Entry(20, 0), nullptr);
    EXPECT_EQ(Entry(20, 0)->paramId, 1);

    // The same number or the same channel changes nothing.
    manager.SetCurrentMidiConfigName({"Mine", false});
    Make();
    // A copy, not a reference, so that the commits below cannot change what they are compared
    // with.
    const MidiAssignmentConfig before = manager.GetCurrentMidiConfig(false);
    list->GetRows()[0].ccBox->CommitText("5");
    list->GetRows()[0].channelSelector->ChooseChannel(0);
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).GetCCAssignments().size(),
              before.GetCCAssignments().size());
    // The count alone would miss an entry that was removed and added again; the modified flag
    // shows that nothing was written.
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).IsModified());
}

TEST_F(MidiAssignmentListTest, RangeSlidersStoreQuantisedBoundsAndFollowOutsideChanges)
{
    Make();
    MidiMinMaxSlider& minSlider = *list->GetRows()[0].minSlider;
    MidiMinMaxSlider& maxSlider = *list->GetRows()[0].maxSlider;
    EXPECT_FLOAT_EQ(maxSlider.GetValue(), 1.0f);
    minSlider.SetValue(0.5f);
    EXPECT_EQ(Entry(5, 0)->min, 64);
    // The slider takes over the stored step rather than the value it was given: 0.5 * 127 = 63.5
    // becomes 64, which reads back as 64 / 127 = 0.5039 and is shown as "0.504".
    EXPECT_FLOAT_EQ(minSlider.GetValue(), 64.0f / 127.0f);
    EXPECT_EQ(minSlider.GetValueText(), "0.504");
    // A minimum above the maximum is taken as it comes.
    maxSlider.SetValue(0.2f);
    // 0.2 * 127 = 25.4 becomes 25. The minimum stays at 64, as neither bound pushes the other.
    EXPECT_EQ(Entry(5, 0)->max, 25);
    EXPECT_EQ(Entry(5, 0)->min, 64);

    // This change comes from the manager and reaches the list through
    // OnMidiAssignmentRangeChanged. The same slider objects must follow, since the references
    // taken above are still in use.
    manager.SetAssignmentRange(5, 0, false, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(minSlider.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(maxSlider.GetValue(), 1.0f);
}

TEST_F(MidiAssignmentListTest, TheRowMenuActsOnTheWholeSelection)
{
    Make();
    list->SetSelection({0, 2}, false);
    // A right click on a selected row keeps the selection.
    const juce::MouseEvent right(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 50.0f},
                                 juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, list.get(), list.get(), juce::Time::getCurrentTime(),
                                 {10.0f, 50.0f}, juce::Time::getCurrentTime(), 1, false);
    // The click is at y = 50, which with rows of 20 falls in row 2, one of the two selected rows.
    list->mouseUp(right);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0, 2}));
    // dismissAllActiveMenus returns true only if a menu was open, so it proves that the click
    // opened one and closes it as well.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "no row menu";
    // Menus answer asynchronously, so the messages of the dismissed menu are run here, before the
    // test goes on. The loop ends when the queue is empty, or after 1000 messages at the latest.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }

    // Lists the item texts in menu order, with "*" after a ticked item and "-" after a disabled
    // one.
    auto items = [&](int row)
    {
        std::string out;
        const juce::PopupMenu menu = list->BuildRowMenu(row);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            out += it.getItem().text.toStdString() + (it.getItem().isTicked ? "*" : "") +
                   (it.getItem().isEnabled ? "" : "-") + " ";
        return out;
    };
    // With two rows selected the item that changes the parameter is left out, since it applies to
    // a single row.
    EXPECT_EQ(items(2), "Absolute* Relative Delete ");
    // The row passed is 2, but the item acts on the selected rows 0 and 2. Row 1, on cc 7, must
    // stay absolute.
    list->RunRowMenuItem(MidiAssignmentResultList::kRelativeItem, 2);
    EXPECT_EQ(Entry(5, 0)->isRelative, 1);
    EXPECT_EQ(Entry(20, 2)->isRelative, 1);
    EXPECT_EQ(Entry(7, 0)->isRelative, 0);
    EXPECT_EQ(items(2), "Absolute Relative* Delete ");

    list->RunRowMenuItem(MidiAssignmentResultList::kDeleteItem, 2);
    EXPECT_EQ(Text(Rows()), "2@7/0 ");
    EXPECT_EQ(Entry(5, 0), nullptr);
    EXPECT_EQ(Entry(20, 2), nullptr);
    EXPECT_TRUE(list->GetSelection().empty());

    // One selected row offers to change its parameter.
    list->SetSelection({0}, false);
    EXPECT_EQ(items(0), "Absolute* Relative Delete Change Parameter ");
}

// The parameter menu: the main slot's MIDI-assignable parameters in one
// list, in the preset manager's order, each named by its prefix and name;
// item k chooses the k-th.
TEST_F(MidiAssignmentListTest, TheParameterMenuListsTheAssignableParametersInTheManagersOrder)
{
    generator.params[2].midiAssignable = false;
    generator.params[5].midiPrefix = "Keys ";
    Make();
    std::vector<int32_t> ids;
    const juce::PopupMenu menu = list->BuildParameterMenu(ids);
    // The offered order is 4, 1, 2, 3, 5, and param 2 drops out because it is not assignable. Item
    // ids count from 1, so item k belongs to ids[k - 1]: item 3 is param 3 and item 4 is param 5.
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 1, 3, 5}));
    std::string shown;
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
    {
        EXPECT_EQ(item.getItem().subMenu, nullptr);
        shown += std::to_string(item.getItem().itemID) + "=" + item.getItem().text.toStdString() + "; ";
    }
    EXPECT_EQ(shown, "1=Display Param 4; 2=Display Param 1; 3=Display Param 3; 4=Keys Display Param 5; ");
}

TEST_F(MidiAssignmentListTest, ChangingToAListedParameterTakesThatRowAway)
{
    Make();

    // Row 1 (param 2 on cc 7) takes param 3, whose row (cc 5) goes.
    list->ChangeRowParameter(1, 3);
    // Param 3 may not stay on cc 5 as well, because its assignments here are exclusive; taking cc
    // 7 frees cc 5.
    EXPECT_EQ(Entry(5, 0), nullptr);
    ASSERT_NE(Entry(7, 0), nullptr);
    EXPECT_EQ(Entry(7, 0)->paramId, 3);
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    // Param 3 now stands in the row that param 2 had, its old row is gone, and three rows have
    // become two.
    EXPECT_EQ(Text(Rows()), "3@7/0 1@20/2 ");
    EXPECT_EQ(list->GetCellText(0, 2), "Display Param 3");
}

// Param 1 also on a non-exclusive controller: two rows, each of which acts
// on its own controller only.
class MidiAssignmentListTwoRowsTest : public MidiAssignmentListTest
{
protected:
    MidiAssignmentListTwoRowsTest()
    {
        // The entries are written into the configuration itself; the list learns of them through
        // the Make at the end.
        MidiAssignmentConfig& config = manager.GetCurrentMidiConfig(false);
        config.SetCCAssignment(30, 0, 1, {});
        // Cc 30 is made non-exclusive before param 1 is assigned to cc 20 again, so that the
        // parameter ends up on both controllers.
        manager.SetAssignmentNonExclusive(/*value=*/true, 30, 0, /*fallback=*/false);
        config.SetCCAssignment(20, 2, 1, {});
        Make();
    }
};

TEST_F(MidiAssignmentListTwoRowsTest, DeletingARowLeavesTheParametersOtherRowAssigned)
{
    ASSERT_EQ(Text(Rows()), "3@5/0 2@7/0 1@30/0 1@20/2 ");
    // Row 2 is param 1 on cc 30; its other row, on cc 20 of channel 2, is row 3.
    list->SetSelection({2}, /*scrollTo=*/false);
    list->RunRowMenuItem(MidiAssignmentResultList::kDeleteItem, 2);
    // A freed pair may have no entry at all or keep one whose parameter is -1; both count as
    // unassigned.
    EXPECT_TRUE(Entry(30, 0) == nullptr || Entry(30, 0)->paramId == -1)
        << "the deleted row's controller stays";
    ASSERT_NE(Entry(20, 2), nullptr) << "the other row's controller went";
    EXPECT_EQ(Entry(20, 2)->paramId, 1);
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 ");
}

TEST_F(MidiAssignmentListTwoRowsTest, ChangingARowsParameterLeavesTheOldParametersOtherRow)
{
    // Only cc 30 goes over to param 4. Removing param 1 by its id instead of by its controller
    // would also clear cc 20.
    list->ChangeRowParameter(2, 4);
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    ASSERT_NE(Entry(30, 0), nullptr);
    EXPECT_EQ(Entry(30, 0)->paramId, 4);
    ASSERT_NE(Entry(20, 2), nullptr) << "the other row's controller went";
    EXPECT_EQ(Entry(20, 2)->paramId, 1);
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 4@30/0 1@20/2 ");
}

// The editors of a non-exclusive row move its controller only: param 1's
// exclusive row above it stays, and the moved entry stays non-exclusive.
TEST_F(MidiAssignmentListTest, MovingANonExclusiveRowKeepsTheParametersOtherRow)
{
    struct Case
    {
        const char* how;
        int32_t cc;
        int32_t channel;
    };
    // The first case changes only the controller (30 to 40) and the second only the channel (4 to
    // 6), so each goes through one editor.
    for (const Case& c : {Case{"controller box", 40, 4}, Case{"channel selector", 30, 6}})
    {
        SCOPED_TRACE(c.how);
        // Drops the move made by the previous case, so that both start from the same three stored
        // assignments.
        manager.SetCurrentMidiConfigName({"Mine", false});
        MidiAssignmentConfig& config = manager.GetCurrentMidiConfig(false);
        MidiAssignmentConfig::CCFlags open;
        open.nonExclusive = true;
        config.SetCCAssignment(30, 4, 1, open);
        config.SetAssignmentRange(30, 4, 0.25f, 0.75f);
        Make();
        ASSERT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 1@30/4 ");
        const MidiAssignmentRow& row = list->GetRows()[3];
        // Channel 4 is where the entry already stands, so a case that keeps it is the one for the
        // controller box.
        if (c.channel == 4)
            row.ccBox->CommitText(std::to_string(c.cc));
        else
            row.channelSelector->ChooseChannel(c.channel);
        list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);

        EXPECT_TRUE(Entry(30, 4) == nullptr || Entry(30, 4)->paramId == -1) << "the old pair stays taken";
        ASSERT_NE(Entry(20, 2), nullptr) << "the other row's controller went";
        EXPECT_EQ(Entry(20, 2)->paramId, 1);
        const MidiCCAssignment* moved = Entry(c.cc, c.channel);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->paramId, 1);
        // The flag and the range must be carried over to the new pair; an entry written afresh
        // without them would become exclusive and take param 1 off cc 20.
        EXPECT_TRUE(moved->nonExclusive);
        EXPECT_EQ(moved->min, 32);
        EXPECT_EQ(moved->max, 95);
        EXPECT_EQ(Text(Rows()),
                  "3@5/0 2@7/0 1@20/2 1@" + std::to_string(c.cc) + "/" + std::to_string(c.channel) + " ");
    }
}

TEST_F(MidiAssignmentListTest, DeleteKeyAndSelectAll)
{
    Make();
    // commandModifier is the Ctrl key on Linux and Windows and the Command key on macOS.
    EXPECT_TRUE(list->keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).GetCCAssignments().empty());
    // With no row selected the key is not consumed, and JUCE offers it to the parent component.
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey))) << "nothing left to delete";
}

TEST_F(MidiAssignmentListTest, ControllerEditModeListsEditableEntriesAndDeletesNothing)
{
    MidiAssignmentConfig& fallback = manager.GetCurrentMidiConfig(true);
    // Cc 10 is never made editable, so it must not get a row; only cc 11 is listed.
    fallback.SetCCAssignment(10, 0, 1, {});
    fallback.SetCCAssignment(11, 0, 2, {});
    manager.SetAssignmentEditable(true, 11, 0, true);
    Make(true);
    EXPECT_EQ(Text(Rows()), "2@11/0 ");
    const MidiAssignmentRow& row = list->GetRows()[0];
    // In this mode the channel and controller belong to the controller's configuration and stay
    // fixed; only the range can be edited.
    EXPECT_FALSE(row.channelSelector->isEnabled());
    EXPECT_FALSE(row.ccBox->isEnabled());

    list->SetSelection({0}, false);
    // The key counts as handled although the row stays, so it does not pass on to a parent
    // component.
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    list->RunRowMenuItem(MidiAssignmentResultList::kDeleteItem, 0);
    EXPECT_EQ(Text(Rows()), "2@11/0 ");
    ASSERT_NE(fallback.FindCCAssignment(11, 0), nullptr);

    // The sliders still edit the controller configuration's range.
    row.maxSlider->SetValue(0.5f);
    EXPECT_EQ(fallback.FindCCAssignment(11, 0)->max, 64);

    // Hiding keeps learning on.
    list->setVisible(false);
    EXPECT_TRUE(manager.learnOn);
}

TEST_F(MidiAssignmentListTest, HidingTheListEndsLearningAndDropsPlaceholders)
{
    Make();
    // Hiding ends learning only for a list that has been shown before.
    list->setVisible(true);
    manager.SetMidiLearnParamId(4, false);
    ASSERT_EQ(Rows().size(), 4u);
    list->setVisible(false);
    EXPECT_FALSE(manager.learnOn);
    EXPECT_EQ(manager.learned, -1);
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 ");
    // The selected row was the placeholder for param 4, so dropping it leaves nothing selected.
    EXPECT_TRUE(list->GetSelection().empty());
}

// A loaded preset leaves no row hovered and tells whoever follows the list.
TEST_F(MidiAssignmentListTest, APresetLoadDropsTheHoverAndTellsTheListChanged)
{
    Make();
    int changes = 0;
    SignalInfo info;
    ASSERT_TRUE(list->GetSignal("ListChanged", info));
    // The any_cast must name the exact pointer type, or it throws. Connecting after Make keeps the
    // signals of the first fill out of the count.
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&changes] { ++changes; });
    const juce::MouseEvent over(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 30.0f},
                                juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, list.get(), list.get(),
                                juce::Time::getCurrentTime(), {10.0f, 30.0f}, juce::Time::getCurrentTime(), 0,
                                false);
    list->mouseMove(over);
    // The mouse is at y = 30, inside row 1, which covers 20 to 39.
    ASSERT_EQ(list->GetHoveredRow(), 1);
    list->SetSelection({2}, /*scrollTo=*/false);

    presets.NotifyPresetLoadedNow();
    EXPECT_EQ(list->GetHoveredRow(), -1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{2});
    EXPECT_EQ(Text(Rows()), "3@5/0 2@7/0 1@20/2 ") << "the rows stay";
}

// Whichever of the list and its preset manager goes first, the other never
// reaches it (the sanitizer sees any use after free).
TEST_F(MidiAssignmentListTest, TheListAndItsPresetManagerGoInEitherOrder)
{
    Make();
    ASSERT_EQ(presets.GetListeners().size(), 1u);
    // The list goes first: its destructor must take it off the listeners, so that the notification
    // below reaches nobody.
    list.reset();
    EXPECT_TRUE(presets.GetListeners().empty());
    presets.NotifyPresetLoadedNow();

    auto early = std::make_unique<IPresetManager>();
    Make(early.get());
    // Now the manager goes first. The list forgets its pointer in OnPresetManagerDestroyed, so
    // neither the preset call nor the list's destructor may touch the freed manager.
    early.reset();
    list->OnPresetLoaded();
    list.reset();
}

// Each edit of the list and of its row editors is in the user's file as
// soon as it is made, so that the next instance, reading that file, finds
// the assignments as the user left them.
class MidiAssignmentListFilesTest : public MidiAssignmentListTest
{
protected:
    MidiAssignmentListFilesTest()
    {
        userFile = home / ".config/Brenvik/Morv V/tmp/plugin.prefmidi.xml";
        manager.SetMidiConfigFiles("", userFile,
                                   home / ".config/Brenvik/Morv V/tmp/controllers.prefmidi.xml");
    }

    // The configuration as a second instance reads it from the user file.
    std::string InTheFile() const
    {
        MidiConfigManager next;
        next.SetMidiConfigFiles("", userFile, "");
        next.LoadAllMIDIConfigs(false);
        const MidiAssignmentConfig& config = next.GetMidiConfig({"Mine", false});
        std::string out;
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
            for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
                if (const MidiCCAssignment* entry = config.FindCCAssignment(cc, channel))
                    out += std::to_string(entry->paramId) + "@" + std::to_string(cc) + "/" +
                           std::to_string(channel) + (entry->isRelative != 0 ? "r" : "") +
                           (entry->max != 127 ? "<" + std::to_string(entry->max) : "") + " ";
        return out;
    }

    // Builds the mouse release that ends a drag, with the component as both the event's target and
    // its origin.
    static juce::MouseEvent Release(juce::Component& component)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &component, &component, now, {}, now, 1, false);
    }

    // Declared before homeVariable, whose initializer reads this folder's path, as members are
    // initialized in the order of their declaration.
    Brenvik::testing::TempFolder home;
    const Brenvik::testing::ScopedEnvironment homeVariable{"HOME", home.Path().c_str()};
    std::string userFile;
};

TEST_F(MidiAssignmentListFilesTest, EachEditIsInTheUserFileAtOnceForTheNextInstance)
{
    struct Case
    {
        const char* edit;
        std::function<void(MidiAssignmentResultList&)> make;
        const char* file;
    };
    const std::vector<Case> cases = {
        {"Delete in the row menu",
         [](MidiAssignmentResultList& l)
         {
             l.SetSelection({1}, /*scrollTo=*/false);
             l.RunRowMenuItem(MidiAssignmentResultList::kDeleteItem, 1);
         },
         "3@5/0 1@20/2 "},
        {"the Delete key",
         [](MidiAssignmentResultList& l)
         {
             l.SetSelection({0, 2}, /*scrollTo=*/false);
             l.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
         },
         "2@7/0 "},
        {"Relative",
         [](MidiAssignmentResultList& l)
         {
             l.SetSelection({2}, /*scrollTo=*/false);
             l.RunRowMenuItem(MidiAssignmentResultList::kRelativeItem, 2);
         },
         "3@5/0 2@7/0 1@20/2r "},
        {"Change Parameter",
         [](MidiAssignmentResultList& l)
         {
             l.SetSelection({1}, /*scrollTo=*/false);
             // The row is passed directly, without opening the parameter menu; param 4 takes over
             // cc 7 from param 2.
             l.ChangeRowParameter(1, 4);
         },
         "3@5/0 4@7/0 1@20/2 "},
        {"the controller box", [](MidiAssignmentResultList& l) { l.GetRows()[1].ccBox->CommitText("9"); },
         "3@5/0 2@9/0 1@20/2 "},
        {"the channel selector",
         [](MidiAssignmentResultList& l) { l.GetRows()[1].channelSelector->ChooseChannel(3); },
         "3@5/0 1@20/2 2@7/3 "},
        {"a drag of the maximum",
         [](MidiAssignmentResultList& l)
         {
             MidiMinMaxSlider& slider = *l.GetRows()[1].maxSlider;
             slider.SetValue(0.5f);
             // A drag is a change of value followed by the release, and the file is read after
             // both. 0.5 becomes step 64, hence "<64".
             slider.mouseUp(Release(slider));
         },
         "3@5/0 2@7/0<64 1@20/2 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        MidiAssignmentConfig mine;
        mine.SetName("Mine");
        mine.SetCCAssignment(20, 2, 1, {});
        mine.SetCCAssignment(7, 0, 2, {});
        mine.SetCCAssignment(5, 0, 3, {});
        // Adding under the same name replaces what the previous case left, so each case starts
        // from the same three assignments, in memory and, after the save, in the file.
        manager.AddMidiConfig({"Mine", false}, mine, /*controllerList=*/false);
        manager.SetCurrentMidiConfigName({"Mine", false});
        ASSERT_TRUE(manager.SaveAllMIDIConfigs());
        Make();
        // Confirms the starting file, so that a later difference can only come from the edit.
        ASSERT_EQ(InTheFile(), "3@5/0 2@7/0 1@20/2 ");

        c.make(*list);
        // Read before the deferred update runs: saving must not depend on the tick that brings the
        // rows up to date.
        EXPECT_EQ(InTheFile(), c.file);
        EXPECT_FALSE(manager.GetCurrentMidiConfig(false).IsModified()) << "nothing is left unsaved";
        // Runs an update that the edit left waiting, before the next case replaces the list.
        list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
