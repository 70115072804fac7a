#pragma once

#include <optional>

#include "jucebrenviklib/src/toolkit/graphics/ComponentShape.h"
#include "jucebrenviklib/src/toolkit/graphics/Gradient.h"
#include "jucebrenviklib/src/toolkit/graphics/IDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// What fills and strokes share: a plain colour or a gradient, and an outline
// that replaces the drawable's rectangle when painting. A drawable's parent is
// of its own class. Message thread only.
class ColouredDrawable : public IDrawable
{
public:
    // Transparent black when no drawable of the chain sets a colour.
    juce::Colour GetColour() const;
    bool GetUseGradient() const;
    // The default gradient when no drawable of the chain has one.
    const Gradient& GetGradient() const;
    // The first outline along the chain; the empty shape without one.
    const ComponentShape& GetOutline() const;

    void SetColour(juce::Colour colour);
    // The colour this drawable sets itself, none when it inherits it.
    const std::optional<juce::Colour>& GetOwnColour() const { return mColour; }
    // Inherits the colour again; notifies when the drawable had one.
    void ClearColour();
    void SetUseGradient(bool useGradient);
    // The drawable's own gradient, first copied from the resolved one when it
    // has none. Changes through it are not notified.
    Gradient& EditGradient();
    void SetOutline(std::optional<ComponentShape> outline) { mOutline = std::move(outline); }

    // Paints the first outline along the chain when it is set, else the
    // drawable's rectangle.
    void Paint(juce::Graphics& g) override;
    virtual void PaintInBounds(juce::Graphics& g, const ComponentShape& outline) = 0;

protected:
    ColouredDrawable() = default;
    ColouredDrawable(const ColouredDrawable&) = default;
    ColouredDrawable& operator=(const ColouredDrawable&) = default;

    // Makes the gradient (spread over box) or the colour the fill of g for
    // drawing over area; false when a plain colour is transparent and nothing
    // is to be drawn.
    bool ApplyFill(juce::Graphics& g, juce::Rectangle<float> box, juce::Rectangle<float> area) const;
    // Adds "color", "gradient" and the gradient entries of class C to map.
    template <typename C> static void AddColourAttributesToMap(DeclarativeUI::AttributesMap& map);
    static void AddColourAttributesToMap(DeclarativeUI::AttributesMap& map, const Gradient::Editor& edit,
                                         const Gradient::Reader& read);
    // Reads "color", "gradient" and the gradient attributes under prefix.
    void ReadColourFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                           std::string_view prefix);

private:
    std::optional<juce::Colour> mColour;
    std::optional<Gradient> mGradient;
    std::optional<bool> mUseGradient;
    std::optional<ComponentShape> mOutline;
};

template <typename C> void ColouredDrawable::AddColourAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    AddColourAttributesToMap(
        map,
        [](DeclarativeUI::AttributesHolder& h) -> Gradient& { return static_cast<C&>(h).EditGradient(); },
        [](const DeclarativeUI::AttributesHolder& h) -> const Gradient&
        { return static_cast<const C&>(h).GetGradient(); });
}

} // namespace Brenvik::JuceBrenvikLib
