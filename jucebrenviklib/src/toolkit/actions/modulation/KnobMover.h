#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/actions/FakeSliders.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// Plays a short transition over a container: stand-in pictures of knobs
// sweep between the middle and the knobs' positions while stand-ins of other
// widgets fade, one step per timer tick. "show" sweeps out to the knobs and
// fades in, "hide" sweeps back to the middle and fades out. The container is
// visible only while a transition runs. Element "knob-mover". Message thread
// only.
class KnobMover : public DeclarativeUI::ISmartComponentListener,
                  public Slots,
                  public Signals,
                  public juce::Timer
{
public:
    KnobMover(const std::string& name, DeclarativeUI::SmartComponent& container, int32_t timeMs,
              int32_t steps, const std::string& type);
    ~KnobMover() override;

    // container: the widget named by "component". Throws CException on a
    // fault of the element.
    static KnobMover* Create(const XmlNode* node, const std::string& name,
                             DeclarativeUI::SmartComponent& container, DeclarativeUI::SShared& shared);

    void StartAnimation();
    void StopAnimation();
    void timerCallback() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeSliders() const { return mFakeSliders; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const { return mFakeComponents; }
    int32_t GetStep() const { return mStep; }
    int32_t GetInterval() const { return mTimeMs / mSteps; }

private:
    bool IsShow() const { return mType == "show"; }
    // Makes the stand-ins of the element's children.
    void GetComponents(const XmlNode* node, DeclarativeUI::SShared& shared);
    void DeleteFakes();

    boost::signals2::signal<void()> mAnimationEnded;
    boost::signals2::signal<void()> mAnimationLastStep;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mContainer;
    int32_t mTimeMs = 0;
    int32_t mSteps = 1;
    std::string mType;
    std::vector<std::unique_ptr<FakeSlider>> mFakeSliders;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    int32_t mStep = 0;
};

} // namespace Brenvik::JuceBrenvikLib
