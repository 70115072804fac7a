/*
 * Keeps a set of patch cables in step with discrete parameters: an input pin stands for one
 * parameter, and that parameter's item index says which output pin it is plugged into. mParamIds,
 * mInputs and mCables share one position per input, while mOutputs is indexed by item, so a
 * parameter's index leads straight to its output pin. Create reads the settings and menus from
 * XML, and UpdateAfterChildrenLoading must then find the pins before a drag or menu can act on
 * them. Drags, menu choices and hidden pins end in WriteIndex; UpdateCable goes the other way,
 * from parameter to drawn cable. The timer moves the cables and feeds them the mouse position
 * through the shared mPhysics.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CableManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CablePins.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A rope setting: a float as written, widened; what is no finite number
// would blow the simulation up, so it fails the build.
void ReadSetting(const XmlNode* node, const char* name, double& setting)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    // An absent attribute leaves the setting as it came in, which is how the defaults of Physics
    // survive in ReadPhysics.
    if (attribute == nullptr)
        return;
    const std::string text(ValueOf(attribute));
    float value = 0.0f;
    try
    {
        // std::stof throws invalid_argument for text such as "abc" and out_of_range for a value
        // such as 1e50; both derive from std::exception and so end in the same message.
        value = std::stof(text);
    }
    catch (const std::exception&)
    {
        BRENVIK_THROW("Cable Manager - attribute " + std::string(name) + " is not a number: " + text);
    }
    // The try block does not cover this case: std::stof accepts "nan" and "inf" without throwing.
    if (!std::isfinite(value))
        BRENVIK_THROW("Cable Manager - attribute " + std::string(name) + " is not a finite number: " + text);
    setting = static_cast<double>(value);
}

Physics ReadPhysics(const XmlNode* node)
{
    Physics physics;
    ReadSetting(node, "gravity", physics.gravity);
    ReadSetting(node, "air_damping", physics.airDamping);
    ReadSetting(node, "spring_strength", physics.springStrength);
    ReadSetting(node, "delta_time", physics.deltaTime);
    if (const XmlAttribute* active = XMLUtils::GetAttribute("finger_active", node, nullptr))
        physics.fingerActive = ParseBoolAttributeValue(ValueOf(active), "finger_active", ValueOf(node));
    ReadSetting(node, "finger_size", physics.fingerSize);
    ReadSetting(node, "finger_strength", physics.fingerStrength);
    ReadSetting(node, "mass", physics.mass);
    return physics;
}

juce::Point<int> MousePositionIn(const juce::Component& component)
{
    // A null source tells getLocalPoint that the point is in screen coordinates. The position is
    // asked of the desktop, not taken from an event, so the timer can use it between mouse events.
    const juce::Point<float> screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return component.getLocalPoint(nullptr, screen).roundToInt();
}

// The drag and click handlers share this test with opposite sense, so a press that opens the menu
// does not also start carrying a cable.
bool IsCableMenuClick(const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}

} // namespace

CableManager::CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int32_t nbInputs, int32_t nbOutputs,
                           int32_t noneIndex, int32_t carriedIndex, const Physics& physics)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, paramIds, this), mNbInputs(nbInputs), mNbOutputs(nbOutputs),
      mNoneIndex(noneIndex), mCarriedIndex(carriedIndex), mPhysics(physics),
      mCurrentCable("Current Cable", &mPhysics, 0.0, 0.0, 0.0, 0.0)
{
    // The sign is tested first because a negative count cast to size_t becomes a huge number. The
    // sizes must be equal because a position in mParamIds is also used as the position in mInputs
    // and mCables.
    if (nbInputs < 0 || nbOutputs < 0 || paramIds.size() != static_cast<size_t>(nbInputs))
        BRENVIK_THROW("Cable Manager - The number of cable inputs does not match the number of parameters");
    mParamIds = paramIds;
    for (const uint32_t id : mParamIds)
    {
        // A parameter without items has no index to plug into: the cables read GetDiscreteIndex,
        // and WriteIndex scales by the item count.
        const IParameterController* controller = FindBoundController(static_cast<int32_t>(id));
        if (controller == nullptr || controller->GetItemCount() == 0)
            BRENVIK_THROW("Cable Manager - The parameter " +
                          (controller != nullptr ? controller->GetDescriptorName() : std::to_string(id)) +
                          " (attached to " + name + ") should be discrete but isn't");
    }
    // addChildComponent leaves the drag cable invisible; it is shown when a drag starts and hidden
    // again by EndDrag.
    addChildComponent(mCurrentCable.GetStyle());
    mCurrentCable.SetHeld(true);
    RegisterMenuSlots();
}

CableManager::~CableManager()
{
    stopTimer();
    // A drag cut short by the editor closing must not leave the history
    // recording into one endless step.
    if (mUndoOpened)
        if (IUndoSystem* undo = FindUndoSystem())
            undo->EndTransaction(false);
    // Takes the manager off the listener lists of the remaining pins, so that they do not call
    // into a destroyed object.
    ForgetPins();
}

CableManager* CableManager::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // A single parameter may come in the id field instead of the list, where a negative id means
    // none. The constructor still compares the resulting count with nb-inputs.
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    const int32_t nbInputs = RequiredElementDecimal(node, "nb-inputs");
    const int32_t nbOutputs = RequiredElementDecimal(node, "nb-outputs");
    const int32_t noneIndex = RequiredElementDecimal(node, "none-index");
    const Physics physics = ReadPhysics(node);
    // The unique_ptr holds the manager until the end, so an exception from AddSubMenus destroys
    // it. After release() the caller has the only pointer and must take ownership.
    auto manager = std::make_unique<CableManager>(name, shared.mGenerator, ids, nbInputs, nbOutputs,
                                                  noneIndex, noneIndex, physics);
    // The undo system is reached through the builder's preset manager. With no hooks,
    // FindUndoSystem returns null and edits are still written, only without being grouped into an
    // undo step.
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        manager->mUndoHooks = builder->GetPresetManager();
    // Has to follow construction: the display orders are checked against mParamIds and the items
    // of the first parameter.
    manager->AddSubMenus(node, style, shared);
    return manager.release();
}

void CableManager::AddSubMenus(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    for (const bool inputs : {true, false})
    {
        const char* element = inputs ? "input-submenu" : "output-submenu";
        for (const XmlNode* child = node->first_node(element); child != nullptr;
             child = child->next_sibling(element))
            AddSubMenu(child, style, shared, inputs);
    }
}

// Turns one XML element into a menu. The display order "2_0_1" gives three entries in that order.
// In an input menu the numbers are positions in mParamIds; in an output menu they are item indexes
// of the first parameter. An element without title or display order, on itself or in its style,
// adds no menu.
void CableManager::AddSubMenu(const XmlNode* child, const XmlNode* style, DeclarativeUI::SShared& shared,
                              bool inputs)
{
    const XmlNode* childStyle = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", child, nullptr));
    // The element's own style wins; the manager's style is only the fallback.
    if (childStyle == nullptr)
        childStyle = style;
    const XmlAttribute* title = XMLUtils::GetAttribute("title", child, childStyle);
    const XmlAttribute* order = XMLUtils::GetAttribute("display-order", child, childStyle);
    if (title == nullptr || order == nullptr)
        return;
    const std::string orderText(ValueOf(order));
    const std::string prefix =
        "display-order " + orderText + " attribute on component " + getName().toStdString();
    std::vector<std::string> fields;
    SplitString(orderText, fields, "_");
    const auto itemCount = static_cast<size_t>(std::max(GetParameterControllerAt(0).GetItemCount(), 0));
    SubMenu menu;
    menu.title = std::string(ValueOf(title));
    for (const std::string& field : fields)
    {
        int index = 0;
        try
        {
            index = std::stoi(field);
        }
        catch (const std::exception&)
        {
            BRENVIK_THROW(prefix + " not well formed (idxVstX_idxVstY_...)");
        }
        menu.items.push_back({index, true});
    }
    const size_t count = menu.items.size();
    if (inputs)
    {
        if (itemCount < count)
            throw CException(prefix + " not well formed (idxVstX_idxVstY_...)", "AddInputSubMenu", __LINE__);
        // The cast to unsigned lets one comparison reject both ends of the range: -1 becomes
        // 4294967295, which is past the last parameter. The output branch below uses the same cast
        // against the item count. BuildOutputMenu later relies on these indexes to find
        // controllers.
        for (const SubMenuItem& item : menu.items)
            if (static_cast<uint32_t>(item.index) >= mParamIds.size())
                throw CException(prefix + " out of order for indexParam " + std::to_string(item.index),
                                 "AddInputSubMenu", __LINE__);
        mInputSubMenus.push_back(std::move(menu));
        return;
    }
    if (count > mParamIds.size())
        throw CException(prefix + " not well formed (idxVstX_idxVstY_...)", "AddOutputSubMenu", __LINE__);
    for (size_t position = 0; position < count; ++position)
    {
        const int32_t index = menu.items[position].index;
        if (static_cast<uint32_t>(index) >= itemCount)
            throw CException(prefix + " out of order for indexParam " + std::to_string(index),
                             "AddOutputSubMenu", __LINE__);
        if (position >= itemCount)
            throw CException(prefix + " out of order for indexDisplay " + std::to_string(position),
                             "AddOutputSubMenu", __LINE__);
    }
    mOutputSubMenus.push_back(std::move(menu));
}

void CableManager::RegisterMenuSlots()
{
    // Indexes run over the items of every sub-menu, first to last.
    const auto setItem = [](std::vector<SubMenu>& menus, int index, int enabled)
    {
        if (index < 0)
            return;
        // Walks the sub-menus and subtracts their sizes. With sub-menus of 3 and 2 items, index 4
        // passes the first (4 - 3 = 1) and lands on the second item of the second. An index past
        // the last item changes nothing.
        auto remaining = static_cast<size_t>(index);
        for (SubMenu& menu : menus)
        {
            if (remaining < menu.items.size())
            {
                menu.items[remaining].enabled = enabled != 0;
                return;
            }
            remaining -= menu.items.size();
        }
    };
    const auto setMenu = [](std::vector<SubMenu>& menus, int index, int enabled)
    {
        if (index >= 0 && static_cast<size_t>(index) < menus.size())
            menus[static_cast<size_t>(index)].enabled = enabled != 0;
    };
    // The slots are registered in the constructor, while the sub-menus are still empty. That works
    // because the lambdas keep this and look the menus up when called. A changed flag shows in the
    // next menu built, not in one already open.
    RegisterSlot("SetInputMenuItemEnabled", e_void_int_int,
                 std::function<void(int, int)>([this, setItem](int index, int enabled)
                                               { setItem(mInputSubMenus, index, enabled); }));
    RegisterSlot("SetInputSubMenuEnabled", e_void_int_int,
                 std::function<void(int, int)>([this, setMenu](int index, int enabled)
                                               { setMenu(mInputSubMenus, index, enabled); }));
    RegisterSlot("SetOutputMenuItemEnabled", e_void_int_int,
                 std::function<void(int, int)>([this, setItem](int index, int enabled)
                                               { setItem(mOutputSubMenus, index, enabled); }));
    RegisterSlot("SetOutputSubMenuEnabled", e_void_int_int,
                 std::function<void(int, int)>([this, setMenu](int index, int enabled)
                                               { setMenu(mOutputSubMenus, index, enabled); }));
}

// Null entries are pins that were deleted meanwhile and are skipped. The cables are left alone;
// only the links to the pins go.
void CableManager::ForgetPins()
{
    for (CableInput* input : mInputs)
        if (input != nullptr)
            input->RemoveListener(this);
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
            output->RemoveListener(this);
    mInputs.clear();
    mOutputs.clear();
}

void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTimerMs);
    // Drops the links of an earlier run first, so that a second call does not leave the manager
    // listening to pins it no longer holds.
    ForgetPins();
    const std::string name = getName().toStdString();
    const auto inputCount = static_cast<size_t>(mNbInputs);
    mInputs.assign(inputCount, nullptr);
    mCables.resize(inputCount);
    mOutputs.assign(static_cast<size_t>(mNbOutputs), nullptr);
    for (int32_t i = 1; i <= mNbInputs; ++i)
    {
        // Pins are numbered from 1 in their names, while the vectors count from 0.
        const std::string pinName = name + " In " + std::to_string(i);
        auto* pin = dynamic_cast<CableInput*>(GetChild(pinName, true));
        if (pin == nullptr)
            BRENVIK_THROW("Cable Manager - Cable input not found: " + pinName);
        size_t k = 0;
        // The pin's parameter decides its place, not its number. With mParamIds {40, 41}, a pin
        // "In 1" bound to 41 goes to position 1, together with its cable.
        while (k < mParamIds.size() && static_cast<int32_t>(mParamIds[k]) != pin->GetParamId())
            ++k;
        if (k == mParamIds.size())
            BRENVIK_THROW("Cable Manager - Param id for cable input: " + pinName +
                          " not found in the cable manager param list");
        mInputs[k] = pin;
        pin->AddListener(this);
        const auto x = static_cast<double>(pin->getX());
        const auto y = static_cast<double>(pin->getY());
        // Both plugs start on the same point, so the cable has no length yet. UpdateChildrenBounds
        // at the end of this method lays it out properly and decides whether it is visible.
        mCables[k] = std::make_unique<Cable>("Cable Input " + std::to_string(i), &mPhysics, x, y, x, y);
        addChildComponent(mCables[k]->GetStyle());
    }
    // The cables just added lie above the drag cable, which must be drawn over them. The false
    // argument keeps the call from taking the keyboard focus.
    mCurrentCable.GetStyle().toFront(false);

    const std::vector<std::string> items = GetParameterControllerAt(0).GetItems().mNames;
    for (int32_t j = 1; j <= mNbOutputs; ++j)
    {
        const std::string pinName = name + " Out " + std::to_string(j);
        auto* pin = dynamic_cast<CableOutput*>(GetChild(pinName, true));
        if (pin == nullptr)
            BRENVIK_THROW("Cable Manager - Cable output not found: " + pinName);
        // Files the pin under the item its target names. With items "None", "A" and "B", a pin
        // with target "B" goes to mOutputs[2] whatever its own number, and a parameter at index 2
        // finds it there. Items without a pin keep a null entry.
        const auto found = std::find(items.begin(), items.end(), pin->GetOutTarget());
        const auto item = static_cast<size_t>(found - items.begin());
        // Items past the pin table have nowhere to go: as unmatched.
        if (found == items.end() || item >= mOutputs.size())
            BRENVIK_THROW("Cable Manager - Target : " + pin->GetOutTarget() + ", for cable ouput: " +
                          pinName + " not found in the cable manager out target list");
        mOutputs[item] = pin;
        pin->AddListener(this);
    }
    SetInputBorders(false);
    SetOutputBorders(false);
    UpdateChildrenBounds();
}

void CableManager::UpdateChildrenBounds()
{
    // The base class goes first because the cables are laid between the pins' positions, which
    // have to be up to date by then.
    SmartComponent::UpdateChildrenBounds();
    if (mInputs.empty() || mInputs.front() == nullptr)
        return;
    // The first input pin's width sets the thickness of all cables, the carried one included.
    // Before the pins are loaded there is nothing to measure, hence the return above.
    const int thickness = mInputs.front()->getWidth();
    for (const auto& cable : mCables)
        if (cable != nullptr)
            cable->GetStyle().SetWidth(thickness);
    mCurrentCable.GetStyle().SetWidth(thickness);
    for (size_t k = 0; k < mInputs.size(); ++k)
        UpdateCable(k);
}

// WriteIndex does not touch the cables; a changed parameter reaches its cable here. The call may
// come before the cables exist, and then does nothing, since UpdateAfterChildrenLoading lays them
// all out anyway.
void CableManager::ParamChanged(uint32_t paramId)
{
    if (mCables.empty())
        return;
    for (size_t k = 0; k < mParamIds.size(); ++k)
        if (mParamIds[k] == paramId)
            UpdateCable(k);
}

IParameterController* CableManager::ControllerAt(size_t position) const
{
    return position < mParamIds.size() ? FindBoundController(static_cast<int32_t>(mParamIds[position]))
                                       : nullptr;
}

int32_t CableManager::CurrentIndex(size_t position)
{
    const IParameterController* controller = ControllerAt(position);
    // A missing controller reads as the none index, so callers treat that input as unplugged.
    return controller != nullptr ? controller->GetDiscreteIndex() : mNoneIndex;
}

void CableManager::WriteIndex(size_t position, int32_t index)
{
    IParameterController* controller = ControllerAt(position);
    if (controller == nullptr)
        return;
    const int32_t count = controller->GetItemCount();
    // Spreads the indexes evenly over 0 to 1: with 5 items, index 2 becomes 2 / 4 = 0.5 and index
    // 4 becomes 1. A list of one item would divide by zero and gets 0.
    const float value = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    // An index from the view (a bypass index) past the items stays in range.
    controller->SetValue(true, std::clamp(value, 0.0f, 1.0f));
}

int32_t CableManager::NoneIndexOf(const CableInput& input) const
{
    // A pin without its own none index (-1) would write a value below 0.
    return input.GetNoneIndex() >= 0 ? input.GetNoneIndex() : mNoneIndex;
}

CableOutput* CableManager::OutputAt(int32_t item) const
{
    // Null covers a negative index, one past the table, an item without a pin and a pin that was
    // deleted, so callers need only one test.
    return item >= 0 && static_cast<size_t>(item) < mOutputs.size() ? mOutputs[static_cast<size_t>(item)]
                                                                    : nullptr;
}

int32_t CableManager::InputPositionOf(const DeclarativeUI::SmartComponent* component) const
{
    // The null test matters for a null component, as when a drag ends over something that is no
    // SmartComponent. Without it, that null would equal the empty entry of a deleted pin and count
    // as a hit. OutputIndexOf needs it even more, as its table has gaps for items without pins.
    for (size_t k = 0; k < mInputs.size(); ++k)
        if (mInputs[k] != nullptr && mInputs[k] == component)
            return static_cast<int32_t>(k);
    return -1;
}

int32_t CableManager::OutputIndexOf(const DeclarativeUI::SmartComponent* component) const
{
    for (size_t j = 0; j < mOutputs.size(); ++j)
        if (mOutputs[j] != nullptr && mOutputs[j] == component)
            return static_cast<int32_t>(j);
    return -1;
}

juce::Point<int> CableManager::CentreOf(const juce::Component& pin) const
{
    // Converts through the component tree, so a pin nested in other panels still gives a point in
    // the manager's coordinates. The halves are whole pixels: a 21 pixel wide pin has its centre
    // at 10.
    return getLocalPoint(&pin, juce::Point<int>(pin.getWidth() / 2, pin.getHeight() / 2));
}

// Redraws one cable from its parameter and never writes to it. Indexes up to and including
// mNoneIndex mean unplugged and hide the cable. Otherwise the cable is laid straight and at rest
// from input to output, and the timer's steps then let it move.
void CableManager::UpdateCable(size_t position)
{
    Cable* cable = GetCable(position);
    if (cable == nullptr)
        return;
    const int32_t index = CurrentIndex(position);
    CableInput* input = mInputs[position];
    CableOutput* output = index > mNoneIndex ? OutputAt(index) : nullptr;
    // An item without a pin draws no cable, as an unplugged input.
    if (input == nullptr || output == nullptr || !input->isVisible() || !output->isVisible())
    {
        cable->GetStyle().setVisible(false);
        return;
    }
    const juce::Point<int> a = CentreOf(*input);
    const juce::Point<int> b = CentreOf(*output);
    cable->SetColours(output->GetCableColour());
    cable->Reset(a.x, a.y, b.x, b.y);
    // The path is brought up to date before the cable is shown, so that its former course does not
    // appear first.
    if (cable->NeedsPathUpdate())
        cable->UpdatePath();
    cable->GetStyle().setVisible(true);
}

void CableManager::SetInputBorders(bool on)
{
    for (CableInput* input : mInputs)
        if (input != nullptr)
        {
            input->SetBorderEnabled(on);
            input->repaint();
        }
}

void CableManager::SetOutputBorders(bool on)
{
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
        {
            output->SetBorderEnabled(on);
            output->repaint();
        }
}

IUndoSystem* CableManager::FindUndoSystem() const
{
    return mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
}

// Returns true only if this call opened the transaction, and whoever gets true must close it. When
// one is already open the result is false: the writes join it and its opener ends it.
bool CableManager::BeginUndoStep()
{
    IUndoSystem* undo = FindUndoSystem();
    if (undo == nullptr || undo->IsTransactionOpen())
        return false;
    // Undone last change first: a drag unplugs before it plugs.
    undo->BeginTransaction("", /*undoInReverse=*/true);
    return true;
}

