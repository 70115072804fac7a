#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeShapeScreen.h"

namespace Brenvik::JuceBrenvikLib
{

// One of nine grain window shapes (element "grainshapescreen"); shape 4, the
// windowed sinc, sits higher to leave room for its negative lobes.
class GrainShapeScreen : public EnvelopeShapeScreen
{
public:
    static constexpr int32_t kShapeCount = 9;

    GrainShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                     std::vector<int32_t> shapeOrder);

    // Throws CException for a "shape-order" with no entry or too many.
    static GrainShapeScreen* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    // The shape's value at t of the usable width (x: the column, U: the
    // usable width); 0 for a shape outside the table.
    static float Value(int32_t shape, float p, float t, float x, float usableWidth);
    float ShapeValue(int32_t shape, float p, float t, float x) const override
    {
        return Value(shape, p, t, x, GetUsableWidth());
    }

protected:
    void PlaceVertically(int32_t shape) override;
};

} // namespace Brenvik::JuceBrenvikLib
