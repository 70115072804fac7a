#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetUndoHooks;
class IViewControlled;

// The icon at the right of a panel's title: a click opens the panel's menu,
// whose entry returns every control of the panel (the button's parent) to
// its default, as one undo step. "panel-name" names the panel in the menu
// and the undo history. Element "panel-menu". Message thread only.
class PanelMenuButton : public Button
{
public:
    static constexpr int kResetItem = 1;

    PanelMenuButton(const std::string& name, std::string panelName, IPresetUndoHooks* undoHooks);
    ~PanelMenuButton() override;

    // Throws CException without "panel-name".
    static PanelMenuButton* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;

    // The menu as the panel's controls stand now.
    juce::PopupMenu BuildMenu();
    // Shows it at the button; the choice comes to OnMenuResult.
    void ShowMenu();
    void OnMenuResult(int result);
    // The parameters the reset sets back: those of the panel's controls
    // that have a default to go back to, each once.
    std::vector<std::pair<IViewControlled*, size_t>> ResetableControls();
    void ResetPanel();
    const std::string& GetPanelName() const { return mPanelName; }

private:
    std::string mPanelName;
    IPresetUndoHooks* mUndoHooks = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
