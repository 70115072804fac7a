#include <stdexcept>
#include <string>
#include <typeinfo>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/GUI/JucedBaseView.h"
#include "wrapperlib/src/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kReservedGuiVisible = 14;

// JUCE components and timers belong to the message thread.
template <typename T>
void DeleteOnMessageThread(T* object)
{
    if (object == nullptr)
        return;
    if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
    {
        try
        {
            MessageThread::CallSync([object] { delete object; });
            return;
        }
        catch (...)
        {
            // The loop stopped before the deletion ran: nothing else can
            // reach the object any more.
        }
    }
    delete object;
}

} // namespace

void EditorObjectDeleter::operator()(JucedViewComp* component) const
{
    DeleteOnMessageThread(component);
}

void EditorObjectDeleter::operator()(JucedUIBuilder* builder) const
{
    DeleteOnMessageThread(builder);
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
    // Not a scope trace: a view destroyed twice writes no "Out" line.
    TraceScopeIn("exit", kSourceName, 4157, "editorDestroyed");
    if (view == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "inView is null", kSourceName, ':', 4159, " [", "editorDestroyed", "] ");
        if (mPlugView != nullptr)
            BRENVIK_LOG("gui", kLogWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway",
                        kSourceName, ':', 4168, " [", "editorDestroyed", "] ");
    }
    // Another view than the current one (an older editor, or one made for a
    // wrapper and dropped) leaves the current one in place.
    if (mPlugView != nullptr && view != nullptr && view != static_cast<Steinberg::Vst::EditorView*>(mPlugView))
    {
        TraceScopeOut("exit", kSourceName, 4172, "editorDestroyed");
        return;
    }
    if (mPlugView != nullptr)
    {
        mPlugView = nullptr;
        if (mViewComponent != nullptr)
            mViewComponent->CreateSizeUpdaterTimer(nullptr);
        TraceScopeOut("exit", kSourceName, 4172, "editorDestroyed");
        return;
    }
    BRENVIK_LOG("gui", kLogError, "mPlugView already destroyed and null", kSourceName, ':', 4164, " [",
                "editorDestroyed", "] ");
}

void BaseController::SetGuiVisible(bool visible)
{
    const auto flag = static_cast<uint8_t>(visible ? 1 : 0);
    mSlotGuiVisible[0].exchange(flag, std::memory_order_acq_rel);
    if (!mInitialised)
        return;
    const auto announce = [this, visible](uint32_t slot) {
        const std::optional<uint32_t> id = GetReservedInternalParamId(kReservedGuiVisible, slot);
        if (!id || GetParameter(*id) == nullptr)
            return;
        ParamValue value(visible ? 1.0f : 0.0f);
        SetParamValueFromSource(ParamSource::kController, *id, value);
    };
    announce(0);
    // The part being edited shows in the same editor.
    const int32_t part = mPresetManager != nullptr ? mPresetManager->GetSelectedPart() : 0;
    if (part <= 0 || part >= static_cast<int32_t>(InternalParamIds::kSlotCount) || mUIBuilders[part] == nullptr)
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

void BaseController::CreateViewComponent()
{
    ViewComponentPtr component(new JucedViewComp());
    component->RegisterSignalsAndSlots();
    mViewComponent = std::move(component);
    mViewComponent->SetPerformanceManager(mPerformanceManager);
}

UIBuilderPtr BaseController::MakeUIBuilder(int32_t slot, const std::string&, juce::Component* root)
{
    // The builders work with the wrapper's own preset manager only.
    PresetManager* presetManager = mPresetManager.get();
    if (presetManager == nullptr)
        throw std::bad_cast();
    return UIBuilderPtr(new JucedUIBuilder(presetManager, mMidiConfigManager.get(), root,
                                           static_cast<uint32_t>(slot), this,
                                           InstrumentParamDescArray::GetInstance(), &mParamMappingMgr));
}

void BaseController::CreateUIBuilder(int32_t slot, const std::string& text, JucedViewComp* root)
{
    if (slot < 0 || slot >= static_cast<int32_t>(mUIBuilders.size()))
        throw std::out_of_range("No UI builder slot idx: " + std::to_string(slot));
    // Made first, so that a failure leaves the slot's builder in place.
    UIBuilderPtr builder = MakeUIBuilder(slot, text, root);
    mUIBuilders[static_cast<size_t>(slot)] = std::move(builder);
}

JucedUIBuilder* BaseController::GetUIBuilder(int32_t slot) const
{
    if (slot < 0 || slot >= static_cast<int32_t>(mUIBuilders.size()))
        return nullptr;
    return mUIBuilders[static_cast<size_t>(slot)].get();
}

const std::string& BaseController::GetUIBuilderErrorText(int32_t slot)
{
    const JucedUIBuilder* builder = GetUIBuilder(slot);
    if (builder == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return builder->GetLastError();
}

void BaseController::ReleaseEditorObjects()
{
    // A view the host still holds outlives the tree: it forgets it first.
    if (mPlugView != nullptr)
    {
        mPlugView->SetRootView(nullptr);
        mPlugView->SetUIBuilder(nullptr);
    }
    mUIBuilders[1].reset();
    mUIBuilders[2].reset();
    mUIBuilders[0].reset();
    mViewComponent.reset();
}

} // namespace Brenvik::WrapperLib
