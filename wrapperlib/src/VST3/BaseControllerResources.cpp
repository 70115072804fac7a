#include <cmath>
#include <stdexcept>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The name without its extension; a dot inside a folder name is none.
std::string StripExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

} // namespace

void BaseController::LocateResources(const std::string& baseName)
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string stripped = StripExtension(baseName);

    const std::string paramName = stripped + ".xml";
    if (!resources.FindFile(paramName, mParamXML, Resources::LookupLog::kMissAsWarning))
        LogConditionFailure("description", "fileStatus", kSourceName, 539,
                            "[XML] File not found, unlock and exit.", "\n[LOG] ## filename = ", paramName,
                            "\n[LOG] ## mParamXML = ", mParamXML);

    if (!resources.FindFile(stripped + "_actions" + ".xml", mActionsXML, Resources::LookupLog::kNothing))
        BRENVIK_LOG("description", kLogNotice, "There's no parameter actions XML.");

    const std::string paramFolder = GetParentFolder(mParamXML);
    mMidiPrefsPath = paramFolder + "/controllers/controllers.prefmidi.xml";
    if (!PathExists(mMidiPrefsPath))
    {
        mMidiPrefsPath = paramFolder + "/controllers/controllers-common.prefmidi.xml";
        if (!PathExists(mMidiPrefsPath))
            mMidiPrefsPath.clear();
    }

    const std::string guiName = stripped + "_gui.xml";
    if (!resources.FindFile(guiName, mGUIXML, Resources::LookupLog::kMissAsWarning))
        LogConditionFailure("description", "fileStatus", kSourceName, 558,
                            "[XML] File not found, unlock and exit.", "\n[LOG] ## filename_gui = ", guiName,
                            "\n[LOG] ## mGUIXML = ", mGUIXML);

    BRENVIK_LOG("description", kLogNotice, "Set Resources Folder to : ", paramFolder);
    resources.SetResourcesFolder(paramFolder);

    const std::string folder = resources.GetResourcesFolder();
    mSlots[0].mPreferences.SetFolder(folder);
    mLiveSlots[0].mPreferences.SetFolder(folder);
}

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
