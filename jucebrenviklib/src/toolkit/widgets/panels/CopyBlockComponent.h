#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetUndoHooks;

// A button that copies the block it stands for (one of n like sections of
// settings) onto another (element "copyblockcomp"): a click opens a menu of
// the other blocks, and choosing one emits "PerformCopyPaste" (source,
// target, both from 0) then "CopyItemClickedVoid", inside one undo step
// named after the copy. What is copied is whatever the view connects to the
// signal. Bound to a data parameter, the menu's positions go through the
// block order it holds (a block number per byte). Message thread only.
class CopyBlockComponent : public Button, public IViewControlled
{
public:
    // First menu item id.
    static constexpr int32_t kFirstItemId = 1;

    // paramId kNoParamId leaves the button unbound. Throws CException for
    // index names that are not one per block, or a parameter that is no
    // data parameter of at most n bytes.
    CopyBlockComponent(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId, std::string blockName, int32_t index, int32_t blockCount,
                       bool useLetters, IPresetUndoHooks* undoHooks, std::vector<std::string> indexNames);
    ~CopyBlockComponent() override;

    static CopyBlockComponent* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    // The label of block b (from 1) in menus and undo names.
    std::string BlockLabel(int32_t block) const;
    // The other blocks, ids first + b - 1.
    void FillCopyMenu(juce::PopupMenu& menu, int32_t firstId, const std::string& prefix) const;
    // Copies onto the block of the chosen id; nothing for an id outside the
    // blocks (a dismissed menu gives 0).
    void PerformCopy(int32_t chosenId, int32_t firstId);
    void SetIndex(int32_t index) { mIndex = index; }
    void SetMenuItemNames(const std::string& names);
    void SetUndoHooks(IPresetUndoHooks* hooks) { mUndoHooks = hooks; }

    int32_t GetIndex() const { return mIndex; }
    const std::vector<uint8_t>& GetBlockOrder() const { return mBlockOrder; }
    bool IsMenuShowing() const { return mMenuShowing; }

    void mouseDown(const juce::MouseEvent& e) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t paramId) override;

private:
    bool IsBound() const { return HasController(); }

    std::string mBlockName;
    std::vector<std::string> mMenuItemNames;
    int32_t mIndex = 1;
    int32_t mBlockCount = 0;
    std::vector<uint8_t> mBlockOrder;
    boost::signals2::signal<void(int, int)> mCopySignal;
    boost::signals2::signal<void()> mCopiedSignal;
    bool mUseLetters = false;
    std::vector<std::string> mIndexNames;
    IPresetUndoHooks* mUndoHooks = nullptr;
    bool mMenuShowing = false;
};

} // namespace Brenvik::JuceBrenvikLib
