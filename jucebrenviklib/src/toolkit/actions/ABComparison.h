#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class IPresetManager;
class IPresetUndoHooks;
class IUndoSystem;

// Two complete sounds to compare: A is the live state, B a stored
// alternative. Switching exchanges them, duplicating copies A into B; both
// are one undo step each. The last bound parameter tells which of the two
// is on show and is never compared. Element "abcomparison". Message thread
// only.
class ABComparison : public IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public Signals,
                     public Slots
{
public:
    // The most bytes of one data parameter that are compared; more is cut
    // and logged.
    static constexpr size_t kDataBlockSize = 5120;
    using Data = std::vector<uint8_t>;

    // The last of paramIds is the A/B view parameter. undoHooks may be
    // null: nothing is then undoable.
    ABComparison(const std::string& name, IPresetUndoHooks* undoHooks,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~ABComparison() override;

    // Throws CException on a fault of the element.
    static ABComparison* Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                                DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;
    void ParamChanged(uint32_t paramId) override;

    void SwitchStates();
    void DuplicateCurrentState();

    const std::map<uint32_t, float>& GetAValues() const { return mAValues; }
    const std::map<uint32_t, float>& GetBValues() const { return mBValues; }
    const std::map<uint32_t, Data>& GetBData() const { return mBData; }
    uint32_t GetViewParamId() const { return mViewParamId; }

private:
    IUndoSystem* UndoSystem() const;
    IParameterController* ControllerOf(uint32_t paramId);
    // The parameter's bytes, at most kDataBlockSize of them.
    Data ReadData(IParameterController& controller) const;
    void FlipView();

    IPresetUndoHooks* mUndoHooks = nullptr;
    uint32_t mViewParamId = 0;
    std::map<uint32_t, size_t> mEntryOfId;
    std::map<uint32_t, float> mAValues;
    std::map<uint32_t, float> mBValues;
    std::map<uint32_t, Data> mAData;
    std::map<uint32_t, Data> mASavedData;
    std::map<uint32_t, Data> mBData;
    bool mSwitching = false;
    boost::signals2::signal<void(int)> mStartSwitchingStatesSignal;
    // Undo steps outlive the editor: they hold this weakly and do nothing
    // once the comparison is gone.
    std::shared_ptr<ABComparison*> mSelf;
};

} // namespace Brenvik::JuceBrenvikLib
