/*
 * Drives the copy button without a user: menu contents are read from BuildMenu, choices go
 * straight into OnMenuResult, and made-up clicks are passed to mouseDown. The fixture's log
 * collects what the connected signals emit, so one comparison checks both which announcements came
 * and in which order. The last test gives the button an undo history on a clock the test sets, and
 * looks from inside a signal handler whether a step is open at that moment.
 */
#include "morv/src/controller/CopyFunctionComponent.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::JuceBrenvikLib::Morv
{
namespace
{

using Log = std::vector<std::string>;

class CopyFunctionComponentTest : public ::testing::Test
{
protected:
    // The plug-in's own handler: on a server without a window manager
    // Xlib's default one ends the process over the menu's window.
    CopyFunctionComponentTest() { WrapperLib::InstallX11ErrorHandler(); }
    // mJuce is a member, so JUCE is already up when the constructor body installs the handler and
    // still up when this body removes it.
    ~CopyFunctionComponentTest() override { WrapperLib::RemoveX11ErrorHandler(); }

    std::unique_ptr<CopyFunctionComponent> Make(int index)
    {
        auto button = std::make_unique<CopyFunctionComponent>("copy", index);
        // Large enough to hold the point (5, 5) that Click reports.
        button->setSize(40, 20);
        return button;
    }

    // Records the five copy signals, as a view would connect them.
    void Listen(CopyFunctionComponent& button)
    {
        SignalInfo info;
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on with fewer listeners. The any_cast must name the exact signal type, or it throws.
        ASSERT_TRUE(button.GetSignal("CopyTo", info));
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([this](int target) { log.push_back("CopyTo " + std::to_string(target)); });
        for (int target = 1; target <= 4; ++target)
        {
            const std::string name = "CopyTo" + std::to_string(target);
            ASSERT_TRUE(button.GetSignal(name, info));
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                ->connect([this, name] { log.push_back(name); });
        }
    }

    // A single click without a drag, with the component as both target and originator. Only the
    // modifiers differ between calls, so they alone decide how mouseDown reacts.
    static juce::MouseEvent Click(juce::Component& component, juce::ModifierKeys mods)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, mods, 0.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time(0), {5.0f, 5.0f},
                                juce::Time(0), 1, false);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Log log;
};

TEST_F(CopyFunctionComponentTest, TheMenuOffersTheThreeOtherFunctions)
{
    struct Case
    {
        int index;
        std::vector<juce::String> items;
    };
    const Case cases[] = {
        {0, {"Copy to Function 2", "Copy to Function 3", "Copy to Function 4"}},
        {1, {"Copy to Function 1", "Copy to Function 3", "Copy to Function 4"}},
        {2, {"Copy to Function 1", "Copy to Function 2", "Copy to Function 4"}},
        {3, {"Copy to Function 1", "Copy to Function 2", "Copy to Function 3"}},
        // Out of range: as the last function.
        {7, {"Copy to Function 1", "Copy to Function 2", "Copy to Function 3"}},
        {-1, {"Copy to Function 1", "Copy to Function 2", "Copy to Function 3"}},
    };
    for (const Case& c : cases)
    {
        // The button is a temporary and is gone after this statement; the menu is a value of its
        // own and outlives it.
        const juce::PopupMenu menu = Make(c.index)->BuildMenu();
        std::vector<juce::String> items;
        // Ids start at 1 because a popup menu answers 0 when it is dismissed.
        int expectedId = 1;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            items.push_back(it.getItem().text);
            EXPECT_EQ(it.getItem().itemID, expectedId++);
            EXPECT_TRUE(it.getItem().isEnabled);
            EXPECT_FALSE(it.getItem().isTicked);
        }
        EXPECT_EQ(items, c.items) << c.index;
    }
}

