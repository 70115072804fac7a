#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

class ButtonControlled;
class ModulationManagerDest;
class SignalDispatcher;

// What the view XML declares of a modulation manager, gathered before the
// manager exists. Components belong to the view; the manager follows their
// deletion through safe pointers.
struct ModulationManagerAttributes
{
    using ComponentRef = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

    struct SrcTitle
    {
        uint64_t src = 0;
        ButtonControlled* button = nullptr;
        int32_t group = 0;
        ComponentRef component;
        // The text colour the view gave the button.
        juce::Colour ownTextColour;
    };
    struct SrcAmount
    {
        uint64_t src = 0;
        ComponentRef component;
        IViewControlled* view = nullptr;
    };
    // Sidechain switches and activation switches alike.
    struct SrcControl
    {
        uint64_t src = 0;
        IViewControlled* view = nullptr;
        ComponentRef component;
    };
    struct SrcScAmount
    {
        uint64_t src = 0;
        IViewControlled* view = nullptr;
        int32_t paramIndex = 0;
        ComponentRef component;
    };
    struct SrcGroupFilter
    {
        uint64_t src = 0;
        std::vector<int32_t> groups;
    };
    struct MiscComponent
    {
        int32_t group = 0;
        ComponentRef component;
    };
    struct DestTitle
    {
        uint64_t dest = 0;
        ComponentRef component;
        IViewControlled* view = nullptr;
        ModulationManagerDest* modDest = nullptr;
        bool onlyOneSrc = false;
        std::array<int32_t, 3> groups{0, 0, 0};
    };
    struct DestSelect
    {
        uint64_t dest = 0;
        ComponentRef component;
    };

    bool hoverOnSrc = false;
    bool signalAssignedToDst = false;
    // In declaration order; a component appears once among titles and
    // selects together.
    std::vector<DestTitle> titles;
    std::vector<DestSelect> selects;
    std::vector<SrcTitle> srcTitles;
    std::vector<SrcAmount> srcAmounts;
    std::vector<SrcControl> srcSidechains;
    std::vector<SrcScAmount> srcScAmounts;
    std::vector<SrcControl> srcActivateds;
    std::vector<SrcGroupFilter> srcGroupFilters;
    std::vector<MiscComponent> miscComponents;
    uint64_t destCount = 0;
    uint64_t srcCount = 0;
    // Transparent white: a source colour the view does not declare.
    static constexpr juce::uint32 kUnsetColour = 0x00FFFFFFu;
    juce::Colour colourAssigned{kUnsetColour};
    juce::Colour colourDefault{kUnsetColour};
    bool coloursUsed = false;
    bool allowRmPopup = false;
};

// Turns ordinary controls into a grid editor of modulation routes: sources
// (title buttons, amount knobs, sidechain and activation controls) against
// destinations (controls that show a route's amount, and buttons that pick
// a destination). The amount of source s on destination d is the parameter
// first + s + srcCount * d of its block. Element "modulationmanager".
// Message thread only.
class ModulationManager : public ModulationManagerAttributes,
                          public DeclarativeUI::ISmartComponentListener,
                          public IViewControlledWithParamList,
                          public Signals,
                          public Slots,
                          public juce::MultiTimer
{
public:
    // Positions of the bound parameter list.
    enum ParamPosition : size_t
    {
        kFirstAmount = 0,
        kCurrentModSrc = 1,
        kCurrentModDest = 2,
        kFirstActivated = 3,
        kFirstDestAssigned = 4,
        kFirstSidechain = 5,
        kFirstSidechainAmount = 6,
        kFirstSidechainActivated = 7,
        kParamPositionCount = 8,
    };
    enum class SlotType : int32_t
    {
        Void = 0,
        Int = 1,
        String = 2,
    };
    // Timer ids: source focus, destination display, amount-control hover.
    enum TimerId : int
    {
        kSrcTimer = 0,
        kDestTimer = 1,
        kAmountTimer = 2,
    };
    static constexpr int kHoverDelayMs = 50;
    static constexpr float kDefaultNeutralAmount = 0.5f;

    static const std::vector<std::string>& GetExpectedParamNames();

    // paramIds holds one id per position (GetParamIdsFromNames). Throws
    // CException on a fault of the declaration.
    ModulationManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      std::vector<uint32_t> paramIds, ModulationManagerAttributes attributes);
    ~ModulationManager() override;

    // Throws CException on a fault of the element.
    static ModulationManager* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);
    // Reads one child ("src", "dest" or "misc") into attributes.
    static void AddAllSrcAndDst(const XmlNode* child, ModulationManagerAttributes& attributes,
                                const std::string& name, DeclarativeUI::SShared& shared);
    // Reads one "dest" child, or the nested ones sharing its index.
    static void ReadDestNode(const XmlNode* node, ModulationManagerAttributes& attributes,
                             const std::string& name, DeclarativeUI::SShared& shared, uint64_t index);

    // A slot named title that calls slotName on every member of groups.
    void AddSlotToTransfer(const std::string& title, const std::vector<int32_t>& groups,
                           const std::string& slotName, SlotType type);
    // An int signal named title, the combination ("Or" or "And") of the
    // signal signalName of every member of groups.
    void AddSignalToTransfer(const std::string& title, const std::vector<int32_t>& groups,
                             const std::string& signalName, SlotType type, const std::string& combine);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback(int timerId) override;

    // The parameter of (src, dest) in the block starting at first; -1 for
    // no block or an index out of range (logged).
    int32_t GetPairParamId(int32_t first, uint64_t src, uint64_t dest) const;
    // The first id bound at a position, -1 when none.
    int32_t GetFirstParamId(ParamPosition position) const { return mFirstIds[position]; }
    float GetAmountValue(uint64_t src, uint64_t dest);
    // Whether src may be assigned to title's destination, and the neutral
    // amount found on the way (0 when nothing restricts).
    std::pair<bool, float> CanAssignSrcToDest(uint64_t src, const DestTitle& title);

    // dest -1: every destination.
    void ShowSrc(int64_t src, int64_t dest);
    void ShowDest(int64_t dest);

    // The remove-and-mute menu of a destination's select, and what its item
    // ids do; 0 (dismissed) does nothing.
    juce::PopupMenu BuildRemoveMenu(uint64_t dest);
    void ApplyRemoveMenuChoice(uint64_t dest, int itemId);

    int64_t GetCurrentSrc() const { return mCurrentSrc; }
    int64_t GetCurrentDest() const { return mCurrentDest; }
    int64_t GetHoveredSrc() const { return mHoveredSrc; }
    int64_t GetHoveredDest() const { return mHoveredDest; }
    bool AreRestrictionsActive() const { return mRestrictionsActive; }
    const std::vector<DestTitle*>& GetDestByIndex() const { return mDestByIndex; }
    size_t GetDispatcherCount() const { return mDispatchers.size(); }