void CableManager::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent& e)
{
    if (component == nullptr || IsCableMenuClick(e))
        return;
    // The event's position is relative to the pin where the press began; the cable needs it in the
    // manager's coordinates.
    const juce::Point<int> m = getLocalPoint(component, e.getPosition());
    if (mComponentDraggedYSignal != nullptr)
        (*mComponentDraggedYSignal)(m.y);
    Cable& carried = mCurrentCable;
    // The first drag event falls through to set up the drag according to the pin's kind. Later
    // ones only move the free end until EndDrag resets the state.
    if (mDragState != NoDrag)
    {
        carried.MoveFarPlug(m.x, m.y);
        if (carried.NeedsPathUpdate())
            carried.UpdatePath();
        return;
    }
    if (const int32_t k = InputPositionOf(component); k >= 0)
    {
        const auto position = static_cast<size_t>(k);
        // Has to be read before the input is unplugged at the end of this branch; afterwards the
        // parameter holds only the none index. The release writes this remembered index to the
        // input it is dropped on.
        mCarriedIndex = CurrentIndex(position);
        // The colours of the pin it is plugged into: the none item's for a
        // free input.
        if (const CableOutput* current = OutputAt(mCarriedIndex))
            carried.SetColours(current->GetCableColour());
        CableOutput* source = mCarriedIndex > mNoneIndex ? OutputAt(mCarriedIndex) : nullptr;
        if (source != nullptr)
        {
            // The fixed end is the output, and the end that sat in the input follows the mouse.
            // The input pins get their borders, as they are where this cable can be dropped.
            mDragState = DragFromPluggedInput;
            const juce::Point<int> from = CentreOf(*source);
            carried.Reset(from.x, from.y, m.x, m.y);
            SetInputBorders(true);
        }
        else
        {
            // Unplugged, or plugged into an item without pin: carried as
            // from a free input.
            mCarriedIndex = mNoneIndex;
            // Here the fixed end is the input itself, so the output pins are the ones marked as
            // targets.
            mDragState = DragFromFreeInput;
            const juce::Point<int> from = CentreOf(*component);
            carried.Reset(from.x, from.y, m.x, m.y);
            SetOutputBorders(true);
        }
        // Opened before the input is unplugged, so that this write and the one on release form a
        // single undo step. If a transaction was already open, mUndoOpened stays false and EndDrag
        // leaves that transaction alone.
        if (!mUndoOpened)
            mUndoOpened = BeginUndoStep();
        if (carried.NeedsPathUpdate())
            carried.UpdatePath();
        carried.GetStyle().setVisible(true);
        // The input is unplugged while its cable is carried.
        WriteIndex(position, mNoneIndex);
        return;
    }
    if (const int32_t j = OutputIndexOf(component); j >= 0)
    {
        CableOutput& source = *mOutputs[static_cast<size_t>(j)];
        // Nothing is written while a cable is pulled from an output, as its existing connections
        // stay. That is why no undo step is opened until the release finds a target.
        mDragState = DragFromOutput;
        SetInputBorders(true);
        carried.SetColours(source.GetCableColour());
        const juce::Point<int> from = CentreOf(source);
        carried.Reset(from.x, from.y, m.x, m.y);
        if (carried.NeedsPathUpdate())
            carried.UpdatePath();
        carried.GetStyle().setVisible(true);
    }
}

