/*
 * Moves a discrete parameter from item to item as the button is clicked. Create reads the XML
 * settings, refuses a setup with no item left to reach, and binds the button last. A click enters
 * through mouseDown and mouseUp, and whichever of them the trigger setting picks calls StepValue.
 * StepValue reads the parameter afresh each time, so the button keeps no position of its own. The
 * set of skipped items is filled by Create, can be changed later through the slot, and is
 * consulted only while stepping.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/CircularButton.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The item one move from index in direction (down when negative); the ends
// hold without wrap.
int32_t CircularButtonMove(int64_t index, int64_t delta, int32_t count, bool wrap)
{
    // Summed in 64 bits because a step may be as large as 2147483647, which would overflow 32 bits
    // once the index is added.
    const int64_t moved = index + delta;
    // A remainder of a negative number is zero or negative in C++, so count is added before the
    // second remainder: with 4 items, -9 % 4 is -1, which becomes 3. Both branches need count to
    // be at least 1, here as the divisor and below as the upper end of the clamp.
    if (wrap)
        return static_cast<int32_t>(((moved % count) + count) % count);
    return static_cast<int32_t>(std::clamp<int64_t>(moved, 0, count - 1));
}

} // namespace

// Button is the first base of the class, so it is already constructed when IViewControlled
// receives this.
CircularButton::CircularButton(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : Button(name, false), IViewControlled(generator, {paramId}, this)
{
}

CircularButton* CircularButton::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ToggleAttribute toggle = Button::GetToggleAttribute(node, style, shared);
    const auto step = XMLUtils::GetOptionalAttributeWithMax<int32_t>("step", node, style, 1,
                                                                     shared.mNumericConstants, 2147483647);
    const bool wrap = XMLUtils::GetAttributeBool("wrap", node, style, true, shared.mNumericConstants);
    std::unordered_set<int32_t> skipped;
    const std::string skippedText =
        XMLUtils::GetAttributeWithConstants(shared, "values-skipped", {}, node, style);
    // An absent or empty list leaves the set empty, so nothing is skipped.
    if (!skippedText.empty())
    {
        juce::StringArray pieces;
        pieces.addTokens(juce::String::fromUTF8(skippedText.c_str()), ",", "");
        for (const juce::String& piece : pieces)
        {
            const std::string text = piece.trim().toStdString();
            try
            {
                // std::stoi stops at the first character it can't use, so "1x" would pass as 1.
                // Comparing the characters used with the length rejects such a piece.
                size_t used = 0;
                const int value = std::stoi(text, &used);
                if (used != text.size())
                    throw std::invalid_argument(text);
                // The set folds duplicates, so "0,0,1" counts as two skipped items in the check
                // further down.
                skipped.insert(value);
            }
            catch (const std::exception&)
            {
                // Text without digits, trailing characters and numbers too large for int all
                // arrive here and get the same message, which names the piece. An empty piece, as
                // in "1,,2", fails too.
                throw CException("circularbutton " + name + ": values-skipped holds \"" + text +
                                     "\", which is not a decimal integer.",
                                 "CircularButton", __LINE__);
            }
        }
    }
    const uint32_t id = RequireFirstParamId(parameters, "circularbutton " + name);
    // Held by a unique_ptr until the end, so an exception from the checks or the initialisation
    // below frees the button.
    auto button = std::make_unique<CircularButton>(name, shared.mGenerator, id);
    button->mStep = step;
    button->mWrap = wrap;
    button->mSkippedValues = std::move(skipped);
    // With 4 items, three skips pass and four throw. A count of 0 or less throws even with an
    // empty set, which is how a parameter without discrete values is refused.
    if (static_cast<int64_t>(button->mSkippedValues.size()) >= button->GetParamNbDiscreteValues(-1))
        throw CException(
            "[CircularButton] You should not skip as many values as the number of discrete values of "
            "the parameter controlled",
            "CircularButton", __LINE__);
    button->SetToggleAttributes(toggle);
    button->IViewControlled::InitFromXML(node, name, shared, parameters, true);
    ParamTooltipManager::AddComponent(button.get(), *button, shared.mParamTooltipManager, parameters);
    // Ownership passes to the caller as a raw pointer.
    return button.release();
}

// Only a flag of 1 adds the item; any other value, including 2 or -1, removes it. Adding twice or
// removing an absent item changes nothing. The index isn't checked against the item count: one
// outside the range simply never matches a target.
void CircularButton::SetValueSkipped(int32_t index, int32_t flag)
{
    if (flag == 1)
        mSkippedValues.insert(index);
    else
        mSkippedValues.erase(index);
}

bool CircularButton::RegisterSlotImpl(const std::string& name)
{
    if (name != "SetValueSkipped")
        return Button::RegisterSlotImpl(name);
    // The stored function can outlive the button. A SafePointer turns null when the component is
    // deleted, where a captured this would dangle.
    const juce::Component::SafePointer<CircularButton> self(this);
    RegisterSlot(name, e_void_int_int,
                 std::function<void(int, int)>(
                     [self](int index, int flag)
                     {
                         if (self != nullptr)
                             self->SetValueSkipped(index, flag);
                     }));
    return true;
}

void CircularButton::StepValue()
{
    const int32_t count = GetParamNbDiscreteValues(-1);
    // The public constructor doesn't make Create's check on the count, so it is repeated here
    // before count is used as a divisor.
    if (count < 1)
    {
        BRENVIK_LOG("param", kLogError, "Parameter is not discrete for circular button");
        return;
    }
    const float value = ButtonControlled::GetClampedParamValue(*this);
    // Cuts the range 0 to 1 into count equal parts. With 4 items, 1/3 gives 1.33 and so item 1,
    // while 1.0 gives 4 and is clamped to item 3. Item values lie above the lower edge of their
    // part, except for exact 0, so float rounding doesn't drop them to the item below.
    const auto current = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(value) * count), 0, count - 1));
    // The full step is taken first, whatever lies between: from item 3 of 4 with a step of 1,
    // wrapping leads to item 0. Only the landing item is tested against the skipped set.
    int32_t target = CircularButtonMove(current, mStep, count, mWrap);
    // The search past skipped items goes one item at a time in the direction of the step, whatever
    // its size. From item 0 with 1 and 2 skipped, it goes 1, 2, 3 and stops there.
    const int64_t direction = mStep < 1 ? -1 : 1;
    // Bounded by the item count: every item may have been skipped by slot.
    for (int32_t tries = 0; tries < count && mSkippedValues.count(target) != 0; ++tries)
    {
        const int32_t next = CircularButtonMove(target, direction, count, mWrap);
        // Without wrapping, a move at the end returns the same item. The search then stops and the
        // end item is written although it is skipped.
        if (next == target)
            break;
        target = next;
    }
    // Items are spread evenly with the last at 1.0, so item 1 of 4 becomes 1/3. A single item
    // would divide 0 by 0, hence the special case.
    const float written = count == 1 ? 0.0f : static_cast<float>(target) / static_cast<float>(count - 1);
    ButtonControlled::WriteParamValue(*this, written);
    // The signal carries the same value that was written, and is left alone when nothing is
    // connected to it.
    if (mParameterValueChangedWithParamIdSignal != nullptr &&
        !mParameterValueChangedWithParamIdSignal->empty())
        (*mParameterValueChangedWithParamIdSignal)(
            static_cast<int>(GetParameterController(-1).GetInterfaceParamId()), written);
}

void CircularButton::mouseDown(const juce::MouseEvent& e)
{
    ButtonControlled::GuardButtonCall(*this, "mouseDown",
                                      [&]
                                      {
                                          if (IgnoresMouse())
                                              return;
                                          // Kept in a member because mouseUp must know that this
                                          // press was taken and ignore its release.
                                          mHandledAtMouseDown =
                                              ButtonControlled::MouseDownHookTakes(*this, e);
                                          if (mHandledAtMouseDown)
                                              return;
                                          // Checked after each call below, since changing the
                                          // state or the parameter can run other code that deletes
                                          // the button.
                                          const juce::Component::SafePointer<CircularButton> self(this);
                                          Button::SetToggleState(true);
                                          if (self != nullptr && IsTriggerOnMouseDown())
                                              StepValue();
                                          if (self != nullptr)
                                              SmartComponent::mouseDown(e);
                                      });
}

void CircularButton::mouseUp(const juce::MouseEvent& e)
{
    ButtonControlled::GuardButtonCall(*this, "mouseUp",
                                      [&]
                                      {
                                          // The release of a press that the hook took is dropped
                                          // whole; mouseDown returned before it turned the button
                                          // on, so there is nothing to turn off.
                                          if (IgnoresMouse() || mHandledAtMouseDown)
                                              return;
                                          const juce::Component::SafePointer<CircularButton> self(this);
                                          Button::SetToggleState(false);
                                          // The debug window selects with Option.
                                          const bool debugRelease =
                                              DeclarativeUI::HasDebugFlag(*this) && e.mods.isAltDown();
                                          // This is the counterpart of the test in mouseDown: the
                                          // step comes either at the press or at the release, not
                                          // at both.
                                          if (self != nullptr && !IsTriggerOnMouseDown() && !debugRelease)
                                              StepValue();
                                          if (self != nullptr)
                                              SmartComponent::mouseUp(e);
                                      });
}

void CircularButton::DrawBackground(juce::Graphics& g)
{
    // Painting runs under the same guard as the mouse handlers.
    ButtonControlled::GuardButtonCall(*this, "Draw",
                                      [&] { ButtonControlled::PaintWithLearnOverlay(g, *this, *this); });
}

} // namespace Brenvik::JuceBrenvikLib
