#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// A handle drawn over the slider at its value: an image ("fader-image" and
// its hover and disabled states, stored on the component) or a drawn shape
// with fill, glow, shadow, border and text, and optional arrow icons on both
// sides. It can limit the slider's hit area to the handle, makes a press
// beside the handle jump the value there, may force where the cursor lands
// after a drag, and can anchor the tooltip on the handle. Every position
// comes from the view's GetValueArea, so the same handle runs along a bar or
// around a knob. Message thread only.
class WithFader : public SliderFeature
{
public:
    enum class SShape : int32_t
    {
        Rectangle = 0,
        Circle = 1,
        MoustacheBox = 2,
    };

    // "rectangle", "circle" or "moustache-box"; throws CException naming
    // context for any other text.
    static SShape ParseShape(const std::string& text, const std::string& context);

    // The right edge of the handle at its vertical centre, when the tooltip
    // follows the handle.
    juce::Point<int> GetTooltipPosition() const override;

    // ---- Hooks ----
    bool HitTest(int x, int y) const;
    void Draw(juce::Graphics& g);
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);
    // A vertical fader on a stepped parameter moves half its height per step.
    float GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const;
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Reads the fader's attributes, checks its images and registers its
    // slots. Throws CException.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

protected:
    WithFader() = default;
    ~WithFader() = default;

    // What a handle rectangle is wanted for: each use sizes it its own way.
    enum class FaderUse
    {
        Drawing,
        HitTest,
        Tooltip,
    };

    // Stores reference under "fader-image". Throws CException when it cannot
    // be resolved, or when it is empty and no size is given either.
    // The colour and image slots; image is the fader's image from the view.
    void RegisterFaderSlots(const std::string& name, const std::string& image);
    void SetFaderImage(const std::string& name, const std::string& reference);
    // Stores reference under stateKey; a state image needs a normal image.
    void SetFaderStateImage(const std::string& name, const std::string& reference,
                            const std::string& stateKey, const std::string& normalReference,
                            const std::string& normalKey);
    // A state image must have the normal image's size.
    void CheckImageSize(const std::string& reference, const std::string& stateKey, int width, int height);
    void DrawImage(juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image,
                   bool disabledOverlay);
    void DrawShape(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
    void DrawArrows(juce::Graphics& g, juce::Rectangle<float> area);

    // The handle at the displayed value, sized for use.
    juce::Rectangle<float> GetFaderArea(FaderUse use) const;
    // The slider value of the displayed parameter (mirrored when reversed).
    float GetFaderValue() const;
    // Where a hover look exists, it shows while the component is hovered but
    // the pointer is not on the slider's own travel.
    bool UsesHoverLook() const;
    bool IsHoveredOrDragged() const;
    // Current height over the height the view was designed at.
    float GetHeightRatio() const;
    // The slider; the view's geometry operations are not const, the
    // composer object never is.
    ISlider& Slider() const { return const_cast<WithFader*>(this)->GetComponent(); }
    juce::Font GetArrowsFont();

    SShape mShape = SShape::Rectangle;
    // 0: the size of "fader-image".
    float mSize = 0.0f;
    float mHoverSizeRatio = 1.0f;
    float mMoustacheBoxExternalSize = 0.0f;
    // 0x00000000 marks an unset colour.
    juce::Colour mColour{0x00000000u};
    juce::Colour mHoverColour{0x00000000u};
    juce::Colour mBorderColour{0x00000000u};
    juce::Colour mHoverBorderColour{0x00000000u};
    bool mGlow = false;
    float mGlowSize = 17.0f;
    float mCornersSize = 0.0f;
    int32_t mPaddingWidth = 0;
    int32_t mPaddingHeight = 0;
    juce::Colour mShadowColour{0xff000000u};
    float mShadowSize = 0.0f;
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    float mBorderThickness = 0.0f;
    float mHoverBorderThickness = 0.0f;
    bool mJumpToMouse = true;
    bool mWithText = false;
    bool mWithStaticText = false;
    bool mEnableHitTest = false;
    float mHitBoxExpand = 0.0f;
    // The slider's own release mode, kept while a press forces another.
    std::optional<ISliderAttribute::DragReleasePos> mSavedDragReleasePos;
    bool mForceDragReleasePos = false;
    bool mDisplayArrows = false;
    bool mDisplayArrowsHoverOnly = false;
    std::string mArrowsFontName = std::string(FontFileNames::IconFontFile);
    // Resolved on first use; a missing font is logged once.
    std::optional<juce::Font> mArrowsFont;
    float mArrowsSize = 15.0f;
    juce::Colour mArrowsColour{0xffffffffu};
    std::string mNextArrowIcon;
    std::string mPrevArrowIcon;
    float mArrowsSpacing = 0.0f;
    bool mTooltipTracking = false;
};

} // namespace Brenvik::JuceBrenvikLib
