#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// How a flasher flashes, and where a running flash stands.
struct ComponentFlasherAttributes
{
    enum Phase : int32_t
    {
        kFadeIn = 0,
        kHold = 1,
        kFadeOut = 2,
    };

    // Opaque; the amount is the proportion of it at full flash.
    juce::Colour mFlashColour{0xFFFFFFFFu};
    float mFlashAmount = 1.0f;
    uint32_t mFadeInTicks = 0;
    uint32_t mHoldTicks = 0;
    uint32_t mFadeOutTicks = 20;
    // Timer ticks per second, 1 to 1000.
    int32_t mRefreshRate = 20;
    int32_t mTick = 0;
    int32_t mPhase = kFadeIn;
    // Re-read each component's own colour whenever all of them flash.
    bool mRefreshComponentColourOnFlash = true;
};

// Draws the user's eye to components: one colour attribute of each blends
// toward a flash colour, holds, and fades back to the component's own
// colour, one step per timer tick. A component whose colour something else
// changes meanwhile keeps that colour and leaves the flash. Element
// "component-flasher"; note editors also build one themselves. Message thread
// only.
class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    // The colour that means "the flasher's own colour and amount".
    static constexpr uint32_t kOwnFlashColour = 0x00FFFFFFu;

    ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;

    // Throws CException on a fault of the element.
    static ComponentFlasher* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    // Adds or replaces the component's entry; the colour's alpha is its
    // amount. Nothing for no component.
    void AddComponent(DeclarativeUI::SmartComponent* component, const std::string& attribute,
                      juce::Colour colour = juce::Colour(kOwnFlashColour));
    void FlashComponents();
    // Nothing for a component without an entry.
    void FlashComponent(DeclarativeUI::SmartComponent* component);
    // Every flashed component back to its own colour at once.
    void FinishFlash();

    void timerCallback() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    struct Entry
    {
        std::string attribute;
        juce::Colour flashColour;
        float flashAmount = 1.0f;
        juce::Colour restingColour;
        juce::Colour shownColour;
        bool active = false;
    };
    const std::map<DeclarativeUI::SmartComponent*, Entry>& GetEntries() const { return mEntries; }

private:
    // Starts a flash of the components that flashes says.
    template <typename Select> void StartFlash(Select flashes, bool alwaysReread);
    float Proportion(const Entry& entry, uint32_t divisor) const;

    std::map<DeclarativeUI::SmartComponent*, Entry> mEntries;
};

} // namespace Brenvik::JuceBrenvikLib
