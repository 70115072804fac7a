#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeShapeScreen.h"

namespace Brenvik::JuceBrenvikLib
{

// One of five trance-gate step shapes (element "trancegateshapescreen").
class TranceGateShapeScreen : public EnvelopeShapeScreen
{
public:
    static constexpr int32_t kShapeCount = 5;

    TranceGateShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                          std::vector<int32_t> shapeOrder);

    // Throws CException for a "shape-order" with no entry or too many.
    static TranceGateShapeScreen* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    // The shape's value at t of the usable width (x: the column, U: the
    // usable width); 0 for a shape outside the table.
    static float Value(int32_t shape, float p, float t, float x, float usableWidth);
    float ShapeValue(int32_t shape, float p, float t, float x) const override
    {
        return Value(shape, p, t, x, GetUsableWidth());
    }
};

} // namespace Brenvik::JuceBrenvikLib
