#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The forces of the patch cables, shared by all cables of one manager.
struct Physics
{
    double gravity = 500.0;
    double airDamping = 0.04;
    double springStrength = 15.0;
    double deltaTime = 0.01;
    double mass = 0.01;
    // The mouse pushes the nodes; when false, cables fade under it instead.
    bool fingerActive = true;
    // The mouse in the manager's coordinates.
    double fingerX = -40.0;
    double fingerY = -40.0;
    // Push strength, and the hover distance of the fading.
    double fingerStrength = 50.0;
    double fingerSize = 20.0;
};

struct CableNode
{
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double mass = 0.0;
    double inverseMass = 0.0;
    bool movable = true;
    CableNode* previous = nullptr;
    CableNode* next = nullptr;
};

// The drawing of one cable: concentric strokes of a dark-to-light ramp
// along the polyline through its nodes, so that it reads as a tube. Its
// bounds follow the nodes; it takes no mouse clicks.
class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    static constexpr size_t kPointCount = 40;

    struct StrokePass
    {
        uint32_t rampIndex = 0;
        float width = 0.0f;
    };

    explicit CableStyle(const std::string& name);
    ~CableStyle() override;

    void DrawBackground(juce::Graphics& g) override;
    // Sets the thickness; the bounds stay.
    void SetWidth(int width) override;

    int GetThickness() const { return mThickness; }
    const std::array<juce::uint32, 256>& GetColourRamp() const { return mColourRamp; }
    // Dark (0) to light (255), built from the output's cable colour.
    void SetColours(juce::Colour cableColour);
    // The strokes DrawBackground draws for a thickness, outermost first.
    static std::vector<StrokePass> GetStrokePasses(int thickness);

    bool NeedsPathUpdate(const std::vector<CableNode>& nodes) const;
    // Takes the node positions, moves over them and repaints what changed.
    void UpdatePath(const std::vector<CableNode>& nodes);
    const juce::Path& GetPath() const { return mPath; }

private:
    std::array<juce::uint32, 256> mColourRamp{};
    int mThickness = 5;
    std::array<juce::Point<int>, kPointCount> mLastPoints{};
    juce::Path mPath;
};

// One patch cable: a chain of masses joined by springs, pinned at both
// plugs, pulled down by gravity and pushed away by the mouse. Message
// thread only.
class Cable
{
public:
    static constexpr size_t kNodeCount = CableStyle::kPointCount;

    // physics is not owned and must outlive the cable.
    Cable(const std::string& name, const Physics* physics, double x0, double y0, double x1, double y1);

    // Lays the nodes, at rest, on the straight line between the plugs.
    void Reset(double x0, double y0, double x1, double y1);
    // Takes the far plug to (x, y) and the inner nodes along in proportion,
    // as a cable carried by the mouse follows it.
    void MoveFarPlug(double x, double y);
    void SetColours(juce::Colour cableColour) { mStyle.SetColours(cableColour); }
    // Advances the motion to nowMs: one sub-step per 10 ms, 1 to 100.
    void Step(int64_t nowMs);
    bool NeedsPathUpdate() const { return mStyle.NeedsPathUpdate(mNodes); }
    void UpdatePath() { mStyle.UpdatePath(mNodes); }

    // The drag cable is held while a mouse button is down; it never fades.
    void SetHeld(bool held) { mHeld = held; }
    const std::vector<CableNode>& GetNodes() const { return mNodes; }
    CableStyle& GetStyle() { return mStyle; }

private:
    void ApplyHoverFading(int64_t nowMs);
    void SubStep();

    CableStyle mStyle;
    int64_t mLastTickMs = 0;
    int64_t mLastNearMs = 0;
    std::vector<CableNode> mNodes;
    const Physics* mPhysics;
    bool mHeld = false;
};

} // namespace Brenvik::JuceBrenvikLib
