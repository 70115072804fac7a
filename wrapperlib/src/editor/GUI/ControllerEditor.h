#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{
class IMessagePopup;
namespace DeclarativeUI
{
class SmartComponent;
}
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class BaseController;
class JucedBaseView;
class JucedUIBuilder;
class JucedViewComp;

// Deletes the editor objects on the message thread.
struct EditorObjectDeleter
{
    void operator()(JucedViewComp* component) const;
    void operator()(JucedUIBuilder* builder) const;
};
using ViewComponentPtr = std::unique_ptr<JucedViewComp, EditorObjectDeleter>;
using UIBuilderPtr = std::unique_ptr<JucedUIBuilder, EditorObjectDeleter>;

// The controller's editor: it owns the editor's root and the slots' UI
// builders, makes the host's view over them, builds the instrument views of
// slots 1 and 2 into the main editor and fills the editor's message popup
// for the controller. The controller's editor calls reach it; the product
// installs it (a subclass that makes the product's builders).
class ControllerEditor : public IControllerEditor
{
public:
    explicit ControllerEditor(BaseController& controller);
    ~ControllerEditor() override;
    ControllerEditor(const ControllerEditor&) = delete;
    ControllerEditor& operator=(const ControllerEditor&) = delete;

    // The editor installed in controller; null for none or another kind.
    static ControllerEditor* Of(const BaseController& controller);

    BaseController& GetController() const { return mController; }

    // IControllerEditor.
    void RegisterToolkitUser() override;
    void ReleaseToolkitUser() override;
    Steinberg::IPlugView* CreateView() override;
    bool HasView() const override { return mPlugView != nullptr; }
    void OnViewDestroyed(Steinberg::Vst::EditorView* view) override;
    void ShowAboutPanel() override;
    void NotifyStandaloneHost(int32_t type) override;
    // The remote commands on the editor's widgets (debug_repaint, mouse,
    // click, signal), found by name in the main builder.
    std::string RunRemoteCommand(const std::vector<std::string>& tokens) override;
    // Builds the root and slot 0's builder from the view XML; true when the
    // build and the light editors succeeded. A failed build keeps its error
    // text, which the editor shows.
    bool LoadGui(bool checkResourceNameCase) override;
    // The open editor rebuilds itself from the view XML; 0 without one.
    uint32_t RebuildGui() override;
    // The editor of a secondary slot (1 or 2).
    bool BuildLightGui(uint32_t slot) override;
    // Closes a secondary slot's view and drops its builder.
    void DropSlotView(uint32_t slot) override;
    bool HasSlotBuilder(uint32_t slot) const override
    {
        return GetUIBuilder(static_cast<int32_t>(slot)) != nullptr;
    }
    // The error text of the slot's builder's last failed build.
    const std::string& GetUIBuilderErrorText(int32_t slot) override;
    // The slots' builders (slots 1 and 2 first), then the root component.
    void ReleaseEditorObjects() override;
    void ApplyGuiSize(const std::string& resolution) override;
    void ApplyAntiAliasing(bool on) override;
    void ApplyFrameLimit(int32_t frames) override;
    // Builds the named instrument's view into the main editor's "Slot n
    // View" and lends its toolbars and settings panel to the main editor's
    // containers. light builds the side-panel form without toolbars;
    // checkCase checks the case of resource names. False when the view could
    // not be built or shown whole (the parts that worked stay).
    bool OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                bool checkCase) override;
    // Gives the lent parts back, then destroys the slot's view builder and
    // view; notify tells the slot's "Macro Edited" parameter.
    void CloseSlotInstrumentView(uint32_t slot, bool notify) override;
    // Slots 1 and 2, with the editor open: the root hears "CurrentSlotEdited";
    // a new instrument's view replaces the old one behind the splash image,
    // built on a later turn once the splash is drawn; "SlotLoaded" ends it
    // and "CurrentGuiBuildInvalid" tells of a failed build. Throws
    // std::runtime_error without a preset browser.
    void UpdateSlotInstrumentView(uint32_t slot) override;
    std::unique_ptr<JuceBrenvikLib::IParameterController>
    CreateParameterController(uint32_t paramId) override;
    void HideParameterTooltips() override;
    void ShowStatusMessage(const std::string& text) override;
    // A hardware controller's MIDI port could not be opened: the popup
    // offers Cancel and Retry; Retry tries again 200 ms later.
    bool ShowCannotOpenPortMessage(const std::string& portName) override;
    // In slot 0's "SampleMissingPopup", when the editor has one, which hears
    // at once what the manager misses.
    void ShowMissingSamplesOf(ISamplesManager& manager) override;
    bool FocusComponentIfShowing(const std::string& name) override;
    bool TakeKeyboardFocus() override;
    // Throws std::runtime_error when slot 0's editor lacks its popup.
    void ShowUnsupportedRateNotice() override;
    void HideUnsupportedRateNotice() override;

    // Message thread: a new editor view over the current root; runs the
    // tasks that waited for it. Without a loaded GUI the view is light: it
    // asks BuildTreeForView once the host shows it or asks its size.
    JucedBaseView* CreateEditorView();
    // Message thread: loads the GUI when it is not loaded and shows the tree
    // in view, which becomes the current view. False once the editor objects
    // are released, or without a tree.
    bool BuildTreeForView(JucedBaseView& view);
    // Not owned: the host holds the view; OnViewDestroyed clears it.
    JucedBaseView* GetEditorView() const { return mPlugView; }
    // The editor's root component, replacing (and destroying) the previous.
    virtual void CreateViewComponent();
    JucedViewComp* GetViewComponent() const { return mViewComponent.get(); }
    // A slot's UI builder, kept in the slot (the previous one is destroyed)
    // or handed to the caller. Without the wrapper's preset manager both
    // throw MissingPresetManager (a std::bad_cast) and the slot keeps its
    // builder. text is not read.
    virtual void CreateUIBuilder(int32_t slot, const std::string& text, JucedViewComp* root);
    virtual UIBuilderPtr MakeUIBuilder(int32_t slot, const std::string& text, juce::Component* root);
    JuceBrenvikLib::DeclarativeUI::UIBuilder* GetMainUIBuilder() const override;
    std::shared_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder>
    MakeDetachedUIBuilder(juce::Component* root) override;
    // Null for a slot without builder.
    JucedUIBuilder* GetUIBuilder(int32_t slot) const;
    // Makes the slot's view builder over viewComponent (the view's root) and
    // keeps it in the slot, destroying the previous one.
    virtual void CreateSlotViewBuilder(uint32_t slot, const std::string& instrumentName,
                                       JuceBrenvikLib::DeclarativeUI::SmartComponent* viewComponent);