// component is the pin where the drag began; the pin under the mouse has to be looked up. What is
// written depends on the drag's origin, and the writes must come before EndDrag, which closes the
// undo step and clears the state.
void CableManager::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                           const juce::MouseEvent& e)
{
    startTimer(kTimerMs);
    if (mDragState != NoDrag)
    {
        // Where the button was let go, the pin itself and not a child of it.
        const juce::Point<int> at = getLocalPoint(nullptr, e.getScreenPosition());
        juce::Component* target = getComponentAt(at);
        const int32_t targetInput = InputPositionOf(dynamic_cast<DeclarativeUI::SmartComponent*>(target));
        const int32_t targetOutput = OutputIndexOf(dynamic_cast<DeclarativeUI::SmartComponent*>(target));
        // A drop from an output writes here; one step like the others.
        const bool opened = !mUndoOpened && (targetInput >= 0 || targetOutput >= 0) && BeginUndoStep();
        if (mDragState == DragFromOutput)
        {
            // The position in mOutputs is also the item index, so it can be written to the input
            // as it stands.
            const int32_t j = OutputIndexOf(component);
            if (targetInput >= 0 && j >= 0)
                WriteIndex(static_cast<size_t>(targetInput), j);
        }
        else if (mDragState == DragFromPluggedInput)
        {
            // Dropped on its old input, the cable is plugged in again; dropped on another, it
            // moves there and replaces what that input had. Anywhere else nothing is written and
            // the input stays unplugged, as the start of the drag left it.
            if (targetInput >= 0)
                WriteIndex(static_cast<size_t>(targetInput), mCarriedIndex);
        }
        else if (mDragState == DragFromFreeInput)
        {
            const int32_t k = InputPositionOf(component);
            if (k >= 0 && targetOutput >= 0)
                WriteIndex(static_cast<size_t>(k), targetOutput);
        }
        // Closes only the step opened above for this drop. One opened at the start of the drag is
        // tracked by mUndoOpened and ended by EndDrag.
        if (opened)
            if (IUndoSystem* undo = FindUndoSystem())
                undo->EndTransaction(false);
    }
    EndDrag();
}

