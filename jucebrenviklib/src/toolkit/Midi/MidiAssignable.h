#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

class IParameterController;
class IMidiAssignmentManager;

// A widget's MIDI-learn and mapping display state. Each setter stores its
// flag only when the widget has the matching capability, then repaints.
// Once bound to its widget with Init it also takes the widget's clicks to
// the parameter controller, for widgets that do not do so themselves.
class MidiAssignable : public DeclarativeUI::ISmartComponentListener
{
public:
    enum Capability : uint32_t
    {
        kMidiAssignableCapability = 1,
        kMappableCapability = 2,
        kMacroTargetCapability = 4,
        kTransferTargetCapability = 8,
    };

    MidiAssignable(juce::Component* component, uint32_t capabilities)
        : ISmartComponentListener("MidiAssignable"), mComponent(component), mCapabilities(capabilities)
    {
    }

    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;

    // Binds the record to the assignment manager (may be null) and to the
    // widget whose clicks it passes on; with a controller, runs
    // SetAssignableView. Throws CException for a null parent.
    void Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* parent,
              IParameterController* controller);
    // Attaches the parameter's controller (null detaches it): takes its
    // capabilities, clears the selection and the map target (the modes stay
    // as they are), links the controller back to the record, reads the
    // parameter's current controller assignment (-1 when none or without a
    // manager) and repaints the widget.
    void SetAssignableView(IParameterController* controller);

    // For a record built with its widget: the assignment manager, from
    // which it reads the controller its parameter is learned on (null
    // forgets it).
    void SetManager(IMidiAssignmentManager* manager);

    bool Has(uint32_t capabilities) const { return (mCapabilities & capabilities) != 0; }
    // A learn or assignment mode in which this widget is a target is on:
    // its presses assign rather than move the value.
    bool IsEngaged() const
    {
        return (Has(kMidiAssignableCapability) && mLearnModeOn) ||
               (Has(kMappableCapability) && (mMapSourceMode || mMapTargetMode)) ||
               (Has(kTransferTargetCapability) && mTransferMode);
    }

    void SetLearnModeOn(bool on) { Store(kMidiAssignableCapability, mLearnModeOn, on); }
    void SetSelectedForCC(bool on)
    {
        Store(kMidiAssignableCapability | kMappableCapability, mSelectedForCC, on);
    }
    void SetMapAssignSourceMode(bool on)
    {
        Store(kMappableCapability | kMacroTargetCapability, mMapSourceMode, on);
    }
    void SetMapAssignTargetMode(bool on) { Store(kMacroTargetCapability, mMapTargetMode, on); }
    void SetMapTarget(bool on) { Store(kMacroTargetCapability, mMapTarget, on); }
    void SetMacroAssigned(bool on) { Store(kMacroTargetCapability, mMacroAssigned, on); }
    void SetTransferMode(bool on) { Store(kTransferTargetCapability, mTransferMode, on); }
    void SetTransferTarget(bool on) { Store(kTransferTargetCapability, mTransferTarget, on); }
    // The assigned controller and channel; both -1 when none.
    void SetAssignment(int32_t first, int32_t second)
    {
        if (!Has(kMidiAssignableCapability))
            return;
        mAssignment[0] = first;
        mAssignment[1] = second;
        Repaint();
    }

    bool IsLearnModeOn() const { return mLearnModeOn; }
    bool IsSelectedForCC() const { return mSelectedForCC; }
    bool IsMapAssignSourceMode() const { return mMapSourceMode; }
    bool IsMapAssignTargetMode() const { return mMapTargetMode; }
    bool IsMapTarget() const { return mMapTarget; }
    bool IsMacroAssigned() const { return mMacroAssigned; }
    bool IsTransferMode() const { return mTransferMode; }
    bool IsTransferTarget() const { return mTransferTarget; }
    int32_t GetAssignmentFirst() const { return mAssignment[0]; }
    int32_t GetAssignmentSecond() const { return mAssignment[1]; }

    // The overlay of the widget in the assignment modes: half-transparent
    // blue-violet on a widget that takes part, red on one learned, mapped
    // or made the target; transparent when no mode is on or the widget is
    // disabled. Of several modes the later rule wins: mapping, learn,
    // transfer.
    juce::Colour GetOverlayColour() const
    {
        const juce::Colour none(0x00FFFFFFu);
        if (!AnyModeOn() || IsParentDisabled())
            return none;
        const juce::Colour open = juce::Colours::blueviolet.withAlpha(static_cast<juce::uint8>(0x80));
        const juce::Colour marked = juce::Colours::red.withAlpha(static_cast<juce::uint8>(0x80));
        juce::Colour result = none;
        if (Has(kMacroTargetCapability) && (mMapSourceMode || mMapTargetMode))
            result = mMacroAssigned || mMapTarget ? marked : open;
        if (mLearnModeOn && Has(kMidiAssignableCapability))
            result = mAssignment[0] == -1 ? open : marked;
        if (mTransferMode && Has(kTransferTargetCapability))
            return mTransferTarget ? marked : open;
        return result;
    }
    // Outlines the target (the widget selected for learn, or the map
    // target) in black and sets the overlay colour on g; false, with g
    // untouched, when the record has no manager or widget, no mode is on or
    // the widget is disabled. The caller fills its area with g's colour.
    bool PaintOverlay(juce::Graphics& g) const
    {
        // Without a manager the record cannot know what its parameter is
        // learned on, so it would show every widget as free.
        if (mManager == nullptr || mComponent == nullptr || !AnyModeOn() || IsParentDisabled())
            return false;
        if (mSelectedForCC || mMapTarget)
        {
            g.setColour(juce::Colours::black);
            g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mComponent->getWidth() - 2),
                                   static_cast<float>(mComponent->getHeight() - 2), 1.0f, 2.0f);
        }
        g.setColour(GetOverlayColour());
        return true;
    }

    // A press on the bound widget: the widget's current parameter, when it
    // is this record's, hears of it once.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

private:
    bool AnyModeOn() const { return mLearnModeOn || mMapSourceMode || mMapTargetMode || mTransferMode; }
    // A widget that reacts to the mouse while disabled still shows its
    // overlay.
    bool IsParentDisabled() const;
    void ReadAssignment();
    void Store(uint32_t capabilities, bool& flag, bool value)
    {
        if (!Has(capabilities))
            return;
        flag = value;
        Repaint();
    }
    void Repaint()
    {
        if (mComponent != nullptr)
            mComponent->repaint();
    }

    juce::Component* mComponent;
    uint32_t mCapabilities;
    IMidiAssignmentManager* mManager = nullptr;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    IParameterController* mController = nullptr;
    bool mLearnModeOn = false;
    bool mSelectedForCC = false;
    bool mMapSourceMode = false;
    bool mMapTargetMode = false;
    bool mMapTarget = false;
    bool mMacroAssigned = false;
    bool mTransferMode = false;
    bool mTransferTarget = false;
    int32_t mAssignment[2] = {-1, -1};
};

} // namespace Brenvik::JuceBrenvikLib
