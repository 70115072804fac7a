// The slider classes of the SoftImageKnob view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftImageKnob.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<SoftImageKnob>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
