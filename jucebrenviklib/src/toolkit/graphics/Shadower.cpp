/*
 * Paints a blurred black rectangle behind one child component and keeps it in step with that
 * child. Settings are read from XML as pixel lengths; loading the children turns them into
 * fractions of the height and subscribes to the child. After that the listener callbacks refresh
 * mShadowVisible, and painting reads that flag and converts the fractions back to whole pixels.
 */
#include "jucebrenviklib/src/toolkit/graphics/Shadower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

Shadower::Shadower(const std::string& name, const Settings& settings)
    : SmartComponent(name), mSettings(settings)
{
}

// mListenedChild is a plain pointer, so the child must still be alive here; base class members are
// destroyed only after this body has run.
Shadower::~Shadower()
{
    if (mListenedChild != nullptr)
        mListenedChild->RemoveListener(this);
}

Shadower* Shadower::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // Passing the type's largest value as the maximum leaves range limits to the getters, which
    // clamp when the shadow is painted.
    constexpr float kLargest = std::numeric_limits<float>::max();
    const auto readFloat = [&](const char* attribute, float fallback)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, fallback, constants,
                                                            kLargest);
    };
    Settings settings;
    settings.radius = readFloat("radius", settings.radius);
    settings.offsetX = readFloat("off-x", settings.offsetX);
    settings.offsetY = readFloat("off-y", settings.offsetY);
    settings.alpha = readFloat("alpha", settings.alpha);
    settings.clipShadow = XMLUtils::GetAttributeBool("clip-shadow", node, style, false, constants);
    settings.toggleMode = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "toggle-mode", node, style, 1, constants, std::numeric_limits<int32_t>::max());
    return new Shadower(name, settings);
}

// Null unless exactly one child is recorded, so callers must check the result or compare against
// it.
DeclarativeUI::SmartComponent* Shadower::GetChild() const
{
    const auto& children = GetRecordedChildren();
    return children.size() == 1 ? children.front().child.get() : nullptr;
}

void Shadower::UpdateAfterChildrenLoading()
{
    if (GetRecordedChildren().size() != 1 || GetChild() == nullptr)
        BRENVIK_THROW("Shadower component " + getName().toStdString() + " must have only one child.");
    // Runs once: mRelativeSizes stops a second load from dividing the fractions again. A radius of
    // 4 at height 64 becomes 0.0625, which gives 8 pixels at height 128. GetSettings returns the
    // fractions from then on.
    if (!mRelativeSizes && getHeight() > 0)
    {
        const float inverse = 1.0f / static_cast<float>(getHeight());
        mSettings.radius *= inverse;
        mSettings.offsetX *= inverse;
        mSettings.offsetY *= inverse;
        mRelativeSizes = true;
    }
    // Comparing first keeps a repeated load from subscribing to the same child twice.
    if (mListenedChild != GetChild())
    {
        if (mListenedChild != nullptr)
            mListenedChild->RemoveListener(this);
        mListenedChild = GetChild();
        mListenedChild->AddListener(this);
    }
    // The child's state at load decides until it changes.
    UpdateShadowVisible(*mListenedChild);
}

float Shadower::ToPixels(float length) const
{
    return mRelativeSizes ? length * static_cast<float>(getHeight()) : length;
}

juce::Colour Shadower::GetShadowColour() const
{
    // NaN and out-of-range values are settled before the cast, which would be undefined for them.
    // An alpha of 0.5 gives 127.5 and so 128.
    const float a = mSettings.alpha;
    // Halves go to the even neighbour, as the toolkit's colours round.
    const auto alpha = static_cast<juce::uint8>(a <= 0.0f || std::isnan(a) ? 0
                                                : a >= 1.0f                ? 255
                                                                           : std::nearbyint(a * 255.0f));
    return juce::Colour(juce::uint8(0), juce::uint8(0), juce::uint8(0), alpha);
}

// The result is 1 to 4096, with fractions cut off: 6.25 gives 6 and 0.3 gives 1. An infinite or
// NaN radius also ends at 1.
int Shadower::GetShadowRadius() const
{
    const float radius = ToPixels(mSettings.radius);
    // A radius beyond the editor's size blurs nothing more.
    const int pixels = std::isfinite(radius) ? static_cast<int>(std::clamp(radius, 0.0f, 4096.0f)) : 0;
    return std::max(1, pixels);
}

// Offsets keep their sign and are cut towards zero, so -2.9 gives -2; clamping first keeps the
// cast within int.
juce::Point<int> Shadower::GetShadowOffset() const
{
    const auto pixels = [this](float length)
    {
        const float value = ToPixels(length);
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f)) : 0;
    };
    return {pixels(mSettings.offsetX), pixels(mSettings.offsetY)};
}

void Shadower::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    DeclarativeUI::SmartComponent* child = GetChild();
    if (!mShadowVisible || child == nullptr)
        return;
    // Restores the clip on return, so the excluded child area does not affect later painting
    // through g.
    juce::Graphics::ScopedSaveState state(g);
    if (mSettings.clipShadow)
        g.excludeClipRegion(child->getBounds());
    juce::DropShadow(GetShadowColour(), GetShadowRadius(), GetShadowOffset())
        .drawForRectangle(g, child->getBounds());
}

// Returns whether the flag changed. With the button on, mode 1 compares true with false and hides
// the shadow, while mode 2 compares false with false and keeps it. A child that is not a Button
// follows visibility alone.
bool Shadower::UpdateShadowVisible(DeclarativeUI::SmartComponent& child)
{
    const bool before = mShadowVisible;
    mShadowVisible = child.isVisible();
    // A toggle child casts its shadow in one state only: mode 1 while off,
    // other modes while on.
    if (mSettings.toggleMode != 0)
        if (const auto* button = dynamic_cast<const Button*>(&child))
            mShadowVisible = mShadowVisible && (mSettings.toggleMode == 1) == !button->GetToggleState();
    return before != mShadowVisible;
}

void Shadower::onSmartComponentStateChanged(DeclarativeUI::SmartComponent* child)
{
    if (child == nullptr || child != GetChild())
        return;
    UpdateShadowVisible(*child);
    repaint();
}

// Visibility is read again from the child instead of the passed flag, and an unchanged result
// costs no repaint.
void Shadower::onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* child, bool)
{
    if (child == nullptr || child != GetChild())
        return;
    if (UpdateShadowVisible(*child))
        repaint();
}

} // namespace Brenvik::JuceBrenvikLib
