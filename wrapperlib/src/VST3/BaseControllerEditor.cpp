#include <exception>
#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kReservedGuiVisible = 14;
constexpr int32_t kGuiInternalMono = 9;
constexpr int32_t kGuiInternalMonoInput = 10;
constexpr int32_t kGuiInternalMonoOutput = 11;

} // namespace

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString /*name*/)
{
    if (mEditorLink->GetEditor() == nullptr)
        return nullptr;
    Steinberg::IPlugView* view = nullptr;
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
    return view;
}

Steinberg::tresult PLUGIN_API BaseController::openAboutBox(Steinberg::TBool onlyCheck)
{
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

bool BaseController::SetMonoInOut(bool monoInput, bool monoOutput)
{
    bool found = false;
    const auto set = [&](int32_t index, bool on)
    {
        const std::optional<uint32_t> id = GetInternalParamId(index, 0);
        if (!id || GetParameter(*id) == nullptr)
            return;
        found = true;
        ParamValue value(on ? 1.0f : 0.0f);
        SetParamValueFromSource(ParamSource::kEngine, *id, value);
    };
    set(kGuiInternalMono, monoInput && monoOutput);
    set(kGuiInternalMonoInput, monoInput);
    set(kGuiInternalMonoOutput, monoOutput);
    return found;
}

void BaseController::ApplyGuiSize(const std::string& resolution)
{
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->ApplyGuiSize(resolution);
}

void BaseController::ApplyAntiAliasing(bool on)
{
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->ApplyAntiAliasing(on);
}

void BaseController::ApplyFrameLimit(int32_t frames)
{
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->ApplyFrameLimit(frames);
}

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
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->OnViewDestroyed(view);
}

void BaseController::SetGuiVisible(bool visible)
{
    mEditorLink->SetSlotGuiVisible(0, visible);
    if (!mInitialised)
        return;
    const auto announce = [this, visible](uint32_t slot)
    {
        const std::optional<uint32_t> id = GetReservedInternalParamId(kReservedGuiVisible, slot);
        if (!id || GetParameter(*id) == nullptr)
            return;
        ParamValue value(visible ? 1.0f : 0.0f);
        SetParamValueFromSource(ParamSource::kController, *id, value);
    };
    announce(0);
    // The part being edited shows in the same editor.
    const int32_t part = mPresetManager != nullptr ? mPresetManager->GetSelectedPart() : 0;
    if (part <= 0 || part >= static_cast<int32_t>(InternalParamIds::kSlotCount) ||
        mEditorLink->GetEditor() == nullptr ||
        !mEditorLink->GetEditor()->HasSlotBuilder(static_cast<uint32_t>(part)))
        return;
    mEditorLink->SetSlotGuiVisible(static_cast<uint32_t>(part), visible);
    announce(static_cast<uint32_t>(part));
}

bool BaseController::WantsOnRequestReadBack(uint32_t slot)
{
    return slot < 3 && mEditorLink->IsSlotGuiVisible(slot);
}

const std::string& BaseController::GetUIBuilderErrorText(int32_t slot)
{
    return mEditorLink->GetUIBuilderErrorText(slot);
}

JuceBrenvikLib::Performance::IPerformanceManager* BaseController::GetPerformanceManager() const
{
    return mPerformanceManager;
}

bool BaseController::OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                            bool checkCase)
{
    return mEditorLink->OpenSlotInstrumentView(slot, instrumentName, light, checkCase);
}

void BaseController::CloseSlotInstrumentView(uint32_t slot, bool notify)
{
    mEditorLink->CloseSlotInstrumentView(slot, notify);
}

} // namespace Brenvik::WrapperLib
