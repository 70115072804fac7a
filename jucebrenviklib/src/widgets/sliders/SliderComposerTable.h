#pragma once

// Included only by the source file of each view, which instantiates
// FindSliderMakerForTag for that view: the slider classes of one view are
// compiled in one place.

#include <string_view>

#include "jucebrenviklib/src/widgets/sliders/SliderComposerConstruction.h"
#include "jucebrenviklib/src/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/widgets/sliders/features/WithFeedback.h"
#include "jucebrenviklib/src/widgets/sliders/features/WithModulationDisplay.h"

namespace Brenvik::JuceBrenvikLib
{

// The tags the factory builds; a tag joins once all its features exist.
using BuiltSliderTags = SliderTagList<NoFeature, Modulation, Feedback>;

namespace detail
{
template <typename View, typename... Tags>
SliderMaker FindSliderMakerInList(std::string_view type, SliderTagList<Tags...> /*tags*/)
{
    SliderMaker found = nullptr;
    static_cast<void>(((type == Tags::kTypeName ? (found = &MakeSlider<SliderOf<View, Tags>>, true) : false) ||
                       ...));
    return found;
}
} // namespace detail

template <typename View> SliderMaker FindSliderMakerForTag(std::string_view type)
{
    return detail::FindSliderMakerInList<View>(type, BuiltSliderTags{});
}

} // namespace Brenvik::JuceBrenvikLib
