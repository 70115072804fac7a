// The filter batch's kernel for fine accuracy, SSE2 (the baseline).
#include "engine/voice/FilterBatchKernel.h"

namespace Brenvik::Processor::Sse2Kernels
{

void RenderFilterGroupFine(FilterBatch::Block* const* group, uint32_t size, bool fourPole, bool oversampled)
{
    FilterBatchKernel::RenderSse2Level<kFilterAccuracyFine>(group, size, fourPole, oversampled);
}

} // namespace Brenvik::Processor::Sse2Kernels
