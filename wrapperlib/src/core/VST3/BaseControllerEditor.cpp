/*
 * Carries the host's editor calls to the editor held by mEditorLink. Creating a view and opening
 * the about box run through MessageThread::RunForHostCall, and both catch whatever that call
 * throws, log it and return normally to the host. Attach and remove events switch the link's GUI
 * visibility, and a destroyed view is reported to the editor. Methods that use the editor itself
 * first test that there is one.
 */
#include <exception>
#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"

namespace Brenvik::WrapperLib
{

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString /*name*/)
{
    if (mEditorLink->GetEditor() == nullptr)
        return nullptr;
    Steinberg::IPlugView* view = nullptr;
    // Done before the hop, while the code still runs on the thread the host called from; inside
    // the lambda that could be another thread.
    mHostThreadCalls->TakeCallingThreadAsHostThread();
    try
    {
        view = MessageThread::RunForHostCall([this] { return mEditorLink->GetEditor()->CreateView(); });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "exception caught when creating view :", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "non std exception caught when creating view");
    }
    // Still null when CreateView threw, so the host gets no view instead of an exception.
    return view;
}

Steinberg::tresult PLUGIN_API BaseController::openAboutBox(Steinberg::TBool onlyCheck)
{
    // A mere check is answered with kResultOk before anything is shown, and so is a call without
    // an editor.
    if (onlyCheck || mEditorLink->GetEditor() == nullptr)
        return Steinberg::kResultOk;
    try
    {
        MessageThread::RunForHostCall([this] { mEditorLink->GetEditor()->ShowAboutPanel(); });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "exception caught when opening the about box :", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "non std exception caught when opening the about box");
    }
    return Steinberg::kResultOk;
}

void BaseController::editorAttached(Steinberg::Vst::EditorView*)
{
    BRENVIK_SCOPE_TRACE("init", kLogDebug);
    mEditorLink->SetGuiVisible(true);
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView*)
{
    BRENVIK_SCOPE_TRACE("exit", kLogDebug);
    mEditorLink->SetGuiVisible(false);
}

void BaseController::editorDestroyed(Steinberg::Vst::EditorView* view)
{
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->OnViewDestroyed(view);
}

JuceBrenvikLib::Performance::IPerformanceManager* BaseController::GetPerformanceManager() const
{
    return mPerformanceManager;
}

} // namespace Brenvik::WrapperLib
