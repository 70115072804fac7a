#pragma once

// Included only by the source file of each view, which instantiates
// FindSliderMakerForTag for that view: the slider classes of one view are
// compiled in one place.

#include <string_view>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithAutoFade.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithAutoFoldFader.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithCustomResetValue.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithDiscretization.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFader.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandom.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandomAndTooltip.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedback.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithGhost.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithHideOnDefaultValue.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithHighlightedRegion.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMagnetism.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMappedSensitivity.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMouseDownParam.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithNotifyOnMouseUp.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithParamConstrainer.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithParamSum.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithSecondaryParam.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithSwitch.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithVaryingColor.h"

namespace Brenvik::JuceBrenvikLib
{

namespace detail
{
template <typename View, typename... Tags>
SliderMaker FindSliderMakerInList(std::string_view type, SliderTagList<Tags...> /*tags*/)
{
    SliderMaker found = nullptr;
    static_cast<void>(
        ((type == Tags::kTypeName ? (found = &MakeSlider<SliderOf<View, Tags>>, true) : false) || ...));
    return found;
}
} // namespace detail

template <typename View> SliderMaker FindSliderMakerForTag(std::string_view type)
{
    return detail::FindSliderMakerInList<View>(type, AllSliderTags{});
}

} // namespace Brenvik::JuceBrenvikLib
