/*
 * Reading view XML stores only a path that the image manager could resolve. Painting then asks the
 * manager for the image behind that path on each call, so this class holds no pixels. Background,
 * border, text and foreground come from ADrawable.
 */
#include "DrawableImage.h"

#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableXml.h"

namespace Brenvik::JuceBrenvikLib
{

DrawableImage::DrawableImage(std::string name) : ADrawable(std::move(name))
{
}

DrawableImage::DrawableImage(const DrawableImage& other) : ADrawable(other), mImage(other.mImage)
{
}

DrawableImage::~DrawableImage() = default;

void DrawableImage::SetImagePath(std::string path)
{
    // An unchanged path returns before NotifyChanged, so reading the same XML twice announces
    // nothing from here.
    if (path == mImage)
        return;
    mImage = std::move(path);
    NotifyChanged();
}

void DrawableImage::InitFromXML(const XmlNode* node, const XmlNode* styleNode,
                                const ISharedConstants& context, std::string_view prefix, bool withBounds)
{
    ADrawable::InitFromXML(node, styleNode, context, prefix, withBounds);
    const std::optional<std::string> image = DrawableXml::GetText("bg-image", "", node, styleNode, context);
    if (!image)
        return;
    // Tested before the lookup, because bg-image="" must clear the path whereas a name that is not
    // found must keep it.
    if (image->empty())
    {
        SetImagePath({});
        return;
    }
    std::string found;
    if (BrenvikImageManager::GetInstance()->FindImage(*image, found, false, true))
        SetImagePath(found);
}

void DrawableImage::Paint(juce::Graphics& g)
{
    GetBackground().PaintInBounds(g, GetOutlinePath());
    if (!mImage.empty())
    {
        const juce::Image& image = BrenvikImageManager::GetInstance()->GetImage(mImage);
        if (image.isValid())
        {
            const juce::Rectangle<float> area = GetBounds();
            // Restores the clip before border, text and foreground are painted.
            const juce::Graphics::ScopedSaveState state(g);
            if (GetCorners() != kNoSide && GetCornerSize() > 0.0f)
                g.reduceClipRegion(ComponentShape::ToPath(GetOutline()));
            // drawImage uses the context's current opacity, which earlier painting may have
            // lowered.
            g.setOpacity(1.0f);
            g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
        }
    }
    PaintBorder(g);
    PaintText(g);
    GetForeground().PaintInBounds(g, GetOutlinePath());
}

} // namespace Brenvik::JuceBrenvikLib
