/*
 * Simulates a hanging cable as a chain of point masses joined by springs, and draws it as a stack
 * of strokes that get narrower and lighter. Cable owns the nodes and moves them in Step, reading
 * its settings from a Physics object it does not own. CableStyle is the component: UpdatePath
 * turns node positions into a path and stores the rounded points, and NeedsPathUpdate measures
 * movement against those stored points. SetColours fills the ramp from which DrawBackground takes
 * its stroke colours.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/Cable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Also the smallest squared distance at which the finger pushes a node, which keeps the division
// by that distance away from zero.
constexpr double kMinimumMass = 1e-25;

// The box a segment of that thickness covers, relative to origin; empty
// when the segment is flat in either direction.
juce::Rectangle<int> SegmentBox(juce::Point<int> a, juce::Point<int> b, int t, juce::Point<int> origin)
{
    // The box grows by t on each side. Points are in the parent's coordinates, and subtracting
    // origin makes the box local to the component.
    return {std::min(a.x, b.x) - t - origin.x, std::min(a.y, b.y) - t - origin.y, std::abs(b.x - a.x) + 2 * t,
            std::abs(b.y - a.y) + 2 * t};
}

void AddBox(juce::Rectangle<int>& area, const juce::Rectangle<int>& box)
{
    if (box.getWidth() == 0 || box.getHeight() == 0)
        return;
    area = area.isEmpty() ? box : area.getUnion(box);
}

juce::Point<int> Rounded(const CableNode& node)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: 2.4 gives 2 and 2.5 gives 3.
    return {static_cast<int>(node.x + 0.5), static_cast<int>(node.y + 0.5)};
}

} // namespace

CableStyle::CableStyle(const std::string& name) : SmartComponent(name)
{
    // Clicks pass through the cable to whatever lies beneath it.
    setInterceptsMouseClicks(false, false);
}

CableStyle::~CableStyle() = default;

void CableStyle::SetWidth(int width)
{
    mThickness = width;
}

// Builds a ramp of 256 packed ARGB colours from dark (index 0) to light (index 255). Dark has half
// the brightness of c; light has double the brightness, capped at 1, and half the saturation. A
// brightness of 0.6 gives 0.3 for dark and 1.0 for light.
void CableStyle::SetColours(juce::Colour c)
{
    const float hue = c.getHue();
    const float saturation = c.getSaturation();
    const float brightness = c.getBrightness();
    const juce::Colour dark =
        juce::Colour::fromHSV(hue, saturation, std::min(brightness * 0.5f, 1.0f), c.getAlpha());
    const juce::Colour bright =
        juce::Colour::fromHSV(hue, saturation, std::min(brightness * 2.0f, 1.0f), c.getAlpha());
    const juce::Colour light =
        juce::Colour::fromHSV(bright.getHue(), std::min(bright.getSaturation() * 0.5f, 1.0f),
                              bright.getBrightness(), bright.getAlpha());
    // Blends one channel: w = 1 gives the dark value and w = 0 the light one. The mask keeps the
    // result within its eight bits of the packed colour.
    const auto channel = [](int lightValue, int darkValue, float w)
    {
        return static_cast<juce::uint32>(lightValue -
                                         static_cast<int>(static_cast<float>(lightValue - darkValue) * w)) &
               0xFFu;
    };
    for (int i = 0; i < 256; ++i)
    {
        const float w = static_cast<float>(255 - i) * (1.0f / 255.0f);
        mColourRamp[static_cast<size_t>(i)] = (static_cast<juce::uint32>(light.getAlpha()) << 24) |
                                              (channel(light.getRed(), dark.getRed(), w) << 16) |
                                              (channel(light.getGreen(), dark.getGreen(), w) << 8) |
                                              channel(light.getBlue(), dark.getBlue(), w);
    }
}

// Lists the strokes from widest and darkest to narrowest and lightest. Thickness 8 gives four
// passes with ramp indices 0, 85, 170 and 255 and widths of about 5.33, 4.33, 3.33 and 2.33.
std::vector<CableStyle::StrokePass> CableStyle::GetStrokePasses(int thickness)
{
    std::vector<StrokePass> passes;
    const auto t = static_cast<float>(thickness);
    for (int k = 0; static_cast<float>(k) < t * 0.5f; ++k)
    {
        const float quotient = static_cast<float>(512 * k) / static_cast<float>(thickness - 2);
        // Thickness 2 divides zero by zero; the quotient is then not finite and its single pass
        // keeps the lightest colour.
        uint32_t index = 255;
        if (std::isfinite(quotient))
            index = quotient <= 0.0f ? 0u : (quotient >= 255.0f ? 255u : static_cast<uint32_t>(quotient));
        passes.push_back({index, t * 0.6666667f - static_cast<float>(k)});
    }
    return passes;
}

// The order of the passes matters: a wide stroke drawn later would cover the narrow light ones
// that form the highlight.
void CableStyle::DrawBackground(juce::Graphics& g)
{
    bool first = true;
    for (const StrokePass& pass : GetStrokePasses(mThickness))
    {
        juce::Colour colour(mColourRamp[pass.rampIndex]);
        // A translucent rim under the lighter strokes.
        if (first)
            colour = colour.withAlpha(static_cast<juce::uint8>(0x80));
        first = false;
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(pass.width, juce::PathStrokeType::beveled,
                                                 juce::PathStrokeType::rounded));
    }
}

// Adds up, per point, the truncated square root of its horizontal plus vertical movement, and asks
// for an update from a sum of 11. A point moved by 3 and 1 pixels counts 2; one moved by 121 is
// enough alone. The stored points are not changed here, so slow drift adds up until UpdatePath
// runs.
bool CableStyle::NeedsPathUpdate(const std::vector<CableNode>& nodes) const
{
    const size_t count = std::min(nodes.size(), kPointCount);
    int sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const juce::Point<int> p = Rounded(nodes[i]);
        sum += static_cast<int>(std::sqrt(
            static_cast<double>(std::abs(p.x - mLastPoints[i].x) + std::abs(p.y - mLastPoints[i].y))));
        if (sum >= 11)
            return true;
    }
    return false;
}

void CableStyle::UpdatePath(const std::vector<CableNode>& nodes)
{
    const size_t count = std::min(nodes.size(), kPointCount);
    if (count == 0)
        return;
    const int t = mThickness;
    juce::Rectangle<int> touched;
    const juce::Point<int> oldOrigin = getPosition();
    // The old segments must be collected before the loop below overwrites the stored points, and
    // relative to the position before a resize, or the place the cable leaves would not be
    // repainted.
    for (size_t k = 1; k < kPointCount; ++k)
        AddBox(touched, SegmentBox(mLastPoints[k - 1], mLastPoints[k], t, oldOrigin));

    int minX = std::numeric_limits<int>::max();
    int minY = std::numeric_limits<int>::max();
    int maxX = 0;
    int maxY = 0;
    for (size_t i = 0; i < count; ++i)
    {
        mLastPoints[i] = Rounded(nodes[i]);
        minX = std::min(minX, mLastPoints[i].x);
        minY = std::min(minY, mLastPoints[i].y);
        maxX = std::max(maxX, mLastPoints[i].x);
        maxY = std::max(maxY, mLastPoints[i].y);
    }
    // Resized only when the box with its margin is off by more than 5
    // pixels, so that a swinging cable does not resize on every tick.
    const juce::Rectangle<int> wanted(minX - 10, minY - 10, maxX - minX + 20, maxY - minY + 20);
    if (std::abs(wanted.getX() - getX()) > 5 || std::abs(wanted.getY() - getY()) > 5 ||
        std::abs(wanted.getRight() - getRight()) > 5 || std::abs(wanted.getBottom() - getBottom()) > 5)
        setBounds(wanted);

    // Read again because setBounds may have moved the component. The path is local to it, while
    // the stored points are in the parent's coordinates.
    const juce::Point<int> origin = getPosition();
    mPath.clear();
    mPath.startNewSubPath((mLastPoints[0] - origin).toFloat());
    for (size_t k = 1; k < count; ++k)
    {
        mPath.lineTo((mLastPoints[k] - origin).toFloat());
        AddBox(touched, SegmentBox(mLastPoints[k - 1], mLastPoints[k], t, origin));
    }
    // A hidden cable still gets its new path and points; just the repaint is skipped.
    if (isVisible())
    {
        const juce::Rectangle<int> area = touched.getIntersection(getLocalBounds());
        if (!area.isEmpty())
            repaint(area);
    }
}

// The physics object is kept by pointer and read at once by Reset, so it must not be null and must
// outlive the cable.
Cable::Cable(const std::string& name, const Physics* physics, double x0, double y0, double x1, double y1)
    : mStyle(name), mPhysics(physics)
{
    Reset(x0, y0, x1, y1);
}

// Spreads new nodes evenly on the straight line between the plugs, dropping earlier motion. The
// nodes point at their neighbours inside mNodes, so the vector must not be resized or reallocated
// without linking them again.
void Cable::Reset(double x0, double y0, double x1, double y1)
{
    mNodes.assign(kNodeCount, CableNode{});
    const double step = 1.0 / static_cast<double>(kNodeCount - 1);
    for (size_t i = 0; i < kNodeCount; ++i)
    {
        CableNode& node = mNodes[i];
        node.x = x0 + step * static_cast<double>(i) * (x1 - x0);
        node.y = y0 + step * static_cast<double>(i) * (y1 - y0);
        node.mass = mPhysics->mass;
        // A mass too small to divide by gets an inverse of 0, so forces do not change that node's
        // velocity.
        node.inverseMass = node.mass <= kMinimumMass ? 0.0 : 1.0 / node.mass;
        node.previous = i > 0 ? &mNodes[i - 1] : nullptr;
        node.next = i + 1 < kNodeCount ? &mNodes[i + 1] : nullptr;
    }
    // The plugs.
    mNodes.front().movable = false;
    mNodes.back().movable = false;
}

// Drags the inner nodes along in proportion to their index, so the cable keeps its shape instead
// of being stretched at the end. A move of 16.7 pixels counts as 16 for them: the node halfway
// along shifts by 8. The plug itself takes the exact position.
void Cable::MoveFarPlug(double x, double y)
{
    CableNode& end = mNodes.back();
    const double dx = std::trunc(x - end.x);
    const double dy = std::trunc(y - end.y);
    const auto last = static_cast<double>(mNodes.size() - 1);
    for (size_t i = 1; i + 1 < mNodes.size(); ++i)
    {
        mNodes[i].x += dx * static_cast<double>(i) / last;
        mNodes[i].y += dy * static_cast<double>(i) / last;
    }
    end.x = x;
    end.y = y;
}

void Cable::Step(int64_t nowMs)
{
    // One substep per 10 ms since the last call, at least 1 and at most 100: 35 ms gives 3. The
    // cap stops a long pause from causing a burst of work.
    const auto steps = static_cast<int>(std::clamp<int64_t>((nowMs - mLastTickMs) / 10, 1, 100));
    mLastTickMs = nowMs;
    if (!mPhysics->fingerActive && !mHeld)
        ApplyHoverFading(nowMs);
    for (int i = 0; i < steps; ++i)
        SubStep();
    // Forces out of range blow the nodes up; the plugs stay where they were.
    const bool finite =
        std::all_of(mNodes.begin(), mNodes.end(),
                    [](const CableNode& node) { return std::isfinite(node.x) && std::isfinite(node.y); });
    // The coordinates are passed by value, so they survive when Reset replaces the nodes they come
    // from.
    if (!finite)
        Reset(mNodes.front().x, mNodes.front().y, mNodes.back().x, mNodes.back().y);
}

// Fades the cable while the finger position stays near its middle, and brings it back otherwise.
// Fading starts once the position has been near for 301 ms, then takes 0.1 per Step down to 0.2;
// recovery adds 0.1 per Step up to 0.8. Within 20 pixels of either plug the cable does not fade.
void Cable::ApplyHoverFading(int64_t nowMs)
{
    const Physics& p = *mPhysics;
    const auto distance = [&p](const CableNode& node)
    { return std::hypot(node.x - p.fingerX, node.y - p.fingerY); };
    double nearest = std::numeric_limits<double>::max();
    for (const CableNode& node : mNodes)
        nearest = std::min(nearest, distance(node));
    float opacity = mStyle.getAlpha();
    // fingerStrength is the hover distance here but the pushing force in SubStep, so changing it
    // affects both.
    if (nearest < p.fingerStrength && distance(mNodes.front()) > 20.0 && distance(mNodes.back()) > 20.0)
    {
        if (nowMs - mLastNearMs >= 301)
            opacity = std::max(opacity - 0.1f, 0.2f);
    }
    else
    {
        mLastNearMs = nowMs;
        opacity = std::min(opacity + 0.1f, 0.8f);
    }
    // Compared in steps of 1/255, so setAlpha is not called when the visible opacity stays the
    // same.
    const auto alpha = static_cast<int>(std::clamp(std::nearbyint(opacity * 255.0f), 0.0f, 255.0f));
    if (alpha != static_cast<int>(std::nearbyint(mStyle.getAlpha() * 255.0f)))
        mStyle.setAlpha(static_cast<float>(alpha) / 255.0f);
}

// Updates the velocities twice from the same positions, then moves the nodes once. Since positions
// stay fixed during the passes, the order of the nodes does not affect the spring forces; the
// second pass differs through the damping, which uses the new velocity.
void Cable::SubStep()
{
    const Physics& p = *mPhysics;
    for (int pass = 0; pass < 2; ++pass)
        for (CableNode& node : mNodes)
        {
            // The plugs must be skipped before the force terms: each lacks one neighbour, so its
            // pointer there is null.
            if (!node.movable)
                continue;
            double fx =
                p.springStrength * (node.previous->x - node.x) + p.springStrength * (node.next->x - node.x);
            double fy =
                p.springStrength * (node.previous->y - node.y) + p.springStrength * (node.next->y - node.y);
            fx -= p.airDamping * node.vx;
            fy -= p.airDamping * node.vy;
            fy += node.mass * p.gravity;
            if (p.fingerActive)
            {
                // The reach of the finger grows with the gap between the node's two neighbours, so
                // a stretched part of the cable is pushed from further away.
                const double r = p.fingerSize * std::sqrt(std::abs(node.previous->x - node.next->x) +
                                                          std::abs(node.previous->y - node.next->y));
                const double dx = node.x - p.fingerX;
                const double dy = node.y - p.fingerY;
                const double d2 = dx * dx + dy * dy;
                if (d2 < r * r && d2 > kMinimumMass)
                {
                    const double d = std::sqrt(d2);
                    // Dividing by d turns (dx, dy) into a direction, so the push is fingerStrength
                    // at the centre and falls evenly to zero at distance r: half the reach gives
                    // half the force.
                    const double push = p.fingerStrength * (1.0 - d / r) / d;
                    fx += push * dx;
                    fy += push * dy;
                }
            }
            node.vx += p.deltaTime * node.inverseMass * fx;
            node.vy += p.deltaTime * node.inverseMass * fy;
        }
    for (CableNode& node : mNodes)
    {
        node.x += p.deltaTime * node.vx;
        node.y += p.deltaTime * node.vy;
    }
}

} // namespace Brenvik::JuceBrenvikLib
