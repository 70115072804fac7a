/*
 * Turns a component's text by a fixed angle per timer tick. The constructor derives the step from
 * the period, and timerCallback adds it and wraps after a full turn. The timer is meant to run
 * while mSpinning is set and the spinner can be seen, so SetSpinning, visibilityChanged and
 * ShowingChanged each start or stop it. Hiding keeps the angle, while switching off resets it to
 * 0.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/Spinner.h"

#include <cmath>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// 2 pi x 20 ms: one turn in the period's milliseconds at one tick per 20 ms.
constexpr double kSpinnerTurnTicks = 125.66370614359172;
constexpr double kSpinnerTurn = 6.283185307179586;

} // namespace

Spinner::Spinner(const std::string& name, float period) : SmartComponent(name)
{
    // A period of 0 or less (or no number) would give an infinite or
    // backward step.
    if (!(period > 0.0f))
        BRENVIK_THROW("Spinner " + name + ": period must be above 0 (" + std::to_string(period) + ")");
    // A period of 1 s gives 125.66 / 1000 = 0.1257 radians per tick, a fiftieth of a turn. The
    // constant contains the tick length, so it must change along with kTickMs.
    mStep = static_cast<float>(kSpinnerTurnTicks / static_cast<double>(period * 1000.0f));
}

Spinner::~Spinner()
{
    stopTimer();
}

Spinner* Spinner::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    bool spinning = true;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("spinning", node, style))
        spinning = ParseBoolAttributeValue(ValueOf(attribute), "spinning", NameOf(node));
    // Has no default: a missing period throws, before any spinner has been made.
    const auto period = XMLUtils::GetAttributeWithMax<float>("period", node, style, shared.mNumericConstants,
                                                             std::numeric_limits<float>::max(), {});
    auto spinner = std::make_unique<Spinner>(name, period);
    spinner->mSpinning = spinning;
    if (spinning)
        spinner->StartIfVisible();
    else
        spinner->StopAndReset();
    return spinner.release();
}

void Spinner::SetSpinning(bool spinning)
{
    // Stored first because StartIfVisible reads it. If the spinner is hidden, the flag alone is
    // kept and the timer starts when it is shown.
    mSpinning = spinning;
    if (spinning)
        StartIfVisible();
    else
        StopAndReset();
}

float Spinner::GetAngle() const
{
    return GetTextPart().GetRotation();
}

void Spinner::StartIfVisible()
{
    // Starting a running JUCE timer resets its countdown, so repeated calls could hold back the
    // next tick.
    if (mSpinning && isVisible() && !isTimerRunning())
        startTimer(kTickMs);
}

void Spinner::StopAndReset()
{
    stopTimer();
    GetTextPart().SetRotation(0.0f);
    GetTextPart().SetRotationPivot(TextDrawable::Rotation::Centre);
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // Asks isShowing, which also needs visible parents and a window, and stops without touching
    // the angle, so the text goes on from where it stood.
    if (mSpinning && isShowing())
        startTimer(kTickMs);
    else
        stopTimer();
}

void Spinner::ShowingChanged(bool showing)
{
    SmartComponent::ShowingChanged(showing);
    if (!mSpinning || !showing)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(kTickMs);
}

void Spinner::timerCallback()
{
    TextDrawable& text = GetTextPart();
    // With a step of 0.1257 the sum after 6.2 is 6.3257, which wraps to about 0.0425, so the angle
    // does not grow without limit.
    const auto angle = static_cast<float>(
        std::fmod(static_cast<double>(text.GetRotation()) + static_cast<double>(mStep), kSpinnerTurn));
    if (angle != text.GetRotation())
        text.SetRotation(angle);
    if (text.GetRotationPivot() != TextDrawable::Rotation::Centre)
        text.SetRotationPivot(TextDrawable::Rotation::Centre);
    repaint();
}

bool Spinner::RegisterSlotImpl(const std::string& name)
{
    if (name != "SetSpinning")
        return SmartComponent::RegisterSlotImpl(name);
    // The slot may be called after the spinner is gone; the SafePointer is then null and the call
    // does nothing.
    const juce::Component::SafePointer<Spinner> self(this);
    RegisterSlot(name, e_void_int,
                 std::function<void(int)>(
                     [self](int spinning)
                     {
                         if (self != nullptr)
                             self->SetSpinning(spinning != 0);
                     }));
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
