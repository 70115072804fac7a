/*
 * Flashes colour attributes of components by blending them towards a flash colour and back again.
 * Create turns the declared times into tick counts and registers each component with the attribute
 * to flash. StartFlash picks the first phase and draws it, after which timerCallback steps through
 * fade-in, hold and fade-out. One phase and one tick count serve all entries, so a new flash
 * restarts the sequence for everything. Each entry remembers its resting colour, to return to, and
 * the colour last shown, to notice when other code has changed the attribute.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentFlasher.h"

#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::AttributesMap;
using DeclarativeUI::SmartComponent;

namespace
{

// Gives null both for an unknown attribute and for one that is not a colour, so ReadColour falls
// back to transparent black and WriteColour does nothing.
const AttributesMap::Entry* ColourEntry(const SmartComponent& component, const std::string& attribute)
{
    const AttributesMap::Entry* entry = component.GetAttributesMap().FindEntry(attribute);
    return entry != nullptr && entry->type == DeclarativeUI::AttributeType::Colour ? entry : nullptr;
}

juce::Colour ReadColour(SmartComponent& component, const std::string& attribute)
{
    const AttributesMap::Entry* entry = ColourEntry(component, attribute);
    return entry != nullptr ? static_cast<juce::Colour>(entry->getter(component)) : juce::Colour();
}

void WriteColour(SmartComponent& component, const std::string& attribute, juce::Colour colour)
{
    if (const AttributesMap::Entry* entry = ColourEntry(component, attribute))
    {
        entry->setter(component, DeclarativeUI::AttributeValue(colour));
        component.RepaintPaintBounds();
    }
}

// Part of a tick is dropped: at 20 ticks a second, 1000 ms gives 20 ticks, 120 ms gives 2 and 40
// ms gives 0, which leaves out a fade-in or hold that short.
uint32_t TicksOf(uint32_t milliseconds, int32_t rate)
{
    return static_cast<uint32_t>(milliseconds * static_cast<uint32_t>(rate)) / 1000u;
}

} // namespace

ComponentFlasher::ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(name), ComponentFlasherAttributes(attributes)
{
    RegisterSlot<void()>("FinishFlash", e_void_void, [this] { FinishFlash(); });
    RegisterSlot<void()>("FlashComponents", e_void_void, [this] { FlashComponents(); });
    // The integer only lets the slot match signals that carry one; its value is ignored.
    RegisterSlot<void(int)>("FlashComponentsInt", e_void_int, [this](int) { FlashComponents(); });
}

ComponentFlasher::~ComponentFlasher()
{
    // The timer stops first because its callback walks mEntries. The components still in the map
    // are alive, since deleted ones are erased in onSmartComponentDeleted, and they must not keep
    // a pointer to this listener.
    stopTimer();
    for (const auto& [component, entry] : mEntries)
        component->RemoveListener(this);
}

ComponentFlasher* ComponentFlasher::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto number = [&](std::string_view attribute, double defaultValue)
    {
        return XMLUtils::GetOptionalAttributeWithMax<double>(attribute, node, style, defaultValue,
                                                             shared.mNumericConstants,
                                                             std::numeric_limits<double>::max());
    };
    // With these defaults a flash starts at full strength and fades over 20 ticks of 50 ms,
    // without fade-in or hold.
    const double rate = number("refresh-rate", 20.0);
    const double fadeIn = number("fade-in", 0.0);
    const double fadeOut = number("fade-out", 1000.0);
    const double hold = number("hold", 0.0);
    // The timer period is 1000 / rate whole milliseconds.
    if (!(rate >= 1.0 && rate <= 1000.0))
        BRENVIK_THROW("[ComponentFlasher] refresh-rate of " + name + " must lie between 1 and 1000");
    // Writing the test as a negated range also rejects NaN, and the upper limit keeps the later
    // casts to uint32_t defined.
    for (const auto& [attribute, value] :
         {std::pair{"fade-in", fadeIn}, {"fade-out", fadeOut}, {"hold", hold}})
        if (!(value >= 0.0 && value <= static_cast<double>(std::numeric_limits<uint32_t>::max())))
            BRENVIK_THROW("[ComponentFlasher] " + std::string(attribute) + " of " + name + " out of range");

    ComponentFlasherAttributes attributes;
    attributes.mRefreshRate = static_cast<int32_t>(rate);
    const auto fadeOutMs = static_cast<uint32_t>(fadeOut);
    attributes.mFadeInTicks = TicksOf(static_cast<uint32_t>(fadeIn), attributes.mRefreshRate);
    attributes.mHoldTicks = TicksOf(static_cast<uint32_t>(hold), attributes.mRefreshRate);
    // A fade-out lasts at least one tick, even when declared as 0. A flash without fade-in and
    // hold begins by counting down from this number, and needs a tick above 0 to be seen at all.
    // At a rate of 20, 40 ms gives 800, which is below 1000, so one tick is used.
    attributes.mFadeOutTicks =
        static_cast<uint64_t>(fadeOutMs) * static_cast<uint64_t>(attributes.mRefreshRate) < 1000u
            ? 1u
            : TicksOf(fadeOutMs, attributes.mRefreshRate);
    // The alpha of the colour is the strength of the flash at its peak, not a transparency: an
    // alpha of 128 blends about half-way (128 / 255) to the opaque colour. The style node is not
    // consulted here, unlike for the times.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("flash-color", node, nullptr))
    {
        const juce::Colour flash = AColour::GetColourFromString(shared, ValueOf(colour));
        attributes.mFlashAmount = static_cast<float>(flash.getAlpha()) / 255.0f;
        attributes.mFlashColour = flash.withAlpha(static_cast<juce::uint8>(0xFF));
    }
    attributes.mRefreshComponentColourOnFlash = XMLUtils::GetAttributeBool(
        "refresh-comp-color-on-flash", node, style, true, shared.mNumericConstants);

    // If a child below is faulty, the exception destroys the flasher, and its destructor removes
    // it as listener from the components already added.
    auto flasher = std::make_unique<ComponentFlasher>(name, attributes);
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "smartcomponent",
        [&](const XmlNode* child)
        {
            const XmlAttribute* title = XMLUtils::GetAttribute("title", child, nullptr);
            XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
            const std::string componentName = shared.BasicShared::ReplaceConstants(ValueOf(title));
            const auto found = shared.mComponents.find(componentName);
            if (found == shared.mComponents.end() || found->second == nullptr)
                BRENVIK_THROW("[ComponentFlasher] Unknown component " + componentName);
            SmartComponent& component = *found->second;
            const XmlAttribute* type = XMLUtils::GetAttribute("flash-type", child, nullptr);
            XMLUtils::RequireAttribute(type, __FILE__, __LINE__, "flash-type");
            const std::string attribute(ValueOf(type));
            // The entry is looked up directly rather than through ColourEntry, which would not
            // tell an unknown attribute from one of another type. The read-only check belongs here
            // too, as AddComponent and WriteColour do not repeat it.
            const AttributesMap::Entry* entry = component.GetAttributesMap().FindEntry(attribute);
            if (entry == nullptr)
                BRENVIK_THROW("[ComponentFlasher] Unknown flash-type in component-flasher " + name + ": " +
                              attribute);
            if (entry->type != DeclarativeUI::AttributeType::Colour ||
                (entry->flags & AttributesMap::ReadOnly) != 0)
                BRENVIK_THROW("[ComponentFlasher] Attribute " + attribute + " for SmartComponent " +
                              componentName + " is not a color or is read only");
            // Without a colour of its own the child passes kOwnFlashColour, a marker that
            // AddComponent replaces with the flasher's colour and strength.
            const XmlAttribute* colour = XMLUtils::GetAttribute("flash-color", child, nullptr);
            flasher->AddComponent(&component, attribute,
                                  colour != nullptr ? AColour::GetColourFromString(shared, ValueOf(colour))
                                                    : juce::Colour(kOwnFlashColour));
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
    return flasher.release();
}

// Entries are keyed by component, so adding the same component again replaces its earlier
// attribute and colours: one flasher flashes one attribute of a component.
void ComponentFlasher::AddComponent(SmartComponent* component, const std::string& attribute,
                                    juce::Colour colour)
{
    if (component == nullptr)
        return;
    Entry entry;
    entry.attribute = attribute;
    if (colour.getARGB() == kOwnFlashColour)
    {
        entry.flashColour = mFlashColour;
        entry.flashAmount = mFlashAmount;
    }
    else
    {
        entry.flashAmount = static_cast<float>(colour.getAlpha()) / 255.0f;
        entry.flashColour = colour.withAlpha(static_cast<juce::uint8>(0xFF));
    }
    // This colour serves as the resting colour of later flashes when
    // mRefreshComponentColourOnFlash is off.
    entry.restingColour = ReadColour(*component, attribute);
    entry.shownColour = entry.restingColour;
    mEntries[component] = entry;
    component->AddListener(this);
}

// Gives the share of the flash colour to blend in, from 0 to the entry's flashAmount. With an
// amount of 0.5, tick 5 of 20 gives 0.125. A hold stays at the full amount whatever the tick and
// the divisor are.
float ComponentFlasher::Proportion(const Entry& entry, uint32_t divisor) const
{
    if (mPhase == kHold)
        return entry.flashAmount;
    return divisor == 0
               ? 0.0f
               : entry.flashAmount * static_cast<float>(mTick) * (1.0f / static_cast<float>(divisor));
}

// Starts the sequence for the entries that the predicate accepts. With alwaysReread the resting
// colour is taken afresh even if mRefreshComponentColourOnFlash is off.
template <typename Select> void ComponentFlasher::StartFlash(Select flashes, bool alwaysReread)
{
    stopTimer();
    mTick = 0;
    // A flash interrupted by this one leaves no colour behind.
    for (auto& [component, entry] : mEntries)
        if (entry.active)
            WriteColour(*component, entry.attribute, entry.restingColour);
    if (mFadeInTicks > 0)
        mPhase = kFadeIn;
    else if (mHoldTicks > 0)
        mPhase = kHold;
    else
    {
        mPhase = kFadeOut;
        // The fade-out counts downwards, so starting at its full count shows the peak colour
        // immediately.
        mTick = static_cast<int32_t>(mFadeOutTicks);
    }
    const uint32_t divisor = mPhase == kFadeIn ? mFadeInTicks : mFadeOutTicks;
    for (auto& [component, entry] : mEntries)
    {
        if (!flashes(component))
            continue;
        // Reading is right only after the loop above has put the resting colours back; otherwise a
        // half-blended colour of the interrupted flash would be taken for the component's own.
        if (alwaysReread || mRefreshComponentColourOnFlash)
            entry.restingColour = ReadColour(*component, entry.attribute);
        entry.shownColour =
            entry.restingColour.interpolatedWith(entry.flashColour, Proportion(entry, divisor));
        entry.active = true;
        WriteColour(*component, entry.attribute, entry.shownColour);
    }
    // The period is cut to whole milliseconds, so a rate of 30 ticks every 33 ms. The rate must
    // not be 0; Create accepts nothing below 1.
    startTimer(1000 / mRefreshRate);
}

void ComponentFlasher::FlashComponents()
{
    StartFlash([](SmartComponent*) { return true; }, false);
}

// An unknown component returns before StartFlash, so it does not disturb a running flash. A known
// one does interrupt it, and the others are first put back to their resting colours.
void ComponentFlasher::FlashComponent(SmartComponent* component)
{
    if (component == nullptr || mEntries.count(component) == 0)
        return;
    StartFlash([component](SmartComponent* candidate) { return candidate == component; }, true);
}

// Ends the flash early. Entries that are no longer active are skipped, so a colour set from
// outside during the flash and noticed by a tick is kept.
void ComponentFlasher::FinishFlash()
{
    stopTimer();
    mTick = 0;
    for (auto& [component, entry] : mEntries)
        if (entry.active)
            WriteColour(*component, entry.attribute, entry.restingColour);
}

// Each tick first advances the phase and picks the divisor, then redraws the active entries. With
// a fade-out of 4 ticks alone, StartFlash draws 4/4 and the next four calls draw 3/4, 2/4, 1/4 and
// 0; the fifth stops the timer.
void ComponentFlasher::timerCallback()
{
    DeclarativeUI::GuardCallback("ComponentFlasher::timerCallback",
                                 [this]
                                 {
                                     uint32_t divisor = 1;
                                     // Enters the fade-out and takes its first step at once, so
                                     // the tick that leaves the previous phase does not draw the
                                     // peak again: of 20 ticks, 19/20 comes first.
                                     const auto enterFadeOut = [this, &divisor]
                                     {
                                         mPhase = kFadeOut;
                                         mTick = static_cast<int32_t>(mFadeOutTicks);
                                         if (mTick == 0)
                                             return false;
                                         --mTick;
                                         divisor = mFadeOutTicks;
                                         return true;
                                     };
                                     const auto tick = static_cast<uint32_t>(mTick);
                                     switch (mPhase)
                                     {
                                     case kFadeIn:
                                         // The last fade-in step draws the full amount, and the
                                         // phase changes on the tick after it.
                                         if (tick < mFadeInTicks)
                                         {
                                             ++mTick;
                                             divisor = mFadeInTicks;
                                         }
                                         else if (mHoldTicks > 0)
                                         {
                                             mPhase = kHold;
                                             // Counting from 1 makes this redraw the first tick of
                                             // the hold, so a hold of 3 ticks is drawn three times
                                             // before the fade-out. A flash that begins with the
                                             // hold starts at 0, as StartFlash has drawn it
                                             // beforehand.
                                             mTick = 1;
                                             divisor = mHoldTicks;
                                         }
                                         else if (!enterFadeOut())
                                         {
                                             stopTimer();
                                             return;
                                         }
                                         break;
                                     case kHold:
                                         if (tick >= mHoldTicks)
                                         {
                                             if (!enterFadeOut())
                                             {
                                                 stopTimer();
                                                 return;
                                             }
                                         }
                                         else
                                         {
                                             ++mTick;
                                             divisor = mHoldTicks;
                                         }
                                         break;
                                     default:
                                         if (mTick <= 0)
                                         {
                                             stopTimer();
                                             return;
                                         }
                                         --mTick;
                                         divisor = mFadeOutTicks;
                                         break;
                                     }
                                     for (auto& [component, entry] : mEntries)
                                     {
                                         if (!entry.active)
                                             continue;
                                         // Something else set the colour meanwhile: it stays.
                                         if (ReadColour(*component, entry.attribute) != entry.shownColour)
                                         {
                                             // From here on the entry is left alone until the next
                                             // flash, while the phases go on for the others.
                                             entry.active = false;
                                             continue;
                                         }
                                         entry.shownColour = entry.restingColour.interpolatedWith(
                                             entry.flashColour, Proportion(entry, divisor));
                                         // The colour written must equal shownColour, because the
                                         // next tick compares the two to detect an outside change.
                                         WriteColour(*component, entry.attribute, entry.shownColour);
                                         // At tick 0 the blend is the resting colour itself, so
                                         // the entry is finished and later changes to the
                                         // attribute are not overwritten by FinishFlash or a new
                                         // flash.
                                         if (mPhase == kFadeOut && mTick == 0)
                                             entry.active = false;
                                     }
                                 });
}

// Without this, the next tick or the destructor would use a pointer to a deleted component. No
// colour is restored, as the component is going away.
void ComponentFlasher::onSmartComponentDeleted(SmartComponent* component)
{
    mEntries.erase(component);
}

} // namespace Brenvik::JuceBrenvikLib
