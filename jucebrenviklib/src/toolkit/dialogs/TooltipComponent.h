#pragma once

#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The message manager's tooltip box: a rounded bubble with an arrow that
// points at the widget it belongs to and shows one line, or a content
// component of the view (a panel with "<name>_param_name" and
// "<name>_param_value" labels) that takes the line instead. Its timer only
// marks the reveal delay: while it runs the box is not revealed. With the
// marker file "tooltipmode.txt" in the maker's program-data folder, the box
// adds each line's parameter name and id to its text. Message thread only.
class TooltipComponent : public OpenGLRenderedSmartComponent, public juce::Timer
{
public:
    // flag has no effect.
    TooltipComponent(const std::string& name, int flag);
    ~TooltipComponent() override;

    // The content component that shows the lines; null draws the bubble.
    void SetContentComponent(DeclarativeUI::SmartComponent* content);
    // Shows the first highlighted line, else the first; sizes and places the
    // box. An empty list, or an empty bubble text, changes nothing.
    void ShowLines(const std::vector<TooltipLine>& lines);
    // Beside the target inside the parent: right of it when there is room
    // and the target does not ask for the left, else left of it.
    void UpdatePosition();
    // Takes the target's anchor, offsets (times the scale) and side.
    void AttachToTarget(DeclarativeUI::SmartComponent* target);
    void StopDelay() { stopTimer(); }
    void timerCallback() override { stopTimer(); }
    void DrawBackground(juce::Graphics& g) override;

    void SetDefaultTextColour(juce::Colour colour) { mDefaultTextColour = colour; }
    void SetBubbleColour(juce::Colour colour) { mBubbleColour = colour; }
    juce::Colour GetDefaultTextColour() const { return mDefaultTextColour; }
    juce::Colour GetBubbleColour() const { return mBubbleColour; }
    bool IsOnLeft() const { return mOnLeft; }
    DeclarativeUI::SmartComponent* GetTarget() const { return mTarget.getComponent(); }
    DeclarativeUI::SmartComponent* GetContentComponent() const { return mContent.component.getComponent(); }
    float GetArrowWidth() const { return mArrowWidth; }
    bool IsDiagnosticMode() const { return mDiagnosticMode; }
    // Set at construction from the marker file; tests switch it directly.
    void SetDiagnosticMode(bool on) { mDiagnosticMode = on; }

    // The marker file under a program-data folder.
    static std::string GetDiagnosticMarkerPath(const std::string& programDataFolder);
    // The text a line shows: its text, followed in diagnostic mode by
    // " [name:id]" when it has a diagnostic id.
    static std::string MakeLineText(const TooltipLine& line, bool diagnostic);

    // No anchor: both halves at the largest int.
    static constexpr int kNoAnchor = 2147483647;

private:
    // The view may destroy a content component (a rebuild): the records
    // must not outlive it.
    using WidgetPointer = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;
    struct Content
    {
        WidgetPointer component;
        WidgetPointer nameLabel;
        WidgetPointer valueLabel;
    };

    juce::Colour mDefaultTextColour{0xFFFFFFFFu};
    juce::Colour mBubbleColour{0xFF000000u};
    float mBubbleHeight = 0.0f;
    float mArrowInset = 0.0f;
    float mArrowWidth = 0.0f;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTarget;
    juce::Point<int> mAnchor{kNoAnchor, kNoAnchor};
    bool mOnLeft = false;
    bool mResetSideOnNewText = true;
    float mLeftOffset = 0.0f;
    float mRightOffset = 0.0f;
    float mVerticalOffset = 0.0f;
    bool mDiagnosticMode = false;
    // By content name; the content components belong to the view.
    std::map<std::string, Content> mContents;
    Content mContent;
};

} // namespace Brenvik::JuceBrenvikLib
