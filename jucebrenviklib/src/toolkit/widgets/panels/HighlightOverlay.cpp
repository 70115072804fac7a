/*
 * Paints a dark layer with holes over highlighted containers and a list of named components.
 * Create stores the names, containers register themselves, and InitAfterAllGUILoaded turns the
 * names into components. Each paint works the holes out afresh from what is visible and where it
 * lies. Containers and components are held by SafePointer, so deleted ones simply stop making
 * holes.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightOverlay.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightContainer.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Visible together with every ancestor below the editor's root: what the
// editor shows whether or not it sits on the desktop yet.
bool HighlightOverlayShows(const juce::Component& component)
{
    // The loop stops at the component without a parent, so the root's own visibility is not asked.
    // For a container in a panel in the root, the container and the panel are tested; a component
    // with no parent counts as showing.
    for (const juce::Component* c = &component; c != nullptr && c->getParentComponent() != nullptr;
         c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

} // namespace

HighlightOverlay::HighlightOverlay(const std::string& name) : OpenGLRenderedSmartComponent(name)
{
    // Containers of a whole editor; the list is never shrunk.
    mContainers.reserve(300);
}

HighlightOverlay::~HighlightOverlay() = default;

HighlightOverlay* HighlightOverlay::Create(const XmlNode* element, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    if (name != kHighlightOverlayName)
        BRENVIK_THROW("highlight_overlay: must be named Highlight Overlay");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    auto overlay = std::make_unique<HighlightOverlay>(name);
    overlay->mLedNames = DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "leds", element, style, ",");
    return overlay.release();
}

void HighlightOverlay::RegisterContainer(HighlightContainer* container)
{
    // Null is ignored. Registering a container twice does no harm, since subtracting the same
    // rectangle again changes nothing.
    if (container != nullptr)
        mContainers.emplace_back(container);
}

void HighlightOverlay::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    OpenGLRenderedSmartComponent::InitAfterAllGUILoaded(shared);
    // Cleared first, so a repeated call does not pile up entries.
    mLeds.clear();
    for (const std::string& name : mLedNames)
        mLeds.emplace_back(
            DeclarativeUI::UIBuilderUtils::GetRequiredComponent(shared, name, "highlight_overlay", ""));
}

void HighlightOverlay::SubtractHoles(juce::RectangleList<int>& area) const
{
    for (const auto& container : mContainers)
        if (container != nullptr && container->HasRegion() && HighlightOverlayShows(*container))
            area.subtract(getLocalArea(container, container->getLocalBounds()));
    for (const auto& led : mLeds)
        if (led != nullptr && HighlightOverlayShows(*led))
            area.subtract(getLocalArea(led, led->getLocalBounds()));
}

juce::RectangleList<int> HighlightOverlay::GetDarkenedArea() const
{
    juce::RectangleList<int> area;
    // An overlay without a size yields an empty list, and subtracting holes keeps it empty.
    if (getWidth() > 0 && getHeight() > 0)
        area.add(getLocalBounds());
    SubtractHoles(area);
    return area;
}

void HighlightOverlay::DrawBackground(juce::Graphics& g)
{
    g.setColour(GetBackgroundFillColour());
    g.fillRectList(GetDarkenedArea());
}

void HighlightOverlay::OpenComponent()
{
    setAlwaysOnTop(true);
    OpenGLRenderedSmartComponent::OpenComponent();
}

void HighlightOverlay::CloseComponent()
{
    setAlwaysOnTop(false);
    OpenGLRenderedSmartComponent::CloseComponent();
}

} // namespace Brenvik::JuceBrenvikLib
