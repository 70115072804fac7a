/*
 * Adds suggestions, keyboard control and spoken texts to the delayed search field. When a pause
 * ends, the refresh hook opens or closes the floating result dialog for the typed text; Return
 * later applies the dialog's selected chip or validates the text and selects the first preset.
 * Keys arrive both from the bar itself and, through a listener, from its text editor, and one
 * handler tells the two cases apart by where the focus is. The dialog is found only after the
 * whole interface is loaded, and the handler declines keys until then. Signals may lead to the
 * bar's deletion, so a safe pointer is tested after sending them.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"

#include <climits>
#include <set>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SearchResultDialog.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Lets combinations such as Shift+Left pass by the bar's arrow handling, so they remain available
// to the editor.
bool IsPlainKey(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
}

} // namespace

// Keys typed in the editor reach the bar before the editor handles them.
class SmartSearchBarPresetBrowser::EditorKeys : public juce::KeyListener
{
public:
    explicit EditorKeys(SmartSearchBarPresetBrowser& bar) : mBar(bar) {}
    // Returning true ends the key's journey and the editor never sees it; false lets the editor
    // handle it as usual.
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        bool used = false;
        DeclarativeUI::GuardCallback("SmartSearchBarPresetBrowser editor keys",
                                     [&] { used = mBar.keyPressed(key); });
        return used;
    }

private:
    SmartSearchBarPresetBrowser& mBar;
};

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& name,
                                                         const STextBoxAttribute& attributes,
                                                         juce::Component* host,
                                                         PresetBrowserController& controller)
    : SmartSearchBar(name, attributes), mEditorKeys(std::make_unique<EditorKeys>(*this)), mHost(host),
      mController(controller)
{
    mFilterValidatedVoid = std::make_unique<VoidSignal>();
    mFilterValidated = std::make_unique<IntSignal>();
    mDeleteKeyPressed = std::make_unique<VoidSignal>();
    RegisterSignal("FilterValidatedVoid", e_void_void, mFilterValidatedVoid.get());
    RegisterSignal("FilterValidated", e_void_int, mFilterValidated.get());
    RegisterSignal("DeleteKeyPressed", e_void_void, mDeleteKeyPressed.get());
    // Tab leaves the text for the bar itself; Return edits again.
    SetEditOnFocusGain(false);
    // An editor may already exist at this point and needs the key listener; on a resting bar the
    // call does nothing.
    EditorRemade();
}

// The editor outlives this part of the object, so it must let go of the listener before
// mEditorKeys is destroyed. The dialog likewise drops its pointer to the bar.
SmartSearchBarPresetBrowser::~SmartSearchBarPresetBrowser()
{
    if (!IsResting())
        GetEditor().removeKeyListener(mEditorKeys.get());
    if (mResultDialog != nullptr)
        mResultDialog->SetSearchBar(nullptr);
    mFilterValidatedVoid.reset();
    mFilterValidated.reset();
    mDeleteKeyPressed.reset();
}

SmartSearchBarPresetBrowser* SmartSearchBarPresetBrowser::Create(const XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared,
                                                                 PresetBrowserController& controller)
{
    // Reads the same attributes as the base's Create, but also passes the root component as the
    // host that the result dialog will float in.
    STextBoxAttribute attributes = GetTextBoxAttribute(node, shared);
    attributes.editable = true;
    auto bar =
        std::make_unique<SmartSearchBarPresetBrowser>(name, attributes, shared.mRootComponent, controller);
    bar->SetRefreshDelay(XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "refresh-delay", node, nullptr, kDefaultRefreshDelayMs, shared.mNumericConstants, INT32_MAX));
    return bar.release();
}

// A resting bar has no editor to ask for, so each use of GetEditor in this class comes after a
// check of IsResting. Removing before adding leaves the listener registered once, even when this
// runs twice for the same editor.
void SmartSearchBarPresetBrowser::EditorRemade()
{
    if (!IsResting())
    {
        GetEditor().removeKeyListener(mEditorKeys.get());
        GetEditor().addKeyListener(mEditorKeys.get());
    }
}

// Has to run after all components are built, because the dialog is looked up among them by name. A
// host given to the constructor is kept; the root component only fills in for a null one.
void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartSearchBar::InitAfterAllGUILoaded(shared);
    mResultDialog = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<SearchResultDialog>(
        shared, "SearchResultDialog", "", "");
    if (mHost == nullptr)
        mHost = shared.mRootComponent;
    // It floats over the whole view, outside the bar's bounds.
    if (mHost != nullptr && mResultDialog->getParentComponent() != mHost)
        mHost->addChildComponent(mResultDialog, -1);
    // The dialog stays hidden until ShowResultsForText has something to show.
    mResultDialog->setVisible(false);
    mResultDialog->SetSearchBar(this);
    UpdateChildrenBounds();
}

void SmartSearchBarPresetBrowser::ShowResultsForText()
{
    const std::string text = GetText();
    if (text.empty() || mResultDialog == nullptr)
        return;
    // The bar's lower left corner, converted to the coordinates of the dialog's parent. A bar at
    // (100, 20) in that parent and 30 high puts the dialog at (100, 50), as wide as the bar.
    juce::Point<int> at(0, getHeight());
    if (juce::Component* parent = mResultDialog->getParentComponent())
        at = parent->getLocalPoint(this, at);
    mResultDialog->ShowResults(text, at.x, at.y, getWidth());
}

void SmartSearchBarPresetBrowser::CloseDialog()
{
    if (mResultDialog != nullptr)
        mResultDialog->Close();
}

// Called by the base's timer before the search signals go out, and by focusLost when the focus
// moves into the editor.
void SmartSearchBarPresetBrowser::OnSearchRefresh()
{
    // The pause may end after a click elsewhere ended the typing: the
    // suggestions are for the text being typed only.
    const bool typing = !IsResting() && (GetEditor().hasKeyboardFocus(true) || IsInEditMode());
    if (GetText().empty() || !typing)
        CloseDialog();
    else
        ShowResultsForText();
}

// "FilterValidated" goes to 1 and straight back to 0, so that each validation is a fresh change
// for its listeners; the void signal follows. A listener may delete the bar, hence the test before
// each further signal.
void SmartSearchBarPresetBrowser::EmitValidated()
{
    const juce::Component::SafePointer<SmartSearchBarPresetBrowser> self(this);
    if (mFilterValidated != nullptr)
        (*mFilterValidated)(1);
    if (self != nullptr && mFilterValidated != nullptr)
        (*mFilterValidated)(0);
    if (self != nullptr && mFilterValidatedVoid != nullptr)
        (*mFilterValidatedVoid)();
}

// Return has three outcomes. With a row selected in the open dialog, its chip is applied and no
// preset is selected. With the dialog open but no row selected, it closes and the text is
// validated. With it closed, the text is validated directly.
void SmartSearchBarPresetBrowser::OnValidate()
{
    auto* browser = dynamic_cast<PresetBrowser*>(mController.GetBrowserComponent());
    if (mResultDialog != nullptr && mResultDialog->IsOpen())
    {
        if (mResultDialog->IsSelectionActive())
        {
            // The index can be the "no row" value that ApplyFilterResult sets, so it is checked
            // against the number of chips before use.
            const size_t index = mResultDialog->GetSelectedIndex();
            if (index < mResultDialog->GetChips().size() && mResultDialog->GetChips()[index] != nullptr)
                mResultDialog->ApplyChip(*mResultDialog->GetChips()[index]);
            return;
        }
        mResultDialog->Close();
    }
    const juce::Component::SafePointer<SmartSearchBarPresetBrowser> self(this);
    EmitValidated();
    if (self == nullptr)
        return;
    mController.SelectFirstPreset();
    if (browser != nullptr && browser->GetResultList() != nullptr)
        browser->GetResultList()->SelectFirstRow();
}

void SmartSearchBarPresetBrowser::ApplyFilterResult(SearchResultComponent& chip)
{
    // The chip goes with the dialog's next fill: keep what it carries.
    const SearchFilters::Filter filter = chip.GetFilter();
    const juce::Component::SafePointer<SmartSearchBarPresetBrowser> self(this);
    if (mResultDialog != nullptr)
    {
        // The largest size_t is beyond any chip's index and so means that no row is selected.
        mResultDialog->SetSelection(true, static_cast<size_t>(-1));
        mResultDialog->UpdateRowColours();
        mResultDialog->Close();
    }
    EmitValidated();
    if (self == nullptr)
        return;
    // Comes after the validation signals, whose listeners therefore still see the earlier filters.
    // Applying the filter can also end the bar's life, so self is tested again.
    mController.GetSearchFilters().ApplyFilter(filter);
    if (self == nullptr)
        return;
    // The name search gives way to the filter.
    ClearSearch();
    // ClearSearch has just started the refresh timer. Calling its callback directly stops that
    // timer and announces the emptied search now, once, instead of after the delay.
    if (self != nullptr)
        timerCallback(kRefreshTimer);
}

void SmartSearchBarPresetBrowser::Announce(const std::string& text)
{
    WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement(text);
}

// Right goes to the first visible chip and Left to the last. With three chips of which the first
// is hidden, Right focuses the second and Left the third. If none is visible, the focus stays and
// a message is announced.
void SmartSearchBarPresetBrowser::MoveToActiveFilters(bool right)
{
    auto* strip = dynamic_cast<SimpleFilledComponent*>(mController.GetSearchFilters().GetStrip());
    EditableButton* edge = nullptr;
    // The strip's count and its list of buttons may differ in length, so the loop ends at the
    // shorter one.
    if (strip != nullptr)
        for (size_t i = 0; i < std::min(strip->GetCount(), strip->GetItemButtons().size()); ++i)
        {
            EditableButton* chip = strip->GetItemButtons()[i].get();
            if (chip != nullptr && chip->isVisible())
            {
                edge = chip;
                if (right)
                    break;
            }
        }
    if (edge == nullptr)
    {
        Announce("No active filter");
        return;
    }
    // Must come before the grab, as JUCE does not give the focus to a component that does not want
    // it.
    edge->setWantsKeyboardFocus(true);
    edge->grabKeyboardFocus();
}

// Returning true means the key is used up; for a key typed in the editor, that keeps it from the
// editor. The order of the tests matters: the arrows, Return and deletion keys mean one thing
// while typing and another while the bar itself has the focus.
bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key)
{
    auto* browser = dynamic_cast<PresetBrowser*>(mController.GetBrowserComponent());
    if (mResultDialog == nullptr || browser == nullptr || browser->GetResultList() == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
        return false;
    }
    const bool typing = !IsResting() && GetEditor().hasKeyboardFocus(true);
    const bool plain = IsPlainKey(key);
    const int code = key.getKeyCode();
    // Left with the caret at 0 moves on to the active filters, while at 3 it stays an ordinary
    // caret movement. Either way the key is then offered to SmartComponent.
    if (typing && plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        juce::TextEditor& editor = GetEditor();
        const int caret = editor.getCaretPosition();
        if (code == juce::KeyPress::leftKey ? caret == 0 : caret >= editor.getTotalNumChars() - 1)
            MoveToActiveFilters(code == juce::KeyPress::rightKey);
        return SmartComponent::keyPressed(key);
    }
    // Moves the focus from the editor to the bar itself, where Return, the deletion keys and the
    // side arrows take on their other meaning. Modifiers are not looked at, so Shift+Tab does the
    // same.
    if (typing && code == juce::KeyPress::tabKey)
    {
        GetEditor().giveAwayKeyboardFocus();
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
        return true;
    }
    if (!typing)
    {
        if (code == juce::KeyPress::returnKey)
        {
            if (!plain)
                return SmartComponent::keyPressed(key);
            StartEditing();
            return true;
        }
        // No text is being edited here, so the key is passed on as a signal instead of deleting a
        // letter.
        if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        {
            if (mDeleteKeyPressed != nullptr)
                (*mDeleteKeyPressed)();
            return true;
        }
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        {
            if (!plain)
                return SmartComponent::keyPressed(key);
            MoveToActiveFilters(code == juce::KeyPress::rightKey);
            return true;
        }
    }
    // The first Escape only closes the suggestions and goes back to editing; with them already
    // closed, the key takes its normal way.
    if (plain && code == juce::KeyPress::escapeKey)
    {
        if (!mResultDialog->IsOpen())
            return SmartComponent::keyPressed(key);
        mResultDialog->Close();
        StartEditing();
        return true;
    }
    // Used up without effect, so the editor does not move its caret.
    if (plain && code == juce::KeyPress::upKey)
        return true;
    // Walks down the open suggestions. With the dialog closed, the key is still used up, and a
    // message is announced only while typing.
    if (plain && code == juce::KeyPress::downKey)
    {
        if (mResultDialog->IsOpen())
            mResultDialog->SelectNextRow();
        else if (typing)
            Announce("No filter found");
        return true;
    }
    return SmartComponent::keyPressed(key);
}

// Brings the suggestions for text already present without waiting for a change or a pause; an
// empty field shows none.
void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("SmartSearchBarPresetBrowser::mouseDown", [this] { ShowResultsForText(); });
    SmartSearchBar::mouseDown(e);
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    CloseDialog();
    SmartSearchBar::textEditorEscapeKeyPressed(editor);
}

void SmartSearchBarPresetBrowser::focusGained(FocusChangeType cause)
{
    if (mResultDialog != nullptr && mResultDialog->IsOpen())
        mResultDialog->Close();
    // The texts are set before the base handles the focus, so they name the current filters by
    // then.
    SetAccessibilityTexts("Preset Searchbar : " + GetActiveFiltersText(), {}, {}, false);
    UpdateEditorTitle();
    SmartSearchBar::focusGained(cause);
}

// When the focus goes from the bar into its own editor, the suggestions are refreshed at once; a
// move elsewhere leaves them alone here.
void SmartSearchBarPresetBrowser::focusLost(FocusChangeType cause)
{
    if (!IsResting() && juce::Component::getCurrentlyFocusedComponent() == &GetEditor())
        OnSearchRefresh();
    SmartSearchBar::focusLost(cause);
}

// Only switching validation on closes an open dialog; switching it off leaves it as it is.
void SmartSearchBarPresetBrowser::SetValidateOnFocusLost(bool validate)
{
    if (validate && mResultDialog != nullptr && mResultDialog->IsOpen())
        mResultDialog->Close();
    SmartSearchBar::SetValidateOnFocusLost(validate);
}

// The set sorts the names and drops repeats: filters Rock, Bass and Rock give "Currently 2 Active
// filters : Bass, Rock, ". The last separator stays. Without a strip the filters count as none.
std::string SmartSearchBarPresetBrowser::GetActiveFiltersText() const
{
    std::set<std::string> names;
    if (mController.GetSearchFilters().GetStrip() != nullptr)
        for (const SearchFilters::Filter& filter : mController.GetSearchFilters().GetFilters())
            names.insert(filter.name);
    if (names.empty())
        return "Currently no active filters.";
    std::string text = "Currently " + std::to_string(names.size()) + " Active filters : ";
    for (const std::string& name : names)
        text += name + ", ";
    return text;
}

void SmartSearchBarPresetBrowser::UpdateEditorTitle()
{
    if (IsResting())
        return;
    const std::string text = GetText();
    const std::string ending =
        text.empty()
            ? " Type in to search presets then press Enter to apply filter, use arrow keys to select "
              "filters or tab to exit the editor. "
            : " Press Enter to filter by current name : " + text +
                  ", type in to change it, use arrow keys to select filters or tab to exit the editor. ";
    // The title can hold typed text and filter names in any script, so it is decoded as UTF-8
    // instead of being passed to the plain char constructor, which expects ASCII.
    GetEditor().setTitle(
        juce::String::fromUTF8(("Search editor, " + GetActiveFiltersText() + ending).c_str()));
}

} // namespace Brenvik::JuceBrenvikLib
