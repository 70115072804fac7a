/*
 * Binds a button to a list of parameters and routes clicks, parameter changes, drawing and
 * tooltips by one flag, mModulationMode. While the flag is off, mouse events go to
 * ButtonControlled; while it is on, a click flips the modulation parameter and leaves the on/off
 * value alone. Parameter changes enter through ParamChanged, which updates the shared
 * mFeedbackValue or emits HasModulation. UpdateEnabledState, DrawBackground and GetTooltipLines
 * then work from those two members, so whoever changes either must refresh the enabled state and
 * repaint.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/ModulableButton.h"

#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr auto kModulableModulationIdx = static_cast<size_t>(ModulableButton::kModulationParamIndex);
constexpr size_t kModulableFeedbackIdx = 2;
// These two strings serve twice: as the XML attribute names read in Create and as the keys under
// which the images are stored and looked up in DrawBackground.
constexpr const char* kModulableAssignedOnKey = "img-assigned-on";
constexpr const char* kModulableAssignedOffKey = "img-assigned-off";

// Runs while the base class argument is being evaluated, so a list that is too short is rejected
// before front() is called, which on an empty vector would be undefined.
uint32_t ModulableButtonFirstParamId(const std::vector<uint32_t>& paramIds)
{
    if (paramIds.size() < 2)
        BRENVIK_THROW("ModulableButton need a param for the on/off value and a param for the modulation.");
    return paramIds.front();
}

} // namespace

ModulableButton::ModulableButton(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : ButtonControlled(name, generator, ModulableButtonFirstParamId(paramIds))
{
    RegisterSignal("HasModulation", e_void_int, &mHasModulationSignal);
    // The base has taken the first id, so only the rest go in here. With ids {4, 8, 5} the entries
    // become 0: on/off 4, 1: modulation 8, 2: feedback 5, which is the order the index constants
    // rely on.
    Init(std::vector<uint32_t>(paramIds.begin() + 1, paramIds.end()));
    // Writes reach the on/off parameter only.
    for (size_t i = 1; i < mControllers.size(); ++i)
        mControllers[i].notify = false;
    IParameterController& modulation = GetParameterControllerAt(kModulableModulationIdx);
    // A third parameter counts as feedback only beside a two-item modulation parameter. Beside one
    // of three items it is neither checked nor treated as feedback, and mHasFeedback stays false.
    if (paramIds.size() > 2 && modulation.IsDiscrete() && modulation.GetItemCount() == 2)
    {
        mHasFeedback = true;
        const IParameterController& feedback = GetParameterControllerAt(kModulableFeedbackIdx);
        if (!feedback.IsDiscrete() || feedback.GetItemCount() != 4)
            BRENVIK_THROW(
                "ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, "
                "Note Assigned On, and On.");
    }
}

ModulableButton::~ModulableButton() = default;

ModulableButton* ModulableButton::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ToggleAttribute toggle = Button::GetToggleAttribute(node, style, shared);
    std::vector<uint32_t> ids = parameters.ids;
    // A single id given on the element itself still yields a list of one, so the constructor
    // reports the missing modulation parameter by its own message.
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    // The unique_ptr frees the button if a later step throws; release() at the end hands ownership
    // to the caller.
    auto button = std::make_unique<ModulableButton>(name, shared.mGenerator, ids);
    button->InitFromXML(node, toggle, parameters, shared);
    if (const auto colour = AColour::GetOptionalColourAttribute("mod-color", node, style, shared))
        button->mModColour = *colour;
    for (const char* key : {kModulableAssignedOnKey, kModulableAssignedOffKey})
    {
        // An attribute left out gives an empty path and stores no image, and DrawBackground then
        // keeps the normal state image.
        const std::string path = XMLUtils::GetAttributeWithConstants(shared, key, {}, node, style);
        if (!path.empty())
            button->SetImagePath(key, path, true);
    }
    return button.release();
}

bool ModulableButton::IsModulationParam(uint32_t paramId) const
{
    return mControllers.size() > kModulableModulationIdx &&
           mControllers[kModulableModulationIdx].paramId == static_cast<int32_t>(paramId);
}

bool ModulableButton::IsFeedbackParam(uint32_t paramId) const
{
    // Without mHasFeedback a third parameter is not recognised here, and its changes go on to
    // ButtonControlled.
    return mHasFeedback && mControllers.size() > kModulableFeedbackIdx &&
           mControllers[kModulableFeedbackIdx].paramId == static_cast<int32_t>(paramId);
}

bool ModulableButton::ModulationParamIsOn()
{
    return GetParameterControllerAt(kModulableModulationIdx).GetValue() > 0.0f;
}

void ModulableButton::ToggleModulationParam()
{
    IParameterController& modulation = GetParameterControllerAt(kModulableModulationIdx);
    // Any value above 0 counts as on, so 0.5 turns to 0 and only 0 turns to 1. ModulationParamIsOn
    // uses the same threshold; keep the two alike.
    const float value = modulation.GetValue() > 0.0f ? 0.0f : 1.0f;
    modulation.BeginEdit();
    modulation.SetValue(true, value);
    modulation.EndEdit();
}

void ModulableButton::UpdateEnabledState()
{
    // Modulation mode wins over the feedback, so with feedback 2 the button is disabled, yet
    // becomes clickable on entering the mode. Without a feedback parameter the value stays
    // kFeedbackOff and the result is true.
    setEnabled(mModulationMode || mFeedbackValue == kFeedbackOff || mFeedbackValue == kFeedbackOn);
    repaint();
}

void ModulableButton::SetModulationAllowed(bool allowed, float /*neutralAmount*/)
{
    const bool on = allowed;
    if (on == mModulationMode)
        return;
    // The flag must change before ParamChanged is called, because that call returns early while
    // the mode is off. On entering, it emits the parameter's present state; on leaving, it does
    // nothing and the 0 is sent below. Entering with the parameter on and leaving again thus sends
    // 1, then 0.
    mModulationMode = on;
    ParamChanged(static_cast<uint32_t>(mControllers[kModulableModulationIdx].paramId));
    UpdateEnabledState();
    if (!mModulationMode)
        mHasModulationSignal(0);
}

