// The slider classes of the ImageTextSlider view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageTextSlider.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<ImageTextSlider>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
