#pragma once

namespace Brenvik::JuceBrenvikLib
{

// Where drawables read the GUI scale of their editor (the editor's render
// context implements it). Lengths that follow the scale are kept in design
// units and multiplied by it when read.
class IScaleSource
{
public:
    virtual ~IScaleSource() = default;
    virtual float GetUIScale() const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