void ModulableButton::ParamChanged(uint32_t paramId)
{
    if (IsModulationParam(paramId))
    {
        // Changes made outside modulation mode are dropped without loss, since
        // SetModulationAllowed reads the value afresh on entry.
        if (!mModulationMode)
            return;
        GuardButtonCall(*this, "ParamChanged",
                        [this] { mHasModulationSignal(ModulationParamIsOn() ? 1 : 0); });
        repaint();
        return;
    }
    if (IsFeedbackParam(paramId))
    {
        GuardButtonCall(*this, "ParamChanged",
                        [this]
                        {
                            const int32_t index =
                                GetParameterControllerAt(kModulableFeedbackIdx).GetDiscreteIndex();
                            // The member starts as kFeedbackOff, so a first reading of index 0
                            // changes nothing. A host value of 0.5 gives index 2, which disables
                            // the button outside modulation mode.
                            if (index == mFeedbackValue)
                                return;
                            mFeedbackValue = index;
                            UpdateEnabledState();
                        });
        return;
    }
    ButtonControlled::ParamChanged(paramId);
}

void ModulableButton::UpdateAfterChildrenLoading()
{
    ButtonControlled::UpdateAfterChildrenLoading();
    // A button opened while an assign source already holds it shows so.
    if (mHasFeedback)
        ParamChanged(static_cast<uint32_t>(mControllers[kModulableFeedbackIdx].paramId));
}