TEST_F(CopyFunctionComponentTest, AChoiceAnnouncesTheTargetThenItsOwnSignal)
{
    const std::unique_ptr<CopyFunctionComponent> button = Make(1);
    Listen(*button);
    // Index 1 is Function 2, so the items are 1, 3 and 4, and the second one is Function 3.
    button->OnMenuResult(2);
    EXPECT_EQ(log, (Log{"CopyTo 3", "CopyTo3"}));
    log.clear();
    // 4 is one past the last item, -1 lies below the dismissal's 0.
    for (int dismissed : {0, 4, -1})
        button->OnMenuResult(dismissed);
    EXPECT_TRUE(log.empty());

    // Signals nobody asked for are not there to emit.
    const std::unique_ptr<CopyFunctionComponent> quiet = Make(0);
    // No signal was requested from this button, so the choice has to pass without one to emit.
    quiet->OnMenuResult(1);
    SignalInfo info;
    EXPECT_FALSE(quiet->GetSignal("CopyTo5", info));
}

TEST_F(CopyFunctionComponentTest, OnlyAPopupClickOnAButtonThatIsOnOpensTheMenu)
{
    using Mods = juce::ModifierKeys;
    const std::unique_ptr<CopyFunctionComponent> button = Make(0);
    // A new button is off. dismissAllActiveMenus returns whether a menu was open, which makes it
    // both the check and the clean-up.
    button->mouseDown(Click(*button, Mods(Mods::rightButtonModifier)));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    button->SetToggleState(true);
    button->mouseDown(Click(*button, Mods(Mods::leftButtonModifier)));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    for (const Mods popup :
         {Mods(Mods::rightButtonModifier), Mods(Mods::leftButtonModifier | Mods::ctrlModifier)})
    {
        button->mouseDown(Click(*button, popup));
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
        // The dismissed menu's window goes on a later turn of the loop.
        JuceBrenvikLib::testing::PumpDialogMessages();
    }
    // A disabled button opens nothing.
    button->setEnabled(false);
    button->mouseDown(Click(*button, Mods(Mods::rightButtonModifier)));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

// The controller's history as the builder hands it to the button.
class HistoryPresetManager : public IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &history; }
    // The history records once its quiet start is over.
    int64_t now = 0;
    // The clock lambda reads now through this, so the time can be changed after construction, but
    // the object has to stay where it was built.
    WrapperLib::UndoSystem history{[this] { return now; }, [](std::function<void()>) { return false; }};
};

TEST_F(CopyFunctionComponentTest, TheCopyTheSignalsAnnounceIsOneNamedUndoStep)
{
    HistoryPresetManager presets;
    // Set before the first choice, so that the history already records when the copy arrives.
    presets.now = 10'000'000'000;
    const auto button = std::make_unique<CopyFunctionComponent>("copy", 1, &presets);
    Listen(*button);
    SignalInfo info;
    ASSERT_TRUE(button->GetSignal("CopyTo3", info));
    // Connected after Listen's own slot on the same signal. Slots run in connection order, so
    // "CopyTo3" is logged before "open".
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)
        ->connect([&] { log.push_back(presets.history.IsTransactionOpen() ? "open" : "closed"); });
    button->OnMenuResult(2);
    EXPECT_EQ(log, (Log{"CopyTo 3", "CopyTo3", "open"}));
    EXPECT_FALSE(presets.history.IsTransactionOpen());
    // Nothing after the copy joins its step.
    EXPECT_TRUE(presets.history.WillStartNewTransaction());

    // Inside someone else's step the copy joins it and leaves it open.
    log.clear();
    // The first item is Function 1 here. The open-or-closed slot hangs on CopyTo3 alone, so the
    // log gets two entries, and the state is read directly afterwards.
    presets.history.BeginTransaction("Outer", true);
    button->OnMenuResult(1);
    EXPECT_EQ(log, (Log{"CopyTo 1", "CopyTo1"}));
    EXPECT_TRUE(presets.history.IsTransactionOpen());
    presets.history.EndTransaction(false);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Morv
