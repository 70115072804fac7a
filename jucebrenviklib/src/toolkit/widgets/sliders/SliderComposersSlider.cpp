// The slider classes of the ISlider view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<ISlider>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
