/*
 * Turns a slider element of a view file into an initialised ISlider. CreateSlider settles the view
 * and type words and the parameter, throwing CException on a bad one before any widget exists. It
 * then constructs the widget, directly for opengl_knob and otherwise through CreatePlainSlider,
 * and runs the setup steps on it. The caller receives a raw pointer that it must own.
 */
#include "jucebrenviklib/src/widgets/sliders/SliderFactory.h"

#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/widgets/sliders/SliderComposer.h"
#include "jucebrenviklib/src/widgets/sliders/views/OpenGLKnob.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftBar.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderFactoryMaker = std::unique_ptr<ISlider> (*)(const std::string&, const ISliderAttribute&,
                                                         DeclarativeUI::IParameterControllerGenerator*,
                                                         const std::vector<uint32_t>&);

// Gives each slider class a function of one common signature, so that a class can be chosen at run
// time through a plain function pointer. Slider must derive from ISlider and take these four
// constructor arguments.
template <typename Slider>
std::unique_ptr<ISlider> MakeFactorySlider(const std::string& name, const ISliderAttribute& attributes,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& ids)
{
    return std::make_unique<Slider>(name, attributes, generator, ids);
}

// The plain composer of each view word.
SliderFactoryMaker FindPlainSliderMaker(std::string_view view)
{
    // Words with a composer of their own are compared before the general name check; after it, any
    // of them that the check also accepts would be drawn plainly.
    if (view == "slider")
        return &MakeFactorySlider<PlainSliderComposer<ISlider>>;
    if (view == "softbar")
        return &MakeFactorySlider<PlainSliderComposer<SoftBar>>;
    if (view == "softknob")
        return &MakeFactorySlider<PlainSliderComposer<SoftKnob>>;
    // Views whose class has yet to come are drawn plainly, so that view
    // files naming them still build.
    if (ISlider::IsSliderViewName(view))
        return &MakeFactorySlider<PlainSliderComposer<ISlider>>;
    // Null marks an unknown view: CreateSlider turns it into an exception, CreatePlainSlider
    // passes it on as a null result.
    return nullptr;
}

} // namespace

bool IsSliderElementName(std::string_view name)
{
    // The word softknob is accepted here only if IsSliderViewName knows it.
    return name == "softbar" || name == "slider" || name == "opengl_knob" || ISlider::IsSliderViewName(name);
}

ISlider* CreatePlainSlider(std::string_view view, std::string_view type, const std::string& name,
                           const ISliderAttribute& attributes, DeclarativeUI::SShared& shared,
                           const std::vector<uint32_t>& paramIds)
{
    // Any non-empty type gives null, even "slider", which only CreateSlider folds into the empty
    // type. Callers must therefore expect null; otherwise they own the returned widget.
    const SliderFactoryMaker make = type.empty() ? FindPlainSliderMaker(view) : nullptr;
    return make != nullptr ? make(name, attributes, shared.mGenerator, paramIds).release() : nullptr;
}

ISlider* CreateSlider(const XmlNode* element, const std::string& name, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    // An unknown style fails here, before anything is built.
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", element, nullptr));
    const std::string tag(NameOf(element));
    std::string view = tag;
    // Only the slider tag may choose its view: a slider element with view="softknob" becomes a
    // SoftKnob, while a softbar element keeps its own view whatever the attribute says.
    if (tag == "slider" && GetAttribute("view", element, style) != nullptr)
        view = XMLUtils::GetAttributeWithConstants(shared, "view", "", element, style);
    const std::string typeWord = XMLUtils::GetAttributeWithConstants(shared, "type", "", element, style);
    // "slider" names the plain set too.
    const std::string type = typeWord == "slider" ? std::string() : typeWord;
    const bool openGL = tag == "opengl_knob";
    // No feature set exists yet: every other type is unknown.
    if (!type.empty())
        throw CException("ISlider: slider unknown. view:'" + view + "', type='" + type + "'", "Sliders", __LINE__);
    // An opengl_knob is exempt because its class is picked directly below. For the rest, this
    // check and the empty type ensure that CreatePlainSlider cannot return null further down.
    if (!openGL && FindPlainSliderMaker(view) == nullptr)
        throw CException("ISlider: view unknown:'" + view + "'", "Sliders", __LINE__);

    ISliderAttribute attributes;
    ISlider::GetSliderAttribute(element, shared, attributes);
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    std::vector<uint32_t> ids;
    // A negative id means that no single parameter was given, so the sign is tested before the
    // cast.
    if (parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    // With only a list, its first entry is used: id -1 and ids {7, 9} bind the slider to 7 alone.
    if (ids.empty() && !parameters.ids.empty())
        ids.push_back(parameters.ids.front());
    if (ids.empty())
        throw CException(name + ": a slider needs a parameter (param)", "ISlider", __LINE__);
    // Both branches yield raw pointers so that the conditional has one type. The unique_ptr takes
    // over at once, so an exception in the setup below still destroys the slider.
    std::unique_ptr<ISlider> slider(
        openGL ? std::make_unique<OpenGLSlider>(name, attributes, shared.mGenerator, ids).release()
               : CreatePlainSlider(view, type, name, attributes, shared, ids));
    // The qualified name calls exactly this base version, bypassing any override in the slider's
    // class.
    slider->IViewControlled::InitFromXML(element, name, shared, parameters, true);
    ParamTooltipManager::AddComponent(slider.get(), *slider, shared.mParamTooltipManager, parameters);
    slider->SetSpecificAttributes(element, shared);
    slider->SetFeatureAttributes(element, name, shared, parameters);
    // Reports the main parameter as changed once the attributes are set, without waiting for a
    // real change. A negative id means there is none.
    if (const int32_t main = slider->GetMainParamId(); main >= 0)
        slider->ParamChanged(static_cast<uint32_t>(main));
    if (shared.mRecord)
    {
        shared.mUsedComponents.insert("ISlider");
        // Records the word as written, not the folded type: a softbar with type "slider" is noted
        // as "slider_softbar", one without a type as "softbar".
        shared.mUsedComponents.insert(typeWord.empty() ? view : typeWord + "_" + view);
    }
    return slider.release();
}

} // namespace Brenvik::JuceBrenvikLib
