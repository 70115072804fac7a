#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A bar editor over a series of harmonics, one bar per bound parameter:
// drawn with the freehand, line, reset-range and scale tools, with groups
// of harmonics locked by a restriction, waveform presets, a signed mode
// around the middle, a half-cycle shift for phases and a grow-in
// animation. Element "histogram". Message thread only.
class Histogram : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::Timer
{
public:
    enum Tool : int32_t
    {
        kFreehand = 0,
        kLine = 1,
        kResetRange = 2,
        kScale = 3,
        kByModifiers = 4,
    };
    static constexpr int kAnimationTickMs = 50;

    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<uint32_t>& paramIds, int32_t barCount, bool isSigned, float shift,
              bool feedbackMode);
    ~Histogram() override;

    // Throws CException when the bar count differs from the number of
    // parameters, for a "shift" that is no number and the binding's errors.
    static Histogram* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;

    void SetRestriction(int32_t type);
    void SetBarValue(int32_t bar, float value);
    void EditAt(float x, float y, juce::ModifierKeys modifiers);
    void UpdateTooltip(float x);

    // The bar under x and the value under y of the current size.
    int32_t BarAt(float x) const;
    float ValueAt(float y) const;
    const std::vector<float>& GetValues() const { return mValues; }
    bool IsLocked(int32_t bar) const { return mLocked[static_cast<size_t>(bar)]; }
    int32_t GetTool() const { return mTool; }

private:
    void Animate();
    // Writes values straight to the bars and their parameters.
    void WriteAll(const std::vector<float>& values);
    void RegisterSlots();

    std::vector<uint32_t> mParamIds;
    std::vector<float> mValues;
    std::vector<float> mScaleSnapshot;
    std::vector<bool> mLocked;
    int32_t mBarCount = 16;
    bool mIsSigned = false;
    float mShift = 0.0f;
    bool mPressed = false;
    bool mDragged = false;
    int32_t mAnchorBar = -1;
    int32_t mCurrentBar = -1;
    float mAnchorValue = 0.0f;
    float mCurrentValue = 0.0f;
    float mLastY = 0.0f;
    int32_t mTool = kFreehand;
    int32_t mRestriction = 0;
    float mZeroLevel = 0.0f;
    std::vector<float> mAnimationTargets;
    int32_t mAnimationStep = 0;
    bool mFeedbackMode = false;
    std::string mTooltipLabel;
    boost::signals2::signal<void()> mAnimationTriggered;
};

} // namespace Brenvik::JuceBrenvikLib
