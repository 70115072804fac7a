/*
 * Resolves colour, gradient switch, gradient and outline along the parent chain, where the nearest
 * drawable with its own value wins, and applies the result when painting. Paint picks the shape
 * and hands it to PaintInBounds of the derived class, for which ApplyFill sets the fill. Setters
 * and ReadColourFromXML change only the drawable's own values.
 */
#include "ColouredDrawable.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableXml.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The cast is not checked, so it relies on every parent in the chain being a ColouredDrawable too.
const ColouredDrawable& Coloured(const IDrawable& drawable)
{
    return static_cast<const ColouredDrawable&>(drawable);
}

// The first own value along the chain, else none.
template <typename T, typename Own> const T* FindAlongChain(const IDrawable* drawable, Own own)
{
    for (; drawable != nullptr; drawable = drawable->GetParent())
    {
        // own has to return a reference to the member, because the pointer returned below points
        // into it; a copy would be gone by then.
        if (const std::optional<T>& value = own(Coloured(*drawable)))
            return &*value;
    }
    return nullptr;
}

} // namespace

juce::Colour ColouredDrawable::GetColour() const
{
    return Resolve(
        [](const IDrawable& d) -> const auto& { return Coloured(d).mColour; }, juce::Colour());
}

bool ColouredDrawable::GetUseGradient() const
{
    return Resolve(
        [](const IDrawable& d) -> const auto& { return Coloured(d).mUseGradient; }, false);
}

const Gradient& ColouredDrawable::GetGradient() const
{
    // Static because a reference is returned, and it must outlive the call.
    static const Gradient kDefault;
    const Gradient* found = FindAlongChain<Gradient>(
        this, [](const ColouredDrawable& d) -> const auto& { return d.mGradient; });
    return found != nullptr ? *found : kDefault;
}

const ComponentShape& ColouredDrawable::GetOutline() const
{
    static const ComponentShape kEmpty;
    const ComponentShape* found = FindAlongChain<ComponentShape>(
        this, [](const ColouredDrawable& d) -> const auto& { return d.mOutline; });
    return found != nullptr ? *found : kEmpty;
}

void ColouredDrawable::SetColour(juce::Colour colour)
{
    SetProperty(mColour, colour);
}

void ColouredDrawable::ClearColour()
{
    // Nothing changes when the colour is already inherited, so nobody is notified.
    if (!mColour.has_value())
        return;
    mColour.reset();
    NotifyChanged();
}

void ColouredDrawable::AddColourAttributesToMap(DeclarativeUI::AttributesMap& map,
                                                const Gradient::Editor& edit, const Gradient::Reader& read)
{
    using DeclarativeUI::classic_function_tag;
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    constexpr classic_function_tag own;
    // The declared default is the unset colour; an unset getter reads
    // transparent black.
    map.DefAccessors("color", WrapGetter([](const ColouredDrawable& d) { return d.GetColour(); }, own),
                     WrapSetter([](ColouredDrawable& d, juce::Colour c) { d.SetColour(c); }, own),
                     juce::Colour(0x00ffffffu))
        .DefAccessors("gradient",
                      WrapGetter([](const ColouredDrawable& d) { return d.GetUseGradient(); }, own),
                      WrapSetter([](ColouredDrawable& d, bool on) { d.SetUseGradient(on); }, own), false);
    Gradient::AddAttributesToMap(map, edit, read, "");
}

void ColouredDrawable::SetUseGradient(bool useGradient)
{
    SetProperty(mUseGradient, useGradient);
}

Gradient& ColouredDrawable::EditGradient()
{
    // Once copied, later changes to a parent's gradient no longer reach this drawable.
    if (!mGradient.has_value())
        mGradient = GetGradient();
    return *mGradient;
}

void ColouredDrawable::Paint(juce::Graphics& g)
{
    const ComponentShape& outline = GetOutline();
    // The nearest outline is chosen before it is tested. An own outline that is present but empty
    // therefore hides the parent's, and the rectangle is painted.
    if (ComponentShape::IsSet(outline))
    {
        PaintInBounds(g, outline);
        return;
    }
    ComponentShape rectangle;
    rectangle.bounds = GetBounds();
    PaintInBounds(g, rectangle);
}

bool ColouredDrawable::ApplyFill(juce::Graphics& g, juce::Rectangle<float> box,
                                 juce::Rectangle<float> area) const
{
    const juce::Colour colour = GetColour();
    // Tested before the alpha, so a drawable with a transparent colour still paints when its
    // gradient is on.
    if (GetUseGradient())
    {
        Gradient::ToColourGradient(GetGradient(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                   colour)
            .Apply(g, area);
        return true;
    }
    if (colour.getAlpha() == 0)
        return false;
    g.setColour(colour);
    return true;
}

void ColouredDrawable::ReadColourFromXML(const XmlNode* node, const XmlNode* styleNode,
                                         const ISharedConstants& context, std::string_view prefix)
{
    // Assigned directly, without the NotifyChanged call that ClearColour makes.
    mColour = DrawableXml::GetColour("color", prefix, node, styleNode, context);
    mUseGradient = DrawableXml::GetBool("gradient", prefix, node, styleNode, context);
    if (Gradient::HasAttributes(node, styleNode, prefix))
    {
        // Starts from a default gradient, so nothing from an earlier read remains and, unlike in
        // EditGradient, nothing is copied from the parent. Without gradient attributes the own
        // gradient is dropped and the chain decides again.
        mGradient.emplace();
        Gradient::InitFromXML(*mGradient, node, styleNode, context, GetName(), prefix);
    }
    else
        mGradient.reset();
}

} // namespace Brenvik::JuceBrenvikLib
