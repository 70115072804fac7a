#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A round dial that reads its parameter's normalised value as a phase (one
// turn from 0 to 1): a disc, a mark at twelve o'clock, a hand at the latest
// value and behind it a trail of pie slices over the latest movements, the
// older ones fainter. Element "liveclock". Message thread only.
class LiveClock : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Angles kept, newest first; the trail has one slice fewer.
    static constexpr size_t kHistorySize = 16;

    // Throws the binding's errors.
    LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              uint32_t paramId);
    ~LiveClock() override;

    // Throws CException without a parameter.
    static LiveClock* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;

    // Radians clockwise from twelve o'clock, newest first; older angles are
    // unwrapped so that the history rises towards the newest.
    const std::deque<float>& GetAngles() const { return mAngles; }

private:
    std::deque<float> mAngles;
};

} // namespace Brenvik::JuceBrenvikLib
