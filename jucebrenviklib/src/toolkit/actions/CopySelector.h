#pragma once

#include <cstdint>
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

class CopyIcon;
class IPresetManager;
class IPresetUndoHooks;
class IUndoSystem;

// Turns a row of CopyIcons into a two-click copy tool: the first click picks
// the source and emits "TrigCopy", each further click picks a destination
// and emits "TrigPaste" inside one undo transaction, which "PasteDone" ends.
// Whoever copies (a parameter copier, connected in the view) reads the
// selection from the bound parameters. Element "copyselector". Message
// thread only.
//
// Bound list, N icons: the selection (item = icon number), then one
// selection flag per icon, then one paste-target flag per icon.
class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public IViewControlled,
                     public Signals,
                     public Slots
{
public:
    enum Mode : int
    {
        kIdle = 0,
        kCopying = 1,
    };

    struct Settings
    {
        int32_t componentCount = 6;
        bool showOnCopy = false;
        bool resetToFirstIndex = true;
        // Its first "@" stands for the destination's number.
        std::string transactionName;
        std::string copyText;
        std::string copiedText;
        std::string pasteText;
    };

    // paramIds: 1 + 2 x componentCount ids; undoHooks may be null (the
    // paste then has no undo transaction). Throws CException.
    CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, const Settings& settings,
                 IPresetUndoHooks* undoHooks);
    ~CopySelector() override;

    // Throws CException on a fault of the element.
    static CopySelector* Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                                DeclarativeUI::SShared& shared);

    // Icon numbers count from 1, in the order the icons were added.
    void AddIcon(CopyIcon* icon);
    // The slot "PasteDone".
    void PasteDone();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void ParamChanged(uint32_t paramId) override;

    int GetMode() const { return mMode; }
    uint64_t GetSelected() const { return mSelected; }
    bool HoldsTransaction() const { return mHoldsTransaction; }
    const std::vector<bool>& GetTargets() const { return mTargets; }
    const std::vector<CopyIcon*>& GetIcons() const { return mIcons; }

private:
    void SetSelection(uint64_t number);
    void UpdateIcons();
    void WriteAt(size_t position, float value);
    CopyIcon* IconOf(uint64_t number) const;
    IUndoSystem* UndoSystem() const;

    Settings mSettings;
    IPresetUndoHooks* mUndoHooks = nullptr;
    std::vector<CopyIcon*> mIcons;
    uint64_t mSelected = 0;
    int mMode = kIdle;
    // Bit u - 1: icon u is a paste target.
    std::vector<bool> mTargets;
    bool mHoldsTransaction = false;
    boost::signals2::signal<void()> mTrigCopy;
    boost::signals2::signal<void()> mTrigPaste;
};

} // namespace Brenvik::JuceBrenvikLib
