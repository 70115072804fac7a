#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/LocalPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetUndoHooks;
class MessagePopup;

// A scrolling strip of preset buttons that loads stored function shapes, the
// local presets of a linked manager, into the function the bound parameter
// names (element "msegpresetbrowser"). For a browser N the view declares
// N_ScrollLeft, N_ScrollRight, the places N_Slot1, N_Slot2, ... and one
// button per preset N_Preset1, N_Preset2, ...; a load is one undo step
// "MSEG Envelope : Preset Load" and emits "PresetLoaded". Message thread
// only.
class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetManager::GuiHandler
{
public:
    MsegPresetBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, uint32_t scrollStep, bool indexAtZero);
    ~MsegPresetBrowser() override;

    // Throws CException for a bad "index-at-zero".
    static MsegPresetBrowser* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    // Throws CException without both scroll buttons.
    void UpdateAfterChildrenLoading() override;
    // Throws CException without a manager, or when its presets and the
    // buttons differ in number, or without the "MessagePopup".
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    void ScrollLeft();
    void ScrollRight();
    // Loads preset index into the current target; false when it failed
    // (the popup tells why) or there is no target.
    bool LoadPreset(size_t index);

    // May be null: loads then take no undo step.
    void SetUndoHooks(IPresetUndoHooks* hooks) { mUndoHooks = hooks; }
    uint32_t GetScrollOffset() const { return mScrollOffset; }
    int32_t GetTargetIndex() const { return mTargetIndex; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetSlots() const { return mSlots; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const { return mPresetButtons; }
    DeclarativeUI::SmartComponent* GetScrollLeftButton() const { return mScrollLeft; }
    DeclarativeUI::SmartComponent* GetScrollRightButton() const { return mScrollRight; }

private:
    void Layout();
    void ShowLoadError();
    void StopListening();

    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    DeclarativeUI::SmartComponent* mScrollLeft = nullptr;
    DeclarativeUI::SmartComponent* mScrollRight = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPresetButtons;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    uint32_t mScrollOffset = 0;
    int32_t mTargetIndex = 0;
    uint32_t mScrollStep = 1;
    bool mIndexAtZero = false;
    IPresetUndoHooks* mUndoHooks = nullptr;
    boost::signals2::signal<void()> mPresetLoaded;
};

} // namespace Brenvik::JuceBrenvikLib
