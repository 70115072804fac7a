#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jucebrenviklib/src/toolkit/graphics/IDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// Writes a text in its rectangle: labels, captions, values and titles. The
// font comes from the font registry, a size in design units and the GUI
// scale; the text is laid out on one line, on several lines or fitted into
// the box, may be shortened with an ellipsis, shrunk, rotated, mirrored and
// given a soft glow. Like every drawable, an unset property is taken from the
// parent text drawable. Message thread only.
class TextDrawable : public IDrawable
{
public:
    enum class Rotation : uint32_t
    {
        Centre = 0,
        Left = 1,
    };
    enum LayoutMode : int32_t
    {
        kSingleLine = 0,
        kMultiLine = 1,
        kFitted = 2,
    };
    enum TextCase : int32_t
    {
        kAsWritten = 0,
        kUpperCase = 1,
        kLowerCase = 2,
        kTitleCase = 3,
    };

    TextDrawable() = default;
    TextDrawable(const TextDrawable&) = default;
    TextDrawable& operator=(const TextDrawable&) = default;
    ~TextDrawable() override;

    // Map "text-drawable"; getters read resolved values.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    const std::string& GetText() const;
    bool GetEllipsize() const;
    // In pixels: the size times the GUI scale.
    float GetFontSize() const;
    float GetCharSpacing() const;
    bool GetUnderline() const;
    juce::Colour GetColour() const;
    int32_t GetJustification() const;
    int32_t GetTextCase() const;
    // Radians.
    float GetRotation() const;
    Rotation GetRotationPivot() const;
    int32_t GetLayoutMode() const;
    int32_t GetFittedMaxLines() const;
    float GetFittedMaxAmount() const;
    bool GetAutoReduceFontSize() const;
    bool GetFlipHorizontally() const;
    bool GetGlow() const;

    void SetText(std::string_view text);
    void SetEllipsize(bool ellipsize);
    // Takes pixels.
    void SetFontSize(float size);
    void SetFont(const juce::Font& font);
    void SetColour(juce::Colour colour);
    // The colour this drawable sets itself, none when it inherits it.
    const std::optional<juce::Colour>& GetOwnColour() const { return mColour; }
    // Inherits the colour again; notifies when the drawable had one.
    void ClearColour();
    void SetJustification(int32_t justification);
    void SetTextCase(int32_t textCase);
    void SetRotation(float radians);
    void SetRotationPivot(Rotation pivot);
    void SetLayoutMode(int32_t mode);
    void SetFittedMaxLines(int32_t lines);
    void SetFittedMaxAmount(float amount);
    void SetAutoReduceFontSize(bool reduce);
    void SetCharSpacing(float spacing);
    void SetGlow(bool glow);
    void SetUnderline(bool underline);
    void SetFlipHorizontally(bool flip);

    // The font to draw with: the resolved font at the scaled size, with the
    // extra kerning and underline of the chain. The drawable's own font is
    // never altered.
    juce::Font GetFont() const;
    // The text in its letter case.
    std::string GetDisplayText() const;

    // Fills an empty arrangement with text laid out in the drawable's
    // rectangle, in the drawable's coordinates.
    // minimumHeight raises a single line's font to that height, or as far
    // as its box holds it.
    void LayoutText(juce::GlyphArrangement& glyphs, const std::string& text, bool allowEllipsis,
                    float minimumHeight = 0.0f) const;
    // The smallest height text is shown at on screen, in physical pixels:
    // the editor's smallest labels at its smallest size stay readable.
    static constexpr float kMinimumShownHeight = 7.0f;
    // The box of text as LayoutText places it, whitespace included; empty
    // for an empty text.
    juce::Rectangle<float> GetTextBounds(const std::string& text, bool allowEllipsis) const;
    // True when painting would show nothing.
    bool IsInvisible() const;

    void Paint(juce::Graphics& g) override;
    // Absent attributes clear their property, except "text-font",
    // "text-justify", the layout pair and the case triple, which keep theirs.
    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override;

    // A justification text of view XML: a number ("36", "0x12") or one or two
    // of the letters l, r, j, t, b, c; returns juce::Justification flags.
    // name serves the messages.
    static int32_t GetJustificationFromAttribute(std::string_view value, std::string_view name);

private:
    static std::string ConvertCase(std::string text, int32_t textCase);

    std::optional<std::string> mText;
    std::optional<bool> mEllipsize;
    std::optional<juce::Font> mFont;
    std::optional<float> mFontSize;
    std::optional<bool> mUnderline;
    std::optional<bool> mFlipHorizontally;
    std::optional<float> mCharSpacing;
    std::optional<juce::Colour> mColour;
    std::optional<bool> mGlow;
    std::optional<int32_t> mJustification;
    std::optional<int32_t> mTextCase;
    std::optional<float> mRotation;
    std::optional<Rotation> mRotationPivot;
    std::optional<int32_t> mLayoutMode;
    std::optional<int32_t> mFittedMaxLines;
    std::optional<float> mFittedMaxAmount;
    std::optional<bool> mAutoReduceFontSize;
};

} // namespace Brenvik::JuceBrenvikLib
