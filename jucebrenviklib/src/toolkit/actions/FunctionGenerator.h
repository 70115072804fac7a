#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

class IPresetManager;
class IPresetUndoHooks;

// Drives a parameter from the editor along a periodic curve: a timer writes
// the next value of the curve between a minimum and a maximum at every
// increment. A second parameter, when bound, sets the length of the cycle.
// Element "function-generator". Message thread only.
class FunctionGenerator : public IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public Slots,
                          public juce::Timer
{
public:
    enum FunctionType : int32_t
    {
        kSquare = 0,
        kLinear = 1,
        kExponential = 2,
        kSine = 3,
        kCosine = 4,
        kPureSine = 5,
        kPureCosine = 6,
        kRandom = 7,
    };

    struct Settings
    {
        int32_t incrementTime = 0;
        int32_t functionTime = 0;
        int32_t maxTime = 10000;
        bool reverse = false;
        float min = 0.0f;
        float max = 1.0f;
        int32_t type = kSquare;
    };

    // Starts the timer.
    FunctionGenerator(const std::string& name, const Settings& settings,
                      DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, IPresetUndoHooks* undoHooks);
    ~FunctionGenerator() override;

    // Throws CException on a fault of the element.
    static FunctionGenerator* Create(const XmlNode* node, const std::string& name,
                                     IPresetManager* presetManager, DeclarativeUI::SShared& shared);
    // The type of a "function-type" name; -1 for a name outside the table.
    static int32_t GetFunctionType(const std::string& name);
    // Makes the random curve repeatable.
    static void SetRandomSeed(int64_t seed);

    // One step of the curve, written to the first parameter.
    void timerCallback() override;
    void ParamChanged(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    int32_t GetFunctionTime() const { return mSettings.functionTime; }
    int32_t GetStepCount() const { return mStepCount; }
    int32_t GetCurrentType() const { return mCurrentType; }
    float GetCurrentValue() const { return mCurrentValue; }

private:
    // With a second parameter, the cycle follows its value.
    void UpdateCycle();
    float ValueAt(int32_t step) const;
    float RestValue() const;
    void Write(float value);

    Settings mSettings;
    int32_t mCurrentType = kSquare;
    int32_t mStepCount = 0;
    int32_t mStep = 0;
    float mCurrentValue = 0.0f;
    IPresetUndoHooks* mUndoHooks = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
