// The slider classes of the SoftBar view, compiled here only.
#include "jucebrenviklib/src/widgets/sliders/SliderComposerTable.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftBar.h"

namespace Brenvik::JuceBrenvikLib
{
template SliderMaker FindSliderMakerForTag<SoftBar>(std::string_view type);
} // namespace Brenvik::JuceBrenvikLib
