#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The peak read-out beside a level meter: the peak of the bound levels in
// dB, "CLIP" at full scale, "-inf" for silence. It refreshes at once at full
// scale, a hold time after a lower level when the reset-mode parameter asks
// for it, and on a double click; otherwise it keeps the last text. Element
// "vumeterpeak". Message thread only.
class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::Timer
{
public:
    VuMeterPeakDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds);
    ~VuMeterPeakDisplay() override;

    // Throws CException without a level parameter and for the readers' errors.
    static VuMeterPeakDisplay* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateText();

    // The text of a peak amplitude.
    static std::string PeakText(float peak, bool withUnit);
    std::string GetShownText() const { return GetDrawableText(); }
    bool IsAutoReset() const { return mAutoReset; }
    int32_t GetHoldMs() const { return mHoldMs; }

private:
    float MaximumLevel() const;

    std::vector<uint32_t> mPeakParamIds;
    int32_t mResetModeParamId = -1;
    bool mAutoReset = false;
    int32_t mHoldMs = 1500;
    float mPeak = 0.0f;
    bool mDisplayDb = true;
};

} // namespace Brenvik::JuceBrenvikLib
