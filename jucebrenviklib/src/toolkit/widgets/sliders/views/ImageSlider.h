#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/TablePotardMapping.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

// The slider drawn as one frame of an image strip (a knob or fader pictured
// at N positions), picked from the displayed parameter's value. A second
// strip may stand in while the pointer is over the slider, a third draws
// the second value that features show, and a table may bend the relation
// between value and frame. Dragging and values are the slider base's; the
// view only picks, draws and hit-tests frames. Message thread only.
class ImageSlider : public ISlider
{
public:
    // Throws the binding's errors, as the slider base does.
    ImageSlider(const std::string& name, const ISliderAttribute& attributes,
                DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds);
    ~ImageSlider() override;

    // The frame count a strip's file name gives ("knob_64.png" gives 64);
    // none when the text after the last "_" is not a whole integer.
    static std::optional<int32_t> FrameCountFromFileName(const std::string& path);

    // ---- Slider base ----
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // Loads the strips; throws CException on a missing "image", a frame
    // count that cannot be found, a strip that cannot be loaded or a
    // mapping table outside [0;1] (the table's own errors pass unchanged).
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;
    void SetParamIdxToPaint(int32_t listIndex) override;
    void DrawBackground(juce::Graphics& g) override;
    void DrawValueMarker(juce::Graphics& g, juce::Colour first, juce::Colour second, int32_t paramId,
                         float value) override;
    void RepaintValueMarker(float oldValue, float newValue) override;
    std::string_view GetViewName() const override { return "imageslider"; }

    // Pixels of alpha below 64 let the click through.
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // A width or height of 0 or less takes that of the strip's first frame
    // (of the image under key when there are fewer than 2 frames); 0 when
    // the size cannot be found.
    void FitSizeToStrip(const std::string& key);
    // Paints image stretched over area with the current colour, then tints
    // it with each colour that has some alpha: overlay, the hover fill while
    // the pointer is over the enabled slider, the foreground colour, and
    // the disabled veil.
    void DrawImageWithOverlays(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                               juce::Colour overlay);

    int32_t GetFrameCount() const { return mFrameCount; }
    // 1-based; 0 until the first value arrives.
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    int32_t GetMarkerFrameCount() const { return mMarkerFrameCount; }
    bool IsPointerOver() const { return mHovered; }
    // The marker rectangle at the current height.
    juce::Rectangle<int> GetScaledMarkerArea() const;

protected:
    // Frame n (from 1) of the strip under key; a strip of count <= 1 frames
    // may be a plain image. The null image when there is none.
    const juce::Image& GetStripFrame(const std::string& key, int32_t frame, int32_t count);
    // The size of frame 1 of the strip under key, found as GetStripFrame
    // finds it, read from the file's header; false when it cannot be read.
    bool GetFirstFrameSize(const std::string& key, int32_t count, int& width, int& height);
    // Frame selection for the displayed value; repaints when the frame
    // changes (always when there are no frames).
    void UpdateFrame();
    // A pixel value in int range: truncated toward zero, 0 for NaN.
    static int TruncToPixel(double value);

    int32_t mFrameCount = 1;
    int32_t mCurrentFrame = 0;
    bool mHasHoverImage = false;
    bool mHovered = false;
    int32_t mMarkerFrameCount = 0;
    // Pixels at the reference height.
    int32_t mMarkerX = 0;
    int32_t mMarkerY = 0;
    int32_t mMarkerW = 0;
    int32_t mMarkerH = 0;
    std::unique_ptr<MappingTools::TablePotardMapping> mMappingTable;
};

} // namespace Brenvik::JuceBrenvikLib
