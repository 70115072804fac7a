/*
 * Opens a popup menu on a mouse press and, when its reset item is chosen, sets the controls of the
 * surrounding panel to their defaults. The controls are found by walking down from the button's
 * parent, once to decide whether the item is enabled and again when the reset runs, so no list is
 * kept between the two. The menu answers asynchronously, so its callback first checks that the
 * button still exists. The reset is grouped into one undo transaction where an undo system is
 * available.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/PanelMenuButton.h"

#include <exception>
#include <memory>
#include <set>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

PanelMenuButton::PanelMenuButton(const std::string& name, std::string panelName, IPresetUndoHooks* undoHooks)
    : Button(name, /*toggleable=*/false), mPanelName(std::move(panelName)), mUndoHooks(undoHooks)
{
}

PanelMenuButton::~PanelMenuButton() = default;

PanelMenuButton* PanelMenuButton::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    const XmlAttribute* panelName = read.Find("panel-name");
    XMLUtils::RequireAttribute(panelName, __FILE__, __LINE__, "panel-name", name);
    // Stays null when the generator is not a UIBuilder; ResetPanel then works without a
    // transaction.
    IPresetManager* presetManager = nullptr;
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        presetManager = builder->GetPresetManager();
    // Held by a unique_ptr so that an exception while reading the toggle attributes does not leak
    // the button; the caller takes ownership on release.
    auto button = std::make_unique<PanelMenuButton>(name, read.Text("panel-name", ""), presetManager);
    button->SetToggleAttributes(Button::GetToggleAttribute(node, shared));
    return button.release();
}

void PanelMenuButton::mouseDown(const juce::MouseEvent& e)
{
    // The base handler may lead to the button's deletion, so the pointer is taken before the call
    // and tested before isEnabled touches the object.
    const juce::Component::SafePointer<PanelMenuButton> self(this);
    Button::mouseDown(e);
    if (self != nullptr && isEnabled())
        DeclarativeUI::GuardCallback("PanelMenuButton::mouseDown", [this] { ShowMenu(); });
}

// Lists the controls below the parent depth first, each paired with the controller entry to reset,
// which is 0 here. Without a parent the list is empty.
std::vector<std::pair<IViewControlled*, size_t>> PanelMenuButton::ResetableControls()
{
    std::vector<std::pair<IViewControlled*, size_t>> controls;
    juce::Component* panel = getParentComponent();
    if (panel == nullptr)
        return controls;
    std::set<uint32_t> seen;
    // Each control's own parameter: the routes and readouts a knob also
    // shows stay as they are.
    const std::function<void(juce::Component&)> walk = [&](juce::Component& component)
    {
        for (juce::Component* child : component.getChildren())
        {
            // The insert comes last in the condition, so only parameters that pass the other tests
            // are remembered. When two controls show the same parameter, the first found is listed
            // and the second skipped, and the parameter is reset once.
            if (auto* control = dynamic_cast<IViewControlled*>(child))
                if (const IParameterController* controller = control->FindControllerAt(0);
                    controller != nullptr && controller->IsResetable() && !controller->IsDataParam() &&
                    seen.insert(controller->GetInterfaceParamId()).second)
                    controls.emplace_back(control, 0);
            // Descends into controls as well, since they can have controls of their own inside.
            walk(*child);
        }
    };
    walk(*panel);
    return controls;
}

juce::PopupMenu PanelMenuButton::BuildMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader(juce::String::fromUTF8(mPanelName.c_str()));
    // With nothing to reset the item is still listed, but disabled.
    menu.addItem(kResetItem, "Reset " + juce::String::fromUTF8(mPanelName.c_str()) + " to Default",
                 !ResetableControls().empty());
    menu.setLookAndFeel(&getLookAndFeel());
    return menu;
}

void PanelMenuButton::ShowMenu()
{
    // showMenuAsync returns at once and the callback runs later, when the button may already be
    // gone.
    const juce::Component::SafePointer<PanelMenuButton> self(this);
    BuildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                              [self](int result)
                              {
                                  if (self != nullptr)
                                      DeclarativeUI::GuardCallback("PanelMenuButton::OnMenuResult",
                                                                   [&] { self->OnMenuResult(result); });
                              });
}

void PanelMenuButton::OnMenuResult(int result)
{
    // JUCE reports 0 for a dismissed menu, which is not a valid item id, so nothing is reset.
    if (result == kResetItem)
        ResetPanel();
}

void PanelMenuButton::ResetPanel()
{
    const std::vector<std::pair<IViewControlled*, size_t>> controls = ResetableControls();
    IUndoSystem* undo = mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
    // If a transaction is already open, the reset joins it and leaves closing it to whoever opened
    // it.
    const bool opened = undo != nullptr && !undo->IsTransactionOpen();
    if (opened)
        undo->BeginTransaction("Reset " + mPanelName, /*undoInReverse=*/false);
    for (const auto& [control, entry] : controls)
    {
        // The list holds controls, not controllers, so the binding is looked up again here and may
        // be null.
        IParameterController* controller = control->FindControllerAt(entry);
        if (controller == nullptr)
            continue;
        // One gesture each, as a host records a musician's edit.
        controller->BeginEdit();
        controller->SetValue(/*notify=*/true, controller->GetDefaultValue());
        controller->EndEdit();
    }
    // Ends only a transaction begun above.
    if (opened)
        undo->EndTransaction(true);
}

} // namespace Brenvik::JuceBrenvikLib
