/*
 * Turns the highest of several level parameters into a text and decides when that text may change.
 * Create sorts the element's parameters into levels and an optional reset mode but binds them in
 * one list, so ParamChanged receives both kinds and tells them apart by id. A level at full scale
 * rewrites the text at once, while a lower one at most starts a wait, at whose end timerCallback
 * reads the levels again. Each refresh goes through mPeak and UpdateText.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterPeakDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{
// As the clip light: a level from here on refreshes the text at once.
constexpr float kPeakFullScale = 0.999f;
} // namespace

VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
}

VuMeterPeakDisplay::~VuMeterPeakDisplay()
{
    // The Timer base is destroyed after this class's members, so the timer must be stopped before
    // they go.
    stopTimer();
}

VuMeterPeakDisplay* VuMeterPeakDisplay::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> levels = parameters.ids;
    // With children Level and LevelR and param="Mode", Mode becomes the reset mode. An id equal to
    // the first level is no reset mode, and -1 stands for none.
    int32_t resetModeId = -1;
    // The element's own "param" names the reset mode when the levels are
    // listed apart; alone it is the one level.
    if (levels.empty() && parameters.id != -1)
        levels.push_back(static_cast<uint32_t>(parameters.id));
    else if (!levels.empty() && parameters.id != static_cast<int32_t>(levels.front()))
        resetModeId = parameters.id;
    if (levels.empty())
        BRENVIK_THROW("vumeterpeak " + name + ": a parameter is required (param)");
    // The reset mode must be bound too, or ParamChanged could not look it up. It stays out of
    // mPeakParamIds, so its value never enters the maximum.
    std::vector<uint32_t> bound = levels;
    if (resetModeId != -1)
        bound.push_back(static_cast<uint32_t>(resetModeId));
    // Held by a unique_ptr because the attribute readers below may throw; the caller owns the
    // result after release.
    auto display = std::make_unique<VuMeterPeakDisplay>(name, shared.mGenerator, bound);
    display->mPeakParamIds = levels;
    display->mResetModeParamId = resetModeId;
    display->mHoldMs = ElementDecimal(node, "reset-time", display->mHoldMs);
    if (const XmlAttribute* unit = XMLUtils::GetAttribute("display-dB", node, nullptr))
        display->mDisplayDb =
            XMLUtils::StringToBoolWithConstants(std::string(unit->value(), unit->value_size()), "display-dB",
                                                "vumeterpeak", shared.mNumericConstants);
    return display.release();
}

void VuMeterPeakDisplay::UpdateAfterChildrenLoading()
{
    // After the common attributes, whose text would replace it.
    UpdateText();
}

std::string VuMeterPeakDisplay::PeakText(float peak, bool withUnit)
{
    // Without this, zero would run through log10f and come out as "-inf dB" with a line end.
    if (peak == 0.0f || std::isnan(peak))
        return "-inf";
    if (peak == 1.0f)
        return "CLIP";
    // Large enough for any finite amplitude: the decibels of a float stay roughly between -900 and
    // 771.
    char number[32];
    std::snprintf(number, sizeof(number), "%.1f", static_cast<double>(20.0f * log10f(peak)));
    return std::string(number) + (withUnit ? " dB" : "") + "\n";
}

void VuMeterPeakDisplay::UpdateText()
{
    SetText(PeakText(mPeak, mDisplayDb));
    repaint();
}

float VuMeterPeakDisplay::MaximumLevel() const
{
    // Starting at 0 makes an empty or unbound list read as silence. A NaN level is dropped too,
    // since std::max keeps its first argument when the comparison fails.
    float peak = 0.0f;
    for (const uint32_t id : mPeakParamIds)
        if (const IParameterController* level = FindBoundController(static_cast<int32_t>(id)))
            peak = std::max(peak, level->GetValue());
    return peak;
}

void VuMeterPeakDisplay::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "VuMeterPeakDisplay::ParamChanged",
        [&]
        {
            const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
            if (controller == nullptr)
                return;
            if (mResetModeParamId != -1 && paramId == static_cast<uint32_t>(mResetModeParamId))
            {
                const int32_t index = controller->GetDiscreteIndex();
                if (index == 0)
                {
                    mAutoReset = false;
                    mHoldMs = 0;
                    stopTimer();
                }
                else if (index == 2 || index == 3)
                {
                    mAutoReset = true;
                    // A wait that is already running keeps its old period; the new hold counts
                    // from the next startTimer.
                    mHoldMs = index == 2 ? 1500 : 3000;
                }
                else
                {
                    // Blocks new waits but leaves a running one alone, which still ends with a
                    // refresh.
                    mAutoReset = false;
                }
                return;
            }
            const float v = controller->GetValue();
            mPeak = v;
            if (v >= kPeakFullScale)
            {
                // A wait left running would soon replace this peak with whatever the levels are by
                // then.
                stopTimer();
                UpdateText();
            }
            else if (mAutoReset && !isTimerRunning())
            {
                // Reached only when no wait is running, so a stream of level changes cannot keep
                // pushing the refresh back. The hold is positive here, as mAutoReset is set only
                // together with 1500 or 3000.
                startTimer(mHoldMs);
            }
        });
}

void VuMeterPeakDisplay::timerCallback()
{
    DeclarativeUI::GuardCallback("VuMeterPeakDisplay::timerCallback",
                                 [&]
                                 {
                                     mPeak = MaximumLevel();
                                     UpdateText();
                                     // A juce::Timer repeats until stopped; this makes the wait a
                                     // single one.
                                     stopTimer();
                                 });
}

void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("VuMeterPeakDisplay::mouseDoubleClick",
                                 [&]
                                 {
                                     mPeak = MaximumLevel();
                                     UpdateText();
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
