/*
 * Exercises the bank and type combo box against a rig whose preset database the tests fill and
 * then alter with SQL. A test writes presets, calls Make to build the controller, manager and box,
 * and reads the box's menu back through Entries as plain values. Choices go in through
 * ApplyMenuChoice with a menu id, and the outcome shows in the box's text, its current type and
 * the signals it sent. The focus test needs a real window, since JUCE gives keyboard focus to
 * components that are on screen.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Stands in for the plug-in's preset manager: it lends out the controller it was given and reports
// whichever sound-design mode the test sets.
class ComboboxManager : public IPresetManager
{
public:
    explicit ComboboxManager(PresetBrowserController* controller) : mController(controller) {}
    PresetBrowserController& GetPresetBrowserController() override
    {
        // A null controller becomes an exception here, which the last test relies on to see the
        // combo box's constructor fail.
        if (mController == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return *mController;
    }
    bool IsSoundDesignMode() override { return soundDesign; }
    // Public so that a test can flip the mode between two calls of RefreshItems on the same box.
    bool soundDesign = false;

private:
    // Borrowed from the rig, or null; the manager does not delete it.
    PresetBrowserController* mController;
};

// A value copy of one menu item with its submenu, so a test can go on comparing after the
// juce::PopupMenu it came from is gone.
struct MenuEntry
{
    std::string text;
    int id = 0;
    bool ticked = false;
    std::vector<MenuEntry> children;
};

std::vector<MenuEntry> Entries(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // The iterator stands before the first item until next() is called, so an empty menu gives an
    // empty list.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        MenuEntry entry{item.text.toStdString(), item.itemID, item.isTicked, {}};
        // A submenu is copied by the same function, to whatever depth the menu has; an item
        // without one keeps an empty child list.
        if (item.subMenu != nullptr)
            entry.children = Entries(*item.subMenu);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Presets are written first and Make is called afterwards, because Make is what starts the
// controller on them.
struct ComboboxRig : Brenvik::testing::ControllerEditRig
{
    std::vector<int> editable;
    // Declared before the combo box, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the box goes first.
    std::unique_ptr<ComboboxManager> manager;
    std::unique_ptr<BrowserCombobox> combobox;

    // Sets the item type before connecting, so editable starts with what the box sends after its
    // set-up. A failed assertion leaves Make but not the test that called it.
    void Make(int32_t itemType)
    {
        manager = std::make_unique<ComboboxManager>(&Start());
        combobox = std::make_unique<BrowserCombobox>("Combo", manager.get(), false);
        combobox->SetItemType(itemType);
        SignalInfo info;
        ASSERT_TRUE(combobox->GetSignal("TextIsEditable", info));
        // The signal comes as a boost::any, and the cast must name its exact type, void(int); any
        // other type throws boost::bad_any_cast.
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([this](int value) { editable.push_back(value); });
    }
};

// Keeps the accepted flag of each finished edit in order, so a test sees both how often a choice
// was validated and with which result.
class ValidationCounter : public DeclarativeUI::ISmartComponentListener
{
public:
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent*, bool accepted) override
    {
        results.push_back(accepted);
    }
    std::vector<bool> results;
};

TEST(BrowserComboboxTest, BanksAreListedFlatWithTheCurrentOneTicked)
{
    ComboboxRig rig;
    rig.Write("Pads", "A");
    rig.Write("Keys", "B");
    rig.Make(BrowserCombobox::kPacks);
    ValidationCounter counter;
    rig.combobox->AddListener(&counter);
    rig.combobox->GetTextBox().SetTextBoxText("Pads");
    const std::vector<MenuEntry> entries = Entries(rig.combobox->BuildMenu());
    // Equal sizes show that the menu is flat: one top-level entry per item, with no heading or
    // submenu added.
    ASSERT_EQ(entries.size(), rig.combobox->GetItems().size());
    int ticked = 0;
    for (const MenuEntry& entry : entries)
        ticked += entry.ticked && entry.text == "Pads" ? 1 : 0;
    EXPECT_EQ(ticked, 1);
    // The item's place in the list counts from 0 while menu ids count from 1, so the item at place
    // 1 is chosen with id 2.
    const int pads =
        static_cast<int>(std::find(rig.combobox->GetItems().begin(), rig.combobox->GetItems().end(), "Pads") -
                         rig.combobox->GetItems().begin());
    // Choosing the current entry again still validates it.
    rig.combobox->ApplyMenuChoice(pads + 1);
    EXPECT_EQ(rig.combobox->mChosenIndex, pads);
    EXPECT_EQ(rig.combobox->GetTextBox().GetText(), "Pads");
    EXPECT_EQ(counter.results, std::vector<bool>{true});
    // Id 0 is what a dismissed menu returns and 999 lies past the list; neither may count as a
    // choice, so the counter stays at one result.
    rig.combobox->ApplyMenuChoice(0);
    rig.combobox->ApplyMenuChoice(999);
    EXPECT_EQ(counter.results.size(), 1u);
    // The counter is destroyed before the rig because it is declared later, so it has to leave the
    // box's listeners here.
    rig.combobox->RemoveListener(&counter);
}

TEST(BrowserComboboxTest, SoundDesignListsEveryBankHoldingPresetsCaseInsensitively)
{
    ComboboxRig rig;
    rig.Write("pads", "A");
    rig.Write("Keys", "B", /*factory=*/true);
    rig.Write("Bass", "C", /*factory=*/true);
    rig.Make(BrowserCombobox::kPacks);
    // A bank without presets has nothing to save beside.
    ASSERT_EQ(rig.controller->GetModel()->GetDatabase()->execute(
                  "INSERT INTO Packs (name, factory) VALUES ('Empty', 1)"),
              0);
    rig.combobox->RefreshItems();
    // Outside sound-design mode the two factory banks are left out and the user's bank stands
    // alone.
    EXPECT_EQ(rig.combobox->GetItems(), std::vector<std::string>{"pads"});
    rig.manager->soundDesign = true;
    rig.combobox->RefreshItems();
    EXPECT_EQ(rig.combobox->GetItems(), (std::vector<std::string>{"Bass", "Keys", "pads"}));
}

