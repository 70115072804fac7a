#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetDragSource;

// The view element "droppresetcomponent": one part (slot) of the
// instrument on which a dragged preset is dropped to be loaded there
// ("SlotToLoad"). It highlights while a preset drag is over it and flashes
// when another view starts dragging one. Message thread.
class DropPresetComponent : public DeclarativeUI::SmartComponent,
                            public juce::DragAndDropTarget,
                            private juce::Timer
{
public:
    // "slot", "drag_only" and "fg_drag_color", with style fallback.
    static DropPresetComponent* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    DropPresetComponent(const std::string& name, int32_t slot, bool dragOnly, juce::Colour dragColour);
    ~DropPresetComponent() override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void UpdateAfterChildrenLoading() override;
    void PaintBorderHighlight(juce::Graphics& g) override;

    // The "StartDraggingPreset" and "DisableDropPreset" slots.
    void StartDraggingPreset();
    void DisableDropPreset(int value) { mDropEnabled = value <= 0; }

    int32_t GetSlot() const { return mSlot; }
    bool IsDropEnabled() const { return mDropEnabled; }
    bool IsDragOnly() const { return mDragOnly; }
    juce::Colour GetShownColour() const { return mShownColour; }
    juce::Colour GetBaseColour() const { return mBaseColour; }

    // One step of the highlight fade (the timer's work).
    void AdvanceFade();
    // The fade timer's interval; 0 while stopped.
    int GetFadeInterval() const { return isTimerRunning() ? getTimerInterval() : 0; }

    static constexpr uint32_t kFadeSteps = 10;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void timerCallback() override;
    void MarkMouseGroups(const SourceDetails& details, bool entering);
    bool Accepts(const SourceDetails& details);

    int32_t mSlot;
    uint32_t mFadeStep = kFadeSteps;
    bool mDropEnabled = true;
    bool mDragOnly;
    juce::Colour mDragColour;
    juce::Colour mBaseColour{0x00FFFFFFu};
    juce::Colour mShownColour{0x00FFFFFFu};

    std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>> mSlotToLoadSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDragEnteredOnDragOnlySignal;
    std::unique_ptr<boost::signals2::signal<void()>> mDragEnterSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mDragExitSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDragIsOverSignal;
};

} // namespace Brenvik::JuceBrenvikLib
