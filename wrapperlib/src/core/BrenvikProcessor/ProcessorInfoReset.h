#pragma once

#include "processorsdk/ProcessorInfo.h"

namespace Brenvik::WrapperLib
{

// The information record as the host side holds it before an engine has
// filled it in: nothing declared, the widest sample-rate range.
inline void ResetInfo(Processor::Info_V6& info)
{
    info.mParameterNumber = 0;
    info.mOutputNumber = 0;
    info.mInputNumber = 0;
    info.mAuxOutputNumber = 0;
    info.mBlockSize = 0;
    info.mVersion = 0;
    info.mSideInputNumber = 0;
    info.mNoEventOutput = false;
    info.mMidiOutputNumber = 0;
    info.mMinSampleRate = 44100.0f;
    info.mMaxSampleRate = 384000.0f;
}

} // namespace Brenvik::WrapperLib