protected:
    // The message popup of slot 0's editor: false while slot 0 has no built
    // editor; true with popup null when the editor lacks one.
    virtual bool FindMessagePopup(JuceBrenvikLib::IMessagePopup*& popup);

    BaseController& mController;
    JucedBaseView* mPlugView = nullptr;
    // Builders are destroyed before the root they fill.
    ViewComponentPtr mViewComponent;
    // Set once the tree is released for good: no view builds it again.
    bool mTreeReleased = false;
    std::array<UIBuilderPtr, InternalParamIds::kSlotCount> mUIBuilders;

private:
    // Switches the case checks of image and font names on or off; off
    // forgets the names checked so far.
    static void SetResourceNameCaseChecks(bool enabled);
    // Gives view the root and its size: the stored "GUI Size", or the
    // builder's size for the display; the new editor's widgets get their
    // first values.
    void ShowTreeInView(JucedBaseView& view);
    // The end of a slot view update; rebuild opens the instrument's view.
    void FinishSlotInstrumentView(uint32_t slot, const std::string& name, bool rebuild);
    // The parts of the slot view's opening and closing.
    bool BuildSlotInstrumentView(uint32_t slot, const std::string& instrumentName,
                                 const std::string& viewFile, bool light, bool checkCase);
    bool LendSlotToolbar(uint32_t slot, bool bottom);
    void LendSlotSettingsPanel(uint32_t slot);
    // The lent top toolbar's buttons and the main editor's close button of
    // the slot take the instrument view's colours.
    void ApplySlotToolbarColours(uint32_t slot, const JuceBrenvikLib::DeclarativeUI::SmartComponent& toolbar);
    void ReturnSlotViewParts(uint32_t slot);
};

} // namespace Brenvik::WrapperLib
