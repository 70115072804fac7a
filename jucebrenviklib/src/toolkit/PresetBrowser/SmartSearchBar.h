#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

// The text field of the preset browser's search. It waits until typing has
// paused for refreshDelay milliseconds before it announces the search
// ("SearchChanged", "SearchChangedString"), so that the database is asked
// once per pause rather than once per key; it tells whether it is empty
// ("IsEmpty") and is cleared by the slot "ClearSearchBar". At most 32
// letters of any script can be typed. Element "smartsearchbar".
// Message thread only; the timers are message-thread timers.
class SmartSearchBar : public TextBox, public juce::MultiTimer
{
public:
    enum TimerId : int
    {
        kRefreshTimer = 0,
        kValidationTimer = 1,
    };
    static constexpr int32_t kDefaultRefreshDelayMs = 400;
    static constexpr int32_t kMaxSearchLength = 32;

    SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes);
    ~SmartSearchBar() override;

    // The "smartsearchbar" element. Throws CException on bad attributes.
    static SmartSearchBar* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void SetRefreshDelay(int32_t milliseconds) { mRefreshDelay = milliseconds; }
    int32_t GetRefreshDelay() const { return mRefreshDelay; }
    // The "ClearSearchBar" slot.
    void ClearSearch();

    // ---- Toolkit and widget hooks ----
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateChildrenBounds() override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    // A change typed by the user: the search is announced after the pause.
    void OnTextChanged() override;
    void timerCallback(int timerId) override;

protected:
    // Run when the pause has passed, before the search signals.
    virtual void OnSearchRefresh() {}
    // Run refreshDelay + 5 ms after Return.
    virtual void OnValidate() {}

private:
    int32_t mRefreshDelay = kDefaultRefreshDelayMs;
    std::unique_ptr<VoidSignal> mSearchChangedSignal;
    std::unique_ptr<StringSignal> mSearchChangedStringSignal;
    // The signal table has no boolean kind: 1 for empty, 0 otherwise.
    std::unique_ptr<IntSignal> mIsEmptySignal;
};

} // namespace Brenvik::JuceBrenvikLib
