#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFader.h"

namespace Brenvik::JuceBrenvikLib
{

// A fader folded while the pointer is away: its padding eases between the
// folded paddings and its own ones when the pointer enters and leaves the
// slider or any of its children, so a thin line at rest grows to the full
// handle under the pointer. Message thread only.
class WithAutoFoldFader : public WithFader
{
public:
    // Nanoseconds of a steady clock; tests give their own.
    using Clock = std::function<int64_t()>;

    // The fader's entries, then the fold settings.
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // The fader's attributes, then the fold ones; the fader starts folded
    // and watches the pointer from here on. Throws CException.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    // For tests: the clock of the animation (the steady clock when empty).
    void SetFoldClock(Clock clock) { mClock = std::move(clock); }
    juce::Timer& GetFoldTimer() { return mTimer; }
    juce::MouseListener& GetHoverListener() { return mHoverListener; }

protected:
    WithAutoFoldFader() = default;
    ~WithAutoFoldFader() = default;

    float mFoldedPaddingHeight = 0.0f;
    float mFoldedPaddingWidth = 0.0f;
    uint32_t mDurationMs = 500;

private:
    class FoldTimer : public juce::Timer
    {
    public:
        explicit FoldTimer(WithAutoFoldFader& owner) : mOwner(owner) {}
        ~FoldTimer() override { stopTimer(); }
        void timerCallback() override { mOwner.FoldStep(); }

    private:
        WithAutoFoldFader& mOwner;
    };

    // Unfolds on enter and folds on exit, of the watched component and of
    // its children; stops watching when destroyed.
    class HoverListener : public juce::MouseListener
    {
    public:
        explicit HoverListener(WithAutoFoldFader& owner) : mOwner(owner) {}
        ~HoverListener() override;
        void Watch(juce::Component& component);
        void mouseEnter(const juce::MouseEvent&) override { mOwner.StartFold(false); }
        void mouseExit(const juce::MouseEvent&) override { mOwner.StartFold(true); }

    private:
        WithAutoFoldFader& mOwner;
        juce::Component::SafePointer<juce::Component> mWatched;
    };

    // An animation towards the folded or the unfolded paddings, from
    // wherever the padding is now.
    void StartFold(bool fold);
    void FoldStep();
    int64_t Now() const;

    float mUnfoldedPaddingHeight = 0.0f;
    float mUnfoldedPaddingWidth = 0.0f;
    float mTargetPaddingHeight = 0.0f;
    float mTargetPaddingWidth = 0.0f;
    float mStartPaddingHeight = 0.0f;
    float mStartPaddingWidth = 0.0f;
    int64_t mStartNs = 0;
    Clock mClock;
    FoldTimer mTimer{*this};
    HoverListener mHoverListener{*this};
};

} // namespace Brenvik::JuceBrenvikLib
