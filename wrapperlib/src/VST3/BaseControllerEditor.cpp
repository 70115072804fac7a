#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/ControllerLog.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr std::string_view kSourceName = "BaseController";
constexpr int32_t kReservedGuiVisible = 14;

} // namespace

void BaseController::editorAttached(Steinberg::Vst::EditorView*)
{
    BRENVIK_SCOPE_TRACE("init", kLogDebug);
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView*)
{
    BRENVIK_SCOPE_TRACE("exit", kLogDebug);
    SetGuiVisible(false);
}

void BaseController::editorDestroyed(Steinberg::Vst::EditorView* view)
{
    // Not a scope trace: a view destroyed twice writes no "Out" line.
    TraceScopeIn("exit", kSourceName, 4157, "editorDestroyed");
    if (view == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "inView is null", kSourceName, ':', 4159, " [", "editorDestroyed", "] ");
        if (mPlugView != nullptr)
            BRENVIK_LOG("gui", kLogWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway",
                        kSourceName, ':', 4168, " [", "editorDestroyed", "] ");
    }
    // The host may hand another view than the one created: the controller
    // has one editor, so whatever it held is gone.
    if (mPlugView != nullptr)
    {
        mPlugView = nullptr;
        TraceScopeOut("exit", kSourceName, 4172, "editorDestroyed");
        return;
    }
    BRENVIK_LOG("gui", kLogError, "mPlugView already destroyed and null", kSourceName, ':', 4164, " [",
                "editorDestroyed", "] ");
}

void BaseController::SetGuiVisible(bool visible)
{
    mGuiVisible = visible;
    if (!mInitialised)
        return;
    const std::optional<uint32_t> id = GetReservedInternalParamId(kReservedGuiVisible, 0);
    if (!id || GetParameter(*id) == nullptr)
        return;
    ParamValue value(visible ? 1.0f : 0.0f);
    SetParamValueFromSource(kSourceController, *id, value);
}

} // namespace Brenvik::WrapperLib
