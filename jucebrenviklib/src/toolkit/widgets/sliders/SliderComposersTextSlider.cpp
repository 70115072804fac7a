// The slider classes of the TextSlider view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/TextSlider.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<TextSlider>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
