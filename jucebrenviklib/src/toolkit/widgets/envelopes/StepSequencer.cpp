/*
 * Joins a row of child sliders into one step sequencer: a pointer drag paints values across them,
 * and link, accent, position and length parameters decide how they look. The constructor checks
 * and reads the parameters, then UpdateAfterChildrenLoading adopts the sliders. Pointer events run
 * through StepAt and ApplyTool to UpdateStepSlider, which opens a host gesture on a step's first
 * write; CloseEdits has to follow to end those gestures. Parameter changes arrive in ParamChanged,
 * which sets a grid division or reloads the cached values and restyles the steps.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/StepSequencer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kStepSequencerSource = "jucebrenviklib/src/toolkit/widgets/StepSequencer";

// One generator for the process, seeded on first use.
juce::Random& StepSequencerRandom()
{
    static juce::Random random = []
    {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();
    return random;
}

// Alpha times factor, rounded half to even and held to 255.
juce::Colour StepSequencerAlpha(juce::Colour colour, float factor)
{
    const float alpha = std::nearbyint(static_cast<float>(colour.getAlpha()) * factor);
    return colour.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0.0f, 255.0f)));
}

// The slider's own value drag and unbounded drag, on or off.
void SetStepOwnDrag(DeclarativeUI::SmartComponent* step, bool own)
{
    // An externally driven slider leaves dragging to the sequencer, so the flag is the opposite of
    // own.
    if (auto* slider = dynamic_cast<Slider*>(step))
    {
        slider->SetExternallyDriven(!own);
        slider->SetUnboundedDrag(own);
    }
    else if (auto* slider2 = dynamic_cast<ISlider*>(step))
    {
        slider2->SetExternallyDriven(!own);
        // Here the unbounded drag is set through the attribute map by its XML name; a slider
        // without that attribute is left as it is.
        if (const auto* entry = slider2->GetAttributesMap().FindEntry("unbounded-drag"))
            entry->setter(*slider2, DeclarativeUI::AttributeValue(own));
    }
}

} // namespace

StepSequencer::StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this),
      ISmartComponentListener(name + "_Listener"), mMaxStep(attributes.maxStep), mMinStep(attributes.minStep),
      mParameterIds(ids), mAccentColour(attributes.accentColour), mCurrentColour(attributes.currentColour),
      mAxisColour(attributes.axisColour), mGridColour(attributes.gridColour),
      mGradientAlpha(attributes.gradientAlpha), mResetValue(attributes.resetValue),
      mStepMargin(attributes.stepMargin), mDrawGradient(attributes.drawGradient),
      mGlowOnAxis(attributes.glowOnAxis), mUniformStepsColour(attributes.uniformStepsColour),
      mLink(attributes.link), mAccent(attributes.accent), mAutoLayout(attributes.autoLayout),
      mHorizontalGrid(std::max<uint64_t>(attributes.horizontalGrid, 1)),
      mVerticalGrid(std::max<uint64_t>(attributes.verticalGrid, 1)), mHorizontalGridTable{1,  2,  3,  4,  5,
                                                                                          6,  7,  8,  9,  10,
                                                                                          11, 12, 16, 24, 32}
{
    for (uint8_t i = 1; i <= 24; ++i)
        mVerticalGridTable.push_back(i);
    // Later code relies on at least two steps: n - 1 is an upper bound for clamps, and a step list
    // of this size has a front and a back.
    const uint64_t n = mMaxStep;
    if (n < 2)
        throw CException("Invalid number of steps, must be at least 2", kStepSequencerSource, __LINE__);
    // The ids form consecutive blocks. With 16 steps and both link and accent on, links start at
    // 2, accents at 18, and the grid parameters are 34 and 35.
    mLinkParamStart = mLink ? 2 : 1;
    mAccentParamStart = mAccent ? mLinkParamStart + n : mLinkParamStart;
    mHorizontalGridParamIdx = mAccent ? mAccentParamStart + n : mAccentParamStart + 1;
    mVerticalGridParamIdx = mHorizontalGridParamIdx + 1;
    // The counts are checked before the loop below, which fetches a controller for each link and
    // accent index.
    if (mLink && ids.size() < n + 2)
        throw CException("[StepSequencer] Not enough link parameters given", kStepSequencerSource, __LINE__);
    if (mAccent && ids.size() < mAccentParamStart + n)
        throw CException("[StepSequencer] Not enough accent parameters given", kStepSequencerSource,
                         __LINE__);
    if (ids.size() < 2)
        throw CException("[StepSequencer] The length and position parameters are required",
                         kStepSequencerSource, __LINE__);
    // Fills both vectors to one entry per step, because RefreshFromParameters assigns by index and
    // does not grow them. A vector whose feature is off stays empty, so its uses must test the
    // flag first.
    for (uint64_t i = 0; i < n; ++i)
    {
        if (mLink)
            mLinkValues.push_back(NormalisedAt(mLinkParamStart + i));
        if (mAccent)
            mAccentValues.push_back(NormalisedAt(mAccentParamStart + i));
    }
    mCurrentStep =
        static_cast<uint64_t>(std::max(0, GetParameterControllerAt(mPositionParamIdx).GetDiscreteIndex()));
    mLength = GetParameterControllerAt(mLengthParamIdx).GetDiscreteIndex();
    // The grid parameters are optional: with a shorter id list the built-in tables stay.
    LoadGridTable(mHorizontalGridParamIdx, mHorizontalGridTable);
    LoadGridTable(mVerticalGridParamIdx, mVerticalGridTable);
    RefreshFromParameters();
}

StepSequencer::~StepSequencer()
{
    // Gestures left open by a lost release must not stay open in the host.
    CloseEdits(nullptr);
}

SStepSequencerAttribute StepSequencer::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    // The style node is handed to the readers below together with the element itself, so a
    // predefined style can supply attributes.
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto colour = [&](const char* name, juce::Colour absent)
    { return AColour::GetOptionalColourAttribute(name, node, style, shared).value_or(absent); };
    const auto flag = [&](const char* name, bool absent)
    { return XMLUtils::GetAttributeBool(name, node, style, absent, constants); };
    const auto count = [&](const char* name, uint64_t absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<uint64_t>(name, node, style, absent, constants,
                                                               std::numeric_limits<uint32_t>::max());
    };
    const auto real = [&](const char* name, float absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, absent, constants,
                                                            std::numeric_limits<float>::max());
    };

    SStepSequencerAttribute a;
    a.accentColour = colour("accent-color", a.accentColour);
    a.currentColour = colour("current-color", a.currentColour);
    // Falls back to the current-step colour, so it must be read after current-color.
    a.axisColour = colour("axis-color", a.currentColour);
    a.drawGradient = flag("draw-gradient", true);
    if (a.drawGradient)
        a.gradientAlpha = real("gradient-alpha", a.gradientAlpha);
    a.resetValue = real("reset-value", a.resetValue);
    a.stepMargin = real("step-margin", a.stepMargin);
    a.glowOnAxis = flag("glow-on-axis", false);
    // Without a step count the element means nothing.
    if (GetAttribute("max-step", node, style) == nullptr)
        throw CException("[StepSequencer] Missing attribute max-step", kStepSequencerSource, __LINE__);
    a.maxStep = count("max-step", 0);
    // Held to max-step, so the span from the shortest to the longest length is never negative.
    a.minStep = std::min(count("min-step", 1), a.maxStep);
    a.link = flag("link", true);
    a.accent = flag("accent", true);
    a.autoLayout = flag("auto-layout", false);
    a.uniformStepsColour = flag("uniform-steps-color", false);
    a.gridColour = colour("grid-color", a.gridColour);
    // At least 1, since drawing divides the width by this count.
    a.horizontalGrid = std::clamp<uint64_t>(count("horizontal-grid", 1), 1, 254);
    a.verticalGrid = std::clamp<uint64_t>(count("vertical-grid", 1), 1, 255);
    return a;
}

StepSequencer* StepSequencer::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const SStepSequencerAttribute attributes = ReadAttributes(node, shared);
    // Owned by the unique_ptr until the last line, so an exception while it is being set up does
    // not leak the component. The caller receives a raw pointer and takes over ownership.
    auto sequencer = std::make_unique<StepSequencer>(name, attributes, shared.mGenerator, parameters.ids);
    sequencer->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(sequencer.get(), *sequencer, shared.mParamTooltipManager, parameters);
    return sequencer.release();
}

void StepSequencer::SeedRandom(int64_t seed)
{
    // Replaces the random first seed, so that later calls of Randomize give a repeatable sequence.
    // The generator is shared by the sequencers of the process.
    StepSequencerRandom().setSeed(seed);
}

float StepSequencer::NormalisedAt(size_t index)
{
    return GetParameterControllerAt(index).GetValue();
}

void StepSequencer::LoadGridTable(size_t index, std::vector<uint8_t>& table)
{
    // A missing parameter keeps the table the constructor filled in.
    if (index >= mParameterIds.size())
        return;
    table.clear();
    for (const std::string& item : GetParameterControllerAt(index).GetItems().mNames)
    {
        int value = 0;
        try
        {
            // stoi accepts trailing text, so "16 steps" gives 16; only an item without a leading
            // number, or one too large for int, throws. Only the low byte is kept: 256 becomes 0
            // and is then raised to 1.
            value = std::stoi(item);
        }
        catch (const std::exception&)
        {
            throw CException("[StepSequencer] Grid division item is not a number: " + item,
                             kStepSequencerSource, __LINE__);
        }
        // A division of 0 would divide the grid by zero.
        table.push_back(static_cast<uint8_t>(std::max(1, value & 0xff)));
    }
}

bool StepSequencer::RegisterSlotImpl(const std::string& name)
{
    // A slot may be called after the sequencer is gone. The safe pointer turns null at that
    // moment, and the slots test it before they touch the object.
    const juce::Component::SafePointer<StepSequencer> self(this);
    // Wraps an operation without arguments as a slot. The operation and the name are captured by
    // value, because the slot runs long after this function has returned.
    const auto voidSlot = [&](std::function<void(StepSequencer&)> operation)
    {
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, operation, where = name]
                         {
                             DeclarativeUI::GuardCallback(where.c_str(),
                                                          [&]
                                                          {
                                                              if (self != nullptr)
                                                                  operation(*self);
                                                          });
                         }));
    };
    if (name == "SelectCurrentTool")
    {
        // This slot carries the tool number, so it cannot go through voidSlot. SelectTool ignores
        // numbers outside its range.
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self](int tool)
                         {
                             if (self != nullptr)
                                 self->SelectTool(tool);
                         }));
    }
    else if (name == "EraseAll")
        voidSlot([](StepSequencer& s) { s.EraseAll(); });
    else if (name == "Randomize")
        voidSlot([](StepSequencer& s) { s.Randomize(); });
    else if (name == "ShiftLeft")
        voidSlot([](StepSequencer& s) { s.ShiftSteps(false); });
    else if (name == "ShiftRight")
        voidSlot([](StepSequencer& s) { s.ShiftSteps(true); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ---- Children and layout ----

void StepSequencer::UpdateAfterChildrenLoading()
{
    // mSteps borrows plain pointers from the recorded children, in recorded order, and that order
    // gives the step index used for parameters and colours.
    mSteps.clear();
    for (const RecordedChild& record : GetRecordedChildren())
        mSteps.push_back(record.child.get());
    if (mSteps.size() != mMaxStep)
        throw CException("Incompatible number of steps and sliders in sequencer", kStepSequencerSource,
                         __LINE__);
    // The list is not empty here, as its size equals mMaxStep, which is at least 2.
    SmartComponent* first = mSteps.front();
    mStepBackgroundColour = first->GetBackground().GetColour();
    // Must be read before UpdateStepAppearance recolours the foregrounds, or the first step's
    // current or accent colour would be taken for the normal one.
    mNormalStepColour = first->GetForeground().GetColour();
    // The overlay colour of a disabled widget; read through the base class.
    mInactiveStepColour = first->*(&StepSequencer::mDisabledOverlayColour);
    mDefaultStepWidths.clear();
    for (SmartComponent* step : mSteps)
    {
        step->AddListener(this);
        // Turns off the sliders' own drag, so that one drag can run over several steps. Only a
        // direct drag turns it on for a while.
        SetStepOwnDrag(step, false);
        if (mLink)
            mDefaultStepWidths.push_back(step->getWidth());
    }
    // With auto layout and link on, the layout replaces the widths just recorded by the ones it
    // has set.
    if (mAutoLayout)
        UpdateChildrenBounds();
    UpdateStepAppearance();
}

void StepSequencer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The layout can be asked for before the children are loaded.
    if (mSteps.empty())
        return;
    if (mAutoLayout)
    {
        const float thickness = GetBorderEnabled() ? GetEffectiveBorderThickness() : 0.0f;
        const double b = thickness;
        const double width = getWidth();
        // The margin is scaled and cut to whole pixels, so the gaps are equal and rounding falls
        // on the step widths alone.
        const int gap = static_cast<int>(GetScale() * mStepMargin);
        const auto n = static_cast<int64_t>(mSteps.size());
        // Lays out only when the gaps and at least one pixel per step fit; otherwise the steps
        // keep their bounds.
        if (width - 4.0 * b > static_cast<double>((n - 1) * gap + n))
        {
            auto x = static_cast<int>(b);
            for (int64_t i = 0; i < n; ++i)
            {
                // Each width is the space still left, shared among the steps still to place, so
                // rounding errors do not add up. Without a border, width 200, gap 2 and four steps
                // give 49, 48, 49 and 48, and the last step ends exactly at 200.
                const auto w = static_cast<int>(std::roundf(
                    static_cast<float>((width - 2.0 * b - x - static_cast<double>((n - 1 - i) * gap)) /
                                       static_cast<double>(n - i))));
                SmartComponent* step = mSteps[static_cast<size_t>(i)];
                step->setBounds(x, step->getY(), w, step->getHeight());
                x += gap + w;
            }
        }
    }
    if (mLink)
    {
        // The plain widths must be noted before UpdateStepAppearance runs, because it widens
        // linked steps and needs these to narrow them again.
        mDefaultStepWidths.clear();
        for (SmartComponent* step : mSteps)
            mDefaultStepWidths.push_back(step->getWidth());
        UpdateStepAppearance();
    }
}

// ---- Parameters ----

void StepSequencer::ParamChanged(uint32_t paramId)
{
    // Returns true when paramId is this grid parameter, even if the table is empty and the
    // division stays as it was. The caller then skips the reload of the step values.
    const auto gridOf = [&](size_t index, const std::vector<uint8_t>& table, uint64_t& grid)
    {
        if (index >= mParameterIds.size() || paramId != mParameterIds[index])
            return false;
        if (!table.empty())
        {
            // The normalised value picks a table entry: with 16 entries, 0.5 gives index 8. A
            // value of 1 gives 16 and is clamped to 15.
            const auto t = static_cast<int64_t>(table.size());
            const auto i = std::clamp<int64_t>(
                static_cast<int64_t>(NormalisedAt(index) * static_cast<float>(t)), 0, t - 1);
            grid = table[static_cast<size_t>(i)];
        }
        repaint();
        return true;
    };
    if (gridOf(mHorizontalGridParamIdx, mHorizontalGridTable, mHorizontalGrid))
        return;
    if (gridOf(mVerticalGridParamIdx, mVerticalGridTable, mVerticalGrid))
        return;
    // Reload first, restyle second: the appearance is worked out from the cached values.
    RefreshFromParameters();
    UpdateStepAppearance();
}

void StepSequencer::RefreshFromParameters()
{
    // Reloads the cached link, accent, position and length values. It uses no child widget, so the
    // constructor can call it before the steps exist.
    const uint64_t n = mMaxStep;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (mLink)
            mLinkValues[i] = NormalisedAt(mLinkParamStart + i);
        if (mAccent)
            mAccentValues[i] = NormalisedAt(mAccentParamStart + i);
    }
    const float position = NormalisedAt(mPositionParamIdx);
    // With 16 steps, 0.5 gives step 8. Position 1 would give 16, one past the end, and is clamped
    // to 15.
    const auto step = static_cast<int64_t>(position * static_cast<float>(n));
    mCurrentStep = static_cast<uint64_t>(std::clamp<int64_t>(step, 0, static_cast<int64_t>(n) - 1));
    // The length runs linearly from mMinStep to mMaxStep: for 1 to 16, a value of 0.5 gives 8.5.
    const float span = static_cast<float>(mMaxStep) - static_cast<float>(mMinStep);
    const double length =
        static_cast<double>(span * NormalisedAt(mLengthParamIdx) + static_cast<float>(mMinStep));
    // The cast cuts toward zero, so adding half first rounds to the nearest integer: 8.5 becomes
    // 9.
    const auto rounded = static_cast<int32_t>(length + (length < 0.0 ? -0.5 : 0.5));
    if (rounded != mLength)
    {
        repaint();
        mLength = rounded;
    }
}

void StepSequencer::UpdateStepAppearance()
{
    // Parameter changes may arrive before the children are loaded; the loop then has nothing to
    // do.
    const uint64_t n = std::min<uint64_t>(mMaxStep, mSteps.size());
    for (uint64_t i = 0; i < n; ++i)
    {
        SmartComponent* step = mSteps[i];
        juce::Colour colour = mNormalStepColour;
        // The current step wins over an accent, so an accented step shows the current colour while
        // the position is on it.
        if (i == mCurrentStep)
            colour = mCurrentColour;
        else if (mAccent && mAccentValues[i] > 0.0f)
            colour = mAccentColour;
        // Compares with the colour set on the step itself, so that only steps whose colour changes
        // are repainted. One with no colour of its own is always set.
        const auto& own = step->GetForeground().GetOwnColour();
        if (!own.has_value() || *own != colour)
        {
            step->GetForeground().SetColour(colour);
            step->repaint();
        }
        // A linked step stretches to the left edge of the next one and closes the gap: at x 0 with
        // the next step at 20, its width becomes 20. The last step has no successor, so its link
        // value changes nothing here.
        if (mLink && i + 1 < n && i < mDefaultStepWidths.size())
        {
            const int width =
                mLinkValues[i] > 0.0f ? mSteps[i + 1]->getX() - step->getX() : mDefaultStepWidths[i];
            if (width != step->getWidth())
                step->setBounds(step->getX(), step->getY(), width, step->getHeight());
        }
    }
}

// ---- Values ----

void StepSequencer::UpdateStepSlider(uint64_t step, float value)
{
    if (step >= mMaxStep || step >= mSteps.size() || mSteps[step] == nullptr)
        return;
    SmartComponent* widget = mSteps[step];
    // NaN is caught separately, because clamp would let it through.
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // One gesture per step: a drag that writes the same step many times begins the edit only once.
    // The entry stays until CloseEdits runs.
    const bool edited = std::any_of(mEditedSteps.begin(), mEditedSteps.end(),
                                    [widget](const EditedStep& e) { return e.step == widget; });
    if (auto* slider = dynamic_cast<Slider*>(widget))
    {
        if (!edited)
        {
            // A parameter id of -1 means that the sequencer began no edit for this step, so
            // CloseEdits will not end one.
            EditedStep entry{widget, -1};
            // The pressed slider holds its own gesture.
            if (!slider->HasOpenGesture())
            {
                IParameterController& controller = slider->GetParameterController(-1);
                controller.BeginEdit();
                entry.paramId = static_cast<int32_t>(controller.GetInterfaceParamId());
            }
            mEditedSteps.push_back(entry);
        }
        slider->SetPosition(v);
    }
    else if (auto* slider2 = dynamic_cast<ISlider*>(widget))
    {
        // Without a bound parameter there is nothing to write and no gesture to open.
        const int32_t paramId = slider2->GetCurrentParamId();
        if (paramId < 0)
            return;
        if (!edited)
        {
            EditedStep entry{widget, -1};
            // If this slider is itself dragging the same parameter, its gesture is already open
            // and must not be begun a second time.
            if (slider2->GetDragParamId() != paramId)
            {
                slider2->ControllerOf(paramId).BeginEdit();
                entry.paramId = paramId;
            }
            mEditedSteps.push_back(entry);
        }
        slider2->SetParamValue(paramId, slider2->GetMappingInUse(paramId), false, v);
    }
}

float StepSequencer::ShownValue(uint64_t step)
{
    // The value as the slider shows it: a reversed slider with parameter value 0.2 gives 0.8.
    // Steps without a slider or a parameter give 0.
    if (step >= mSteps.size())
        return 0.0f;
    if (auto* slider = dynamic_cast<Slider*>(mSteps[step]))
        return slider->GetCurrentPosition();
    if (auto* slider2 = dynamic_cast<ISlider*>(mSteps[step]))
    {
        const int32_t paramId = slider2->GetCurrentParamId();
        if (paramId < 0)
            return 0.0f;
        const float v = slider2->ControllerOf(paramId).GetValue();
        return slider2->IsValueReversed() ? 1.0f - v : v;
    }
    return 0.0f;
}

void StepSequencer::CloseEdits(const SmartComponent* except)
{
    std::vector<EditedStep> edited;
    // The list is emptied before any edit is ended, so a call that comes back here during EndEdit
    // finds nothing left to end. The entry for except is dropped too, without its edit being
    // ended.
    edited.swap(mEditedSteps);
    for (const EditedStep& entry : edited)
    {
        if (entry.step == except || entry.paramId < 0)
            continue;
        // The controller is looked up again by id, not kept from BeginEdit, and a binding that no
        // longer has it is skipped.
        if (auto* binding = dynamic_cast<IViewControlled*>(entry.step))
            if (IParameterController* controller = binding->FindBoundController(entry.paramId))
                controller->EndEdit();
    }
}

void StepSequencer::SelectTool(int32_t tool)
{
    if (tool < kPencil || tool > kErase)
        return;
    // mTool can switch to direct drag for one press; mSelectedTool keeps the choice to go back to
    // on release.
    mTool = tool;
    mSelectedTool = tool;
}

void StepSequencer::EraseAll()
{
    // Covers the steps beyond the current length as well.
    for (uint64_t i = 0; i < mMaxStep; ++i)
        UpdateStepSlider(i, mResetValue);
    // The gestures of the steps stay open until all of them are written, then end together.
    CloseEdits(nullptr);
}

void StepSequencer::Randomize()
{
    juce::Random& random = StepSequencerRandom();
    for (uint64_t i = 0; i < mMaxStep; ++i)
        UpdateStepSlider(i, random.nextFloat());
    CloseEdits(nullptr);
}

void StepSequencer::ShiftSteps(bool right)
{
    // One step has nothing to trade places with. This also rules out a negative length before the
    // unsigned conversion below.
    if (mLength < 2)
        return;
    const auto length = static_cast<uint64_t>(std::min<int64_t>(mLength, static_cast<int64_t>(mMaxStep)));
    // The values are read in full before the first write, since writing in place would overwrite
    // neighbours still to be moved.
    std::vector<float> values;
    for (uint64_t i = 0; i < length; ++i)
        values.push_back(ShownValue(i));
    // Rotating the reversed range moves the values right: 1 2 3 4 becomes 4 1 2 3. The plain
    // rotation gives 2 3 4 1. Steps beyond the length take no part.
    if (right)
        std::rotate(values.rbegin(), values.rbegin() + 1, values.rend());
    else
        std::rotate(values.begin(), values.begin() + 1, values.end());
    for (uint64_t i = 0; i < length; ++i)
        UpdateStepSlider(i, values[i]);
    CloseEdits(nullptr);
}

// ---- Pointer ----

uint64_t StepSequencer::StepAt(float x) const
{
    // Finds the step before the first one that starts right of x, so a gap belongs to the step on
    // its left. With steps at 0, 20 and 40, x 19 gives step 0 and x 25 gives step 1. Points past
    // the last start give the last step. The steps must be ordered from left to right.
    uint64_t found = mSteps.empty() ? 0 : mSteps.size() - 1;
    for (size_t i = 1; i < mSteps.size(); ++i)
    {
        if (static_cast<float>(mSteps[i]->getX()) > x)
        {
            found = i - 1;
            break;
        }
    }
    return std::min<uint64_t>(found, mMaxStep - 1);
}

void StepSequencer::SetStepsDragOwn(bool own)
{
    for (SmartComponent* step : mSteps)
        SetStepOwnDrag(step, own);
}

void StepSequencer::ApplyTool(float x, float y)
{
    // Left of the sequencer nothing is painted.
    if (x < 0.0f)
        return;
    const auto h = static_cast<float>(getHeight());
    // The top edge is 1 and the bottom edge 0: at height 100, y 25 gives 0.75. Points above or
    // below are clamped, and the NaN from a height of 0 becomes 0.
    float value = (h - y) / h;
    mPointerValue = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    switch (mTool)
    {
    case kPencil:
        UpdateStepSlider(mPointerStep, mPointerValue);
        break;
    case kErase:
        UpdateStepSlider(mPointerStep, mResetValue);
        break;
    case kLine:
    {
        // On the start step there is no line yet, and the interpolation below would divide by a
        // distance of 0.
        if (mDragStartStep == mPointerStep)
        {
            UpdateStepSlider(mPointerStep, mPointerValue);
            break;
        }
        // The ends are put in ascending order together with their values, so the loop only counts
        // upwards whichever way the pointer went.
        const bool forward = mDragStartStep < mPointerStep;
        const uint64_t lo = forward ? mDragStartStep : mPointerStep;
        const uint64_t hi = forward ? mPointerStep : mDragStartStep;
        const float vlo = forward ? mDragStartValue : mPointerValue;
        const float vhi = forward ? mPointerValue : mDragStartValue;
        const uint64_t n = hi - lo;
        // Both ends are included. From step 2 at 0.2 to step 6 at 1.0, step 4 gets 0.2 + 2 * 0.8 /
        // 4 = 0.6. Steps set by a longer line earlier in the same drag are not put back when the
        // line gets shorter.
        for (uint64_t k = 0; k <= n; ++k)
            UpdateStepSlider(lo + k,
                             vlo + static_cast<float>(k) * (vhi - vlo) * (1.0f / static_cast<float>(n)));
        break;
    }
    // A direct drag ends up here: the slider under the pointer changes its own value.
    default:
        break;
    }
}

void StepSequencer::onSmartComponentMouseDown(SmartComponent* step, const juce::MouseEvent& e)
{
    // The event is relative to the pressed step, so the step's origin is added to get sequencer
    // coordinates.
    const float x = std::round(e.mouseDownPosition.x) + static_cast<float>(step->getX());
    const float y = e.position.y + static_cast<float>(step->getY());
    if (x < 0.0f || y < 0.0f)
        return;
    // A popup-menu press with the pencil hands this one drag to the sliders themselves; mouse up
    // takes it back.
    if (e.mods.isPopupMenu() && mTool == kPencil)
    {
        mTool = kDirectDrag;
        SetStepsDragOwn(true);
    }
    // The start step and value stay fixed for the whole drag as the anchor of the line tool.
    mDragStartStep = mPointerStep = StepAt(x);
    const auto h = static_cast<float>(getHeight());
    mDragStartValue = (h - y) / h;
    ApplyTool(x, y);
    // Refreshed at once, so the drawing follows the values just written.
    RefreshFromParameters();
    UpdateStepAppearance();
    repaint();
}

void StepSequencer::onSmartComponentMouseDrag(SmartComponent* step, const juce::MouseEvent& e)
{
    if (mTool == kDirectDrag)
        return;
    // Drag events keep coming from the pressed step, even over its neighbours. For a step at 40
    // pressed at 5, with the pointer now at 47.4, x is 5 + 40 + 42 = 87.
    const float x = std::round(e.mouseDownPosition.x) + static_cast<float>(step->getX()) +
                    std::round(e.position.x - e.mouseDownPosition.x);
    const float y = e.position.y + static_cast<float>(step->getY());
    mPointerStep = StepAt(x);
    // Once the drag leaves its first step, the pressed slider's tooltip is switched off.
    // mTooltipOff makes this happen once per drag and tells mouse up which one to restore.
    auto* binding = dynamic_cast<IViewControlled*>(step);
    if (binding != nullptr && mPointerStep != mDragStartStep && mTooltipOff == nullptr &&
        binding->IsTooltipEnabled())
    {
        // The exit is sent while the tooltip is still enabled, before the switch below.
        step->mouseExit(e);
        binding->SetTooltipEnabled(false);
        mTooltipOff = binding;
    }
    ApplyTool(x, y);
    RefreshFromParameters();
    UpdateStepAppearance();
    repaint();
}

void StepSequencer::onSmartComponentMouseUp(SmartComponent* step, const juce::MouseEvent& e)
{
    // Ends the direct drag: the chosen tool comes back and the sliders are driven by the sequencer
    // again.
    if (mTool == kDirectDrag)
    {
        mTool = mSelectedTool;
        SetStepsDragOwn(false);
    }
    if (e.mods.isPopupMenu())
        mTool = mSelectedTool;
    // Cleared after use, so that the next drag can switch a tooltip off again.
    if (mTooltipOff != nullptr)
    {
        mTooltipOff->SetTooltipEnabled(true);
        mTooltipOff = nullptr;
    }
    // The reporting slider closes its own gesture after this.
    CloseEdits(step);
}

// ---- Drawing ----

float StepSequencer::ColumnLineFactor(uint64_t count, uint64_t i)
{
    if (count <= 11)
        return 1.0f;
    if (count == 12)
        return i % 3 == 0 ? 1.0f : 0.35f;
    if (count == 16)
        return i % 4 == 0 ? 1.0f : 0.35f;
    if (count == 32)
        return i % 8 == 4 ? 0.675f : (i % 4 == 0 ? 1.0f : 0.35f);
    return i % 8 == 0 ? 1.0f : 0.35f;
}

void StepSequencer::DrawBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const uint64_t columns = std::max<uint64_t>(mHorizontalGrid, 1);
    const uint64_t rows = std::max<uint64_t>(mVerticalGrid, 1);
    juce::Colour last = mGridColour;
    // One line more than there are columns, to close the right side: at width 402 with four
    // columns they start at 1, 101, 201, 301 and 401.
    for (uint64_t i = 0; i <= columns; ++i)
    {
        last = StepSequencerAlpha(mGridColour, ColumnLineFactor(columns, i));
        g.setColour(last);
        g.drawRect(
            juce::Rectangle<float>(1.0f + static_cast<float>(i) * (w - 2.0f) / static_cast<float>(columns),
                                   1.0f, 2.0f, h - 2.0f),
            1.0f);
    }
    // The top and bottom edges take the strength of the rightmost line.
    g.setColour(last);
    g.drawRect(juce::Rectangle<float>(1.0f, 1.0f, w - 2.0f, 2.0f), 1.0f);
    g.drawRect(juce::Rectangle<float>(1.0f, h - 1.0f, w - 2.0f, 2.0f), 1.0f);
    g.setColour(StepSequencerAlpha(mGridColour, 0.35f));
    // Inner lines only, as the edges are already drawn; a single row adds none.
    for (uint64_t k = 1; k < rows; ++k)
        g.drawRect(
            juce::Rectangle<float>(1.0f, 1.0f + static_cast<float>(k) * (h - 2.0f) / static_cast<float>(rows),
                                   w - 2.0f, 2.0f),
            1.0f);
    for (size_t i = 0; i < mSteps.size(); ++i)
    {
        // Unless the colour is uniform, every second group of four is dimmed: steps 4 to 7, 12 to
        // 15 and so on. The fill comes after the grid and so lies on top of it.
        const bool dim = !mUniformStepsColour && (i / 4) % 2 == 1;
        g.setColour(dim ? StepSequencerAlpha(mStepBackgroundColour, 0.6f) : mStepBackgroundColour);
        g.fillRect(mSteps[i]->getBounds());
    }
}

void StepSequencer::PaintBorderHighlight(juce::Graphics& g)
{
    if (mSteps.empty())
    {
        SmartComponent::PaintBorderHighlight(g);
        return;
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The clip to the span of the steps holds until the function returns, so it also bounds what
    // the base class draws below.
    juce::Graphics::ScopedSaveState state(g);
    const int left = mSteps.front()->getX();
    g.reduceClipRegion(left, 0, mSteps.back()->getRight() - left, getHeight());

    juce::Path axis;
    axis.startNewSubPath(0.0f, h / 2.0f);
    axis.lineTo(w, h / 2.0f);
    if (mGlowOnAxis)
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, axis, mAxisColour, 2.0f, 16.0f);
    else
    {
        g.setColour(mAxisColour);
        g.strokePath(axis, juce::PathStrokeType(2.0f));
    }

    if (mDrawGradient && mCurrentStep < mSteps.size())
    {
        const SmartComponent* current = mSteps[mCurrentStep];
        const auto r = static_cast<float>(current->getRight());
        // The gradient trails over five step widths and is strongest at the right edge of the
        // current step: with width 20 and right edge 160, it runs from 60 to 160.
        const float from = r - 5.0f * static_cast<float>(current->getWidth());
        // Limits are tested before the conversion to a byte; 0.5 gives 127.5, which rounds to 128.
        const float alpha = mGradientAlpha <= 0.0f   ? 0.0f
                            : mGradientAlpha >= 1.0f ? 255.0f
                                                     : std::nearbyint(mGradientAlpha * 255.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0x00FFFFFFu), from, 0.0f,
                                               mAxisColour.withAlpha(static_cast<juce::uint8>(alpha)), r,
                                               0.0f, false));
        // During the first five steps the trail would begin left of the sequencer, so the fill
        // starts at 0 while the gradient keeps its slope.
        const float start = mCurrentStep < 5 ? 0.0f : from;
        g.fillRect(juce::Rectangle<float>(start, 0.0f, r - start, h));
    }

    // Counting from 0, the step with index mLength is the first inactive one: with length 12 of
    // 16, the overlay covers steps 12 to 15. At full length nothing is drawn. The sign is tested
    // before the unsigned comparison.
    if (mLength >= 0 && static_cast<uint64_t>(mLength) < mSteps.size())
    {
        const SmartComponent* first = mSteps[static_cast<size_t>(mLength)];
        const SmartComponent* lastStep = mSteps.back();
        g.setColour(mInactiveStepColour);
        g.fillRect(juce::Rectangle<int>::leftTopRightBottom(first->getX(), first->getY(),
                                                            lastStep->getRight(), lastStep->getBottom()));
    }

    // Comes after the step overlays, and the disabled overlay comes last so that it tints
    // everything drawn here.
    SmartComponent::PaintBorderHighlight(g);
    if (!isEnabled())
    {
        g.setColour(mDisabledOverlayColour);
        g.fillRect(getLocalBounds());
    }
}

} // namespace Brenvik::JuceBrenvikLib
