// The slider classes of the SoftBar view, compiled here only.
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<SoftBar>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