TEST(BrowserComboboxTest, ANewSubtypeIsTypedUnderItsTypeAndEscapeRestoresThePrevious)
{
    ComboboxRig rig;
    rig.Make(BrowserCombobox::kTypes);
    // Set by hand so that a choice under another type has something to change.
    rig.combobox->mCurrentType = "Bass";
    const std::vector<MenuEntry> entries = Entries(rig.combobox->BuildMenu());
    // The product's types in the table's key order, not the type filter's.
    std::vector<std::string> types;
    for (const MenuEntry& entry : entries)
        types.push_back(entry.text);
    EXPECT_EQ(types, (std::vector<std::string>{"Bass", "Brass & Winds", "Custom", "Drums", "Electric Piano",
                                               "Keys", "Lead", "Organ", "Pad", "Piano", "Sequence",
                                               "Sound Effects", "Strings", "Template", "Vocal"}));
    EXPECT_EQ(rig.combobox->GetItems(), types);
    // Asserted, not just expected, because the next line indexes into the list.
    ASSERT_EQ(entries.size(), 15u);
    const MenuEntry& lead = entries[6];
    ASSERT_FALSE(lead.children.empty());
    EXPECT_EQ(lead.children.back().text, BrowserCombobox::kNewSubtypeEntry);

    // A subtype makes its type current.
    const MenuEntry& firstLead = lead.children.front();
    rig.combobox->ApplyMenuChoice(firstLead.id);
    EXPECT_EQ(rig.combobox->mCurrentType, "Lead");
    EXPECT_EQ(rig.combobox->GetTextBox().GetText(), firstLead.text);

    // Bass is put back and the recorded signals are dropped, so the checks below see the effect of
    // this one choice.
    rig.combobox->mCurrentType = "Bass";
    rig.editable.clear();
    // The last entry under Lead begins a new subtype: the type moves to Lead, Bass is remembered,
    // the text is emptied and a 1 announces that typing is possible.
    rig.combobox->ApplyMenuChoice(lead.children.back().id);
    EXPECT_EQ(rig.combobox->mCurrentType, "Lead");
    EXPECT_EQ(rig.combobox->mPreviousType, "Bass");
    EXPECT_TRUE(rig.combobox->mCustomEntry);
    EXPECT_TRUE(rig.combobox->GetTextBox().GetText().empty());
    EXPECT_EQ(rig.editable, std::vector<int>{1});
    // Escape on the empty text.
    rig.combobox->onSmartComponentEditFinished(&rig.combobox->GetTextBox(), false);
    // The refused edit brings Bass back and sends a 0, which ends the typing announced by the 1
    // before it.
    EXPECT_EQ(rig.combobox->mCurrentType, "Bass");
    EXPECT_EQ(rig.editable, (std::vector<int>{1, 0}));
}

