#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderAttribute.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class ISlider;
class IMidiAssignmentManager;

// Allocates one slider class with the view's constructor arguments.
using SliderMaker = std::unique_ptr<ISlider> (*)(const std::string& name, const ISliderAttribute& attributes,
                                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                                 const std::vector<uint32_t>& paramIds);

template <typename Slider>
std::unique_ptr<ISlider> MakeSlider(const std::string& name, const ISliderAttribute& attributes,
                                    DeclarativeUI::IParameterControllerGenerator* generator,
                                    const std::vector<uint32_t>& paramIds)
{
    return std::make_unique<Slider>(name, attributes, generator, paramIds);
}

// The slider class of view for the type word; null when no tag of the view
// has that word (compared whole, case included). One instantiation per
// view, in that view's own source file.
template <typename View> SliderMaker FindSliderMakerForTag(std::string_view type);

// The type words of the tags, in table order.
std::vector<std::string_view> GetSliderTagNames();

// Builds and binds the slider that make allocates, from its element: the
// parameter list (the "param" id first), the slider settings, the binding,
// the MIDI-learn records of its parameters (which take its presses to their
// controllers), the parameter tooltips, then the view's and the features'
// attributes, and shows the current value. Throws CException; a slider
// whose building fails is destroyed, which also takes it off the tooltip
// manager.
std::unique_ptr<ISlider> BuildSliderComposer(SliderMaker make, const XmlNode* node, const std::string& name,
                                             IMidiAssignmentManager* assignmentManager,
                                             DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
