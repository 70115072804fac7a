#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jucebrenviklib/src/toolkit/graphics/ComponentShape.h"
#include "jucebrenviklib/src/toolkit/graphics/FilledDrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/StrokeDrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// The look of one component: background, border, text and foreground,
// painted in that order (border over text) along one outline, the
// rectangle with optional rounded corners moved in by the border offset.
// A component holds a base drawable and hover and disabled drawables whose
// parent is the base, so they override only what they name. Message thread
// only.
class ADrawable : public IDrawable
{
public:
    // A set of sides: top 1, bottom 2, left 4, right 8. For corners, a
    // corner is rounded when either of its two sides is in the set.
    using Sides = uint32_t;
    enum : uint32_t
    {
        kNoSide = 0,
        kTop = 1,
        kBottom = 2,
        kLeft = 4,
        kRight = 8,
        kAllSides = 15,
    };

    ADrawable();
    explicit ADrawable(std::string name);
    // Every part and setting, set or not as in other, with no parent,
    // repaint handler or scale source: the copy's owner links it.
    explicit ADrawable(const ADrawable& other);
    ~ADrawable() override;

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // Reads the drawable from a component's node under prefix ("" for the
    // base, "hover-" and "disable-" for the states).
    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override;
    void SetReferenceBounds(juce::Rectangle<float> reference) override;
    void SetBounds(juce::Rectangle<float> bounds) override;
    // The parent is an ADrawable or null; the parts follow the parent's.
    void SetParent(IDrawable* parent) override;
    ADrawable* GetParent() const override;
    void SetScaleSource(const IScaleSource* source) override;
    void SetRepaintHandler(RepaintHandler* handler) override;
    void Paint(juce::Graphics& g) override;

    virtual ComponentShape GetOutline() const;
    // The outline moved in by the border thickness when the border is on.
    virtual ComponentShape GetInnerOutline() const;
    virtual void SetText(std::string_view text);
    virtual const std::string& GetText() const;
    virtual void SetTextColour(juce::Colour colour);
    // alsoSetSize also takes the font's height as the text size.
    virtual void SetFont(const juce::Font& font, bool alsoSetSize);

    juce::Colour GetTextColour() const;
    void SetBackgroundColour(juce::Colour colour);
    // One component of the text's rectangle; no notification.
    void SetTextX(float x);
    void SetTextY(float y);
    void SetTextWidth(float width);
    void SetTextHeight(float height);

    // Resolved values; lengths in pixels.
    float GetCornerSize() const;
    Sides GetCorners() const;
    bool GetBorderEnabled() const;
    // The border thickness in pixels, raised to 0.1 when thinner; 0 unset.
    float GetEffectiveBorderThickness() const;
    bool GetTextDisplay() const;
    float GetBorderOffset() const;
    Sides GetBorderStyle() const;
    // Lengths take pixels.
    void SetCornerSize(float size);
    void SetCorners(Sides corners);
    void SetBorderEnabled(bool enabled);
    void SetTextDisplay(bool display);
    void SetBorderOffset(float offset);
    void SetBorderStyle(Sides style);

    FilledDrawable& GetBackground() { return mBackground; }
    StrokeDrawable& GetBorder() { return mBorder; }
    TextDrawable& GetTextPart() { return mText; }
    FilledDrawable& GetForeground() { return mForeground; }
    const FilledDrawable& GetBackground() const { return mBackground; }
    const StrokeDrawable& GetBorder() const { return mBorder; }
    const TextDrawable& GetTextPart() const { return mText; }
    const FilledDrawable& GetForeground() const { return mForeground; }

    // The outline at rectangle, or at the drawable's own.
    ComponentShape GetOutlinePath(std::optional<juce::Rectangle<float>> rectangle = std::nullopt) const;
    // The open or closed line that the border is stroked along, half a
    // thickness inside the rectangle, on the sides of the border style.
    ComponentShape GetBorderPath(std::optional<float> thickness = std::nullopt,
                                 std::optional<juce::Rectangle<float>> rectangle = std::nullopt) const;
    void PaintText(juce::Graphics& g);
    void PaintBorder(juce::Graphics& g);
    // Fills the outline in a colour of the caller's.
    void FillShape(juce::Graphics& g, juce::Colour colour);
    // Strokes the border path in a colour and thickness (pixels) of the
    // caller's; an empty rectangle means the drawable's own.
    void StrokeShape(juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> rectangle,
                     float thickness);

    // A sides text of view XML: a number (1 all, other non-zero none, a
    // leading 0 none) or up to maxLetters of a, t, b, l, r.
    static Sides GetSidesFromAttribute(std::string_view text, std::string_view drawableName,
                                       size_t maxLetters);

private:
    ADrawable& operator=(const ADrawable&) = delete;

    void ReadOlderVocabulary(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context);

    FilledDrawable mBackground;
    StrokeDrawable mBorder;
    TextDrawable mText;
    FilledDrawable mForeground;
    std::optional<float> mCornerSize;
    std::optional<Sides> mCorners;
    std::optional<bool> mBorderEnabled;
    std::optional<bool> mTextDisplay;
    std::optional<float> mBorderOffset;
    std::optional<Sides> mBorderStyle;
};

} // namespace Brenvik::JuceBrenvikLib
