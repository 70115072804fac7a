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

void BaseController::InstallEditor(std::unique_ptr<IControllerEditor> editor)
{
    mEditor = std::move(editor);
}

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString /*name*/)
{
    if (mEditor == nullptr)
        return nullptr;
    Steinberg::IPlugView* view = nullptr;
    mHostThreadCalls->TakeCallingThreadAsHostThread();
    try
    {
        view = MessageThread::RunForHostCall([this] { return mEditor->CreateView(); });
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
    if (onlyCheck || mEditor == nullptr)
        return Steinberg::kResultOk;
    try
    {
        MessageThread::RunForHostCall([this] { mEditor->ShowAboutPanel(); });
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

bool BaseController::LoadGui(bool checkResourceNameCase)
{
    return mEditor != nullptr && mEditor->LoadGui(checkResourceNameCase);
}

uint32_t BaseController::RebuildGui()
{
    return mEditor != nullptr ? mEditor->RebuildGui() : 0;
}

bool BaseController::BuildLightGui(uint32_t slot)
{
    return mEditor == nullptr || mEditor->BuildLightGui(slot);
}

void BaseController::DropSlotView(uint32_t slot)
{
    if (mEditor != nullptr)
        mEditor->DropSlotView(slot);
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
    if (mEditor != nullptr)
        mEditor->ApplyGuiSize(resolution);
}

void BaseController::ApplyAntiAliasing(bool on)
{
    if (mEditor != nullptr)
        mEditor->ApplyAntiAliasing(on);
}

void BaseController::ApplyFrameLimit(int32_t frames)
{
    if (mEditor != nullptr)
        mEditor->ApplyFrameLimit(frames);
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
    if (mEditor != nullptr)
        mEditor->OnViewDestroyed(view);
}

void BaseController::SetGuiVisible(bool visible)
{
    const auto flag = static_cast<uint8_t>(visible ? 1 : 0);
    mSlotGuiVisible[0].exchange(flag, std::memory_order_acq_rel);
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
    if (part <= 0 || part >= static_cast<int32_t>(InternalParamIds::kSlotCount) || mEditor == nullptr ||
        !mEditor->HasSlotBuilder(static_cast<uint32_t>(part)))
        return;
    mSlotGuiVisible[part].exchange(flag, std::memory_order_acq_rel);
    announce(static_cast<uint32_t>(part));
}

bool BaseController::IsSlotGuiVisible(uint32_t slot) const
{
    if (slot < mSlotGuiVisible.size())
        return mSlotGuiVisible[slot].load(std::memory_order_acquire) != 0;
    return slot == mSlotGuiVisible.size() && IsMultiCoreOn();
}

const std::string& BaseController::GetUIBuilderErrorText(int32_t slot)
{
    if (mEditor == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return mEditor->GetUIBuilderErrorText(slot);
}

bool BaseController::OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                            bool checkCase)
{
    return mEditor != nullptr && mEditor->OpenSlotInstrumentView(slot, instrumentName, light, checkCase);
}

void BaseController::CloseSlotInstrumentView(uint32_t slot, bool notify)
{
    if (mEditor != nullptr)
        mEditor->CloseSlotInstrumentView(slot, notify);
}

void BaseController::UpdateSlotInstrumentView(uint32_t slot)
{
    if (mEditor != nullptr)
        mEditor->UpdateSlotInstrumentView(slot);
}

} // namespace Brenvik::WrapperLib
