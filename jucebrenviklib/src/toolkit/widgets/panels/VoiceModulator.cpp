/*
 * Turns parameter changes into a short-lived background colour on one of the child components.
 * ParamChanged picks the child, Highlight saves its colour and paints it, and a single timer
 * shared by the whole row later puts every marked child back. The marks record which children are
 * lit, and they are sized once the children have loaded, so until then updates are ignored.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/VoiceModulator.h"

#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

VoiceModulator::VoiceModulator(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds, bool listMode)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      mFirstParamId(listMode && !paramIds.empty() ? paramIds.front() : 0u), mListMode(listMode)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
}

VoiceModulator* VoiceModulator::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const bool listMode = !parameters.ids.empty();
    std::vector<uint32_t> ids = parameters.ids;
    // Without a list the single parameter is required. Holding the new object in a unique_ptr
    // frees it if reading the colour throws.
    if (!listMode)
        ids = {RequireFirstParamId(parameters, "voicemodulator " + name)};
    auto modulator = std::make_unique<VoiceModulator>(name, shared.mGenerator, ids, listMode);
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("active-color", node, nullptr); colour != nullptr)
        modulator->mActiveColour = AColour::GetColourFromAttribute(colour, shared);
    return modulator.release();
}

void VoiceModulator::UpdateAfterChildrenLoading()
{
    mMarks.assign(GetRecordedChildren().size(), false);
}

DeclarativeUI::SmartComponent* VoiceModulator::ChildAt(size_t index) const
{
    const auto& children = GetRecordedChildren();
    return index < children.size() ? children[index].child.get() : nullptr;
}

void VoiceModulator::Highlight(size_t index)
{
    stopTimer();
    if (DeclarativeUI::SmartComponent* child = ChildAt(index))
    {
        // The colour must be read before it is overwritten. Highlighting a child that is already
        // lit would save the active colour as its own, so ParamChanged checks the mark or clears
        // all marks first.
        mSavedColour = child->GetBackground().GetColour();
        child->SetBackgroundColour(mActiveColour);
        child->repaint();
    }
    repaint();
    mMarks[index] = true;
    mCurrentIndex = static_cast<int64_t>(index);
}

void VoiceModulator::Unhighlight(size_t index)
{
    mMarks[index] = false;
    if (DeclarativeUI::SmartComponent* child = ChildAt(index))
    {
        child->SetBackgroundColour(mSavedColour);
        child->repaint();
    }
}

void VoiceModulator::UnhighlightAll()
{
    for (size_t i = 0; i < mMarks.size(); ++i)
        if (mMarks[i])
            Unhighlight(i);
}

void VoiceModulator::ParamChanged(uint32_t paramId)
{
    // Children that came after the load (or none at all) have no mark.
    const size_t n = std::min(mMarks.size(), GetRecordedChildren().size());
    if (!isShowing() || n == 0)
        return;
    const float value = GetParameterController(static_cast<int32_t>(paramId)).GetValue();
    if (mListMode)
    {
        // The child is found by the distance of the id from the first one, not by its place in the
        // list. Unsigned arithmetic wraps for lower ids: 5 - 7 is 4294967294, and modulo 4
        // children that is child 2.
        const size_t index = static_cast<uint32_t>(paramId - mFirstParamId) % n;
        if (value == 1.0f && !mMarks[index])
        {
            Highlight(index);
            startTimer(kHighlightMs);
        }
        else if (static_cast<int64_t>(index) == mCurrentIndex)
        {
            stopTimer();
            startTimer(kHighlightMs);
        }
        else if (mMarks[index])
            Unhighlight(index);
        return;
    }
    // Spreads 0 to 1 over the children and rounds halves away from zero. With 5 children, 0.124
    // gives 0.496 and child 0, while 0.125 gives 0.5 and child 1.
    const float x = value * static_cast<float>(n - 1);
    const double rounded = x >= 0.0f ? static_cast<double>(x) + 0.5 : static_cast<double>(x) - 0.5;
    // NaN or huge values select the first child rather than an undefined one.
    const int64_t selected =
        std::isfinite(rounded) && std::abs(rounded) < 4.0e9 ? static_cast<int64_t>(rounded) : 0;
    const size_t index = static_cast<uint32_t>(selected) % n;
    // Must come before Highlight, so that the lit child gets its colour back while mSavedColour
    // still holds it, even when the same child is chosen again.
    UnhighlightAll();
    Highlight(index);
    startTimer(kHighlightMs);
}

void VoiceModulator::timerCallback()
{
    stopTimer();
    UnhighlightAll();
}

} // namespace Brenvik::JuceBrenvikLib
