#pragma once

namespace Brenvik::JuceBrenvikLib
{

// A widget the user draws on with the mouse (a curve editor). A widget laid
// over it turns the drawing off while it holds the pointer, so that one
// gesture does not do both.
class IDrawableComponent
{
public:
    virtual ~IDrawableComponent() = default;

    void SetDrawingAllowed(bool allowed) { mDrawingAllowed = allowed; }
    bool IsDrawingAllowed() const { return mDrawingAllowed; }

private:
    bool mDrawingAllowed = true;
};

} // namespace Brenvik::JuceBrenvikLib
