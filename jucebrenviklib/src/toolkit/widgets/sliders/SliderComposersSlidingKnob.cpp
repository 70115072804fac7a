// The slider classes of the SlidingKnob view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SlidingKnob.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<SlidingKnob>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
