/*
 * Implements a button whose menu copies one block of settings onto another. Create reads the XML
 * and builds the button, mouseDown shows a menu of the other blocks, and the choice comes back
 * later to PerformCopy, which emits the copy signal with zero-based source and target inside an
 * undo step. Blocks are numbered from 1 in labels and in mIndex. When a data parameter is bound,
 * its bytes give an order of blocks, kept in mBlockOrder, that PerformCopy uses to turn a menu
 * position into the target.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyBlockComponent.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The marker for no parameter becomes an empty list, so the base class is not handed the marker as
// if it were a real id.
std::vector<uint32_t> CopyBlockIds(uint32_t paramId)
{
    return paramId == IViewControlled::kNoParamId ? std::vector<uint32_t>{} : std::vector<uint32_t>{paramId};
}

} // namespace

// Checks its arguments before registering anything and throws when they disagree. Without a
// controller the parameter checks are skipped, so an unbound button is valid. The undo hooks are
// kept as a plain pointer and may be null.
CopyBlockComponent::CopyBlockComponent(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       uint32_t paramId, std::string blockName, int32_t index,
                                       int32_t blockCount, bool useLetters, IPresetUndoHooks* undoHooks,
                                       std::vector<std::string> indexNames)
    : Button(name, false), IViewControlled(generator, CopyBlockIds(paramId), this),
      mBlockName(std::move(blockName)), mIndex(index), mBlockCount(blockCount), mUseLetters(useLetters),
      mIndexNames(std::move(indexNames)), mUndoHooks(undoHooks)
{
    // An empty list means no names were given. A negative count is taken as 0 before the cast,
    // which would otherwise turn it into a huge unsigned number.
    if (!mIndexNames.empty() && mIndexNames.size() != static_cast<size_t>(std::max(mBlockCount, 0)))
        BRENVIK_THROW("CopyBlockComponent: index names must contain as many indexes as the number of blocks");
    if (const IParameterController* controller = FindControllerAt(0))
    {
        if (!controller->IsDataParam())
            BRENVIK_THROW("CopyBlockComponent: parameter should be a data.");
        // Each byte of the data stands for one block, so 4 blocks accept up to 4 bytes and a fifth
        // throws.
        if (controller->GetDataSize() > static_cast<uint64_t>(std::max(mBlockCount, 0)))
            BRENVIK_THROW("CopyBlockComponent: parameter data size > number of slot. Should be " +
                          std::to_string(mBlockCount) + " bytes.");
    }
    RegisterSlot("SetIndex", e_void_int, std::function<void(int)>([this](int i) { SetIndex(i); }));
    // Signals are registered by address, so these members have to stay where they are for as long
    // as the button is registered.
    RegisterSignal("PerformCopyPaste", e_void_int_int, &mCopySignal);
    RegisterSignal("CopyItemClickedVoid", e_void_void, &mCopiedSignal);
}

CopyBlockComponent::~CopyBlockComponent()
{
    mCopySignal.disconnect_all_slots();
    mCopiedSignal.disconnect_all_slots();
}

// Returns a button the caller owns. The unique_ptr holds it until the end because binding and the
// name check come after construction, and a throw there must not leak it.
CopyBlockComponent* CopyBlockComponent::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    const int32_t index = read.RequiredInteger("index", kMaxInt);
    const int32_t blockCount = read.RequiredInteger("nb-blocks", kMaxInt);
    const XmlAttribute* blockName = read.Find("block-name");
    XMLUtils::RequireAttribute(blockName, __FILE__, __LINE__, "block-name");
    const bool useLetters = read.Flag("use-letters", false);
    std::vector<std::string> indexNames;
    if (const XmlAttribute* names = XMLUtils::GetAttribute("index-names", node, nullptr))
        SplitString(ValueOf(names), indexNames, ",");
    // Stays null when the generator is not a UIBuilder; copies then run without an undo step.
    IPresetManager* presetManager = nullptr;
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        presetManager = builder->GetPresetManager();
    // A single id wins, then the first of a list, then the marker for none. With id -1 and ids 12
    // and 13, the button binds to 12.
    const uint32_t paramId = parameters.id >= 0       ? static_cast<uint32_t>(parameters.id)
                             : parameters.ids.empty() ? IViewControlled::kNoParamId
                                                      : parameters.ids.front();
    auto button = std::make_unique<CopyBlockComponent>(name, shared.mGenerator, paramId,
                                                       read.Text("block-name", ""), index, blockCount,
                                                       useLetters, presetManager, std::move(indexNames));
    if (paramId != IViewControlled::kNoParamId)
        button->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    button->mMenuItemNames =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "menu-item-names", node, read.Style(), ";");
    // Names given in XML must match the block count exactly. Names set later through the slot are
    // not checked, which is why FillCopyMenu copes with a short list.
    if (!button->mMenuItemNames.empty() && button->mMenuItemNames.size() != static_cast<size_t>(blockCount))
        throw CException("The number of item names (" + std::to_string(button->mMenuItemNames.size()) +
                             ") must be the same than the number of block (" + std::to_string(blockCount) +
                             ")",
                         "Create", __LINE__);
    button->SetToggleAttributes(Button::GetToggleAttribute(node, shared));
    return button.release();
}

// Turns a block number counted from 1 into its label; index names take priority over letters, and
// letters over digits. With letters, 3 gives "C" and 27 gives "0"; with index names, a number
// outside the list is shown as digits.
std::string CopyBlockComponent::BlockLabel(int32_t block) const
{
    if (!mIndexNames.empty())
        return block >= 1 && static_cast<size_t>(block) <= mIndexNames.size()
                   ? mIndexNames[static_cast<size_t>(block - 1)]
                   : std::to_string(block);
    if (mUseLetters)
        return block >= 1 && block <= 26 ? std::string(1, static_cast<char>('A' + block - 1))
                                         : std::string("0");
    return std::to_string(block);
}

// An item's id depends on its block and not on its place in the menu. With firstId 1, four blocks
// and mIndex 2, the ids are 1, 3 and 4; the gap lets PerformCopy get the block back by
// subtraction.
void CopyBlockComponent::FillCopyMenu(juce::PopupMenu& menu, int32_t firstId, const std::string& prefix) const
{
    for (int32_t b = 1; b <= mBlockCount; ++b)
    {
        if (b == mIndex)
            continue;
        // Fewer names than blocks (from the slot) fall back to the made-up text.
        const auto named = static_cast<size_t>(b - 1) < mMenuItemNames.size();
        const std::string text =
            named ? mMenuItemNames[static_cast<size_t>(b - 1)] : prefix + mBlockName + " " + BlockLabel(b);
        menu.addItem(firstId + b - 1, text, true, false);
    }
}

// Takes the id the menu returned and the firstId the menu was filled with; the two calls must use
// the same firstId.
void CopyBlockComponent::PerformCopy(int32_t chosenId, int32_t firstId)
{
    // A dismissed menu returns 0, which is below firstId and ends here, before any undo step is
    // opened.
    if (chosenId < firstId || chosenId >= firstId + mBlockCount)
        return;
    const int32_t t = chosenId - firstId;
    const int32_t s = mIndex - 1;
    const std::string undoName =
        "Copy " + mBlockName + " " + BlockLabel(mIndex) + " into " + mBlockName + " " + BlockLabel(t + 1);
    IUndoSystem* undo = mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
    // If a transaction is already open, the copy joins it and leaves closing it to whoever opened
    // it.
    const bool opened = undo != nullptr && !undo->IsTransactionOpen();
    if (opened)
        undo->BeginTransaction(undoName, false);
    int32_t target = t;
    if (IsBound())
    {
        std::vector<int32_t> remaining;
        // Lists the blocks in their current order without the source, since the menu does not
        // offer the source either.
        for (const uint8_t block : mBlockOrder)
            if (static_cast<int32_t>(block) != s && block < mBlockCount)
                remaining.push_back(block);
        // Targets after the source move up one place because the source is missing from the list.
        // With firstId 1, mIndex 2 and order 0, 1, 2, 3, choice 4 gives position 2 in 0, 2, 3, so
        // block 3. With order 0, 1, 3, 2 the same choice gives block 2.
        const int32_t pos =
            mIndex > 0 && mIndex <= mBlockCount && mIndex < chosenId ? chosenId - 2 : chosenId - 1;
        target = pos >= 0 && static_cast<size_t>(pos) < remaining.size() && pos < mBlockCount - 1
                     ? remaining[static_cast<size_t>(pos)]
                     : pos;
    }
    // Handlers run inside the try so that a standard exception from one is logged and the
    // transaction opened above is still ended. The second signal is sent only if the first returns
    // normally.
    try
    {
        mCopySignal(s, target);
        mCopiedSignal();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "CopyBlockComponent: copy failed: ", error.what());
    }
    if (opened)
        undo->EndTransaction(true);
}

// Replaces all the names at once. Surplus names are ignored by the menu, and missing ones fall
// back to the made-up text.
void CopyBlockComponent::SetMenuItemNames(const std::string& names)
{
    mMenuItemNames.clear();
    mMenuItemNames.reserve(static_cast<size_t>(std::max(mBlockCount, 0)));
    SplitString(names, mMenuItemNames, ";");
}

// Opens the menu on the press, without waiting for the release. The base class sees the event
// first, even when the button is disabled and the menu stays shut.
void CopyBlockComponent::mouseDown(const juce::MouseEvent& e)
{
    Button::mouseDown(e);
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    juce::PopupMenu menu;
    FillCopyMenu(menu, kFirstItemId, "Copy to ");
    menu.setLookAndFeel(&getLookAndFeel());
    // Set before the menu is shown and cleared in the callback, which also runs when the menu is
    // dismissed without a choice.
    mMenuShowing = true;
    // No modal loop: the choice arrives later, when the button may be gone.
    const juce::Component::SafePointer<CopyBlockComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self](int chosen)
                       {
                           if (self == nullptr)
                               return;
                           // Cleared before the copy, so signal handlers already see the menu as
                           // closed.
                           self->mMenuShowing = false;
                           self->PerformCopy(chosen, kFirstItemId);
                       });
}

// Registers this slot when it is first asked for by name; other names go on to Button. SetIndex
// needs no branch here because the constructor registers it.
bool CopyBlockComponent::RegisterSlotImpl(const std::string& name)
{
    if (name != "SetMenuItemNames")
        return Button::RegisterSlotImpl(name);
    RegisterSlot("SetMenuItemNames", e_void_string,
                 std::function<void(const std::string&)>([this](const std::string& names)
                                                         { SetMenuItemNames(names); }));
    return true;
}

// Starts a bound button with the blocks in natural order, so until the parameter sends its data a
// choice leads to the block of the same number. An unbound button leaves the order empty, as
// PerformCopy does not read it then.
void CopyBlockComponent::UpdateAfterChildrenLoading()
{
    if (IsBound())
    {
        mBlockOrder.resize(static_cast<size_t>(std::max(mBlockCount, 0)));
        for (size_t k = 0; k < mBlockOrder.size(); ++k)
            mBlockOrder[k] = static_cast<uint8_t>(k);
    }
    Button::UpdateAfterChildrenLoading();
}

// Takes over the block order from the parameter's bytes. The id is ignored because the button
// binds at most one parameter; without a controller the old order stays.
void CopyBlockComponent::ParamChanged(uint32_t)
{
    const IParameterController* controller = FindControllerAt(0);
    if (controller == nullptr)
        return;
    const auto [bytes, size] = controller->GetData();
    // Keeps no more bytes than there are blocks: 6 bytes with 4 blocks keep the first 4. The
    // smaller value is picked in 64 bits, before the cast to size_t.
    const auto kept =
        static_cast<size_t>(std::min<uint64_t>(size, static_cast<uint64_t>(std::max(mBlockCount, 0))));
    // Null data gives an empty range and so clears the order, without adding an offset to a null
    // pointer.
    mBlockOrder.assign(bytes, bytes == nullptr ? bytes : bytes + kept);
}

} // namespace Brenvik::JuceBrenvikLib
