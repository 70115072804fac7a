#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/Preset/PresetPopupMenu.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"

namespace Brenvik::JuceBrenvikLib
{

// The view element "presetloader": shows a preset's name and, on a click,
// offers the preset menu; the choice is stored and announced by signals.
// With "current-preset" it stands for the preset being played: it shows
// the manager's current preset with its changed mark, loads what the user
// picks, and its slots "PreviousPreset" and "NextPreset" step through the
// shown preset's bank. Message thread only.
class PresetLoaderComponent : public DeclarativeUI::SmartComponent,
                              private IPresetManager::IListener,
                              public SavePopupListener
{
public:
    // Throws CException on a boolean attribute that is not one.
    static PresetLoaderComponent* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared, IPresetManager* presetManager);

    PresetLoaderComponent(const std::string& name, IPresetManager* presetManager, int32_t mode,
                          bool displayMultiChild);
    ~PresetLoaderComponent() override;

    // Makes id the selection and, with display-preset-name, the text;
    // notify emits "ComponentChanged".
    void SetPresetId(const PresetDataId& id, bool notify);
    // Appends the changed mark while the current preset is modified.
    void RefreshModifiedMarker();
    // The preset beside the shown one in its bank, in the menu's order,
    // wrapping round; loads it when bound to the current preset. False
    // without a bank to step through.
    bool StepPreset(int32_t direction);
    // Opens the menu without blocking; false when nothing opened.
    bool OpenPresetMenu();
    // The menu's answer, as PresetPopupMenu::ApplyMenuResult made it: an id
    // of 1 or more takes the menu's selection.
    void ChoiceMade(int32_t chosen);

    // The "SavePreset" slot: the view's save popup, for the current preset.
    bool OpenSavePopup();
    // The popup's answer: the current sound saved under the id.
    void OnSaveRequested(const PresetDataId& id, bool confirmed) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;

    // While pending gives a preset, a load that lands shows that one: a
    // choice still on its way stays shown.
    void SetPendingChoice(std::function<const PresetDataId*()> pending)
    {
        mPendingChoice = std::move(pending);
    }

    // Off where an owner (the preset bar) opens a list of its own on the
    // click, which the loader's listeners hear of first.
    void SetOpensOwnMenu(bool opens) { mOpensOwnMenu = opens; }
    // On where an owner (the preset bar) shows the current preset's changes
    // in the loader's text: the loader leaves them to it.
    void SetChangesShownByOwner(bool owner) { mChangesShownByOwner = owner; }

    bool GetDisplayPresetName() const { return mDisplayPresetName; }
    bool IsBoundToCurrentPreset() const { return mBoundToCurrentPreset; }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    // While disabled the text takes the "disable-color".
    void enablementChanged() override;

    // The chooser; its selection is the loader's.
    PresetPopupMenu mPopupMenu;

protected:
    bool RegisterSlotImpl(const std::string& name) override;
    // The element's own text attributes are read after Create: the current
    // preset's name goes over them.
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

private:
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override;
    void OnPresetModified(const PresetDataId& id, int32_t child, int32_t subChild) override;
    void BindToCurrentPreset();
    // What a choice does: announced, and loaded when bound.
    void TakeChoice(const PresetDataId& id, int32_t child);

    IPresetManager* mPresetManager;
    PresetSavePopup* mSavePopup = nullptr;
    bool mDisplayPresetName = true;
    bool mBoundToCurrentPreset = false;
    bool mOpensOwnMenu = true;
    bool mChangesShownByOwner = false;
    std::function<const PresetDataId*()> mPendingChoice;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mOpenPopupSignal;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mNameHoveredSignal;
};

} // namespace Brenvik::JuceBrenvikLib