private:
    // The listed components of the members of groups, in member order.
    std::vector<DeclarativeUI::SmartComponent*> GroupMembers(const std::vector<int32_t>& groups) const;
    float NeutralAmountOf(uint64_t dest) const;
    // Points the manager's own entry position at the pair's parameter of
    // the block bound there; false when there is none.
    bool PointCursor(ParamPosition position, uint64_t src, uint64_t dest);
    // Writes value to the pair's parameter of that block, when it exists.
    void WritePair(ParamPosition position, uint64_t src, uint64_t dest, float value);
    void HandleCurrentSrcChanged();
    void HandleCurrentDestChanged();
    void SetCurrentParamToNone(ParamPosition position);
    void ColourSrcButtons(uint64_t src, bool assigned);
    void UpdateAssignedSignals(uint64_t dest, float neutral);
    bool HasSidechainBlocks() const;
    // The (src, dest) of id in the block at position; false outside it.
    bool DecodePairParam(ParamPosition position, int32_t id, uint64_t& src, uint64_t& dest) const;
    void OnSrcAmountChanged(int paramId, float value);
    void OnSidechainParamChanged(ParamPosition position, int paramId);
    void LockSrc(int src, int locked);
    void ShowRemovePopup(uint64_t dest, DeclarativeUI::SmartComponent& select);
    std::vector<uint64_t> AssignedSrcs(uint64_t dest, float neutral);
    void RemoveRoute(uint64_t src, uint64_t dest, float neutral);
    void ClearOtherSrcs(const DestTitle& title);
    void Listen(DeclarativeUI::SmartComponent* component);
    void Register();
    void ValidateAndWire();
    static int64_t IndexFromDiscrete(IParameterController& controller);

    std::array<int32_t, kParamPositionCount> mFirstIds{};
    int64_t mHoveredSrc = -1;
    int64_t mLockedHoverSrc = -1;
    int64_t mHoveredDest = -1;
    int64_t mCurrentSrc = -1;
    int64_t mCurrentDest = -1;
    boost::signals2::signal<void(int)> mFocusedSrcSignal;
    boost::signals2::signal<void(int)> mHoveredDestSignal;
    boost::signals2::signal<void(int, int)> mSrcAssignedToCurrentDstSignal;
    boost::signals2::signal<void(int)> mAtLeastOneSrcAssignedSignal;
    std::vector<DestTitle*> mDestByIndex;
    std::deque<std::unique_ptr<SignalDispatcher>> mDispatchers;
    // Node-stable: the signal tables keep pointers to these signals.
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> mTransferredSignals;
    std::vector<uint8_t> mSrcLocked;
    bool mRestrictionsActive = false;
    // Expires with the manager: menus answered later then do nothing.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Brenvik::JuceBrenvikLib