// Runs on each release, also after a plain click, and may be called with no drag under way. It
// writes no parameter; it only closes the undo step, if the drag opened one, and puts the display
// back.
void CableManager::EndDrag()
{
    if (mUndoOpened)
    {
        if (IUndoSystem* undo = FindUndoSystem())
            undo->EndTransaction(false);
        mUndoOpened = false;
    }
    SetInputBorders(false);
    SetOutputBorders(false);
    mCurrentCable.GetStyle().setVisible(false);
    mDragState = NoDrag;
}

void CableManager::ShowingChanged(bool showing)
{
    SmartComponent::ShowingChanged(showing);
    // Hidden in the middle of a drag, no release may come.
    if (!showing && mDragState != NoDrag)
        EndDrag();
}

// Unplugs what hangs on a pin that was hidden. The manager's own visibility is tested because
// hiding the whole panel hides its pins too, and that must not wipe the connections.
void CableManager::onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* component, bool showing)
{
    if (showing || component == nullptr || !isVisible() || !isShowing() || mParamIds.empty())
        return;
    const IParameterController* current = ControllerAt(0);
    if (current == nullptr || current->IsBusy())
        return;
    if (const int32_t k = InputPositionOf(component); k >= 0)
    {
        WriteIndex(static_cast<size_t>(k), mNoneIndex);
        return;
    }
    if (const int32_t j = OutputIndexOf(component); j >= 0)
    {
        const std::vector<std::string>& items = current->GetItems().mNames;
        const auto found =
            std::find(items.begin(), items.end(), mOutputs[static_cast<size_t>(j)]->GetOutTarget());
        const auto t = static_cast<int32_t>(found - items.begin());
        // Several inputs can share one output, so the loop goes on after a match and frees them
        // all.
        for (size_t k = 0; k < mInputs.size(); ++k)
            if (CurrentIndex(k) == t)
                WriteIndex(k, mNoneIndex);
    }
}

