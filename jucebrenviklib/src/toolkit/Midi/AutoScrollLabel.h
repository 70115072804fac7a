#pragma once

#include <string>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// One line of text that slides sideways while the mouse is over it and the
// text is wider than the label: it rests, slides to its end, rests and
// slides back. The bottom bar's description is one. Message thread only.
class AutoScrollLabel : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    explicit AutoScrollLabel(const std::string& name);

    // The widget factory's creator for "autoscroll-label".
    static AutoScrollLabel* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);
    // "scroll-period", "scroll-delay", "reverse-scroll"; out-of-range times
    // are logged and keep their value.
    void ReadScrollAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    void SetText(std::string_view text) override;
    void SetDrawableText(std::string_view text) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void timerCallback() override;

    // Starts sliding as the mouse entering does (nothing when the text fits).
    void StartScrolling();
    // Stops sliding and puts the text back at its start.
    void ResetScrolling();

    // Measures " " + text + " " in the text's font and whether it is wider
    // than the label; after every resize and text change.
    void GetScrollText();

    bool NeedsScroll() const { return mNeedsScroll; }
    float GetTextWidth() const { return mTextWidth; }
    float GetScrollOffset() const { return mOffset; }
    float GetScrollPeriod() const { return mScrollPeriod; }
    float GetScrollDelay() const { return mScrollDelay; }

private:
    void MoveText(float offset);

    bool mNeedsScroll = false;
    float mTextWidth = 0.0f;
    float mScrollDelay = 500.0f;
    float mScrollPeriod = 60.0f;
    bool mReverseScroll = true;
    float mDuration = 0.0f;
    float mDistance = 0.0f;
    float mElapsed = 0.0f;
    float mOffset = 0.0f;
    float mDirection = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
