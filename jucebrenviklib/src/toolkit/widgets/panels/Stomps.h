#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A cable picture between two stomp slots; it only records their numbers.
// Element "stomp-cable".
class StompCable : public DeclarativeUI::SmartComponent
{
public:
    StompCable(const std::string& name, int32_t fromSlot, int32_t toSlot);
    ~StompCable() override;

    // Throws CException without "from-slot" or "to-slot".
    static StompCable* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    int32_t GetFromSlot() const { return mFromSlot; }
    int32_t GetToSlot() const { return mToSlot; }

private:
    int32_t mFromSlot = 0;
    int32_t mToSlot = 0;
};

// A row of stomp-box slots, each showing the component of the effect its
// selector parameter holds. Effects stay unique by swapping: choosing for one
// slot an effect another holds gives that one the effect the first had. The
// parameters "Start Loading Stomps" and "Stop Loading Stomps" bracket a
// preset load: inside, a choice switches no effect on; at its end, empty
// slots get effects no slot holds and every effect no slot holds goes back
// to its defaults. The children "Effect…<d>" are slot d's effects 0, 1, 2…
// in order. Element "stomps". Message thread only.
class Stomps : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    // Throws CException unless 1 <= nbEffects <= the number of parameters.
    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& paramIds, int32_t nbEffects, int32_t emptyIndex);
    ~Stomps() override;

    // Throws CException without "nb-effects".
    static Stomps* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;

    bool IsLoading() const { return mLoading; }
    const std::vector<std::vector<DeclarativeUI::SmartComponent*>>& GetEffectLists() const
    {
        return mEffectLists;
    }
    const std::map<uint32_t, float>& GetLastValues() const { return mLastValues; }

private:
    IParameterController* ControllerOf(uint32_t paramId) const;
    int32_t IndexOf(uint32_t paramId) const;
    bool IsHeld(int32_t effect) const;
    void ResetEffect(int32_t effect);
    void FillEmptySlots();
    void SwitchOn(size_t slot, int32_t effect);
    void ShowSlots();

    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mEffectLists;
    int32_t mNbEffects = 0;
    std::vector<uint32_t> mSlotParamIds;
    std::map<uint32_t, float> mLastValues;
    bool mLoaded = false;
    bool mLoading = false;
    // None when the list has no such parameter: never matched, not even by
    // a full refresh.
    std::optional<uint32_t> mStartParamId;
    std::optional<uint32_t> mStopParamId;
    int32_t mEmptyIndex = -1;
    bool mWriting = false;
};

} // namespace Brenvik::JuceBrenvikLib
