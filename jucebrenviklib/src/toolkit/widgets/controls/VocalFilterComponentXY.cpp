/*
 * Links a dot on a round pad with two parameters, in both directions. A drag turns the mouse
 * position into two fractions, writes them to the controllers and calls ParamChanged, which reads
 * the values back into the dot position and repaints. The same method serves host changes, resizes
 * and the moment the pad becomes visible. Vertical values are flipped at each crossing, because
 * the dot position grows downwards and the parameter upwards. DrawBackground derives the dot, ring
 * and disc from that position and the drawing scale.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/VocalFilterComponentXY.h"

#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Positions in the constructor's paramIds, so the order in which the view lists its parameters
// decides the axes.
constexpr size_t kVocalAxisX = 0;
constexpr size_t kVocalAxisY = 1;
constexpr float kVocalRingThickness = 2.0f;
constexpr juce::uint8 kVocalDiscAlpha = 0x33;
constexpr juce::uint8 kVocalDotAlpha = 0xCC;

// NaN from a host sits at the centre.
float VocalUnit(float v)
{
    // NaN is the one value that differs from itself, so this comparison picks it out.
    return v == v ? v : 0.5f;
}

} // namespace

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // Both controllers are checked here, because the later methods use Axis without testing for a
    // missing one.
    if (paramIds.size() < 2 || FindControllerAt(kVocalAxisX) == nullptr ||
        FindControllerAt(kVocalAxisY) == nullptr)
        BRENVIK_THROW("vocalfilter " + name + ": two parameters are required (horizontal and vertical)");
}

VocalFilterComponentXY::~VocalFilterComponentXY() = default;

VocalFilterComponentXY* VocalFilterComponentXY::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // A lone id is still passed on, and the constructor then rejects it with its message about two
    // parameters.
    if (ids.empty() && parameters.id != -1)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    auto pad = std::make_unique<VocalFilterComponentXY>(name, shared.mGenerator, ids);
    // With another kind of generator or no preset manager the query stays empty, and InitCurrentXY
    // takes that as no preset being loaded. The lambda keeps a plain pointer, so the manager has
    // to outlive its use here.
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        if (const IPresetManager* manager = builder->GetPresetManager())
            pad->mIsLoadingPreset = [manager] { return manager->IsLoadingPreset(); };
    pad->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return pad.release();
}

// Scales the dot and the ring's line with the pad. A pad laid out at a height of 200 and now 300
// high gives 1.5, so the 24-pixel dot is drawn 36 wide.
float VocalFilterComponentXY::GetDrawScale() const
{
    // Before the children are laid out there is no reference height.
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                                : 1.0f;
}

void VocalFilterComponentXY::ParamChanged(uint32_t)
{
    // A hidden pad skips the update; visibilityChanged calls this again once the pad is showing,
    // so the dot catches up then.
    if (!isShowing())
        return;
    mDotX = VocalUnit(Axis(kVocalAxisX).GetValue());
    mDotY = 1.0f - VocalUnit(Axis(kVocalAxisY).GetValue());
    repaint();
}

void VocalFilterComponentXY::ResetAllParams(bool notify)
{
    // Entries without a controller are skipped. Recorded children that are bound to parameters do
    // the same for their own entries through the recursive call below.
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.controller != nullptr)
            entry.controller->SetValue(notify, entry.controller->GetDefaultValue());
    for (const RecordedChild& record : GetRecordedChildren())
        if (auto* bound = dynamic_cast<IViewControlled*>(record.child.get()))
            bound->ResetAllParams(notify);
}

void VocalFilterComponentXY::InitCurrentXY()
{
    // The test is exact, so a dot that has moved at all is left alone, and a second call after a
    // successful one changes nothing while the dot stays there.
    if (mDotX != 0.5f || mDotY != 0.5f || (mIsLoadingPreset && mIsLoadingPreset()))
        return;
    // Set directly as well, because ParamChanged returns early while the pad is hidden. The
    // vertical parameter gets 1 - 0.6 = 0.4, which reads back as a dot position of 0.6.
    mDotX = mDotY = kInitialPosition;
    Axis(kVocalAxisX).SetValue(false, kInitialPosition);
    Axis(kVocalAxisY).SetValue(false, 1.0f - kInitialPosition);
    ParamChanged(kNoParamId);
}

bool VocalFilterComponentXY::RegisterSlotImpl(const std::string& name)
{
    if (name == "initcurrentxy")
    {
        RegisterSlot(
            name, e_void_void,
            std::function<void()>(
                [this]
                { DeclarativeUI::GuardCallback("vocalfilter initcurrentxy", [this] { InitCurrentXY(); }); }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// ---- Mouse ----

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("VocalFilterComponentXY::mouseDown",
                                 [&]
                                 {
                                     // mouseDrag and mouseUp touch the parameters only while this
                                     // is set. The press itself writes no value, so the dot first
                                     // moves with a drag.
                                     mPressed = true;
                                     // One gesture per drag, so that hosts record it.
                                     Axis(kVocalAxisX).BeginEdit();
                                     Axis(kVocalAxisY).BeginEdit();
                                 });
    SmartComponent::mouseDown(e);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& e)
{
    if (!mPressed)
        return;
    DeclarativeUI::GuardCallback(
        "VocalFilterComponentXY::mouseDrag",
        [&]
        {
            const auto w = static_cast<float>(getWidth());
            const auto h = static_cast<float>(getHeight());
            // Both sizes are divisors below, so an empty pad writes nothing.
            if (!(w > 0.0f && h > 0.0f))
                return;
            const juce::Point<float> c(w / 2.0f, h / 2.0f);
            juce::Point<float> p = e.position;
            const juce::Point<float> d = p - c;
            const float l = d.x * d.x + d.y * d.y;
            // Squared radius of the disc, compared with the squared distance l to avoid a root for
            // points inside. On a 200 by 200 pad with the mouse at (300, 100), l is 40000 and r is
            // 10000, so the offset is halved and the dot lands at (200, 100).
            const float r = (w / 2.0f) * (h / 2.0f);
            // Outside the disc the dot stays on its edge, towards the mouse.
            if (l > r)
                p = c + d * (1.0f / std::sqrt(l / r));
            mDotX = p.x / w;
            mDotY = p.y / h;
            // On a pad that isn't square the disc reaches past the shorter sides, so the fractions
            // can leave 0 to 1. At 200 by 100 the radius is about 70.7, and a drag straight down
            // gives mDotY of about 1.21, which is written as 0.
            Axis(kVocalAxisX).SetValue(false, juce::jlimit(0.0f, 1.0f, mDotX));
            Axis(kVocalAxisY).SetValue(false, juce::jlimit(0.0f, 1.0f, 1.0f - mDotY));
            // Reads the controllers again, so that a visible pad shows the values they hold and
            // not the raw mouse position.
            ParamChanged(kNoParamId);
        });
    SmartComponent::mouseDrag(e);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("VocalFilterComponentXY::mouseUp",
                                 [&]
                                 {
                                     // A release without a press here must not end an edit that
                                     // was never begun.
                                     if (mPressed)
                                     {
                                         Axis(kVocalAxisX).EndEdit();
                                         Axis(kVocalAxisY).EndEdit();
                                     }
                                     mPressed = false;
                                 });
    SmartComponent::mouseUp(e);
}

// ---- Layout and drawing ----

void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        DeclarativeUI::GuardCallback("VocalFilterComponentXY::visibilityChanged",
                                     [this] { ParamChanged(kNoParamId); });
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The height at this moment becomes scale 1 for all later drawing.
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::UpdateChildrenBounds()
{
    const auto w = static_cast<double>(getWidth());
    const auto h = static_cast<double>(getHeight());
    for (const RecordedChild& record : GetRecordedChildren())
    {
        // A child recorded while the pad was empty keeps its size.
        if (!std::isfinite(record.relW) || !std::isfinite(record.relH))
            continue;
        // Sizes alone are set here, not positions. Adding 0.5 before the cast rounds to the
        // nearest pixel: 0.25 of 202 is 50.5 and becomes 51.
        record.child->setSize(static_cast<int>(w * record.relW + 0.5),
                              static_cast<int>(h * record.relH + 0.5));
    }
    ParamChanged(kNoParamId);
}

void VocalFilterComponentXY::DrawBackground(juce::Graphics& g)
{
    const float e = GetDrawScale();
    const float d = kDotDiameter * e;
    const juce::Colour colour = GetForeground().GetColour();
    // Without a colour the disc and dot would show in black.
    if (colour.isTransparent())
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::Point<float> m(static_cast<float>(getWidth() / 2), static_cast<float>(getHeight() / 2));
    // Top left corner of the dot. Its travel is shortened by its own diameter, so that it stays
    // inside: at a width of 200 and scale 1, mDotX = 1 gives 176 and the dot ends at 200.
    const juce::Point<float> t((w - d) * mDotX, (h - d) * mDotY);
    // Distance from the pad's centre to the dot's centre, which makes the ring pass through the
    // middle of the dot. For that dot at half height on a 200 by 200 pad it is 88.
    const float r = m.getDistanceFrom(t + juce::Point<float>(d / 2.0f, d / 2.0f));
    const juce::Rectangle<float> ring(m.x - r, m.y - r, 2.0f * r, 2.0f * r);
    g.setColour(colour);
    g.drawEllipse(ring, kVocalRingThickness * e);
    // withAlpha replaces the colour's own alpha, so the disc and the dot keep their fixed
    // strengths even with a translucent foreground. The dot comes last and lies on top.
    g.setColour(colour.withAlpha(kVocalDiscAlpha));
    g.fillEllipse(ring);
    g.setColour(colour.withAlpha(kVocalDotAlpha));
    g.fillEllipse(t.x, t.y, d, d);
}

} // namespace Brenvik::JuceBrenvikLib