// The entries are emptied, not erased: erasing would shift the later pins away from their
// parameters and items. The rest of the code therefore has to expect null entries.
void CableManager::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    for (CableInput*& input : mInputs)
        if (input == component)
            input = nullptr;
    for (CableOutput*& output : mOutputs)
        if (output == component)
            output = nullptr;
}

void CableManager::timerCallback()
{
    // A steady clock never runs backwards, so a change of the system time cannot upset the steps,
    // which depend on the time since the last one.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const bool buttonDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    // While a button is down the mouse position stays where it last was, so the carried cable does
    // not push the others about. The exception is fading mode during a drag, where the position
    // goes on following the mouse.
    if (!buttonDown || (!mPhysics.fingerActive && mDragState != NoDrag))
    {
        const juce::Point<int> finger = MousePositionIn(*this);
        mPhysics.fingerX = finger.x;
        mPhysics.fingerY = finger.y;
    }
    mCurrentCable.SetHeld(buttonDown);
    // The carried cable is stepped even while hidden; the plugged ones only while showing.
    mCurrentCable.Step(now);
    if (mCurrentCable.NeedsPathUpdate())
        mCurrentCable.UpdatePath();
    for (const auto& cable : mCables)
    {
        if (cable == nullptr || !cable->GetStyle().isShowing())
            continue;
        cable->Step(now);
        if (cable->NeedsPathUpdate())
            cable->UpdatePath();
    }
}

