/*
 * Draws a soft knob's background, centre and ring hover look from images, while the base class
 * keeps drawing the ring, its spans and the texts. SetSpecificAttributes loads the images and
 * stores the centre rectangle as fractions or pixels, UpdateAfterChildrenLoading turns it into
 * pixels, and DrawCenter scales it with the knob's height at each paint, so they have to run in
 * that order. The base's DrawBackground calls both drawing overrides and so decides the layer
 * order. The two tint colours can come from attributes, the attributes map or slots, and the unset
 * colour leaves an image untinted.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftImageKnob.h"

#include <cmath>
#include <functional>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kSoftImageKnobMaxFloat = std::numeric_limits<float>::max();
const juce::Colour kSoftImageKnobOpaqueWhite(0xffffffffu);

// Draws image over area, then once more tinted by tint when it has alpha.
void DrawSoftImageKnobTinted(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                             juce::Colour tint)
{
    // Images are drawn with the opacity of the current colour, so a translucent colour left by
    // earlier drawing would fade this pass.
    g.setColour(kSoftImageKnobOpaqueWhite);
    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
    if (tint.getAlpha() == 0)
        return;
    g.setColour(tint);
    // With the last argument true the image's alpha channel is a mask filled with the tint:
    // ffff00ff hides the picture under plain magenta, while 60ff8a1e lets it show through.
    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
}

} // namespace

SoftImageKnob::SoftImageKnob(const std::string& name, const ISliderAttribute& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds)
    : SoftKnob(name, attributes, generator, paramIds)
{
}

SoftImageKnob::~SoftImageKnob() = default;

void SoftImageKnob::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    SoftKnob::SetSpecificAttributes(node, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const std::string name = getName().toStdString();
    const auto textOf = [&](const char* attribute)
    { return XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style, ""); };
    const auto floatOr = [&](const char* attribute, float absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, absent, constants,
                                                            kSoftImageKnobMaxFloat);
    };
    const auto fail = [&](const char* key, const std::string& path)
    {
        // The path stays in the message even when it is empty, which leaves two blanks before
        // "for"; the test expects exactly that text.
        throw CException("Can't find " + std::string(key) + " " + path + " for component " + name,
                         "SoftImageKnob", __LINE__);
    };

    // An absent attribute keeps the colour the knob already has instead of resetting it.
    mBgImageColour =
        AColour::GetOptionalColourAttribute("bg-image-color", node, style, shared).value_or(mBgImageColour);

    const std::string centre = textOf("center-image");
    if (!centre.empty() && !SetImagePath("center-image", centre, true))
        fail("center-image", centre);
    // The hover image falls back to the centre image; with neither there is
    // nothing to draw the centre with, and the missing hover image says so.
    const std::string hover = textOf("center-hover-image");
    // The result can be ignored here: the same path was loaded for the centre just above, or that
    // step has already thrown.
    if (hover.empty() && !centre.empty())
        SetImagePath("center-hover-image", centre, true);
    else if (!SetImagePath("center-hover-image", hover, true))
        fail("center-hover-image", hover);

    const std::string span = textOf("span-hover-image");
    if (!span.empty() && !SetImagePath("span-hover-image", span, true))
        fail("span-hover-image", span);

    // One relative attribute in the node or its style makes all four sides relative, and the pixel
    // attributes are then not read. Missing relative sides default to the whole knob (0, 0, 1, 1);
    // a missing pixel size is -1, which marks it for UpdateAfterChildrenLoading.
    mCenterRelative = XMLUtils::HasAttributeStartingWith("center-image-relative-", node, style);
    if (mCenterRelative)
        mCenterRect = {floatOr("center-image-relative-x", 0.0f), floatOr("center-image-relative-y", 0.0f),
                       floatOr("center-image-relative-w", 1.0f), floatOr("center-image-relative-h", 1.0f)};
    else
        mCenterRect = {floatOr("center-image-x", 0.0f), floatOr("center-image-y", 0.0f),
                       floatOr("center-image-w", -1.0f), floatOr("center-image-h", -1.0f)};

    mSpanHoverImageColour = AColour::GetOptionalColourAttribute("span-hover-image-color", node, style, shared)
                                .value_or(mSpanHoverImageColour);
    repaint();
}

void SoftImageKnob::UpdateAfterChildrenLoading()
{
    SoftKnob::UpdateAfterChildrenLoading();
    int width = 0;
    int height = 0;
    // Without a centre image the rectangle and the relative flag stay as they were read, even when
    // there is a hover image.
    if (!GetImageSize("center-image", width, height))
        return;
    if (mCenterRelative)
    {
        // Fractions become pixels once: a second call must not scale again.
        const auto w = static_cast<float>(getWidth());
        const auto h = static_cast<float>(getHeight());
        // On an 80 by 60 knob a relative x of 0.25 becomes 20 and a relative height of 0.1 becomes
        // 6.
        mCenterRect = {mCenterRect.getX() * w, mCenterRect.getY() * h, mCenterRect.getWidth() * w,
                       mCenterRect.getHeight() * h};
        mCenterRelative = false;
        return;
    }
    // Any negative size counts as missing. Once filled in it is no longer negative, so a second
    // call leaves it alone.
    if (mCenterRect.getWidth() < 0.0f)
        mCenterRect.setWidth(static_cast<float>(width));
    if (mCenterRect.getHeight() < 0.0f)
        mCenterRect.setHeight(static_cast<float>(height));
}

bool SoftImageKnob::ShowsSpanHover() const
{
    if (!ReactsToPointer())
        return false;
    // The zone is whole while the knob is not split, and again once the pointer has left a split
    // one; hover or a drag anywhere then counts.
    if (mHoverZone == kZoneWhole)
        return IsHoveredOrDragged();
    // On the centre of a split knob the ring's hover image shows during a drag but not for plain
    // hover.
    return mHoverZone == kZoneRing || IsDragInProgress();
}

void SoftImageKnob::mouseEnter(const juce::MouseEvent& e)
{
    SoftKnob::mouseEnter(e);
    // The base repaints on entry just when its own colours or shadows differ, which says nothing
    // about the hover images.
    repaint();
}

void SoftImageKnob::mouseExit(const juce::MouseEvent& e)
{
    // The base puts a split knob's zone back to whole first, so the repaint below no longer sees
    // the ring zone.
    SoftKnob::mouseExit(e);
    repaint();
}

bool SoftImageKnob::RegisterSlotImpl(const std::string& name)
{
    // Colour texts never throw: one that is not a number gives no colour.
    if (name == "SetBgImageColor")
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [this](const std::string& text)
                         {
                             mBgImageColour = ColourFromText(text);
                             repaint();
                         }));
        return true;
    }
    if (name == "SetSpanHoverImageColor")
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [this](const std::string& text)
                         {
                             mSpanHoverImageColour = ColourFromText(text);
                             if (ShowsSpanHover())
                                 repaint();
                         }));
        return true;
    }
    // Names not handled above go on to the soft knob, so its slots stay available on this knob.
    return SoftKnob::RegisterSlotImpl(name);
}

void SoftImageKnob::DrawBackgroundImage(juce::Graphics& g)
{
    const juce::Rectangle<float> whole = getLocalBounds().toFloat();
    if (const juce::Image& background = GetImage("bg-image"); background.isValid())
        DrawSoftImageKnobTinted(g, background, whole, mBgImageColour);

    if (!ShowsSpanHover())
        return;
    const juce::Image& span = GetImage("span-hover-image");
    if (!span.isValid())
        return;
    // The whole colour is compared, not just its alpha: the unset value draws the image as it is,
    // while another colour without alpha, such as 0000ff00, hides it.
    if (mSpanHoverImageColour == juce::Colour(SoftKnobStyle::kUnset))
    {
        g.setColour(kSoftImageKnobOpaqueWhite);
        g.drawImage(span, whole, juce::RectanglePlacement::stretchToFit);
    }
    else if (mSpanHoverImageColour.getAlpha() != 0)
    {
        // Unlike the background there is no untinted pass below, so a translucent colour gives a
        // translucent shape.
        g.setColour(mSpanHoverImageColour);
        g.drawImage(span, whole, juce::RectanglePlacement::stretchToFit, true);
    }
}

void SoftImageKnob::DrawCenter(juce::Graphics& g, bool hovered, bool /*enabled*/)
{
    const juce::Colour overlay = GetStateOverlayColour();
    const juce::Image& image = GetImage(hovered ? "center-hover-image" : "center-image");
    if (image.isValid())
    {
        // The rectangle is given at the reference height; before the
        // children are loaded there is none, and the knob draws 1:1.
        const int32_t reference = GetReferenceDragDistance();
        // For a knob 200 high with a reference of 100 the scale is 2, so x 10 and width 30 become
        // 20 and 60. Both axes follow the height; a change of width alone scales nothing.
        const float scale =
            reference > 0 ? static_cast<float>(getHeight()) / static_cast<float>(reference) : 1.0f;
        const juce::Rectangle<float> area(mCenterRect.getX() * scale, mCenterRect.getY() * scale,
                                          mCenterRect.getWidth() * scale, mCenterRect.getHeight() * scale);
        // An unresolved or odd rectangle from the view file draws nothing.
        if (std::isfinite(area.getX()) && std::isfinite(area.getY()) && std::isfinite(area.getWidth()) &&
            std::isfinite(area.getHeight()) && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            DrawSoftImageKnobTinted(g, image, area, overlay);
    }
    // Text and value come after the image so that they lie on top of it, and they are drawn even
    // when no image is valid.
    DrawCenterText(g);
    DrawCenterValue(g, overlay);
}

const DeclarativeUI::AttributesMap& SoftImageKnob::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once by the first knob that asks and shared by the rest. The captured knob serves just
    // to fetch the base map; the accessors get their knob as an argument, and must not capture
    // this one.
    static const AttributesMap map = [this]
    {
        AttributesMap m("softimageknob", SoftKnob::GetAttributesMap());
        const juce::Colour unset(SoftKnobStyle::kUnset);
        m.DefImage("center-image");
        m.DefImage("center-hover-image");
        m.DefImage("span-hover-image");
        m.DefReadWrite("bg-image-color", &SoftImageKnob::mBgImageColour, unset);
        m.DefReadWrite("span-hover-image-color", &SoftImageKnob::mSpanHoverImageColour, unset);
        // The rectangle is resolved once the children are loaded: a write
        // only stores the value.
        const auto side = [&m](std::string_view name, float (juce::Rectangle<float>::*get)() const,
                               void (juce::Rectangle<float>::*set)(float), float fallback)
        {
            m.DefAccessors(name,
                           DeclarativeUI::WrapGetter([get](const SoftImageKnob& knob) -> float
                                                     { return (knob.mCenterRect.*get)(); },
                                                     DeclarativeUI::classic_function_tag()),
                           DeclarativeUI::WrapSetter([set](SoftImageKnob& knob, float value)
                                                     { (knob.mCenterRect.*set)(value); },
                                                     DeclarativeUI::classic_function_tag()),
                           fallback);
        };
        // These defaults repeat the pixel defaults of SetSpecificAttributes, and the two have to
        // change together.
        side("center-image-x", &juce::Rectangle<float>::getX, &juce::Rectangle<float>::setX, 0.0f);
        side("center-image-y", &juce::Rectangle<float>::getY, &juce::Rectangle<float>::setY, 0.0f);
        side("center-image-w", &juce::Rectangle<float>::getWidth, &juce::Rectangle<float>::setWidth, -1.0f);
        side("center-image-h", &juce::Rectangle<float>::getHeight, &juce::Rectangle<float>::setHeight, -1.0f);
        return m;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
