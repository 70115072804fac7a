#include <cmath>
#include <stdexcept>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"

namespace Brenvik::WrapperLib
{

void BaseController::CheckSampleRate(double rate)
{
    if (rate < mMinSampleRate || rate > mMaxSampleRate)
    {
        if (mSampleRateNoticeArmed)
        {
            mSampleRateNoticeArmed = false;
            PostControllerMessage(kSampleRateNotice, ToCode(ParamSource::kEngine), 0.0f);
        }
        return;
    }
    mSampleRateNoticeArmed = true;
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->HideUnsupportedRateNotice();
}

void BaseController::NotifySamplerateUnsupported()
{
    // A supported rate came in after the notice was posted.
    if (mSampleRateNoticeArmed)
        return;
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->ShowUnsupportedRateNotice();
    RestartComponent(Steinberg::Vst::kLatencyChanged);
}

void BaseController::RestartComponent(Steinberg::int32 flags)
{
    CallComponentHandler([flags](Steinberg::Vst::IComponentHandler& handler)
                         { handler.restartComponent(flags); });
}

} // namespace Brenvik::WrapperLib
