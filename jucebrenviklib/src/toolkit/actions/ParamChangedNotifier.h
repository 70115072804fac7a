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
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// An invisible view action that watches parameters and emits
// "oneParamChanged" once per burst of changes: the first change emits at
// once, later ones stay silent until the parameters have been still for the
// timer interval. Element "param_changed_notifier". Message thread only.
class ParamChangedNotifier : public IViewControlled,
                             public DeclarativeUI::ISmartComponentListener,
                             public Signals,
                             private juce::Timer
{
public:
    static constexpr int32_t kDefaultIntervalMs = 1500;

    // intervalMs below 1 is taken as 1.
    ParamChangedNotifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, int32_t intervalMs);
    ~ParamChangedNotifier() override;

    // Reads "param" (the watched parameters) and "timer-interval"
    // (milliseconds, truncated; held between 1 and the largest int). Throws
    // CException on a fault of the element.
    static ParamChangedNotifier* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    // Any watched parameter changed.
    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    int32_t GetIntervalMs() const { return mIntervalMs; }
    bool IsQuiet() const { return mQuiet; }
    // The end of the quiet period; the timer runs it.
    void timerCallback() override;

private:
    std::unique_ptr<boost::signals2::signal<void()>> mOneParamChangedSignal;
    bool mQuiet = false;
    int32_t mIntervalMs = kDefaultIntervalMs;
};

} // namespace Brenvik::JuceBrenvikLib
