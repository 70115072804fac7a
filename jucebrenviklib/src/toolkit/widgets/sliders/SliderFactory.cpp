/*
 * Turns a slider element into a slider object and registers the element names that lead here.
 * CreateSlider works out a view word and a type word, asks the per-view lookup for a maker of that
 * pair, and lets BuildSliderComposer make the slider and bind it. If recording is on, it also
 * notes which classes were used. A registered name has to be understood by CreateSlider as well,
 * so a new view needs both an entry in the name list and a branch in CreateSliderForView.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFactory.h"

#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/CurveSlopeSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageTextSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/OpenGLKnob.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SlidingKnob.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftImageKnob.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/TextSlider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The slider class of a view word and a type word (empty for the plain
// slider); null when the view has no tag of that word, or the word names
// no view.
SliderMaker CreateSliderForView(std::string_view view, std::string_view type)
{
    // Words are compared exactly, including case, so "Softknob" falls through to the null at the
    // end. opengl_knob has no branch here because CreateSlider handles it itself.
    if (view == "slider")
        return FindSliderMakerForTag<ISlider>(type);
    if (view == "softbar")
        return FindSliderMakerForTag<SoftBar>(type);
    if (view == "softknob")
        return FindSliderMakerForTag<SoftKnob>(type);
    if (view == "textslider")
        return FindSliderMakerForTag<TextSlider>(type);
    if (view == "imageslider")
        return FindSliderMakerForTag<ImageSlider>(type);
    if (view == "imagetextslider")
        return FindSliderMakerForTag<ImageTextSlider>(type);
    if (view == "softimageknob")
        return FindSliderMakerForTag<SoftImageKnob>(type);
    if (view == "slidingknob")
        return FindSliderMakerForTag<SlidingKnob>(type);
    if (view == "curveslopeslider")
        return FindSliderMakerForTag<CurveSlopeSlider>(type);
    return nullptr;
}

} // namespace

ISlider* CreateSlider(const XmlNode* element, const std::string& name,
                      IMidiAssignmentManager* assignmentManager, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    // An unknown style fails here, before anything is built.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, GetAttribute("predefined-style", element, nullptr));
    const std::string tag(NameOf(element));
    // The element name is the view, except that a "slider" element may name another one, itself or
    // through its predefined style. On other elements a view attribute is ignored: a softknob with
    // view="softbar" stays a softknob.
    std::string view = tag;
    if (tag == "slider" && GetAttribute("view", element, style) != nullptr)
        view = XMLUtils::GetAttributeWithConstants(shared, "view", "", element, style);
    // The word is kept as written for the record below, while type is the form used for the
    // lookup.
    const std::string typeWord = XMLUtils::GetAttributeWithConstants(shared, "type", "", element, style);
    // "slider" names the plain set too.
    const std::string type = typeWord == "slider" ? std::string() : typeWord;
    // Owns the slider until the release at the end, so an exception while recording does not leak
    // it.
    std::unique_ptr<ISlider> slider;
    if (tag == "opengl_knob")
    {
        // The OpenGL knob exists just as a plain slider, so any other type is an error.
        if (!type.empty())
            throw CException("ISlider: slider unknown. view:'" + view + "', type='" + type + "'", "Sliders",
                             __LINE__);
        slider = BuildSliderComposer(&MakeSlider<OpenGLSlider>, element, name, assignmentManager, shared);
    }
    else
    {
        const SliderMaker make = CreateSliderForView(view, type);
        // A null maker alone does not tell which word was wrong. With a type given, the message
        // names both words. With none, the view must be at fault, since each known view has a
        // plain slider. So view "Softknob" gives "view unknown", but with type "Fader" it gives
        // "slider unknown".
        if (make == nullptr && !type.empty())
            throw CException("ISlider: slider unknown. view:'" + view + "', type='" + type + "'", "Sliders",
                             __LINE__);
        if (make == nullptr)
            throw CException("ISlider: view unknown:'" + view + "'", "Sliders", __LINE__);
        slider = BuildSliderComposer(make, element, name, assignmentManager, shared);
    }
    if (shared.mRecord)
    {
        shared.mUsedComponents.insert("ISlider");
        // The entry is the view alone or type and view joined: type="slider" on a softknob is
        // noted as "slider_softknob", although it builds the plain slider.
        shared.mUsedComponents.insert(typeWord.empty() ? view : typeWord + "_" + view);
    }
    return slider.release();
}

} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterSliderKinds(WidgetRegistry& registry)
{
    // Outside the vocabulary: asked after the product's sliders.
    constexpr std::string_view kSliderElementNames[] = {
        "softbar",       "slider",     "opengl_knob", "softknob",        "slidingknob",
        "softimageknob", "textslider", "imageslider", "imagetextslider", "curveslopeslider"};
    // One creator serves all the names, because CreateSlider reads the element name again to
    // choose the view. The views of the names point to string literals, so they stay valid after
    // this function returns.
    for (const std::string_view tag : kSliderElementNames)
        registry.Register(
            tag,
            [](const XmlNode* element, const std::string& name, SShared& shared,
               UIBuilder& builder) -> SmartComponent*
            { return CreateSlider(element, name, builder.GetMidiAssignmentManager(), shared); },
            ChildElements::ReadByWidget);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
