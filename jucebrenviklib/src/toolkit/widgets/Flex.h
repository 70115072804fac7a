#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;
class ViewComp;

// The view XML's layout container ("flex-horizontal", "flex-vertical"): it
// places its recorded children in a row or a column by the flex-box model,
// from each child's flex settings, can wrap them into lines and can fit its
// own length along the axis its content grows in, at once or eased over an
// animation. Layout waits until the whole view is built. Message thread only.
class Flex : public SmartComponent, public ISmartComponentListener, public juce::Timer
{
public:
    // The length the content may take along its growth axis while the
    // container measures it.
    static constexpr int kAdaptLayoutLength = 100000;

    explicit Flex(const std::string& name);
    ~Flex() override;

    // Throws CException for an unknown alignment or wrap name, or a number
    // that does not read.
    static Flex* Create(const XmlNode* element, const std::string& name, SShared& shared, bool horizontal);
    void ReadFlexAttributes(const XmlNode* element, SShared& shared, bool horizontal);

    // The one layout entry point.
    void UpdateLayout();
    void AnimateResizeStep();

    void SetDirection(juce::FlexBox::Direction direction);
    void SetWrap(juce::FlexBox::Wrap wrap);
    juce::FlexBox& GetFlexBox() { return mFlexBox; }
    const juce::FlexBox& GetFlexBox() const { return mFlexBox; }
    // False: the content grows in width; true: in height.
    bool GrowsInHeight() const { return mGrowsInHeight; }
    bool IsAnimating() const { return mAnimating; }
    bool IsReady() const { return mReady; }

    bool IsFlexContainer() const override { return true; }
    void setVisible(bool shouldBeVisible) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SShared& shared) override;
    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildrenBounds() override;
    void ShowingChanged(bool showing) override;
    void RegisterChild(SmartComponent* child) override;
    SmartComponent* ReleaseChildByName(const std::string& name) override;
    void UnregisterChild(SmartComponent* child) override;
    void DeleteChild(SmartComponent* child) override;
    // Deletes the children one by one, each unlistened first.
    void ClearRecordedChildren() override;
    const AttributesMap& GetAttributesMap() const override;

    void onSmartComponentResized(SmartComponent* component) override;
    void onSmartComponentShowingChanged(SmartComponent* component, bool showing) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    void timerCallback() override;

protected:
    void StopAnimation();
    // Recomputes the end item and the growth axis from direction and wrap.
    void UpdateGrowthAxis();
    // Keeps the ancestor's relative layout from undoing a new length.
    void ResizeAlongGrowthAxis(int length);
    // Reversed content is laid out from the far end of the measuring length.
    bool ContentFromFarEnd() const;

    juce::FlexBox mFlexBox;
    bool mIgnoreVisibleState = false;
    bool mIgnoreOwnVisibleState = false;
    bool mScaleChildren = true;
    bool mAdaptToChildrenLength = false;
    bool mAnimateResize = false;
    int mAnimationDurationMs = 500;
    int mFramesPerSecond = 1000;
    Easing::EasingType mEasingType = Easing::OutQuad;
    bool mEndItemIsLast = true;
    bool mGrowsInHeight = false;
    bool mFillWidth = false;
    bool mFillHeight = false;
    bool mReady = false;
    bool mInLayout = false;
    ViewComp* mRootView = nullptr;

    bool mAnimating = false;
    double mProgress = 0.0;
    double mSpeed = 0.0;
    int mStartLength = 0;
    int mTargetLength = 0;
    int mDeltaLength = 0;
    bool mGrowing = false;
    int64_t mLastTickMs = 0;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
