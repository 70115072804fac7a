#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IModulationEditor.h"

namespace Brenvik::JuceBrenvikLib
{

class ModulationDragDest;
class SidechainDropZone;
class SoftKnob;
class WithModulationDisplay;

// The settings of a source editor's element.
class SourceEditorAttributes
{
public:
    // nbSrc is the editor's "nb-src". Throws CException on a colour or
    // tooltip list that does not have one entry per source, a bipolar
    // source out of range, or a value above its limit.
    SourceEditorAttributes(const XmlNode* node, DeclarativeUI::SShared& shared, uint32_t nbSrc);

protected:
    int32_t mKnobSize = 60;
    int32_t mSidechainKnobSize = 30;
    int32_t mSpaceBetweenKnobs = 0;
    uint8_t mMaxKnobPerRow = 4;
    float mBackgroundBorderThickness = 0.0f;
    float mBackgroundCornerRadius = 0.0f;
    int32_t mBgMargin = 15;
    int32_t mMargin = 10;
    // Room under each row of knobs for their sources' names and amounts.
    int32_t mCaptionHeight = 0;
    std::vector<juce::Colour> mSrcColors;
    std::vector<std::string> mSrcTooltips;
    std::vector<uint8_t> mSrcDisplayed;
    std::vector<bool> mSrcBipolar;
    juce::Colour mSidechainZoneBgColor{0xFF2B2B2Bu};
};

// The pop-up next to a destination that shows, as a grid of knobs, every
// source reaching it: an amount knob per routing in the source's colour and
// an optional sidechain knob under it, and under each knob, when the view
// gives them, the source's name and the amount's value. Outside a drag the
// pointer passes through all but the knobs, to what the pop-up covers.
// During a drag onto the destination
// the dragged source is routed at once and drop zones offer the routings
// without a sidechain. The concrete editors say where routings live.
// Message thread only.
class SourceEditorBase : public IModulationEditor,
                         public SourceEditorAttributes,
                         public DeclarativeUI::ISmartComponentListener,
                         public juce::DragAndDropTarget
{
public:
    struct Sidechain
    {
        uint8_t src = 0;
        int32_t amountParamId = -1;
    };
    struct ModulationInfo
    {
        uint8_t src = 0;
        int32_t amountParamId = -1;
        std::optional<int32_t> activatedParamId;
        std::optional<Sidechain> sidechain;
        std::optional<int32_t> extraParamId;
    };
    struct KnobRecord
    {
        int32_t amountParamId = -1;
        std::optional<int32_t> activatedParamId;
        uint8_t sidechainSrc = 0;
        int32_t sidechainAmountParamId = -1;
        bool hasSidechain = false;
        uint8_t src = 0;
        juce::Colour srcColour;
        juce::Colour sidechainColour;
        std::optional<int32_t> extraParamId;
    };

    enum SourceEditorTimer : int
    {
        kEnterTimer = 2,
        kLeaveTimer = 3,
        kKnobHoverTimer = 4,
    };
    static constexpr int kHoverDelayMs = 100;
    static constexpr juce::uint32 kNoSidechainColour = 0xFF0000FFu;
    static constexpr juce::uint8 kDimmedAlpha = 0x33;

    SourceEditorBase(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    ~SourceEditorBase() override;

    void setVisible(bool shouldBeVisible) override;
    void UpdateAfterChildrenLoading() override;
    void CloseComponent() override;
    void timerCallback(int timerId) override;
    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;
    void UpdateEditor() override;

    virtual std::vector<ModulationInfo> GetModulationsForDest(uint32_t dest) = 0;
    virtual bool IsAmountActivated(uint8_t /*src*/, uint32_t /*dest*/) { return true; }
    virtual bool IsSrcFree(uint8_t src) const;
    virtual std::string GetSrcTooltip(uint8_t src, uint32_t dest, int32_t amountParamId) const;
    virtual bool IsSidechainActivated(uint8_t /*src*/, uint32_t /*dest*/) { return true; }
    virtual std::optional<int32_t> AssignSrc(uint8_t src, uint32_t dest) = 0;
    virtual std::optional<int32_t> AssignSidechain(uint8_t src, uint32_t dest, uint8_t sidechainSrc,
                                                   std::optional<int32_t> extraParamId) = 0;
    virtual void RemoveModulation(int32_t amountParamId) = 0;
    virtual void RemoveSidechain(int32_t paramId) = 0;
    virtual void CleanUpSidechain(uint8_t src, uint32_t dest, std::optional<int32_t> extraParamId) = 0;
    virtual void ShowOnOwner(const KnobRecord& record);
    virtual void ResetOwnerDisplay();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void HideDropZones();
    void RebuildKnobRecords();
    void UpdateDropTargets(uint32_t dest, uint8_t src, int32_t paramId);
    void UpdateDropTargetList(const std::vector<WithModulationDisplay*>& displays, int32_t amountParamId,
                              std::optional<int32_t> activatedParamId, juce::Colour colour, bool bipolar);

    // ---- The drop targets' registry (weak: a target leaves on destruction) ----
    void RegisterDropTarget(uint32_t dest, ModulationDragDest& target);
    void UnregisterDropTarget(ModulationDragDest& target);
    std::vector<ModulationDragDest*> GetDropTargets(uint32_t dest) const;

    // ---- The drag state, set by drop targets and drop zones ----
    bool IsDragInProgress() const { return mDragInProgress; }
    void SetDragInProgress(bool on) { mDragInProgress = on; }
    bool IsDragOverEditor() const { return mDragOverEditor; }
    void SetDragOverEditor(bool on) { mDragOverEditor = on; }
    uint8_t GetDraggedSrc() const { return mDraggedSrc; }
    void SetDraggedSrc(uint8_t src) { mDraggedSrc = src; }
    const std::optional<int32_t>& GetPendingAssignment() const { return mPendingAssignment; }
    void SetPendingAssignment(std::optional<int32_t> id) { mPendingAssignment = id; }
    const std::optional<int32_t>& GetPendingSidechain() const { return mPendingSidechain; }
    void SetPendingSidechain(std::optional<int32_t> id) { mPendingSidechain = id; }
    bool IsSuspended() const { return mSuspended; }
    // Whether the drop zones, amount knobs and sidechain knobs pair up.
    bool ListsConsistent() const;

    const std::vector<KnobRecord>& GetKnobRecords() const { return mKnobRecords; }
    const std::vector<SoftKnob*>& GetAmountKnobs() const { return mAmountKnobs; }
    const std::vector<SoftKnob*>& GetSidechainKnobs() const { return mSidechainKnobs; }
    const std::vector<SidechainDropZone*>& GetDropZones() const { return mDropZones; }
    DeclarativeUI::SmartComponent* GetBackground() const { return mBackground; }
    const std::vector<juce::Colour>& GetSrcColors() const { return mSrcColors; }
    bool IsSrcBipolar(uint8_t src) const { return src < mSrcBipolar.size() && mSrcBipolar[src]; }

protected:
    void SetSuspended(bool on) { mSuspended = on; }

private:
    struct Scaled
    {
        int knobW = 0;
        int scW = 0;
        int gap = 0;
        int margin = 0;
        int bgM = 0;
        int captionH = 0;
    };
    Scaled ScaledSizes() const;
    void PlaceItem(size_t n, int x, int y, const Scaled& sizes);
    void PlaceDropZone(const KnobRecord& record, SidechainDropZone& zone, int x, int y, const Scaled& sizes);
    void KeepGeometry(const Scaled& sizes);
    void SetKnobColour(SoftKnob& knob, juce::Colour colour);
    void PlaceCaption(size_t n, const KnobRecord& record, int x, int y, const Scaled& sizes);
    // Outside a drag only the knobs take the pointer.
    void LetPointerThrough(bool through);
    void EmitSrcAssigned();
    void CleanUpSidechains();
    static juce::Colour Dimmed(juce::Colour colour) { return colour.withAlpha(kDimmedAlpha); }

    // The view's build context, for the colour texts of "SetSrcColor".
    DeclarativeUI::SShared* mShared = nullptr;
    DeclarativeUI::SmartComponent* mBackground = nullptr;
    std::vector<SidechainDropZone*> mDropZones;
    std::vector<SoftKnob*> mAmountKnobs;
    std::vector<SoftKnob*> mSidechainKnobs;
    std::vector<DeclarativeUI::SmartComponent*> mPlaceholders;
    // Per amount knob, the labels of its source's name and of its value.
    std::vector<DeclarativeUI::SmartComponent*> mSourceNames;
    std::vector<DeclarativeUI::SmartComponent*> mSourceValues;
    std::vector<KnobRecord> mKnobRecords;
    std::map<uint32_t, std::vector<juce::WeakReference<ModulationDragDest>>> mDropTargetRegistry;
    std::optional<int32_t> mPendingAssignment;
    std::optional<int32_t> mPendingSidechain;
    uint8_t mHoveredKnob = 0;
    bool mHoverPending = false;
    uint8_t mHoveredSrc = 0;
    uint8_t mHoveredSidechainSrc = 0;
    bool mHoveredHasSidechain = true;
    bool mDragInProgress = false;
    bool mDragOverEditor = false;
    uint8_t mDraggedSrc = 0;
    bool mSuspended = false;

    boost::signals2::signal<void(int, int)> mSrcAssignedToCurrentDstSignal;
    boost::signals2::signal<void(int)> mOneAmountIsHoveredSignal;
    boost::signals2::signal<void(int, int)> mSrcIsEditedSignal;
    boost::signals2::signal<void(int, int)> mEditedModAmountIdSignal;
    boost::signals2::signal<void(int, int)> mEditedModAmountDestIdSignal;
    boost::signals2::signal<void(int)> mEditedModAmountSrcSignal;
};

} // namespace Brenvik::JuceBrenvikLib