// A type's submenu lists what the database holds under it with the table's
// subtypes in one case-blind order, and a choice is read against the menu as
// it was built, whatever the database does while the menu is open.
TEST(BrowserComboboxTest, SubtypesAreListedCaseBlindAndChosenFromTheMenuAsBuilt)
{
    ComboboxRig rig;
    rig.Write("Pads", "A");
    rig.Make(BrowserCombobox::kTypes);
    Database& database = *rig.controller->GetModel()->GetDatabase();
    // The lower-case name tells the two orders apart: case-blind it falls between Percussive Keys
    // and Plucked Keys, while a byte-wise order would put it after Plucked Keys.
    ASSERT_EQ(database.execute("UPDATE Subtypes_V2 SET name = 'piano soft' WHERE name = 'Piano'"), 0);
    const std::vector<MenuEntry> entries = Entries(rig.combobox->BuildMenu());
    ASSERT_EQ(entries.size(), 15u);
    ASSERT_EQ(entries[5].text, "Keys");
    std::vector<std::string> keys;
    for (const MenuEntry& entry : entries[5].children)
        keys.push_back(entry.text);
    EXPECT_EQ(keys, (std::vector<std::string>{"Bells", "Classic Synth Keys", "Evolving Keys", "Lofi Keys",
                                              "Mallets", "Percussive Keys", "piano soft", "Plucked Keys",
                                              BrowserCombobox::kNewSubtypeEntry}));

    // The preset leaves its subtype while the menu is open: Keys would list
    // one entry less and its last one would fall under Lead.
    ASSERT_EQ(database.execute("UPDATE Preset_Id SET subtype_v2 = 0"), 0);
    // Index 7 is Plucked Keys, the last real subtype under Keys; its id comes from the menu built
    // before the database changed.
    const MenuEntry& plucked = entries[5].children[7];
    rig.combobox->ApplyMenuChoice(plucked.id);
    EXPECT_EQ(rig.combobox->mCurrentType, "Keys");
    EXPECT_EQ(rig.combobox->GetTextBox().GetText(), "Plucked Keys");
}

// On a display of its own: another test's window may take the keyboard.
TEST(BrowserComboboxFocusTest, FocusStartsEditingWithTheTextSelectedAndLeavingDropsTheSelection)
{
    // Xlib ends the process on a protocol error when no other handler is set, so this comes before
    // the first window is opened.
    WrapperLib::InstallX11ErrorHandler();
    ComboboxRig rig;
    rig.Write("Pads", "A");
    rig.Make(BrowserCombobox::kPacks);
    juce::Component window;
    window.setBounds(0, 0, 300, 60);
    juce::Component elsewhere;
    elsewhere.setWantsKeyboardFocus(true);
    elsewhere.setBounds(0, 30, 100, 20);
    BrowserCombobox& combo = *rig.combobox;
    combo.setBounds(0, 0, 200, 24);
    combo.setWantsKeyboardFocus(true);
    window.addAndMakeVisible(combo);
    window.addAndMakeVisible(elsewhere);
    // The window goes on the desktop and becomes visible before any focus is asked for, since
    // grabKeyboardFocus has no effect on a component that is not showing.
    window.addToDesktop(0);
    window.setVisible(true);
    combo.GetTextBox().SetTextBoxText("Pads");

    combo.grabKeyboardFocus();
    juce::TextEditor& editor = combo.GetTextBox().GetEditor();
    // The box's own editor took the focus: editing goes on.
    EXPECT_TRUE(editor.hasKeyboardFocus(false));
    // The range covers the four letters of Pads, from 0 up to but not including 4.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 4));
    elsewhere.grabKeyboardFocus();
    EXPECT_TRUE(editor.getHighlightedRegion().isEmpty());
    EXPECT_EQ(combo.GetTextBox().GetText(), "Pads");

    // A box that takes no typing only tells its listeners.
    combo.GetTextBox().SetEditable(false);
    combo.grabKeyboardFocus();
    EXPECT_FALSE(editor.hasKeyboardFocus(false));

    // The view's own box enters edit mode when its combo box is enabled
    // again, without taking the keys from where they are.
    BrowserCombobox styled("Styled", rig.manager.get(), /*fixedButtonWidth=*/false);
    styled.SetItemType(BrowserCombobox::kPacks);
    STextBoxAttribute attributes;
    attributes.editable = true;
    auto* box = new TextBox("Styled text", attributes);
    // As the view builder finishes it.
    box->UpdateAfterChildrenLoading();
    styled.setBounds(100, 30, 200, 24);
    box->setBounds(0, 0, 200, 24);
    styled.addAndMakeVisible(*box);
    styled.RegisterChild(box);
    styled.UpdateAfterChildrenLoading();
    ASSERT_TRUE(styled.HasViewTextBox());
    window.addAndMakeVisible(styled);
    // Focus is parked on the other component first, so the check after re-enabling can tell
    // whether the box took it.
    elsewhere.grabKeyboardFocus();
    styled.setEnabled(false);
    styled.setEnabled(true);
    EXPECT_TRUE(styled.GetTextBox().IsInEditMode());
    EXPECT_TRUE(elsewhere.hasKeyboardFocus(false));
    window.removeChildComponent(&styled);
    window.removeFromDesktop();
    window.removeChildComponent(&combo);
}

TEST(BrowserComboboxTest, NeedsTheBrowserControllerOfItsManager)
{
    // No rig is used here, so the test brings JUCE's GUI up itself before a component is
    // constructed.
    juce::ScopedJuceInitialiser_GUI juce;
    ComboboxManager manager(nullptr);
    // The constructor asks the manager for its controller, so the manager's exception leaves the
    // constructor and no box exists.
    EXPECT_THROW(BrowserCombobox("Combo", &manager, false), std::runtime_error);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
