#pragma once

#include <string>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A busy indicator: the component's text (often an icon glyph) turns about
// its centre, one step every 20 ms tick, while it spins and shows. Element
// "spinner"; other widgets make spinners directly. Message thread only.
class Spinner : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr int kTickMs = 20;

    // period: seconds per full turn. Throws CException unless it is above 0.
    Spinner(const std::string& name, float period);
    ~Spinner() override;

    // Throws CException without "period", or for a "spinning" other than
    // 0, 1, false or true.
    static Spinner* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The "SetSpinning" slot: stopping also puts the text back upright.
    void SetSpinning(bool spinning);
    bool IsSpinning() const { return mSpinning; }
    // Radians added per tick.
    float GetStep() const { return mStep; }
    // The text's current angle in radians, in [0, 2 pi).
    float GetAngle() const;

    void visibilityChanged() override;
    // A parent shown or hidden: the timer follows as for the spinner's own
    // visibility.
    void ShowingChanged(bool showing) override;
    void timerCallback() override;

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    // Starts the timer when spinning, visible and not yet ticking.
    void StartIfVisible();
    void StopAndReset();

    bool mSpinning = true;
    float mStep = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
