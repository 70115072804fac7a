/*
 * Keeps a list of rectangles in scrolled content coordinates and turns mouse events, which arrive
 * in overlay coordinates, into edits of that list. ViewY supplies the vertical scroll that links
 * the two systems. RegionAt is the shared hit test: mouseMove uses it to pick a cursor, mouseDown
 * to decide what is grabbed. A press on a zone records dragMode and grabbedZone for mouseDrag,
 * while a press elsewhere leaves pressPoint, from which mouseUp builds a new zone. Create looks
 * the viewport up by name, so that component has to be in the shared table beforehand.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/TutorialKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kZoneSourceFile = "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection";
// Reach of an edge band on each side of the edge, in pixels. The hit tests are half open, so a
// right edge at x = 150 covers the ten columns 145 to 154.
constexpr int kBand = 5;
constexpr float kZoneOutline = 3.0f;

// None has no case of its own and ends in the default, the normal cursor.
juce::MouseCursor CursorOf(TutoZoneSelection::DragMode mode)
{
    switch (mode)
    {
    case TutoZoneSelection::Move:
        return juce::MouseCursor::DraggingHandCursor;
    case TutoZoneSelection::ResizeRight:
        return juce::MouseCursor::RightEdgeResizeCursor;
    case TutoZoneSelection::ResizeBottom:
        return juce::MouseCursor::BottomEdgeResizeCursor;
    case TutoZoneSelection::ResizeTop:
        return juce::MouseCursor::TopEdgeResizeCursor;
    case TutoZoneSelection::ResizeLeft:
        return juce::MouseCursor::LeftEdgeResizeCursor;
    default:
        return juce::MouseCursor::NormalCursor;
    }
}

// Converting a double outside the int range is undefined in C++, so the value is limited first.
// Both limits are exactly representable as doubles. The caller does the rounding: an unrounded
// value would simply lose its fraction here.
int ClampToInt(double value)
{
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

TutoZoneSelection::TutoZoneSelection(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    // The handler does nothing, but the slot must exist under this name because Create connects
    // the viewport's IsScrolling signal to it and throws when that connection fails.
    RegisterSlot<void(int)>(TutorialComponentNames::kViewportScrolled, e_void_int,
                            std::function<void(int)>([](int) {}));
}

TutoZoneSelection::~TutoZoneSelection() = default;

// The caller receives an owning raw pointer. Three outcomes count as success: no viewport named, a
// component that is not zoomable (logged, viewport stays null), and a connected viewport. With a
// null viewport the overlay works in its own bounds and without scroll.
TutoZoneSelection* TutoZoneSelection::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    // Held in a unique_ptr until the return, so the exceptions thrown below do not leak the
    // component.
    auto selection = std::make_unique<TutoZoneSelection>(name);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string viewportName =
        XMLUtils::GetAttributeWithConstants(shared, TutorialComponentNames::kViewport, {}, node, style);
    if (viewportName.empty())
        return selection.release();
    // A name that is registered with a null component is treated like an unknown one.
    const auto found = shared.mComponents.find(viewportName);
    if (found == shared.mComponents.end() || found->second == nullptr)
        throw CException(name + ": viewport comp " + viewportName + " not found.", kZoneSourceFile, 60);
    auto* zoomable = dynamic_cast<ZoomableComponent*>(found->second);
    if (zoomable == nullptr)
    {
        BRENVIK_LOG("common", kLogWarning, "The main viewport of this plugin is not a zoomable component.");
        return selection.release();
    }
    selection->viewport = zoomable;
    DeclarativeUI::SignalConnector connector(*zoomable, *selection);
    if (!connector.Connect("IsScrolling", std::string(TutorialComponentNames::kViewportScrolled)))
        throw CException(name + ": can't connect to signal IsScrolling of zoomable " + viewportName,
                         kZoneSourceFile, 71);
    return selection.release();
}

// Vertical scroll of the content, or 0 when there is no viewport or it has no content yet.
// Subtract it to go from a zone's displayRect to the overlay, add it to go from a mouse position
// to the content.
int TutoZoneSelection::ViewY() const
{
    if (viewport == nullptr || viewport->GetContent() == nullptr)
        return 0;
    return viewport->GetViewport().getViewPositionY();
}

// The tests run in a fixed order and the first hit wins, so the order decides who owns overlapping
// areas. The index is not checked here; callers must pass one below zones.size(). The flag matters
// for points lying in both the left and the top band, near the top left corner.
TutoZoneSelection::DragMode TutoZoneSelection::RegionAt(size_t index, juce::Point<int> point,
                                                        bool leftBeforeTop) const
{
    const juce::Rectangle<int>& rect = zones[index].displayRect;
    const int x = rect.getX();
    const int y = rect.getY() - ViewY();
    const int w = rect.getWidth();
    const int h = rect.getHeight();
    const auto in = [&point](int left, int right, int top, int bottom)
    { return point.x >= left && point.x < right && point.y >= top && point.y < bottom; };
    // The body leaves out a band at the top and bottom but spans the full width. For a zone at x =
    // 100, y = 20 of 50 by 40, it covers columns 100 to 149 and rows 25 to 54, so in those rows
    // the right edge answers from column 150 outward. The max keeps a zone lower than two bands
    // from giving a negative height: it then has no body at all.
    if (in(x, x + w, y + kBand, y + kBand + std::max(h - 2 * kBand, 0)))
        return Move;
    if (in(x + w - kBand, x + w + kBand, y, y + h))
        return ResizeRight;
    if (in(x, x + w, y + h - kBand, y + h + kBand))
        return ResizeBottom;
    const bool left = in(x - kBand, x + kBand, y, y + h);
    const bool top = in(x, x + w, y - kBand, y + kBand);
    if (leftBeforeTop)
        return left ? ResizeLeft : top ? ResizeTop : None;
    return top ? ResizeTop : left ? ResizeLeft : None;
}

void TutoZoneSelection::DrawBackground(juce::Graphics& g)
{
    const int viewY = ViewY();
    juce::RectangleList<int> dark;
    // A viewport without content leaves the list empty, so nothing is dimmed. Without any viewport
    // the whole overlay is dimmed, provided it has an area.
    if (viewport != nullptr)
    {
        if (viewport->GetContent() != nullptr)
            dark.add(viewport->GetViewport().getViewArea());
    }
    else if (getWidth() > 0 && getHeight() > 0)
    {
        dark.add(getLocalBounds());
    }
    // Subtracting from a RectangleList keeps its pieces free of overlap. That matters because the
    // dim colour is translucent: overlapping pieces would be painted twice and look darker. The
    // subtraction happens in content coordinates, before the shift by viewY.
    for (const TutorialModel::Zone& zone : zones)
        dark.subtract(zone.displayRect);
    g.setColour(juce::Colour(kDimColour));
    for (const juce::Rectangle<int>& area : dark)
        g.fillRect(area.translated(0, -viewY));

    g.setColour(juce::Colours::red);
    for (const TutorialModel::Zone& zone : zones)
    {
        const juce::Rectangle<float> shown = zone.displayRect.translated(0, -viewY).toFloat();
        g.drawLine(shown.getX(), shown.getY(), shown.getRight(), shown.getY(), kZoneOutline);
        g.drawLine(shown.getX(), shown.getBottom(), shown.getRight(), shown.getBottom(), kZoneOutline);
        g.drawLine(shown.getX(), shown.getY(), shown.getX(), shown.getBottom(), kZoneOutline);
        g.drawLine(shown.getRight(), shown.getY(), shown.getRight(), shown.getBottom(), kZoneOutline);
    }

    // The badge grows with the interface scale: at 1.5 its side is 60 pixels, and the font height
    // follows it.
    const float side = 40.0f * GetScale();
    for (const TutorialModel::Zone& zone : zones)
    {
        if (zone.id.empty())
            continue;
        const juce::Rectangle<float> badge(static_cast<float>(zone.displayRect.getX()),
                                           static_cast<float>(zone.displayRect.getY()), side, side);
        g.setColour(juce::Colours::red);
        g.fillRect(badge);
        g.setColour(juce::Colours::black);
        g.setFont(GetTextPart().GetFont().withPointHeight(side));
        g.drawFittedText(juce::String::fromUTF8(zone.id.c_str()),
                         juce::Rectangle<int>(zone.displayRect.getX(), zone.displayRect.getY(),
                                              static_cast<int>(side), static_cast<int>(side)),
                         juce::Justification::centred, 1, 0.0f);
    }
}

void TutoZoneSelection::mouseMove(const juce::MouseEvent& e)
{
    // Zones are tried in list order, so where two overlap the earlier one sets the cursor.
    // mouseDown walks the same order.
    for (size_t index = 0; index < zones.size(); ++index)
    {
        const DragMode region = RegionAt(index, e.getPosition(), true);
        if (region != None)
        {
            setMouseCursor(CursorOf(region));
            return;
        }
        setMouseCursor(juce::MouseCursor::NormalCursor);
    }
}

// Decodes the menu item ids set in mouseDown: 1 deletes, 2 clears the id, and 3 to 11 stand for
// the ids 1 to 9, so result 5 stores "3". JUCE reports 0 when the menu is dismissed, which changes
// nothing.
void TutoZoneSelection::ApplyMenuResult(size_t index, int result)
{
    if (index >= zones.size() || result <= 0)
        return;
    if (result == 1)
        zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(index));
    else
        zones[index].id = result == 2 ? std::string() : std::to_string(result - 2);
    repaint();
}

void TutoZoneSelection::mouseDown(const juce::MouseEvent& e)
{
    // Cleared first, so a press that hits no zone reaches mouseUp as None and can become a new
    // zone.
    dragMode = None;
    for (size_t index = 0; index < zones.size(); ++index)
    {
        if (e.mods.isPopupMenu())
        {
            // The menu opens on the body alone; a right click on an edge band moves on to the next
            // zone.
            if (RegionAt(index, e.getPosition(), false) != Move)
                continue;
            // The menu answers later, without a modal loop: the zone is
            // found again by its index, and a list changed meanwhile keeps
            // its zones.
            juce::PopupMenu ids;
            // These ids share one number range with Delete, since a submenu choice comes back
            // through the same result. They must stay in step with ApplyMenuResult.
            ids.addItem(2, "None");
            for (int id = 1; id <= 9; ++id)
                ids.addItem(id + 2, std::to_string(id));
            juce::PopupMenu menu;
            menu.addItem(1, "Delete");
            menu.addSubMenu("Zone ID", ids);
            // The overlay may be destroyed while the menu is open; the SafePointer then turns null
            // and the answer is dropped.
            const juce::Component::SafePointer<TutoZoneSelection> self(this);
            const size_t count = zones.size();
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                               [self, index, count](int result)
                               {
                                   if (self != nullptr && self->zones.size() == count)
                                       self->ApplyMenuResult(index, result);
                               });
            return;
        }
        const DragMode region = RegionAt(index, e.getPosition(), false);
        if (region != None)
        {
            dragMode = region;
            setMouseCursor(CursorOf(region));
            grabbedZone = index;
            repaint();
            return;
        }
    }
    // Stored in overlay coordinates. mouseUp adds the scroll to both corners when it builds the
    // zone.
    pressPoint = e.getPosition();
}

void TutoZoneSelection::mouseDrag(const juce::MouseEvent& e)
{
    // The stored index is checked against the current list, because the zones may have been
    // replaced since the press.
    if (!e.mods.isLeftButtonDown() || !grabbedZone || *grabbedZone >= zones.size() || dragMode == None)
        return;
    const juce::Point<int> distance = e.getOffsetFromDragStart();
    // JUCE gives the distance from the start of the drag, while the rectangle has already absorbed
    // the earlier part. With distances of 10 and then 14, the second event moves it by 4. This is
    // why lastDragDistance is updated at the end and cleared on release.
    const juce::Point<int> delta = distance - lastDragDistance;
    juce::Rectangle<int>& rect = zones[*grabbedZone].displayRect;
    switch (dragMode)
    {
    case Move:
        rect.translate(delta.x, delta.y);
        break;
    case ResizeRight:
        rect.setWidth(rect.getWidth() + delta.x);
        break;
    case ResizeBottom:
        rect.setHeight(rect.getHeight() + delta.y);
        break;
    // The top moves and the height gives way, so the bottom stays put: y = 20, h = 40 dragged down
    // by 5 becomes y = 25, h = 35, bottom still 60. The height stops at 0 instead of turning
    // negative. ResizeLeft does the same with x and width.
    case ResizeTop:
        rect = juce::Rectangle<int>(rect.getX(), rect.getY() + delta.y, rect.getWidth(),
                                    std::max(rect.getHeight() - delta.y, 0));
        break;
    case ResizeLeft:
        rect = juce::Rectangle<int>(rect.getX() + delta.x, rect.getY(),
                                    std::max(rect.getWidth() - delta.x, 0), rect.getHeight());
        break;
    default:
        break;
    }
    repaint();
    lastDragDistance = distance;
}

void TutoZoneSelection::mouseUp(const juce::MouseEvent& e)
{
    // The release carries the button that was held: only the left one
    // draws or ends a drag.
    if (!e.mods.isLeftButtonDown())
        return;
    // A click without movement adds no zone. Taking the minimum and the absolute difference below
    // lets the user drag in any direction.
    if (dragMode == None && pressPoint && e.getPosition() != *pressPoint)
    {
        const int viewY = ViewY();
        const juce::Point<int> end(e.getPosition().x, e.getPosition().y + viewY);
        const juce::Point<int> start(pressPoint->x, pressPoint->y + viewY);
        const int left = std::min(start.x, end.x);
        const int top = std::min(start.y, end.y);
        const int width = std::abs(end.x - start.x);
        const int height = std::abs(end.y - start.y);
        const double scale = GetScale();
        TutorialModel::Zone zone;
        // The zone is stored in unscaled units, rounded outward so that it covers what was drawn.
        // At scale 1.5, a drag from 10 to 30 gives x0 = floor(6.67) = 6 and x1 = ceil(20) = 20, so
        // w = 14; displayRect then runs from 9 to 30. The test keeps a zero scale out of the
        // divisions.
        if (scale > 0.0)
        {
            const int x0 = ClampToInt(std::floor(left / scale));
            const int y0 = ClampToInt(std::floor(top / scale));
            // Widened to double before the addition, so left + width cannot overflow an int.
            const int x1 = ClampToInt(std::ceil((static_cast<double>(left) + width) / scale));
            const int y1 = ClampToInt(std::ceil((static_cast<double>(top) + height) / scale));
            zone.x = x0;
            zone.y = y0;
            zone.w = x1 - x0;
            zone.h = y1 - y0;
            zone.displayRect = juce::Rectangle<int>::leftTopRightBottom(
                ClampToInt(std::floor(x0 * scale)), ClampToInt(std::floor(y0 * scale)),
                ClampToInt(std::ceil(x1 * scale)), ClampToInt(std::ceil(y1 * scale)));
        }
        zones.push_back(zone);
        pressPoint.reset();
    }
    // The drag state is reset together: a leftover lastDragDistance would make the next drag start
    // with a jump.
    dragMode = None;
    grabbedZone.reset();
    lastDragDistance = {};
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

// The overlay covers the view, so it passes the wheel to the content to keep scrolling possible.
// The event is converted to the content's coordinates first. Without content the default JUCE
// handling applies.
void TutoZoneSelection::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    DeclarativeUI::SmartComponent* content = viewport != nullptr ? viewport->GetContent() : nullptr;
    if (content == nullptr)
    {
        Component::mouseWheelMove(e, wheel);
        return;
    }
    content->mouseWheelMove(e.getEventRelativeTo(content), wheel);
}

} // namespace Brenvik::JuceBrenvikLib
