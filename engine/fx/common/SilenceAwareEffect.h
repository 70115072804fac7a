#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/framework/UnitModule.h"
#include "engine/fx/common/StereoBlock.h"

namespace Brenvik::dsp
{

// An effect whose delay lines fill with +0, and the block it can skip: one
// that started and ended in silence on silent input, with every smoother
// settled, and wrote silence (its silent fixed point) is made again by the
// next block while that one's input stays silent and its targets stay,
// whatever the lines would compute. The skipped block's lines take their +0
// samples, its smoothers their steps, its outputs +0. Process runs that for
// every block; the effect gives the steps below.
class SilenceAwareEffect : public UnitModule
{
public:
    template <typename... Args>
    explicit SilenceAwareEffect(Args&&... args) : UnitModule(std::forward<Args>(args)...)
    {
    }

    // Audio thread.
    bool Process(const ProcessContext& context) final
    {
        const std::optional<StereoBlock> block = GetStereoBlock(context, BlockCapacity());
        if (!block)
            return context.frameCount == 0;
        const uint32_t n = block->frames;
        const bool silentInput = block->IsSilent();
        const bool skip = silentInput && silentFixedPoint && HoldsTargets(context);
        const bool controlsSettled = AdvanceControls(context, n, skip);
        if (skip)
        {
            PassSilence(n);
            block->WriteSilence();
            return true;
        }
        const bool startedSilent = silentInput && Silent();
        const bool repeatable = RenderBlock(context, *block, controlsSettled);
        if (silentInput)
            CountZeroWrites(n);
        else
            ClearZeroCounts();
        silentFixedPoint =
            startedSilent && Silent() && repeatable && block->WroteSilence() && HoldsTargets(context);
        return true;
    }

    // The last block reached the silent fixed point.
    bool silentFixedPoint = false;

protected:
    // The frames a block may have.
    virtual uint32_t BlockCapacity() const = 0;
    // Audio thread. The block would leave every smoother where it is: each
    // has settled on the target the block gives it.
    virtual bool HoldsTargets(const ProcessContext& context) = 0;
    // The lines hold only +0 and every filter state is +0.
    virtual bool Silent() const = 0;
    // Audio thread. The block's control steps, a skipped block's too; true
    // when what they drive has settled.
    virtual bool AdvanceControls(const ProcessContext& context, uint32_t n, bool skip) = 0;
    // Audio thread. The lines take n writes of +0, and their runs of +0 grow.
    virtual void PassSilence(uint32_t n) = 0;
    // Audio thread. The block through the lines; false when its silence
    // cannot repeat whatever it wrote.
    virtual bool RenderBlock(const ProcessContext& context, const StereoBlock& block,
                             bool controlsSettled) = 0;
    // Audio thread. The n writes of a block whose input was silent: the runs
    // of +0 at the end of the lines grow, or start again; after other input
    // no line ends in a run.
    virtual void CountZeroWrites(uint32_t n) = 0;
    virtual void ClearZeroCounts() = 0;
};

} // namespace Brenvik::dsp
