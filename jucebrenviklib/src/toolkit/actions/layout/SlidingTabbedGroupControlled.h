#pragma once

#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroupControlled.h"

namespace Brenvik::JuceBrenvikLib
{

// A parameter-controlled tabbed group whose pages slide ("sliding_tabbed_group"):
// when the parameter moves to another page, the page showing slides out while
// the new one slides in, along an easing curve and with a motion blur that
// follows the speed. Each page holds at most one component, at rest at (0, 0)
// in its parent. The first synchronisation places the pages without a slide.
// Message thread only.
class SlidingTabbedGroupControlled : public TabbedGroupControlled, public juce::Timer
{
public:
    static constexpr int32_t kStepPeriodMs = 50;

    SlidingTabbedGroupControlled(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~SlidingTabbedGroupControlled() override;

    // Builds one from its element (a const XmlNode*); the caller owns the
    // result. Throws CException for a missing parameter or a bad attribute.
    static SlidingTabbedGroupControlled* Create(const void* node, const std::string& name,
                                                DeclarativeUI::SShared& shared);

    // Throws CException when a page holds more than one component.
    void onAllGUILoaded() override;
    // Both arguments give way to the parameter's page, which a slide reaches.
    void SetActive(int32_t index, bool byClick) override;
    void ReadAttributes(const XmlNode* element, const std::string& name,
                        DeclarativeUI::SShared& shared) override;
    // Follows the parameter whatever "no-change-after-init" says.
    void UpdateFromParameter() override;
    void ParamChanged(uint32_t paramId) override;

    // One step of a slide; the timer runs it every kStepPeriodMs.
    void AnimateStep();
    void timerCallback() override;

    int32_t GetSteps() const { return mSteps; }
    Easing::EasingType GetEasing() const { return mEasing; }
    bool IsCircular() const { return mCircular; }
    bool IsHorizontal() const { return mHorizontal; }
    bool IsBackwards() const { return mBackwards; }
    int32_t GetFromIndex() const { return mFromIndex; }
    int32_t GetTargetIndex() const { return mTargetIndex; }

private:
    // The page's component, null when the page is missing or empty.
    DeclarativeUI::SmartComponent* PageComponent(int32_t index) const;
    bool IsPage(int32_t index) const;
    bool IsBackwardsTo(int32_t target) const;
    void SetMotionBlur(DeclarativeUI::SmartComponent* component, float speed) const;
    static void ClearMotionBlur(DeclarativeUI::SmartComponent* component);
    // Ends the slide with the target page at rest and the other one hidden.
    void FinishSlide();
    // A slide whose target page has gone: the showing page goes back to rest.
    void AbandonSlide();

    int32_t mDurationMs = 0;
    int32_t mSteps = 1;
    Easing::EasingType mEasing = Easing::Linear;
    bool mCircular = false;
    bool mHorizontal = false;
    int32_t mFromIndex = 0;
    int32_t mTargetIndex = 0;
    int32_t mStep = 0;
    float mPosition = 0.0f;
    bool mBackwards = true;
    bool mInitialised = false;
};

} // namespace Brenvik::JuceBrenvikLib
