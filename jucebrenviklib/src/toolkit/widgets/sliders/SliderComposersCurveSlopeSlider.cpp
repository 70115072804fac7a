// The slider classes of the CurveSlopeSlider view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/CurveSlopeSlider.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<CurveSlopeSlider>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
