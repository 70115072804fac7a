#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A pad moving two parameters together: its child "<name> Pin" is placed
// from the X and Y values (0 at the left and at the bottom) and dragged by
// the mouse, its centre on the pointer. An optional third "lock" parameter
// decides whether the pin stays shown after release unless "force-lock".
// Element "xypad". Message thread only.
class XYPad : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    XYPad(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
          const std::vector<uint32_t>& paramIds, bool forceLock, bool jumpToMouse);
    ~XYPad() override;

    // Throws CException with fewer than two parameters or a bad attribute.
    static XYPad* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The values of a pointer at (mx, my), clamped to 0..1, y upwards.
    virtual void PositionToValues(int mx, int my, float& x, float& y) const;

    void ParamChanged(uint32_t paramId) override;
    // Throws CException without the pin child.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    bool RegisterSlotImpl(const std::string& name) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Where the parameter tooltip points: the pin's right edge at its middle.
    juce::Point<int> GetPopupPosition() const override;

    DeclarativeUI::SmartComponent* GetPin() const { return mPin; }
    bool IsPinHovered() const { return mPinHovered; }
    void UpdatePinPosition();

private:
    bool HasLock() const { return mParamIds.size() >= 3; }
    float LockValue();
    bool IsOverPin(juce::Point<int> p) const;
    void SetPinHovered(bool hovered);
    void MoveToMouse(const juce::MouseEvent& e);

    DeclarativeUI::SmartComponent* mPin = nullptr;
    DeclarativeUI::SmartComponent* mPinHoverOverlay = nullptr;
    bool mJumpToMouse;
    float mValueX = 0.0f;
    float mValueY = 0.0f;
    bool mForceLock;
    bool mPressedOnPin = false;
    bool mPinHovered = false;
};

// A pin that places itself in its parent from its X and Y parameters (0 at
// the left and at the bottom), is dragged within the parent and, with
// "time-ms", glides to a new position the parameters give. A double click
// (on the parent too with "reset-from-parent") resets both parameters.
// Element "xyparameterpin". Message thread only.
class XYParameterPin : public DeclarativeUI::SmartComponent,
                       public IViewControlledWithParamList,
                       public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kGlideIntervalMs = 20;

    XYParameterPin(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds, int animationTimeMs, bool resetFromParent);
    ~XYParameterPin() override;

    // Throws CException with fewer than two parameters or a bad attribute.
    static XYParameterPin* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void GetTooltipLines(std::vector<TooltipLine>& lines) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void parentSizeChanged() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;
    // Where the parameter tooltip points: the pin's right edge, level with
    // the top of its parent.
    juce::Point<int> GetPopupPosition() const override;

    // Places the pin from the parameters; with animate and "time-ms", after
    // the first placement, glides there.
    void UpdatePosition(bool animate);
    // Moves a glide on to elapsedMs after its start; false once it ended.
    bool AdvanceGlide(int64_t elapsedMs);
    bool IsGliding() const;

private:
    class GlideTimer;
    juce::Point<int> TargetPosition();

    DeclarativeUI::SmartComponent* mListenedParent = nullptr;
    std::unique_ptr<GlideTimer> mTimer;
    float mValueX = 0.0f;
    float mValueY = 0.0f;
    int mAnimationTimeMs;
    juce::Point<int> mAnimationStart;
    juce::Point<int> mAnimationTarget;
    std::chrono::steady_clock::time_point mAnimationStartTime;
    bool mPositionedOnce = false;
    juce::Point<int> mPositionAtMouseDown;
    bool mResetFromParent;
};

} // namespace Brenvik::JuceBrenvikLib