void CableManager::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                           const juce::MouseEvent& e)
{
    if (component == nullptr || !IsCableMenuClick(e))
        return;
    // The index of the pin, not the pin, goes on to the menu, as the pin may be deleted while the
    // menu is open.
    if (const int32_t j = OutputIndexOf(component); j >= 0)
        ShowMenu(BuildOutputMenu(static_cast<size_t>(j)), *component, true, static_cast<size_t>(j));
    else if (const int32_t k = InputPositionOf(component); k >= 0)
        ShowMenu(BuildInputMenu(static_cast<size_t>(k)), *component, false, static_cast<size_t>(k));
}

void CableManager::ShowMenu(juce::PopupMenu menu, DeclarativeUI::SmartComponent& target, bool output,
                            size_t index)
{
    menu.setLookAndFeel(&getLookAndFeel());
    // No modal loop: the choice arrives later, when the manager may be gone.
    const juce::Component::SafePointer<CableManager> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target),
                       [self, output, index](int chosen)
                       {
                           // JUCE reports 0 when the menu is dismissed without a choice, so no
                           // entry may use 0 as its id.
                           if (self == nullptr || chosen == 0)
                               return;
                           DeclarativeUI::GuardCallback("CableManager menu",
                                                        [&]
                                                        {
                                                            if (output)
                                                                self->ApplyOutputMenuChoice(index, chosen);
                                                            else
                                                                self->ApplyInputMenuChoice(index, chosen);
                                                        });
                       });
}

