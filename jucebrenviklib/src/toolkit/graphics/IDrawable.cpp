/*
 * Keeps a drawable's rectangle and finds its inherited values by walking from the drawable through
 * its parents. SetBounds stores either fractions of a reference or plain pixels, and GetBounds
 * turns them back into pixels. A rectangle set before any usable reference waits in pixels until
 * SetReferenceBounds converts it. Scale and change notices take the same walk and stop at the
 * first drawable that has a source or handler.
 */
#include "IDrawable.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/OptionalPrefixedAttribute.h"

namespace Brenvik::JuceBrenvikLib
{

IDrawable::~IDrawable() = default;

const DeclarativeUI::AttributesMap& IDrawable::GetAttributesMap() const
{
    // Built on the first call and shared by all drawables that use this map.
    static const DeclarativeUI::AttributesMap map =
        DeclarativeUI::AttributesMap("drawable").DefReadWrite("title", &IDrawable::mName, "");
    return map;
}

void IDrawable::InitBoundsFromXML(const XmlNode* node, const XmlNode* styleNode,
                                  const ISharedConstants& context, std::string_view prefix)
{
    const std::optional<float> x =
        XMLUtils::GetOptionalPrefixedAttribute<float>("x", prefix, node, styleNode, context);
    const std::optional<float> y =
        XMLUtils::GetOptionalPrefixedAttribute<float>("y", prefix, node, styleNode, context);
    const std::optional<float> w =
        XMLUtils::GetOptionalPrefixedAttribute<float>("w", prefix, node, styleNode, context);
    const std::optional<float> h =
        XMLUtils::GetOptionalPrefixedAttribute<float>("h", prefix, node, styleNode, context);
    if (!x && !y && !w && !h)
        return;

    const juce::Rectangle<float> reference = GetReferenceBounds();
    const float left = x.value_or(0.0f);
    const float top = y.value_or(0.0f);
    SetBounds({left, top, w.value_or(reference.getWidth() - left), h.value_or(reference.getHeight() - top)});
}

void IDrawable::SetReferenceBounds(juce::Rectangle<float> reference)
{
    // Must be stored before SetBounds runs, which then finds this drawable as the holder of the
    // reference.
    mReference = reference;
    if (mAbsolute.has_value())
    {
        juce::Rectangle<float> bounds = *mAbsolute;
        if (bounds.getWidth() <= 0.0f)
            bounds.setWidth(reference.getWidth());
        if (bounds.getHeight() <= 0.0f)
            bounds.setHeight(reference.getHeight());
        SetBounds(bounds);
    }
}

// Does not notify, so a caller that needs a repaint must see to it.
void IDrawable::SetBounds(juce::Rectangle<float> bounds)
{
    // The nearest reference ends the search even when it is empty; a parent's usable one is then
    // not tried.
    const IDrawable* holder = this;
    while (holder != nullptr && !holder->mReference.has_value())
        holder = holder->GetParent();

    if (holder != nullptr && holder->mReference->getWidth() > 0.0f && holder->mReference->getHeight() > 0.0f)
    {
        const float width = holder->mReference->getWidth();
        const float height = holder->mReference->getHeight();
        // In a reference of 200 by 100, the bounds (20, 10, 100, 50) become (0.1, 0.1, 0.5, 0.5).
        mRelative = juce::Rectangle<float>(bounds.getX() / width, bounds.getY() / height,
                                           bounds.getWidth() / width, bounds.getHeight() / height);
        // GetBounds prefers pixels, so a rectangle left here would hide the new fractions.
        mAbsolute.reset();
    }
    else
    {
        mAbsolute = bounds;
        mRelative.reset();
    }
}

void IDrawable::SetParent(IDrawable* parent)
{
    // The chain must end at a null parent: the walks have no other stop, so a drawable must never
    // become its own ancestor.
    mParent = parent;
}

IDrawable* IDrawable::GetParent() const
{
    return mParent;
}

void IDrawable::SetScaleSource(const IScaleSource* source)
{
    mScaleSource = source;
}

void IDrawable::SetRepaintHandler(RepaintHandler* handler)
{
    mRepaintHandler = handler;
}

float IDrawable::GetScaleFactor() const
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
    {
        if (drawable->mScaleSource != nullptr)
            return drawable->mScaleSource->GetUIScale();
    }
    return 1.0f;
}

juce::Rectangle<float> IDrawable::GetReferenceBounds() const
{
    return Resolve(
        [](const IDrawable& drawable) -> const auto& { return drawable.mReference; },
        juce::Rectangle<float>());
}

juce::Rectangle<float> IDrawable::GetRelativeBounds() const
{
    return Resolve(
        [](const IDrawable& drawable) -> const auto& { return drawable.mRelative; },
        juce::Rectangle<float>(0.0f, 0.0f, 1.0f, 1.0f));
}

juce::Rectangle<float> IDrawable::GetBounds() const
{
    if (mAbsolute.has_value())
        return *mAbsolute;
    // Fractions and reference are looked up separately, so a drawable's own fractions may apply to
    // its parent's reference.
    const juce::Rectangle<float> relative = GetRelativeBounds();
    const juce::Rectangle<float> reference = GetReferenceBounds();
    return {relative.getX() * reference.getWidth(), relative.getY() * reference.getHeight(),
            relative.getWidth() * reference.getWidth(), relative.getHeight() * reference.getHeight()};
}

void IDrawable::NotifyChanged()
{
    for (IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
    {
        if (drawable->mRepaintHandler != nullptr)
        {
            // Passes the drawable that changed, not the one holding the handler. Handlers further
            // up are not told.
            drawable->mRepaintHandler->DrawableChanged(*this);
            return;
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
