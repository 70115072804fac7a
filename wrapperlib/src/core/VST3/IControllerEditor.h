#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg
{
class IPlugView;
namespace Vst
{
class EditorView;
} // namespace Vst
} // namespace Steinberg

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{
class IParameterController;
namespace DeclarativeUI
{
class UIBuilder;
}
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class ISamplesManager;

// The controller's editor: the host's view, the tree built from the view
// XML, the instrument views of the secondary slots and the editor's message
// popup. The editor side implements it and installs it in the controller
// (EditorLink::InstallEditor); a controller without one has no editor,
// while its parameters, state and rendering work as ever. Message thread.
class IControllerEditor
{
public:
    virtual ~IControllerEditor() = default;

    // The UI toolkit's lifetime: each initialize of the controller registers
    // it once, terminate releases as often.
    virtual void RegisterToolkitUser() = 0;
    virtual void ReleaseToolkitUser() = 0;

    // A new view for the host over the current tree, loading the GUI first
    // when it is not loaded; null (logged) when none could be made.
    virtual Steinberg::IPlugView* CreateView() = 0;
    virtual bool HasView() const = 0;
    // The host let a view go; another than the current one changes nothing.
    virtual void OnViewDestroyed(Steinberg::Vst::EditorView* view) = 0;
    virtual void ShowAboutPanel() = 0;
    // A notification of the open view to the maker's stand-alone shell.
    virtual void NotifyStandaloneHost(int32_t type) = 0;
    // A remote-control command on the editor's widgets (debug_repaint,
    // mouse, click, signal), by its tokens; the reply text.
    virtual std::string RunRemoteCommand(const std::vector<std::string>& tokens)
    {
        (void)tokens;
        return "Error: UIBuilder not ready yet";
    }

    virtual bool LoadGui(bool checkResourceNameCase) = 0;
    virtual uint32_t RebuildGui() = 0;
    virtual bool BuildLightGui(uint32_t slot) = 0;
    virtual void DropSlotView(uint32_t slot) = 0;
    virtual bool HasSlotBuilder(uint32_t slot) const = 0;
    // Throws std::runtime_error when the slot has no builder.
    virtual const std::string& GetUIBuilderErrorText(int32_t slot) = 0;
    // Destroys the slots' builders and the root; the view forgets them.
    virtual void ReleaseEditorObjects() = 0;

    // The display settings chosen in the editor.
    virtual void ApplyGuiSize(const std::string& resolution) = 0;
    virtual void ApplyAntiAliasing(bool on) = 0;
    virtual void ApplyFrameLimit(int32_t frames) = 0;

    // The instrument views of slots 1 and 2.
    virtual bool OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                        bool checkCase) = 0;
    virtual void CloseSlotInstrumentView(uint32_t slot, bool notify) = 0;
    virtual void UpdateSlotInstrumentView(uint32_t slot) = 0;

    // A controller of the parameter bound to no widget, for the behaviours of
    // an actions file.
    virtual std::unique_ptr<JuceBrenvikLib::IParameterController>
    CreateParameterController(uint32_t paramId) = 0;

    // A hardware controller moves parameters: no tooltip keeps an old value.
    virtual void HideParameterTooltips() = 0;
    // The text in the editor's message area; empty clears it.
    virtual void ShowStatusMessage(const std::string& /*text*/) {}
    // The editor's missing-samples popup lists what manager misses, now and
    // later; nothing without one.
    virtual void ShowMissingSamplesOf(ISamplesManager& /*manager*/) {}
    // The message popup: false when the editor has none to show it in.
    virtual bool ShowCannotOpenPortMessage(const std::string& portName) = 0;
    // The view's component of that name takes the keyboard focus when it
    // shows; false when it does not.
    virtual bool FocusComponentIfShowing(const std::string& name)
    {
        (void)name;
        return false;
    }
    // True when the keyboard focus lies inside the editor's root view;
    // otherwise the root takes it where it may, and false.
    virtual bool TakeKeyboardFocus() { return true; }
    virtual void ShowUnsupportedRateNotice() = 0;
    virtual void HideUnsupportedRateNotice() = 0;

    // The builder of the main editor, none before the GUI is loaded; and a
    // new builder of the main editor's kind over root (not owned), which the
    // caller owns (the widget editor's previews).
    virtual JuceBrenvikLib::DeclarativeUI::UIBuilder* GetMainUIBuilder() const { return nullptr; }
    virtual std::shared_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder>
    MakeDetachedUIBuilder(juce::Component* root)
    {
        (void)root;
        return nullptr;
    }
};

} // namespace Brenvik::WrapperLib
