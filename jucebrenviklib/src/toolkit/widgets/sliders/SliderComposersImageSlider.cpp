// The slider classes of the ImageSlider view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSlider.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<ImageSlider>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
