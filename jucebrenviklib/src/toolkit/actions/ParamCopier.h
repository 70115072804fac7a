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

class IPresetManager;
class IPresetUndoHooks;
class IUndoSystem;

// The name of an undo step about one numbered item: pattern with its first
// "@" replaced by number, or fallback when pattern is empty.
std::string NumberedTransactionName(const std::string& pattern, const std::string& fallback, int64_t number);

// Copy and paste between repeated blocks of parameters. Each of the S blocks
// has a selector parameter (selected at exactly 1.0); a target parameter
// names the block to paste into. Copies fill the copier's own clipboard
// (normalised values, or the bytes of data parameters); pastes only read it.
// Element "param_copier". Message thread only.
//
// Bound list: S selectors, then block k's element j at S + k * B + j, then
// the target parameter.
class ParamCopier : public IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public Signals,
                    public Slots
{
public:
    struct Settings
    {
        int32_t selectorCount = 0;
        int32_t blockSize = 0;
        bool isData = false;
        // "Copy" and "CopyAtIndex" copy defaults of resettable parameters.
        bool asResetDefault = false;
        bool pasteInSelected = false;
        // The target's item i names block i; otherwise item 0 is no block.
        bool notEmpty = false;
        std::string transactionName;
    };

    // The largest data entry the clipboard holds, in bytes.
    static constexpr uint64_t kMaxDataSize = 1280;
    // The most parameters S * B one copier may cover.
    static constexpr int64_t kMaxEntries = 4096;

    // paramIds: the full list as laid out above. undoHooks may be null
    // (pastes then record no undo step of their own).
    ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds, const Settings& settings, IPresetUndoHooks* undoHooks);
    ~ParamCopier() override;

    // Throws CException on a fault of the element.
    static ParamCopier* Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                               DeclarativeUI::SShared& shared);

    // The slots. Every copy empties the clipboard first.
    void Copy(bool asReset);
    void CopyAtIndex(int32_t block, bool asReset);
    // Into the block the target parameter names; nothing without a whole
    // block on the clipboard.
    void Paste();
    // Paste wrapped in one named undo step: PasteFirst opens it, PasteLast
    // closes it, also when nothing was pasted.
    void PasteFirst();
    void PasteLast();
    void PasteAtIndex(int32_t block);

    // The block the target parameter names (-1 for the empty choice).
    int32_t GetTargetBlock();
    int32_t GetSelectorCount() const { return mSettings.selectorCount; }
    int32_t GetBlockSize() const { return mSettings.blockSize; }
    // Whole blocks on the clipboard.
    int32_t GetClipboardBlockCount() const;
    const std::vector<float>& GetClipboardValues() const { return mValues; }
    const std::vector<std::vector<uint8_t>>& GetClipboardData() const { return mData; }

    void ParamChanged(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    // Appends block to the clipboard and emits "CopySignal"; a block that
    // cannot be copied whole leaves the clipboard as it was.
    bool CopyBlock(int32_t block, bool asReset);
    void PasteBlock(int32_t first);
    void WriteBlock(int32_t block, int32_t source);
    void ClearClipboard();
    bool IsSelected(int32_t block, bool exactlyOne);
    IUndoSystem* UndoSystem() const;

    Settings mSettings;
    IPresetUndoHooks* mUndoHooks = nullptr;
    // Only the clipboard of the block kind is used.
    std::vector<float> mValues;
    std::vector<std::vector<uint8_t>> mData;
    boost::signals2::signal<void(int)> mCopySignal;
    boost::signals2::signal<void(int)> mPasteSignal;
    boost::signals2::signal<void()> mCopySignalVoid;
    boost::signals2::signal<void()> mPasteSignalVoid;
};

} // namespace Brenvik::JuceBrenvikLib