void ModulableButton::mouseDown(const juce::MouseEvent& e)
{
    if (!mModulationMode)
    {
        ButtonControlled::mouseDown(e);
        return;
    }
    GuardButtonCall(*this, "mouseDown",
                    [&]
                    {
                        if (IgnoresMouse())
                            return;
                        // Remembered for mouseUp, so that a press taken by the hook does not flip
                        // the parameter on release.
                        mHandledAtMouseDown = MouseDownHookTakes(*this, e);
                        if (mHandledAtMouseDown)
                            return;
                        // Flipping the parameter can run listeners that delete this button; the
                        // safe pointer then turns null and no member is touched afterwards.
                        const juce::Component::SafePointer<ModulableButton> self(this);
                        if (IsTriggerOnMouseDown())
                            ToggleModulationParam();
                        // Calls SmartComponent directly, skipping ButtonControlled, whose handling
                        // is for the on/off parameter.
                        if (self != nullptr)
                            SmartComponent::mouseDown(e);
                    });
}

void ModulableButton::mouseUp(const juce::MouseEvent& e)
{
    if (!mModulationMode)
    {
        ButtonControlled::mouseUp(e);
        return;
    }
    GuardButtonCall(*this, "mouseUp",
                    [&]
                    {
                        if (IgnoresMouse() || mHandledAtMouseDown)
                            return;
                        const juce::Component::SafePointer<ModulableButton> self(this);
                        // The complement of the test in mouseDown: a click flips the parameter
                        // once, on press or on release, not on both.
                        if (!IsTriggerOnMouseDown())
                            ToggleModulationParam();
                        if (self != nullptr)
                            SmartComponent::mouseUp(e);
                    });
}

void ModulableButton::DrawBackground(juce::Graphics& g)
{
    GuardButtonCall(*this, "Draw",
                    [&]
                    {
                        const juce::Image* image = &GetImageForState(GetToggleState());
                        // Depends on the feedback alone, so the assigned image is also used in
                        // modulation mode. Feedback 0 and 3 give no key and keep the toggle
                        // state's image.
                        const char* assignedKey =
                            mFeedbackValue == kFeedbackNotAssignedOff  ? kModulableAssignedOffKey
                            : mFeedbackValue == kFeedbackNotAssignedOn ? kModulableAssignedOnKey
                                                                       : nullptr;
                        if (assignedKey != nullptr)
                            if (const juce::Image& assigned = GetImage(assignedKey); assigned.isValid())
                                image = &assigned;
                        PaintButton(g, *image);
                        if (mModulationMode && ModulationParamIsOn())
                        {
                            // The fill goes over the image, so the border is painted after it to
                            // stay visible, and the learn overlay comes last, on top of both.
                            ADrawable& drawable = GetCurrentDrawable();
                            drawable.FillShape(g, mModColour);
                            drawable.PaintBorder(g);
                        }
                        PaintLearnOverlay(g, *this, *this, *image);
                    });
}

void ModulableButton::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    // The on/off text is taken from the feedback here, not from the on/off parameter's own value.
    // Feedback 2 gives "On (Controlled by an ASSIGN source)" outside modulation mode, and plain
    // "On" followed by a second line for the modulation parameter inside it.
    if (mFeedbackValue == kFeedbackNotAssignedOff || mFeedbackValue == kFeedbackNotAssignedOn)
    {
        IParameterController& controller = GetParameterController(-1);
        TooltipLine& line = lines.emplace_back();
        line.paramId = static_cast<int32_t>(controller.GetInterfaceParamId());
        line.title = GetTooltipName(-1);
        line.name = GetParamName(-1);
        line.text = mFeedbackValue == kFeedbackNotAssignedOn ? "On" : "Off";
        if (!mModulationMode)
            line.text += " (Controlled by an ASSIGN source)";
    }
    else
    {
        IViewControlled::GetTooltipLines(lines);
    }
    if (!mModulationMode)
        return;
    IParameterController& modulation = GetParameterControllerAt(kModulableModulationIdx);
    TooltipLine& line = lines.emplace_back();
    line.paramId = static_cast<int32_t>(modulation.GetInterfaceParamId());
    line.title = modulation.GetName();
    line.name = modulation.GetDescriptorName();
    line.text = modulation.GetValue() > 0.0f ? "On" : "Off";
}

} // namespace Brenvik::JuceBrenvikLib
