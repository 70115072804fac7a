/*
 * Shows a window of preset buttons over a row of fixed places and loads the clicked preset through
 * the linked manager. The children are collected by name first, then checked against the manager's
 * preset count and laid out; after that, scroll clicks change one shared offset and lay the
 * buttons out again. The bound parameter sets the target index a load writes to, so it has to be
 * current before a click on a preset. With undo hooks, a load outside an open transaction opens
 * one of its own.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/MsegPresetBrowser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/text/LocalPresetComboboxBrowser.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

MsegPresetBrowser::MsegPresetBrowser(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, uint32_t scrollStep,
                                     bool indexAtZero)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mScrollStep(scrollStep),
      mIndexAtZero(indexAtZero)
{
    // The signal is registered by address, so a pointer obtained through GetSignal is valid only
    // while this browser lives.
    RegisterSignal("PresetLoaded", e_void_void, &mPresetLoaded);
}

MsegPresetBrowser::~MsegPresetBrowser()
{
    // The buttons were given a plain pointer to this browser, which has to be withdrawn before it
    // dangles.
    StopListening();
    mManager = nullptr;
}

MsegPresetBrowser* MsegPresetBrowser::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids;
    // Just one parameter is bound: the first of a list, else the single id. A negative id binds
    // none, and the browser is still built with an empty list.
    if (!parameters.ids.empty())
        ids.push_back(parameters.ids.front());
    else if (parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    const WidgetAttributeReader read(node, shared);
    // Text that is no number reads as 0. The clamp below works on the signed value, before the
    // cast: "-3" becomes 1, where casting first would give a huge step.
    const int step = std::atoi(read.Text("scroll-step", "1").c_str());
    const bool indexAtZero = read.Flag("index-at-zero", false);
    // A step of none (or backwards) would never scroll.
    auto browser = std::make_unique<MsegPresetBrowser>(name, shared.mGenerator, ids,
                                                       static_cast<uint32_t>(std::max(step, 1)), indexAtZero);
    // With any other generator the hooks stay null.
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        browser->SetUndoHooks(builder->GetPresetManager());
    // The caller takes ownership here; until then the unique_ptr frees the browser should the
    // lines above throw.
    return browser.release();
}

// The null checks matter when building stops halfway: after a throw for a missing scroll button,
// the destructor still comes here with one or both pointers null.
void MsegPresetBrowser::StopListening()
{
    for (DeclarativeUI::SmartComponent* button : mPresetButtons)
        button->RemoveListener(this);
    if (mScrollLeft != nullptr)
        mScrollLeft->RemoveListener(this);
    if (mScrollRight != nullptr)
        mScrollRight->RemoveListener(this);
}

void MsegPresetBrowser::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    // Both scroll buttons are looked up before any listener is added, so a throw here leaves no
    // child calling back.
    mScrollLeft = GetChild(name + "_ScrollLeft", false);
    if (mScrollLeft == nullptr)
        BRENVIK_THROW("Mseg Preset Browser : No left scroll button defined");
    mScrollRight = GetChild(name + "_ScrollRight", false);
    if (mScrollRight == nullptr)
        BRENVIK_THROW("Mseg Preset Browser : No right scroll button defined");
    mScrollLeft->AddListener(this);
    mScrollRight->AddListener(this);
    mSlots.clear();
    // Numbering starts at 1 and ends at the first gap: Slot1, Slot2 and Slot4 give two places.
    for (int k = 1;; ++k)
    {
        DeclarativeUI::SmartComponent* slot = GetChild(name + "_Slot" + std::to_string(k), false);
        if (slot == nullptr)
            break;
        mSlots.push_back(slot);
    }
    mPresetButtons.clear();
    // A button's place in the list is the preset it loads, so "_Preset3" lands at position 2 and
    // stands for preset 2.
    for (int k = 1;; ++k)
    {
        DeclarativeUI::SmartComponent* button = GetChild(name + "_Preset" + std::to_string(k), false);
        if (button == nullptr)
            break;
        button->AddListener(this);
        mPresetButtons.push_back(button);
    }
}

void MsegPresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // The manager has to be linked by now, and UpdateAfterChildrenLoading must have filled the
    // button list compared below.
    if (mManager == nullptr)
        BRENVIK_THROW("Mseg Preset Browser : no manager linked.");
    // Equal counts are what let a click pass its list position straight on as the preset index,
    // with no range check in LoadPreset.
    if (mManager->GetPresetCount() != mPresetButtons.size())
        BRENVIK_THROW("Mseg Preset Browser : Number of buttons and presets don't match.");
    auto* popup = dynamic_cast<MessagePopup*>(
        DeclarativeUI::UIBuilderUtils::GetRequiredComponent(shared, "MessagePopup", "msegpresetbrowser", ""));
    if (popup == nullptr)
        BRENVIK_THROW("Mseg Preset Browser : Mandatory component MessagePopup has wrong type.");
    mMessagePopup = popup;
    Layout();
}

// Bounds can change before the children are collected or after one was deleted; then just the base
// class acts.
void MsegPresetBrowser::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mSlots.empty() && !mPresetButtons.empty() && mScrollLeft != nullptr && mScrollRight != nullptr)
        Layout();
}

// Button i sits on place i - mScrollOffset. With 10 presets, 4 places and offset 6, buttons 6 to 9
// take places 0 to 3 and the others are hidden. The scroll buttons are enabled to match, so a
// change of the offset has to be followed by this call.
void MsegPresetBrowser::Layout()
{
    const size_t presets = mPresetButtons.size();
    const size_t slots = mSlots.size();
    for (size_t i = 0; i < presets; ++i)
    {
        DeclarativeUI::SmartComponent* button = mPresetButtons[i];
        if (i >= mScrollOffset && i < mScrollOffset + slots)
        {
            button->setVisible(true);
            button->toFront(false);
            button->setBounds(mSlots[i - mScrollOffset]->getBounds());
        }
        else
        {
            button->setVisible(false);
            button->toBack();
        }
    }
    if (mScrollLeft != nullptr)
        mScrollLeft->setEnabled(mScrollOffset != 0);
    // Fewer presets than places: everything shows, nothing to scroll to.
    if (mScrollRight != nullptr)
        mScrollRight->setEnabled(presets > slots && mScrollOffset + slots != presets);
}

void MsegPresetBrowser::ScrollLeft()
{
    if (mScrollOffset == 0)
        return;
    // The offset is unsigned, so it is compared before subtracting: from 2 with a step of 4 it
    // goes to 0 instead of wrapping round.
    mScrollOffset = mScrollOffset < mScrollStep ? 0 : mScrollOffset - mScrollStep;
    Layout();
}

void MsegPresetBrowser::ScrollRight()
{
    const size_t presets = mPresetButtons.size();
    const size_t slots = mSlots.size();
    if (presets <= slots || mScrollOffset + slots == presets)
        return;
    // The last step is cut short so that the places stay full: 10 presets, 4 places and a step of
    // 4 give 0, 4, 6. The return above keeps presets - slots from wrapping.
    mScrollOffset = static_cast<uint32_t>(std::min<size_t>(presets - slots, mScrollOffset + mScrollStep));
    Layout();
}

void MsegPresetBrowser::ParamChanged(uint32_t)
{
    DeclarativeUI::GuardCallback(
        "MsegPresetBrowser::ParamChanged",
        [&]
        {
            // The changed id is not looked at; the first bound parameter is read whichever id is
            // reported.
            IParameterController* controller = FindControllerAt(0);
            if (controller == nullptr)
                return;
            // Discrete parameters count their items;
            // others give the value they show.
            const int32_t value = controller->IsDiscrete()
                                      ? controller->GetDiscreteIndex()
                                      : static_cast<int32_t>(std::lround(controller->GetDisplayValue()));
            // Values normally count from 1: 1 gives target 0, and 0 gives -1, which LoadPreset
            // refuses. With mIndexAtZero a value of 0 gives target 0.
            mTargetIndex = value + (mIndexAtZero ? 1 : 0) - 1;
        });
}

bool MsegPresetBrowser::LoadPreset(size_t index)
{
    if (mManager == nullptr)
        return false;
    // A parameter below its first target names no function.
    if (mTargetIndex < 0)
    {
        BRENVIK_LOG_AT("gui", kLogWarning, "[MsegPresetBrowser] No function ", mTargetIndex, " to load into");
        return false;
    }
    IUndoSystem* undo = mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
    // Inside a transaction someone else opened, the load becomes part of that step, and its owner
    // ends it.
    const bool ownStep = undo != nullptr && !undo->IsTransactionOpen();
    if (ownStep)
    {
        undo->BeginTransaction("MSEG Envelope : Preset Load", false);
        // The history may outlive the editor: a browser gone by then is
        // left alone.
        const juce::Component::SafePointer<MsegPresetBrowser> self(this);
        const auto announce = [self]
        {
            if (self != nullptr)
                self->mPresetLoaded();
            return true;
        };
        // One lambda serves both undo and redo, as either changes the values listeners see. The
        // first load is announced separately below.
        undo->AddLambdaChange(announce, announce, "MSEG Envelope : Preset Load");
    }
    const bool loaded =
        mManager->LoadPreset(static_cast<uint32_t>(index), static_cast<uint32_t>(mTargetIndex));
    if (loaded)
        mPresetLoaded();
    else
        ShowLoadError();
    // A failed load comes through here as well, so the transaction begun above is closed whether
    // or not the preset loaded.
    if (ownStep)
        undo->EndTransaction(false);
    return loaded;
}

void MsegPresetBrowser::ShowLoadError()
{
    // The popup is null before InitAfterAllGUILoaded and after its deletion; the failure then
    // shows just in LoadPreset's result. The manager needs no check, since LoadPreset has made it.
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(IMessagePopup::kTypeError);
    mMessagePopup->SetMessage(LocalPresetComboboxBrowser::ErrorMessage(mManager->GetLastError()));
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

void MsegPresetBrowser::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback(
        "MsegPresetBrowser::onSmartComponentClicked",
        [&]
        {
            if (component == nullptr)
                return;
            // Components are matched by address, and one that is in neither place is ignored. The
            // distance from the start of the list is the preset index.
            if (component == mScrollLeft)
                ScrollLeft();
            else if (component == mScrollRight)
                ScrollRight();
            else if (const auto found = std::find(mPresetButtons.begin(), mPresetButtons.end(), component);
                     found != mPresetButtons.end())
                LoadPreset(static_cast<size_t>(found - mPresetButtons.begin()));
        });
}

void MsegPresetBrowser::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // A child going away stops the layout. The others are no longer listened
    // to, so that none calls back once the lists are gone.
    for (DeclarativeUI::SmartComponent* other : mPresetButtons)
        if (other != component)
            other->RemoveListener(this);
    for (DeclarativeUI::SmartComponent* other : {mScrollLeft, mScrollRight})
        if (other != nullptr && other != component)
            other->RemoveListener(this);
    // With the list empty and the pointers null, UpdateChildrenBounds no longer lays out and the
    // destructor finds no button to leave.
    mPresetButtons.clear();
    mScrollLeft = nullptr;
    mScrollRight = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
