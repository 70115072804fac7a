#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/IEditorLinkOwner.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class IParamManager;

// The controller's side of its editor: the editor the product installed
// (without one the controller has no editor), which slots' editors show,
// which full instrument views are open and which slot views are being built.
// Every call into the editor does nothing without one.
class EditorLink
{
public:
    // owner and params outlive the link.
    EditorLink(IEditorLinkOwner& owner, IParamManager& params) : mOwner(owner), mParams(params) {}

    // Installed before initialize by the product (or a test rig).
    void InstallEditor(std::unique_ptr<IControllerEditor> editor) { mEditor = std::move(editor); }
    IControllerEditor* GetEditor() const { return mEditor.get(); }
    bool HasView() const { return mEditor != nullptr && mEditor->HasView(); }

    // Builds the root and slot 0's builder from the view XML; true when the
    // build and the light editors succeeded. A failed build keeps its error
    // text, which the editor shows.
    bool LoadGui(bool checkResourceNameCase);
    // The open editor rebuilds itself from the view XML; 0 without one.
    uint32_t RebuildGui();
    // The editor of a secondary slot (1 or 2); true without an editor.
    bool BuildLightGui(uint32_t slot);
    // Closes a secondary slot's view and drops its builder.
    void DropSlotView(uint32_t slot);
    // The error text of the slot's builder's last failed build; throws
    // std::runtime_error when the slot has no builder.
    const std::string& GetUIBuilderErrorText(int32_t slot);

    // Builds the named instrument's view into the main editor's "Slot n
    // View" and lends its toolbars and settings panel to the main editor's
    // containers. light builds the side-panel form without toolbars;
    // checkCase checks the case of resource names. False when the view could
    // not be built or shown whole (the parts that worked stay).
    bool OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light, bool checkCase);
    // Gives the lent parts back, then destroys the slot's view builder and
    // view; notify tells the slot's "Macro Edited" parameter.
    void CloseSlotInstrumentView(uint32_t slot, bool notify);
    // Slots 1 and 2, with the editor open: the root hears "CurrentSlotEdited";
    // a new instrument's view replaces the old one behind the splash image,
    // built on a later turn once the splash is drawn; "SlotLoaded" ends it
    // and "CurrentGuiBuildInvalid" tells of a failed build. Throws
    // std::runtime_error without a preset browser.
    void UpdateSlotInstrumentView(uint32_t slot);
    static constexpr int kSlotSplashDelayMs = 100;

    // Set while slot 0's editor is being made or rebuilt.
    bool IsViewBusy(uint32_t slot) const { return slot < mSlotViewBusy.size() && mSlotViewBusy[slot]; }
    void SetViewBusy(uint32_t slot, bool busy) { mSlotViewBusy.at(slot) = busy; }
    // 1 while a slot's full instrument view is open; read by other threads.
    bool IsSlotViewOpen(uint32_t slot) const
    {
        return slot < mSlotViewOpen.size() && mSlotViewOpen[slot].load(std::memory_order_acquire) != 0;
    }
    void SetSlotViewOpen(uint32_t slot, bool open)
    {
        mSlotViewOpen.at(slot).store(open ? 1 : 0, std::memory_order_release);
    }
    // The version the processor contents carry, which the editor compares
    // with its own.
    const std::string& GetResourcesVersion() const { return mResourcesVersion; }
    void SetResourcesVersion(std::string version) { mResourcesVersion = std::move(version); }
    // Replaces the default view XML file name when not empty.
    void SetGuiXmlOverride(std::string name) { mGuiXmlOverride = std::move(name); }
    const std::string& GetGuiXmlOverride() const { return mGuiXmlOverride; }

    // Records the editor's visibility for slot 0 (and the part slot being
    // edited when it has a UI builder) and sets their "GUI Visible" once
    // initialised.
    void SetGuiVisible(bool visible);
    // "Mono", "MonoInput", "MonoOutput"; true when one of them exists.
    bool SetMonoInOut(bool monoInput, bool monoOutput);
    // The editor's display settings, chosen in the editor; the editor view
    // applies them.
    void ApplyGuiSize(const std::string& resolution);
    void ApplyAntiAliasing(bool on);
    void ApplyFrameLimit(int32_t frames);

    // Slots 0 to 2: whether the slot's editor shows; 3: the multi-core flag.
    // Any thread.
    bool IsSlotGuiVisible(uint32_t slot) const;
    bool IsGuiVisible() const { return IsSlotGuiVisible(0); }
    // Records the visibility of a slot's editor (0 to 2).
    void SetSlotGuiVisible(uint32_t slot, bool visible)
    {
        mSlotGuiVisible.at(slot).exchange(static_cast<uint8_t>(visible ? 1 : 0), std::memory_order_acq_rel);
    }

private:
    IEditorLinkOwner& mOwner;
    IParamManager& mParams;
    std::array<bool, InternalParamIds::kSlotCount> mSlotViewBusy{};
    std::string mGuiXmlOverride;
    std::string mResourcesVersion;
    std::array<std::atomic<uint8_t>, InternalParamIds::kSlotCount> mSlotGuiVisible{};
    std::array<std::atomic<uint8_t>, InternalParamIds::kSlotCount> mSlotViewOpen{};
    std::unique_ptr<IControllerEditor> mEditor;
};

} // namespace Brenvik::WrapperLib
