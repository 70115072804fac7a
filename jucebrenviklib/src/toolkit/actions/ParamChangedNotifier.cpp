#include "jucebrenviklib/src/toolkit/actions/ParamChangedNotifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

ParamChangedNotifier::ParamChangedNotifier(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& paramIds, int32_t intervalMs)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name),
      mOneParamChangedSignal(std::make_unique<boost::signals2::signal<void()>>()),
      mIntervalMs(std::max(1, intervalMs))
{
    RegisterSignal("oneParamChanged", e_void_void, mOneParamChangedSignal.get());
}

ParamChangedNotifier::~ParamChangedNotifier()
{
    stopTimer();
}

ParamChangedNotifier* ParamChangedNotifier::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    std::vector<uint32_t> ids = ReadActionParamIds(node, name, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const double interval = XMLUtils::GetOptionalAttributeWithMax<double>(
        "timer-interval", node, style, kDefaultIntervalMs, shared.mNumericConstants,
        std::numeric_limits<double>::max());
    // Beyond an int the timer could not take it; below 1 ms it fires at 1 ms.
    const double held =
        std::clamp(std::trunc(interval), 1.0, static_cast<double>(std::numeric_limits<int32_t>::max()));
    return new ParamChangedNotifier(name, shared.mGenerator, ids, static_cast<int32_t>(held));
}

void ParamChangedNotifier::ParamChanged(uint32_t)
{
    if (!mQuiet)
        (*mOneParamChangedSignal)();
    mQuiet = true;
    // Restarted on every change: the quiet period ends only after the
    // parameters have been still for a whole interval.
    stopTimer();
    startTimer(mIntervalMs);
}

void ParamChangedNotifier::timerCallback()
{
    // Nothing is left to time until the next change: an idle editor keeps
    // no timer ticking.
    stopTimer();
    mQuiet = false;
}

} // namespace Brenvik::JuceBrenvikLib
