// The slider classes of the SoftKnob view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<SoftKnob>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
