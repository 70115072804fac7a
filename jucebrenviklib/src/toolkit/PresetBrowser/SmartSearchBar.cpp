/*
 * Delays the announcement of a search until typing pauses, using two message-thread timers as
 * one-shots. A text change restarts the refresh timer, whose callback runs the refresh hook and
 * then sends the two search signals. Return starts the validation timer, set slightly longer so
 * that a pending refresh is due first. Whether the field is empty is signalled at once, without
 * waiting for either timer.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"

#include <climits>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxOptions.h"

namespace Brenvik::JuceBrenvikLib
{

SmartSearchBar::SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes)
    : TextBox(name, attributes)
{
    // The signals must exist before they are registered, since the table is handed their raw
    // pointers.
    mSearchChangedSignal = std::make_unique<VoidSignal>();
    mSearchChangedStringSignal = std::make_unique<StringSignal>();
    mIsEmptySignal = std::make_unique<IntSignal>();
    RegisterSignal("SearchChanged", e_void_void, mSearchChangedSignal.get());
    RegisterSignal("SearchChangedString", e_void_string, mSearchChangedStringSignal.get());
    RegisterSignal("IsEmpty", e_void_int, mIsEmptySignal.get());
    // The slot holds a safe pointer, not this, so a call that comes after the bar is deleted does
    // nothing.
    const juce::Component::SafePointer<SmartSearchBar> self(this);
    RegisterSlot("ClearSearchBar", e_void_void,
                 std::function<void()>(
                     [self]
                     {
                         DeclarativeUI::GuardCallback("SmartSearchBar ClearSearchBar",
                                                      [&]
                                                      {
                                                          if (self != nullptr)
                                                              self->ClearSearch();
                                                      });
                     }));
    // Any letter: a name saved by a script or an import holds what the name
    // boxes would not take, and must be found all the same.
    SetInputRestriction(kMaxSearchLength, {});
    // Return is the text box's, not a click on the bar.
    SetClickOnReturnKey(false);
}

// The timers stop first, because their callback uses the signals. After the resets the pointers
// are null, which the senders check for.
SmartSearchBar::~SmartSearchBar()
{
    stopTimer(kRefreshTimer);
    stopTimer(kValidationTimer);
    mSearchChangedSignal.reset();
    mSearchChangedStringSignal.reset();
    mIsEmptySignal.reset();
}

SmartSearchBar* SmartSearchBar::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    STextBoxAttribute attributes = GetTextBoxAttribute(node, shared);
    // Overrides whatever the element says, as a search field has to accept typing.
    attributes.editable = true;
    auto bar = std::make_unique<SmartSearchBar>(name, attributes);
    // In milliseconds, 400 when the attribute is absent. The unique_ptr frees the bar if reading
    // throws; release then passes ownership to the caller.
    bar->mRefreshDelay = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "refresh-delay", node, nullptr, kDefaultRefreshDelayMs, shared.mNumericConstants, INT32_MAX);
    return bar.release();
}

void SmartSearchBar::OnTextChanged()
{
    // The text box's listeners are not told of every key; the search waits.
    stopTimer(kRefreshTimer);
    // Each change starts the wait afresh: with 400 ms, keys at 0, 200 and 350 ms give one search
    // at about 750 ms.
    startTimer(kRefreshTimer, mRefreshDelay);
    if (mIsEmptySignal != nullptr)
        (*mIsEmptySignal)(GetText().empty() ? 1 : 0);
}

void SmartSearchBar::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // At the default delay, validation is due 405 ms after Return, and a refresh pending from the
    // last key within 400 ms, so OnValidate finds the refreshed state.
    startTimer(kValidationTimer, mRefreshDelay + 5);
    TextBox::textEditorReturnKeyPressed(editor);
}

void SmartSearchBar::timerCallback(int timerId)
{
    DeclarativeUI::GuardCallback("SmartSearchBar::timerCallback",
                                 [&]
                                 {
                                     const juce::Component::SafePointer<SmartSearchBar> self(this);
                                     if (timerId == kRefreshTimer)
                                     {
                                         // A MultiTimer repeats until stopped, so stopping it here
                                         // makes the wait end once.
                                         stopTimer(kRefreshTimer);
                                         OnSearchRefresh();
                                         // The hook or a listener may delete the bar, so self is
                                         // tested before a member is read. The text is fetched
                                         // after the first signal and includes what its listeners
                                         // changed.
                                         if (self != nullptr && mSearchChangedSignal != nullptr)
                                             (*mSearchChangedSignal)();
                                         if (self != nullptr && mSearchChangedStringSignal != nullptr)
                                             (*mSearchChangedStringSignal)(GetText());
                                     }
                                     else if (timerId == kValidationTimer)
                                     {
                                         stopTimer(kValidationTimer);
                                         OnValidate();
                                     }
                                 });
}

// OnTextChanged does not run for this, so the method itself sends "IsEmpty" and starts the wait
// for the search signals.
void SmartSearchBar::ClearSearch()
{
    // Emptied without the text box's change notification; a click on the
    // box would put the whole text it kept back into the editor.
    SetEditorText({});
    SmartComponent::SetText({});
    mFullText.clear();
    if (mIsEmptySignal != nullptr)
        (*mIsEmptySignal)(1);
    startTimer(kRefreshTimer, mRefreshDelay);
}

bool SmartSearchBar::keyPressed(const juce::KeyPress& key)
{
    // Calls SmartComponent directly, so any key handling that TextBox may have is passed over.
    return SmartComponent::keyPressed(key);
}

void SmartSearchBar::UpdateChildrenBounds()
{
    TextBox::UpdateChildrenBounds();
}

} // namespace Brenvik::JuceBrenvikLib
