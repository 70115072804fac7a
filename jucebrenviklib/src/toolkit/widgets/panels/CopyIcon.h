#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The clickable icon of one copyable block: a circle with a glyph (the
// component's text) whose colours show the block's copy status, with copy
// and paste tooltips and a short blink that marks the block chosen as copy
// source. A CopySelector drives it; "UpdateStatus" reports the status.
// Element "copyicon". Message thread only.
class CopyIcon : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    enum Status : int
    {
        kIdle = 0,
        kSelected = 1,
        kHighlighted = 2,
        kCopySource = 3,
    };
    static constexpr int kBlinkIntervalMs = 20;
    static constexpr int kBlinkCycles = 3;
    static constexpr const char* kCancelTooltip = "Cancel Copy/Paste";

    struct Look
    {
        juce::Colour defaultText{0x00000000u};
        juce::Colour selectedText{0x00000000u};
        juce::Colour activeText{0x00000000u};
        juce::Colour defaultCircle{0x00000000u};
        // Both darkened from "active-circle-color".
        juce::Colour selectedCircle{0x00000000u};
        juce::Colour activeCircle{0x00000000u};
    };

    CopyIcon(const std::string& name, uint64_t index, bool hover, bool showOnCopy);
    ~CopyIcon() override;

    // Throws CException on a malformed attribute.
    static CopyIcon* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The colour of "active-circle-color" that the selected and copy-source
    // circles show: red, green and blue divided by 1.3, truncated.
    static juce::Colour DarkenActiveCircle(juce::Colour colour);

    void SetLook(const Look& look);
    void SetScStyle(bool scStyle) { mScStyle = scStyle; }
    // Kept only when both are given; the tooltip then starts as copy.
    void SetTooltips(const std::string& copy, const std::string& paste);

    // 0 copy mode, 1 paste mode.
    void SetMode(int mode);
    // The slot "UpdateStatus": block counts from 0.
    void UpdateStatus(int block, int newStatus);
    // Starts the blink that marks this icon's block.
    void StartBlink();

    uint64_t GetIndex() const { return mIndex; }
    int GetStatus() const { return mStatus; }
    int GetMode() const { return mMode; }
    bool IsAnimating() const { return mAnimating; }

    void timerCallback() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

protected:
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

private:
    // Text and circle colours of a status; both transparent black outside
    // 0 .. 3.
    std::pair<juce::Colour, juce::Colour> ColoursOf(int status) const;
    juce::Colour HoverCircleColour() const;
    void Apply(juce::Colour text, juce::Colour circle);
    void ApplyAndStore(int status);

    uint64_t mIndex = 1;
    bool mHover = false;
    bool mShowOnCopy = false;
    bool mScStyle = false;
    int mStatus = kIdle;
    int mMode = 0;
    bool mAnimating = false;
    int mBlinkStep = 0;
    int mBlinkCycles = 0;
    Look mLook;
    juce::Colour mCurrentText{0x00000000u};
    juce::Colour mCurrentCircle{0x00000000u};
    std::string mCopyTooltip;
    std::string mPasteTooltip;
};

} // namespace Brenvik::JuceBrenvikLib
