#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class MessagePopup;

// The button of the sound design tips menu ("highlightmenu"): its menu shows
// or hides the tips, switches the tip edit mode and, after a confirmation in
// the editor's message popup, emits "RemoveAll". It also drives the hover
// parameter while the pointer rests on the skin's tips button ("button").
// Bound to the tips on, edit and hover parameters. Message thread only.
class HighlightMenu : public Button,
                      public IViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    // Menu item ids; 0 is a dismissed menu.
    static constexpr int kShowTipsItem = 1;
    static constexpr int kEditTipsItem = 2;
    static constexpr int kRemoveAllItem = 3;
    static constexpr size_t kMenuOnIdx = 0;
    static constexpr size_t kMenuEditIdx = 1;
    static constexpr size_t kMenuHoverIdx = 2;
    static const std::vector<std::string>& GetParamNames();

    HighlightMenu(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, std::string watchedName);
    ~HighlightMenu() override;

    // Throws CException without "button" or one of the three parameters.
    static HighlightMenu* Create(const XmlNode* element, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    // Opens the menu, also while disabled.
    void mouseDown(const juce::MouseEvent& e) override;
    // Watches the "button" component (none is fine) and takes the
    // "MessagePopup" (a missing one throws the lookup's error).
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // The menu reads the parameters when it opens.
    void ParamChanged(uint32_t) override {}

    // The menu as the parameters stand now.
    juce::PopupMenu BuildMenu() const;
    // Shows it at the button; the choice arrives later through OnMenuResult.
    void ShowMenu();
    void OnMenuResult(int result);

    void OnWatchedClicked(DeclarativeUI::SmartComponent* component);
    void OnWatchedMouseEnter(DeclarativeUI::SmartComponent* component);
    void OnWatchedMouseExit(DeclarativeUI::SmartComponent* component);
    void OnWatchedDeleted(DeclarativeUI::SmartComponent* component);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    DeclarativeUI::SmartComponent* GetWatchedComponent() const { return mWatched; }
    MessagePopup* GetMessagePopup() const;

private:
    float MenuParamValue(size_t index);
    // One edit gesture per value, as a click on a control makes.
    void SetMenuParam(size_t index, float value);
    void AskRemoveAll();
    template <typename F> void GuardMenu(const char* where, F&& f);

    std::string mWatchedName;
    DeclarativeUI::SmartComponent* mWatched = nullptr;
    juce::Component::SafePointer<juce::Component> mPopup;
    boost::signals2::signal<void()> mRemoveAllSignal;
};

} // namespace Brenvik::JuceBrenvikLib
