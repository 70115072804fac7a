/*
 * Draws a dimming overlay with holes over the parts of the interface a tutorial step points at,
 * and adds numbered badges and hover tooltips. Create reads the XML settings and finds the
 * scrolled viewport; UpdateAfterChildrenLoading then looks up the side panel and the keyboard.
 * RecomputeFocus is the centre: it turns components, popups and zones into clearAreas, mOutlined
 * and dimAreas, which DrawBackground paints and hitTest consults. Scrolling, hovering, showing and
 * component changes lead back to it, through Touch where the zone scale may have changed too.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutoFocusComponent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/TutorialKeys.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

using DeclarativeUI::SmartComponent;
using TutorialModel::Zone;
constexpr const char* kFocusSourceFile = "jucebrenviklib/src/toolkit/Tutorials/TutoFocusComponent";
constexpr float kCornerRadius = 5.0f;

} // namespace

TutoFocusComponent::TutoFocusComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    // The overlay takes mouse events itself, subject to hitTest, while its children take none.
    setInterceptsMouseClicks(true, false);
    // Registered here because Create connects the viewport's scroll signal to this slot by name.
    // The value that comes with the signal is ignored: RecomputeFocus reads the scroll position
    // from the viewport.
    RegisterSlot<void(int)>(TutorialComponentNames::kViewportScrolled, e_void_int,
                            std::function<void(int)>([this](int) { RecomputeFocus(); }));
}

juce::Rectangle<int> TutoFocusComponent::ScaledZoneRect(const Zone& zone, float scale)
{
    const auto clampInt = [](double value) {
        return static_cast<int>(
            std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    };
    return juce::Rectangle<int>::leftTopRightBottom(
        clampInt(std::floor(static_cast<double>(zone.x) * scale)),
        clampInt(std::floor(static_cast<double>(zone.y) * scale)),
        clampInt(std::ceil((static_cast<double>(zone.x) + zone.w) * scale)),
        clampInt(std::ceil((static_cast<double>(zone.y) + zone.h) * scale)));
}

// The listener part leaves every component it still listens to.
TutoFocusComponent::~TutoFocusComponent() = default;

// The unique_ptr deletes the half-built overlay if a lookup below throws; on success the caller
// receives the raw pointer and its ownership. An empty colour leaves focusColour at its default.
TutoFocusComponent* TutoFocusComponent::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    auto focus = std::make_unique<TutoFocusComponent>(name);
    focus->mShared = &shared;
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string colour =
        XMLUtils::GetAttributeWithConstants(shared, TutorialComponentNames::kFocusColor, {}, node, style);
    if (!colour.empty())
        focus->focusColour = AColour::GetColourFromString(shared, colour).getARGB();
    const std::string viewportName =
        XMLUtils::GetAttributeWithConstants(shared, TutorialComponentNames::kViewport, {}, node, style);
    if (!viewportName.empty())
    {
        // The viewport must already be in shared.mComponents when the overlay is created. A
        // missing or null entry throws, whereas a component that is not a ZoomableComponent is
        // passed over and viewport stays unset.
        const auto found = shared.mComponents.find(viewportName);
        if (found == shared.mComponents.end() || found->second == nullptr)
            throw CException(name + ": viewport comp " + viewportName + " not found.", kFocusSourceFile, 84);
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(found->second))
        {
            focus->viewport = zoomable;
            DeclarativeUI::SignalConnector connector(*zoomable, *focus);
            if (!connector.Connect("IsScrolling", std::string(TutorialComponentNames::kViewportScrolled)))
                throw CException(name + ": can't connect to signal IsScrolling of zoomable " + viewportName,
                                 kFocusSourceFile, 92);
        }
    }
    return focus.release();
}

// Adds matches to found, parents before their children. The search goes on below a match, so a
// top-level component nested in another is found too.
void TutoFocusComponent::CollectTopLevelComponents(SmartComponent* root, std::vector<SmartComponent*>& found)
{
    if (root == nullptr)
        return;
    for (const SmartComponent::RecordedChild& record : root->GetRecordedChildren())
    {
        SmartComponent* child = record.child.get();
        if (child == nullptr)
            continue;
        if (dynamic_cast<ATopLevelComponent*>(child) != nullptr)
            found.push_back(child);
        CollectTopLevelComponents(child, found);
    }
}

void TutoFocusComponent::UpdateAfterChildrenLoading()
{
    // The builder calls this once the overlay's own children exist; only
    // components built before that are found.
    if (DeclarativeUI::SShared* shared = mShared)
    {
        const auto find = [shared](const char* name) -> SmartComponent*
        {
            const auto found = shared->mComponents.find(name);
            return found == shared->mComponents.end() ? nullptr : found->second;
        };
        sidePanel = find("SidePanel Tabs Container");
        if (sidePanel != nullptr)
            sidePanel->AddListener(this);
        keyboard = find("Keyboard");
        if (keyboard != nullptr)
        {
            // Remembered because visibilityChanged replaces this colour while the overlay is shown
            // and puts it back afterwards. It has to be read before the first replacement.
            keyboardColour = keyboard->GetBackground().GetColour().getARGB();
        }
    }
    // A missing font does not stop the tutorial: the failure is logged and badgeFont keeps the
    // value it had.
    try
    {
        badgeFont = AFont::GetInstance()->GetFont("Inter-Regular.ttf");
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG("gui", kLogWarning, "Tutorials - badge font: ", exception.what());
    }
    const juce::Colour focus(focusColour);
    // The strongest channel decides the text colour on badges and tooltips: 230 gives about 0.902
    // and black text, 229 gives about 0.898 and white text.
    const float brightest = std::max({focus.getRed(), focus.getGreen(), focus.getBlue()}) / 255.0f;
    textColour = brightest > 0.9f ? 0xFF000000 : 0xFFFFFFFF;
}

// Rebuilds the display rectangles from the unscaled coordinates when the scale has changed. This
// replaces what was written to them in between, such as scroll shifts and measured tooltip
// heights, so an unchanged scale must return early.
void TutoFocusComponent::UpdateZoneScale()
{
    const float scale = GetScale();
    if (scale == lastScale)
        return;
    for (Zone& zone : zones)
        zone.displayRect = ScaledZoneRect(zone, scale);
    for (auto& [id, list] : tooltips)
    {
        for (TutorialModel::TooltipInfo& tooltip : list)
            tooltip.displayRect = ScaledZoneRect(tooltip, scale);
    }
    lastScale = scale;
}

// The order matters: RecomputeFocus starts from the display rectangles that UpdateZoneScale
// refreshes.
void TutoFocusComponent::Touch()
{
    UpdateZoneScale();
    RecomputeFocus();
}

juce::Rectangle<int> TutoFocusComponent::InOverlay(const juce::Component& component) const
{
    return getLocalArea(&component, component.getLocalBounds());
}

// Keeps a margin of 4 pixels at the overlay's borders, where the outline around the area can still
// show. In an overlay 800 wide, an area from 0 to 800 gets dx = 4 and w = 796; as 0 + 796 reaches
// 796, w drops to 792 and the hole runs from 4 to 796. Areas that are empty before or after the
// trimming are dropped.
void TutoFocusComponent::AddInset(juce::RectangleList<int>& list, juce::Rectangle<int> area) const
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    const int x = area.getX();
    const int y = area.getY();
    const int dx = x < 5 ? 4 - x : 0;
    const int dy = y < 5 ? 4 - y : 0;
    int w = area.getWidth() - dx;
    int h = area.getHeight() - dy;
    // The border tests add the new size to the unshifted corner.
    if (x + w >= getWidth() - 4)
        w -= 4;
    if (y + h >= getHeight() - 4)
        h -= 4;
    if (w > 0 && h > 0)
        list.add(juce::Rectangle<int>(x + dx, y + dy, w, h));
}

// Fits adjustedRect to the parent component of each record that has one, then moves the tooltips
// that share the record's id. Pass addScrollOffset for zones, whose coordinates come without the
// scroll; focused components are measured where they stand, with the scroll already in their
// position. Records without a parent are left alone.
void TutoFocusComponent::AdjustZones(std::vector<Zone>& records, bool addScrollOffset)
{
    const float scale = GetScale();
    for (Zone& zone : records)
    {
        if (zone.parent.empty() || zone.parentComponent == nullptr)
            continue;
        juce::Rectangle<float>& rect = zone.adjustedRect;
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(zone.parentComponent))
        {
            SmartComponent* content = zoomable->GetContent();
            if (content == nullptr)
                continue;
            const float cy = static_cast<float>(content->getY());
            if (addScrollOffset)
                rect.setY(rect.getY() + cy);
            const juce::Component* parent = getParentComponent();
            const float py =
                parent != nullptr ? content->getLocalPoint(parent, rect.getPosition()).y : rect.getY();
            juce::Component* zoomParent = zoomable->getParentComponent();
            // The top of the area lies above the visible part, so the rectangle starts at the
            // zoomable's top and loses the hidden height. With py = 100, cy = -130 and a height of
            // 50, 30 pixels are hidden and 20 remain.
            if (py + cy < 0.0f && zoomParent != nullptr)
            {
                const float top = getLocalPoint(zoomParent, zoomable->getPosition().toFloat()).y;
                rect = juce::Rectangle<float>(rect.getX(), top, rect.getWidth(),
                                              rect.getHeight() + py - std::abs(cy));
            }
            if (zoomParent != nullptr)
            {
                const float limit =
                    getLocalPoint(zoomParent, juce::Point<float>(static_cast<float>(zoomable->getX()),
                                                                 static_cast<float>(zoomable->getHeight())))
                        .y;
                if (rect.getBottom() > limit)
                    rect.setHeight(limit - rect.getY());
            }
        }
        else
        {
            juce::Component* component = zone.parentComponent;
            const float top = getLocalPoint(component, component->getPosition().toFloat()).y +
                              std::round(static_cast<float>(zone.offsetY) * scale);
            rect.setY(top);
            const float limit =
                getLocalPoint(component, juce::Point<float>(static_cast<float>(component->getX()),
                                                            static_cast<float>(component->getHeight())))
                    .y;
            if (rect.getBottom() > limit)
                rect.setHeight(limit - rect.getY());
        }
        if (zone.id.empty())
            continue;
        const auto found = tooltips.find(zone.id);
        if (found == tooltips.end())
            continue;
        for (TutorialModel::TooltipInfo& tooltip : found->second)
        {
            // A non-empty parent also tells RecomputeFocus not to apply the scroll shift to this
            // tooltip, which is placed here relative to the zone's adjusted position.
            tooltip.parent = zone.parent;
            const int zoneY = static_cast<int>(rect.getY());
            const int zoneHeight = static_cast<int>(rect.getHeight());
            if (tooltip.attached)
            {
                // An attached tooltip sits half a badge above its zone, or below it when there is
                // no room. With half = 20 and a tooltip height of 30, a zone at 100 gives y = 50;
                // a zone at 40 would give -10, so a zone height of 60 puts the tooltip at 40 + 20
                // + 60 = 120.
                const int half = static_cast<int>(badgeSize * 0.5f);
                int y = zoneY - (tooltip.displayRect.getHeight() + half);
                if (y < 0)
                    y = zoneY + half + zoneHeight;
                tooltip.displayRect.setY(y);
            }
            else
            {
                // A tooltip starting above the zone's top keeps its distance from that top, and
                // one starting lower follows the bottom edge. Take a zone at y 100 cut from a
                // height of 50 to 30, with a tooltip at 160 and scale 1: d = -60 and y = 100 - 20
                // + 60 = 140, still 10 below the zone.
                const int d = static_cast<int>(std::round(scale * static_cast<float>(zone.y - tooltip.y)));
                tooltip.displayRect.setY(d >= 0 ? zoneY - d
                                                : zoneY + (zoneHeight - zone.displayRect.getHeight()) - d);
            }
        }
    }
}

// Rebuilds the areas in a fixed order: focused components, popups, zones, side panel, then the
// dimmed rest. A hidden overlay skips the work, and visibilityChanged runs it when the overlay is
// shown.
void TutoFocusComponent::RecomputeFocus()
{
    if (!isVisible())
        return;
    const float scale = GetScale();
    badgeSize = 40.0f * scale;
    tooltipFontHeight = 34.0f * scale;
    clearAreas.clear();

    std::vector<Zone> focused;
    for (SmartComponent* component : focusedComponents)
    {
        if (!component->GetRequestedVisible())
            continue;
        const std::string name = component->getName().toStdString();
        SmartComponent* container = nullptr;
        // The cache is keyed by component name and holds hits alone: a component outside the
        // viewport has its parents walked again on each run.
        if (const auto cached = mContainerCache.find(name); cached != mContainerCache.end())
        {
            container = cached->second;
        }
        else if (viewport != nullptr)
        {
            for (juce::Component* parent = component->getParentComponent(); parent != nullptr;
                 parent = parent->getParentComponent())
            {
                if (parent == viewport)
                {
                    container = viewport;
                    mContainerCache.emplace(name, container);
                    break;
                }
            }
        }
        // A focused component is wrapped in a Zone so that AdjustZones can cut it to the viewport
        // as it does a tutorial zone. The record gets no id and therefore moves no tooltips.
        Zone record;
        const juce::Rectangle<int> area = InOverlay(*component);
        record.x = area.getX();
        record.y = area.getY();
        record.w = area.getWidth();
        record.h = area.getHeight();
        record.displayRect = area;
        record.adjustedRect = area.toFloat();
        if (container != nullptr)
        {
            record.parent = container->getName().toStdString();
            record.parentComponent = container;
        }
        focused.push_back(record);
    }
    AdjustZones(focused, false);
    for (const Zone& record : focused)
        AddInset(clearAreas, record.adjustedRect.toNearestInt());

    popupOpen = false;
    juce::RectangleList<int> popups;
    for (SmartComponent* component : topLevelComponents)
    {
        if (!component->GetRequestedVisible())
            continue;
        popups.add(InOverlay(*component));
        // An open popup turns the hover state on, so the tooltips of the last hovered zone are cut
        // out and drawn along with it.
        hoverActive = true;
        popupOpen = true;
    }
    for (const juce::Rectangle<int>& area : popups)
        AddInset(clearAreas, area);

    // AdjustZones edits adjustedRect in place, so each run has to start again from displayRect;
    // otherwise scroll offsets and cuts would add up from run to run.
    for (Zone& zone : zones)
        zone.adjustedRect = zone.displayRect.toFloat();
    AdjustZones(zones, true);

    int scrolled = 0;
    if (viewport != nullptr && viewport->GetContent() != nullptr)
        scrolled = viewport->GetViewport().getViewPositionY();
    for (Zone& zone : zones)
    {
        // Moves the zone by the change in scroll since the last run: with 30 applied and 50
        // scrolled it goes up by 20, and a further run at 50 leaves it in place. Zones with a
        // parent are handled by AdjustZones instead.
        if (zone.parent.empty())
            zone.displayRect.setY(zone.displayRect.getY() - scrolled + appliedScrollOffset);
    }
    for (auto& [id, list] : tooltips)
    {
        for (TutorialModel::TooltipInfo& tooltip : list)
        {
            if (tooltip.parent.empty())
                tooltip.displayRect.setY(tooltip.displayRect.getY() - scrolled + appliedScrollOffset);
        }
    }
    for (Zone& zone : zones)
    {
        if (zone.parent.empty())
        {
            zone.adjustedRect = zone.displayRect.toFloat();
            AddInset(clearAreas, zone.displayRect);
        }
        else
        {
            AddInset(clearAreas, zone.adjustedRect.toNearestInt());
        }
    }
    clearAreas.consolidate();
    // Copied before the side panel is added, so the panel is left undimmed but gets no outline.
    mOutlined = clearAreas;
    if (sidePanel != nullptr)
        clearAreas.add(InOverlay(*sidePanel));

    dimAreas.clear();
    if (getWidth() >= 1 && getHeight() >= 1)
    {
        // Starts from the whole overlay and cuts out each clear area; an overlay without a size
        // keeps the list empty.
        dimAreas.add(getLocalBounds());
        for (const juce::Rectangle<int>& area : clearAreas)
        {
            if (dimAreas.isEmpty())
                break;
            dimAreas.subtract(area);
        }
        // Tooltips are cut from the dimming but not added to clearAreas, so hitTest does not treat
        // them as holes.
        if (hoverActive)
        {
            if (const auto found = tooltips.find(hoveredZoneId); found != tooltips.end())
            {
                for (const TutorialModel::TooltipInfo& tooltip : found->second)
                    dimAreas.subtract(tooltip.displayRect);
            }
        }
    }
    // Stored after both loops above, which need the previous value to work out the shift.
    appliedScrollOffset = scrolled;
    repaint();
}

// Paints what the last RecomputeFocus left behind and computes no areas itself: first the dimming,
// then the outlines, the badges and finally the hovered zone's tooltips on top.
void TutoFocusComponent::DrawBackground(juce::Graphics& g)
{
    g.setColour(juce::Colour(kDimColour));
    for (const juce::Rectangle<int>& area : dimAreas)
        g.fillRect(area);

    // The band lies outside the clear areas: they are cut out of the clip,
    // so areas that touch share one outline.
    {
        // The saved state ends with this block and restores the clip. The badges below overlap the
        // clear areas and would be cut away if these stayed excluded.
        juce::Graphics::ScopedSaveState saved(g);
        for (const juce::Rectangle<int>& area : mOutlined)
            g.excludeClipRegion(area);
        g.setColour(juce::Colour(focusColour));
        for (const juce::Rectangle<int>& area : mOutlined)
            g.fillRoundedRectangle(area.toFloat().expanded(kOutlineWidth), kCornerRadius);
    }

    const juce::Colour focus(focusColour);
    const juce::Colour text(textColour);
    for (const Zone& zone : zones)
    {
        // While a popup is open, the hovered zone alone keeps its badge.
        if (zone.id.empty() || (popupOpen && zone.id != hoveredZoneId))
            continue;
        // The zone has to be taller than the badge size cut to whole pixels: at scale 1.5 the
        // badge is 60, so a zone of height 60 goes without and one of 61 gets it.
        if (!(zone.adjustedRect.getHeight() > static_cast<float>(static_cast<int>(badgeSize))))
            continue;
        const juce::Rectangle<float> badge(zone.adjustedRect.getX() - 3.0f, zone.adjustedRect.getY() - 3.0f,
                                           badgeSize, badgeSize);
        g.setColour(focus);
        g.fillRoundedRectangle(badge, 4.0f);
        g.setColour(text);
        g.setFont(badgeFont.withPointHeight(badgeSize));
        g.drawFittedText(juce::String::fromUTF8(zone.id.c_str()), badge.toNearestInt(),
                         juce::Justification::centred, 1, 0.0f);
    }
    if (!hoverActive)
        return;
    const auto found = tooltips.find(hoveredZoneId);
    if (found == tooltips.end())
        return;
    for (const TutorialModel::TooltipInfo& tooltip : found->second)
    {
        g.setColour(focus);
        g.fillRoundedRectangle(tooltip.displayRect.toFloat(), 4.0f);
        g.setColour(text);
        g.setFont(badgeFont.withPointHeight(tooltipFontHeight));
        g.drawFittedText(juce::String::fromUTF8(tooltip.text.c_str()), tooltip.displayRect,
                         juce::Justification::centred, 5, 0.0f);
    }
}

// JUCE asks this to decide whether a point belongs to the overlay; false lets the mouse reach what
// lies beneath. The call also has side effects: it updates the hovered zone and measures its
// tooltips. Where zones with tooltips overlap, the last one in the list wins.
bool TutoFocusComponent::hitTest(int x, int y)
{
    std::string candidate = hoveredZoneId;
    bool found = false;
    const juce::Point<float> point(static_cast<float>(x), static_cast<float>(y));
    for (const Zone& zone : zones)
    {
        const auto tips = tooltips.find(zone.id);
        if (tips == tooltips.end() || !zone.adjustedRect.contains(point))
            continue;
        // With a popup open, another zone under the mouse keeps the hover state on but does not
        // become the hovered zone.
        if (popupOpen && zone.id != hoveredZoneId)
        {
            found = true;
            continue;
        }
        candidate = zone.id;
        found = true;
        const juce::Font font = badgeFont.withPointHeight(tooltipFontHeight);
        // The height of a tooltip depends on how its text wraps in the current font, so it is
        // measured when its zone is hovered. An attached tooltip also takes the zone's left edge
        // and width; a free one keeps its own position and width.
        for (TutorialModel::TooltipInfo& tooltip : tips->second)
        {
            juce::GlyphArrangement glyphs;
            const juce::String text = juce::String::fromUTF8(tooltip.text.c_str());
            if (tooltip.attached)
            {
                glyphs.addJustifiedText(font, text, static_cast<float>(zone.displayRect.getX()), 0.0f,
                                        static_cast<float>(zone.displayRect.getWidth()),
                                        juce::Justification::horizontallyCentred, 0.0f);
                const int height = static_cast<int>(glyphs.getBoundingBox(0, -1, true).getHeight());
                const int half = static_cast<int>(badgeSize * 0.5f);
                int top = static_cast<int>(zone.adjustedRect.getY()) - (height + half);
                if (top < 0)
                    top = static_cast<int>(zone.adjustedRect.getY()) + half +
                          static_cast<int>(zone.adjustedRect.getHeight());
                tooltip.displayRect =
                    juce::Rectangle<int>(zone.displayRect.getX(), top, zone.displayRect.getWidth(), height);
            }
            else
            {
                glyphs.addJustifiedText(font, text, static_cast<float>(tooltip.displayRect.getX()),
                                        static_cast<float>(tooltip.displayRect.getY()),
                                        static_cast<float>(tooltip.displayRect.getWidth()),
                                        juce::Justification::horizontallyCentred, 0.0f);
                tooltip.displayRect.setHeight(
                    static_cast<int>(glyphs.getBoundingBox(0, -1, true).getHeight()));
            }
        }
    }
    // Recomputes on a change alone, since this method runs again and again as the mouse moves.
    if (found != hoverActive || (found && candidate != hoveredZoneId))
    {
        hoverActive = found;
        hoveredZoneId = candidate;
        RecomputeFocus();
    }
    if (clearAreas.containsPoint(juce::Point<int>(x, y)))
        return false;
    // The viewport's visible scroll bar stays usable even where the overlay dims it.
    if (viewport != nullptr)
    {
        juce::ScrollBar& bar = viewport->GetViewport().getVerticalScrollBar();
        if (bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(x, y))
            return false;
    }
    return true;
}

void TutoFocusComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    appliedScrollOffset = 0;
    Touch();
}

void TutoFocusComponent::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    appliedScrollOffset = 0;
    // The keyboard takes the dimming colour as its own background while the overlay is visible,
    // and gets back the colour saved by UpdateAfterChildrenLoading when it is hidden. Before that
    // call, or without a keyboard, this is skipped.
    if (keyboard != nullptr)
    {
        keyboard->GetBackground().SetColour(juce::Colour(isVisible() ? kDimColour : keyboardColour));
        keyboard->repaint();
    }
    if (isVisible())
        RecomputeFocus();
}

// The overlay covers the viewport, so it hands the wheel to the viewport's content, with the
// event's position converted to the content's coordinates. Without content, JUCE's default
// handling applies.
void TutoFocusComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    SmartComponent* content = viewport != nullptr ? viewport->GetContent() : nullptr;
    if (content == nullptr)
    {
        Component::mouseWheelMove(e, wheel);
        return;
    }
    content->mouseWheelMove(e.getEventRelativeTo(content), wheel);
}

bool TutoFocusComponent::onSmartComponentVisibilityChanging(SmartComponent*, bool)
{
    // Asked before the change: the new state is read once the message
    // loop has moved on.
    juce::Component::SafePointer<TutoFocusComponent> self(this);
    // The overlay may be deleted before the message runs, which the safe pointer shows as null.
    juce::MessageManager::callAsync(
        [self]
        {
            if (self != nullptr)
                self->Touch();
        });
    return true;
}

void TutoFocusComponent::onSmartComponentMoved(SmartComponent*)
{
    Touch();
}

void TutoFocusComponent::onSmartComponentResized(SmartComponent* component)
{
    // The side panel's bounds are one of the holes, so a new size changes the dimmed area; the
    // other components' size changes are not acted on here.
    if (component != sidePanel)
        return;
    appliedScrollOffset = 0;
    Touch();
}

// Removes the dying component from both sets, the side panel and keyboard pointers and the
// container cache, as a later RecomputeFocus or visibilityChanged would otherwise use it.
void TutoFocusComponent::onSmartComponentDeleted(SmartComponent* component)
{
    focusedComponents.erase(component);
    topLevelComponents.erase(component);
    if (component == sidePanel)
        sidePanel = nullptr;
    if (component == keyboard)
        keyboard = nullptr;
    // Cache entries are matched by container, and one container can stand under several names, so
    // the whole map is walked. Since erase returns the following entry, the loop header does not
    // advance.
    for (auto entry = mContainerCache.begin(); entry != mContainerCache.end();)
        entry = entry->second == component ? mContainerCache.erase(entry) : std::next(entry);
}

} // namespace Brenvik::JuceBrenvikLib