// Lists the inputs this output can be plugged into, named after their parameters. An entry's id is
// its position in mParamIds plus kFirstConnectionId, which ApplyOutputMenuChoice subtracts again.
juce::PopupMenu CableManager::BuildOutputMenu(size_t item)
{
    juce::PopupMenu menu;
    if (OutputAt(static_cast<int32_t>(item)) == nullptr || mParamIds.empty())
        return menu;
    const std::vector<std::string>& names = GetParameterControllerAt(0).GetItems().mNames;
    menu.addSectionHeader(item < names.size() ? names[item] : std::string());
    for (const SubMenu& sub : mInputSubMenus)
    {
        juce::PopupMenu entries;
        for (const SubMenuItem& entry : sub.items)
        {
            const IParameterController* controller = ControllerAt(static_cast<size_t>(entry.index));
            entries.addItem(entry.index + kFirstConnectionId,
                            controller != nullptr ? controller->GetName() : std::string(), entry.enabled,
                            false);
        }
        menu.addSubMenu(sub.title, entries, sub.enabled, nullptr, false);
    }
    bool connected = false;
    // One connected input is enough to offer the removal, so the search stops at the first.
    for (size_t k = 0; k < mParamIds.size() && !connected; ++k)
        connected = CurrentIndex(k) == static_cast<int32_t>(item);
    if (connected)
    {
        menu.addSeparator();
        menu.addItem(kRemoveItemId, "Remove Connections");
    }
    return menu;
}

