#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/Cable.h"

namespace juce
{
class PopupMenu;
}

namespace Brenvik::JuceBrenvikLib
{

class CableInput;
class CableOutput;
class IPresetUndoHooks;
class IUndoSystem;

// A patching panel: cable input and output pins placed anywhere inside it,
// and hanging cables between the connected ones. The patch lives only in the
// inputs' discrete parameters (item index = the output feeding the input;
// at or below noneIndex = unplugged): the manager draws what they say and
// writes them when the user drags a cable or picks from a pin's menu, each
// change one undo step. Element "cablemanager". Message thread only.
class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public IViewControlled,
                     public juce::Timer
{
public:
    enum DragState
    {
        NoDrag = 0,
        DragFromFreeInput = 1,
        DragFromPluggedInput = 2,
        DragFromOutput = 3,
    };

    struct SubMenuItem
    {
        // An input position in an input sub-menu, an item index in an
        // output sub-menu.
        int32_t index = 0;
        bool enabled = true;
    };
    struct SubMenu
    {
        std::string title;
        std::vector<SubMenuItem> items;
        bool enabled = true;
    };

    static constexpr int kTimerMs = 25;
    // Menu ids: connections are offset so that they never meet the commands.
    static constexpr int kBypassItemId = 1;
    static constexpr int kRemoveItemId = 2;
    static constexpr int kFirstConnectionId = 10;

    // Throws CException when paramIds does not hold nbInputs discrete
    // parameters.
    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, int32_t nbInputs, int32_t nbOutputs,
                 int32_t noneIndex, int32_t carriedIndex, const Physics& physics);
    ~CableManager() override;

    // Reads the counts, the rope settings and the sub-menus. Throws
    // CException for a missing count, a setting that is no finite number
    // or a sub-menu out of range.
    static CableManager* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Finds the pins "<name> In <i>" and "<name> Out <j>"; throws
    // CException for a missing or unmatched pin.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;
    // Lays the input's cable between its pins, or hides it.
    void UpdateCable(size_t position);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* component, bool showing) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;
    void ShowingChanged(bool showing) override;

    // The menus of an output (by item index) and of an input (by position),
    // and what their choices do; an index the manager has no pin for gives
    // an empty menu and does nothing.
    juce::PopupMenu BuildOutputMenu(size_t item);
    void ApplyOutputMenuChoice(size_t item, int chosen);
    juce::PopupMenu BuildInputMenu(size_t position);
    void ApplyInputMenuChoice(size_t position, int chosen);

    // Where undo steps go; none means edits without undo.
    void SetUndoHooks(IPresetUndoHooks* hooks) { mUndoHooks = hooks; }
    DragState GetDragState() const { return mDragState; }
    Cable* GetCable(size_t position) const
    {
        return position < mCables.size() ? mCables[position].get() : nullptr;
    }
    Cable& GetCurrentCable() { return mCurrentCable; }
    const Physics& GetPhysics() const { return mPhysics; }
    const std::vector<SubMenu>& GetInputSubMenus() const { return mInputSubMenus; }
    const std::vector<SubMenu>& GetOutputSubMenus() const { return mOutputSubMenus; }

private:
    void AddSubMenus(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    void AddSubMenu(const XmlNode* child, const XmlNode* style, DeclarativeUI::SShared& shared, bool inputs);
    void RegisterMenuSlots();

    // The item index an input's parameter holds.
    int32_t CurrentIndex(size_t position);
    // Writes item index of the input's parameter, notifying.
    void WriteIndex(size_t position, int32_t index);
    IParameterController* ControllerAt(size_t position) const;
    IUndoSystem* FindUndoSystem() const;
    // Opens an undo step when none is being recorded; true when it did.
    bool BeginUndoStep();
    // The index "Remove Connection" writes: the pin's, else the manager's.
    int32_t NoneIndexOf(const CableInput& input) const;
    // The output of an item index, null for an index without pin.
    CableOutput* OutputAt(int32_t item) const;
    int32_t InputPositionOf(const DeclarativeUI::SmartComponent* component) const;
    int32_t OutputIndexOf(const DeclarativeUI::SmartComponent* component) const;
    juce::Point<int> CentreOf(const juce::Component& pin) const;
    void SetInputBorders(bool on);
    void SetOutputBorders(bool on);
    void ShowMenu(juce::PopupMenu menu, DeclarativeUI::SmartComponent& target, bool output, size_t index);
    void ForgetPins();
    // Closes the drag's undo step, puts the borders off and drops the
    // carried cable.
    void EndDrag();

    std::vector<uint32_t> mParamIds;
    int32_t mNbInputs = 0;
    int32_t mNbOutputs = 0;
    int32_t mNoneIndex = 0;
    int32_t mCarriedIndex = 0;
    Physics mPhysics;
    std::vector<std::unique_ptr<Cable>> mCables;
    Cable mCurrentCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    DragState mDragState = NoDrag;
    bool mUndoOpened = false;
    std::vector<SubMenu> mInputSubMenus;
    std::vector<SubMenu> mOutputSubMenus;
    IPresetUndoHooks* mUndoHooks = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
