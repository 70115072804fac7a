#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/Observable.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/modulation/IGenerator.h"
#include "engine/modulation/function/FunctionHelper.h"

namespace Brenvik::dsp
{

// A multi-segment modulation shape ("function") played by the generator
// phase: once from its gate (one-shot), in a loop, or locked to the song.
// The output is slew limited by "Smooth". The generator publishes the point
// it is approaching, its position inside the segment, its output value and a
// gate that drops in a block where a cycle starts.
//
// Input 1 modulates "Scale"; output 0 receives one value per step.
template <uint32_t PointCount, bool RandomizePoints>
class FunctionGenerator final
    : public Observable<IGenerator>,
      public FunctionHelper<PointCount, FunctionGenerator<PointCount, RandomizePoints>,
                            IGenerator::kParameterCount, RandomizePoints>
{
public:
    using Helper =
        FunctionHelper<PointCount, FunctionGenerator, IGenerator::kParameterCount, RandomizePoints>;

    static constexpr uint32_t kParameterCount = Helper::kFunctionParamEnd;
    // "Scale" modulation input.
    static constexpr uint32_t kScaleInput = 1;

    explicit FunctionGenerator(std::string moduleName = "");

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    // Audio thread.
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    void Restart() override;
    // Audio thread.
    void Render(const ProcessContext& context) override;

    // A display value (playback feedback, output): written like any real
    // value; with no observer to tell, straight into its record. Audio
    // thread.
    void WriteFeedback(uint32_t index, float realValue);

    // The slew-limited output, the value the generator reports.
    float Output() const { return outputSlew.current; }

    // The curve's value at phase 0 at the last reset; a restart starts from it.
    float restartLevel = 0.0f;
    // Its step is the largest change of the output per step.
    SmootherSRL outputSlew;

private:
    void UpdateSlewStep();
    void PublishOutput();
    // The level an ended one-shot holds: the last point's, or its stacked
    // neighbour's. Audio thread.
    float HeldLevel();
};

extern template class FunctionGenerator<16u, false>;

} // namespace Brenvik::dsp