void CableManager::ApplyOutputMenuChoice(size_t item, int chosen)
{
    // Checked again because the pin may have gone between building the menu and the choice.
    if (OutputAt(static_cast<int32_t>(item)) == nullptr)
        return;
    const bool opened = BeginUndoStep();
    if (chosen == kRemoveItemId)
    {
        // Frees all inputs on this output within one undo step. The other branch plugs in a single
        // input and leaves those already connected as they are.
        for (size_t k = 0; k < mParamIds.size(); ++k)
            if (CurrentIndex(k) == static_cast<int32_t>(item))
                WriteIndex(k, mNoneIndex);
    }
    else if (chosen >= kFirstConnectionId &&
             static_cast<size_t>(chosen - kFirstConnectionId) < mParamIds.size())
    {
        WriteIndex(static_cast<size_t>(chosen - kFirstConnectionId), static_cast<int32_t>(item));
    }
    // opened is true only if BeginUndoStep found an undo system, hence no null test here.
    if (opened)
        FindUndoSystem()->EndTransaction(false);
}

juce::PopupMenu CableManager::BuildInputMenu(size_t position)
{
    juce::PopupMenu menu;
    const CableInput* input = position < mInputs.size() ? mInputs[position] : nullptr;
    const IParameterController* controller = ControllerAt(position);
    if (input == nullptr || controller == nullptr)
        return menu;
    const int32_t current = CurrentIndex(position);
    const std::vector<std::string>& names = controller->GetItems().mNames;
    menu.addSectionHeader(controller->GetName());
    for (const SubMenu& sub : mOutputSubMenus)
    {
        juce::PopupMenu entries;
        bool ticked = false;
        for (const SubMenuItem& entry : sub.items)
        {
            const auto index = static_cast<size_t>(entry.index);
            // Ticks the entry the input is plugged into; its sub-menu is ticked as well, so the
            // connection can be found from the top level.
            entries.addItem(entry.index + kFirstConnectionId,
                            index < names.size() ? names[index] : std::string(), entry.enabled,
                            entry.index == current);
            ticked = ticked || entry.index == current;
        }
        menu.addSubMenu(sub.title, entries, sub.enabled, nullptr, ticked);
    }
    menu.addSeparator();
    // Compared with the pin's own none index where it has one, since that is the value the removal
    // would write. The bypass entry below tests the manager's none index instead and needs a pin
    // with a bypass index other than -1.
    if (current != NoneIndexOf(*input))
        menu.addItem(kRemoveItemId, "Remove Connection");
    if (input->GetBypassIndex() != -1 && current == mNoneIndex)
        menu.addItem(kBypassItemId, "Bypass Default Connection");
    return menu;
}

void CableManager::ApplyInputMenuChoice(size_t position, int chosen)
{
    const CableInput* input = position < mInputs.size() ? mInputs[position] : nullptr;
    if (input == nullptr)
        return;
    int32_t index = 0;
    // The two special ids are tested before the range of connections. With kFirstConnectionId + 3
    // chosen, index 3 is written. An id that fits none of the cases returns before an undo step is
    // opened, so no empty step is left behind.
    if (chosen == kBypassItemId)
        index = input->GetBypassIndex();
    else if (chosen == kRemoveItemId)
        index = NoneIndexOf(*input);
    else if (chosen >= kFirstConnectionId)
        index = chosen - kFirstConnectionId;
    else
        return;
    const bool opened = BeginUndoStep();
    WriteIndex(position, index);
    if (opened)
        FindUndoSystem()->EndTransaction(false);
}

} // namespace Brenvik::JuceBrenvikLib
