// The filter batch's kernel for medium accuracy, SSE2 (the baseline).
#include "engine/voice/FilterBatchKernel.h"

namespace Brenvik::Processor::Sse2Kernels
{

void RenderFilterGroupMedium(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    FilterBatchKernel::RenderSse2Level<kFilterAccuracyMedium>(group, size, fourPole, oversampled);
}

} // namespace Brenvik::Processor::Sse2Kernels
