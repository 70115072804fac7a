#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The pedal board of the effect chain: position 0 shows the pedal its
// selector picks, positions 1 to n the effect each slot selector picks, and
// cable pictures join the active positions from the input to the output.
// Parameters: routing (0 = direct output cable), pedal selector, then one
// selector per slot; item 0 of a selector means not in the chain. An effect
// is held by one slot at most. The pedals and effects are the children of
// the view XML whose names hold "Pedal" and "Effect"; the cables are made
// by the widget. Element "effect-pedals". Message thread only.
class EffectPedals : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    struct CablePaths
    {
        std::string in;
        std::vector<std::string> out;
        std::vector<std::string> directOut;
        std::vector<std::string> link;
        std::string noStomp;
        std::string noStompDirect;
    };

    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, int32_t slotWidth, CablePaths paths);
    ~EffectPedals() override;

    // Throws CException without "nb-slots" or "slot-width", or with fewer
    // than two parameters.
    static EffectPedals* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Sorts the children and makes and places the cables; what has no
    // picture is logged and left hidden.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;

    const std::vector<int32_t>& GetChain() const { return mChain; }
    const CablePaths& GetCablePaths() const { return mPaths; }

private:
    int32_t IndexOf(uint32_t paramId) const;
    // A cable component, owned as a recorded child; placed with its picture
    // at (x, y) grown by (dw, dh), or false when the picture is missing.
    DeclarativeUI::SmartComponent* MakeCable(const std::string& name);
    bool PlaceCable(DeclarativeUI::SmartComponent& cable, const std::string& path, int x, int y, int dw,
                    int dh, bool atBack);

    std::vector<DeclarativeUI::SmartComponent*> mPedals;
    std::vector<DeclarativeUI::SmartComponent*> mEffects;
    float mSlotWidth = 0.0f;
    int32_t mPositionCount = 0;
    std::vector<int32_t> mChain;
    CablePaths mPaths;
    std::vector<DeclarativeUI::SmartComponent*> mInCables;
    std::vector<DeclarativeUI::SmartComponent*> mOutCables;
    std::vector<DeclarativeUI::SmartComponent*> mDirectOutCables;
    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mLinkCables;
    DeclarativeUI::SmartComponent* mNoStompCable = nullptr;
    DeclarativeUI::SmartComponent* mNoStompDirectCable = nullptr;
    uint32_t mRoutingParamId = 0;
    uint32_t mPedalParamId = 0;
    std::vector<uint32_t> mSlotParamIds;
    bool mResetting = false;
};

} // namespace Brenvik::JuceBrenvikLib
