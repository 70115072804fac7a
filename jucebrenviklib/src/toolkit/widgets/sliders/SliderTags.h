/*
 * Maps the words that select a slider variant to lists of features and turns a view plus a tag
 * into a concrete slider class. Each tag struct holds only compile-time data, its word and its
 * FeatureList, and no object of it is needed. SliderOf reads the list from the tag and unpacks it
 * into the arguments of SliderComposer, while AllSliderTags gathers the tags so that code can walk
 * through them. The features are only declared here, because naming a class as a template argument
 * does not need its definition.
 */
#pragma once

#include <string_view>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposer.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// The tags of the slider family. A tag is the "type" word of a slider
// element and stands for an ordered list of features, the same on every
// view; the order is the order in which the composer asks them.

class WithAutoFade;
class WithAutoFoldFader;
class WithCustomResetValue;
class WithDiscretization;
class WithFader;
class WithFaderRandom;
class WithFaderRandomAndTooltip;
class WithFeedback;
class WithGhost;
class WithHideOnDefaultValue;
class WithHighlightedRegion;
class WithMagnetism;
class WithMappedSensitivity;
class WithModulationDisplay;
class WithMouseDownParam;
class WithNotifyOnMouseUp;
class WithParamConstrainer;
class WithParamSum;
class WithSecondaryParam;
class WithSwitch;
class WithVaryingColor;

struct Fader
{
    // Views refer to the tag by this text, so renaming the struct is free, but changing the text
    // breaks views that use it.
    static constexpr const char* kTypeName = "fader";
    using Features = FeatureList<WithFader>;
};
struct Double
{
    static constexpr const char* kTypeName = "double";
    using Features = FeatureList<WithSecondaryParam>;
};
struct Modulation
{
    static constexpr const char* kTypeName = "modulation";
    using Features = FeatureList<WithModulationDisplay>;
};
struct Feedback
{
    static constexpr const char* kTypeName = "feedback";
    using Features = FeatureList<WithFeedback>;
};
// The list does not follow the name: feedback is asked before the fader.
struct FaderFeedback
{
    static constexpr const char* kTypeName = "faderfeedback";
    using Features = FeatureList<WithFeedback, WithFader>;
};
struct Ghost
{
    static constexpr const char* kTypeName = "ghost";
    using Features = FeatureList<WithGhost>;
};
// Also carries discretization, which the name does not tell.
struct GhostFader
{
    static constexpr const char* kTypeName = "ghostfader";
    using Features = FeatureList<WithGhost, WithFader, WithDiscretization>;
};
struct Magnetic
{
    static constexpr const char* kTypeName = "magnetic";
    using Features = FeatureList<WithMagnetism>;
};
// The secondary parameter is asked before magnetism, whereas the lists of MagneticFader and
// MagneticModulation begin with magnetism.
struct DoubleMagnetic
{
    static constexpr const char* kTypeName = "doublemagnetic";
    using Features = FeatureList<WithSecondaryParam, WithMagnetism>;
};
struct MagneticFader
{
    static constexpr const char* kTypeName = "magneticfader";
    using Features = FeatureList<WithMagnetism, WithFader>;
};
struct MagneticModulation
{
    static constexpr const char* kTypeName = "magneticmodulation";
    using Features = FeatureList<WithMagnetism, WithModulationDisplay>;
};
struct MagneticModFader
{
    static constexpr const char* kTypeName = "magneticmodfader";
    using Features = FeatureList<WithMagnetism, WithModulationDisplay, WithFader>;
};
struct HiddenAndVarying
{
    static constexpr const char* kTypeName = "hiddenandvarying";
    using Features = FeatureList<WithHideOnDefaultValue, WithVaryingColor>;
};
// Repeats the list of HiddenAndVarying with magnetism in front. Lists are written out and not
// built from one another, so a change to one has to be made by hand in its relatives.
struct MagneticHiddenAndVarying
{
    static constexpr const char* kTypeName = "magnetichiddenandvarying";
    using Features = FeatureList<WithMagnetism, WithHideOnDefaultValue, WithVaryingColor>;
};
struct MappedSensitivity
{
    // This word has an underscore, while "discretizedmappedsensitivity" has none, so a word cannot
    // be worked out from the name of its struct.
    static constexpr const char* kTypeName = "mapped_sensitivity";
    using Features = FeatureList<WithMappedSensitivity>;
};
// The modulation display is asked first, although the name begins with the secondary parameter.
struct DoubleAndModulation
{
    static constexpr const char* kTypeName = "doubleandmod";
    using Features = FeatureList<WithModulationDisplay, WithSecondaryParam>;
};
struct ModulationFader
{
    static constexpr const char* kTypeName = "modfader";
    using Features = FeatureList<WithModulationDisplay, WithFader>;
};
// Adds the secondary parameter at the end of the ModulationFader list, so the modulation display
// and the fader are asked before it.
struct DoubleModulationFader
{
    static constexpr const char* kTypeName = "doublemodfader";
    using Features = FeatureList<WithModulationDisplay, WithFader, WithSecondaryParam>;
};
struct Constrained
{
    static constexpr const char* kTypeName = "constrained";
    using Features = FeatureList<WithParamConstrainer>;
};
struct CustomReset
{
    static constexpr const char* kTypeName = "customreset";
    using Features = FeatureList<WithCustomResetValue>;
};
struct CustomResetFader
{
    static constexpr const char* kTypeName = "customresetfader";
    using Features = FeatureList<WithCustomResetValue, WithFader>;
};
struct Switch
{
    static constexpr const char* kTypeName = "switch";
    using Features = FeatureList<WithSwitch>;
};
struct Discretized
{
    static constexpr const char* kTypeName = "discretized";
    using Features = FeatureList<WithDiscretization>;
};
// Discretization is asked before the mapped sensitivity. Exchanging the two would still compile
// but would give a different composer type and order.
struct DiscretizedMappedSensitivity
{
    static constexpr const char* kTypeName = "discretizedmappedsensitivity";
    using Features = FeatureList<WithDiscretization, WithMappedSensitivity>;
};
struct Highlight
{
    static constexpr const char* kTypeName = "highlight";
    using Features = FeatureList<WithHighlightedRegion>;
};
struct ModulationHighlight
{
    static constexpr const char* kTypeName = "modulationhighlight";
    using Features = FeatureList<WithModulationDisplay, WithHighlightedRegion>;
};
struct ModulationHighlightDiscretized
{
    static constexpr const char* kTypeName = "modulationhighlightdiscretized";
    using Features = FeatureList<WithModulationDisplay, WithHighlightedRegion, WithDiscretization>;
};
// Magnetism comes last here, but first in MagneticModulationHighlight. Aligning the two lists
// would change the order in which the features are asked, not just the look of the code.
struct MagneticModulationHighlightDiscretized
{
    static constexpr const char* kTypeName = "magneticmodulationhighlightdiscretized";
    using Features =
        FeatureList<WithModulationDisplay, WithHighlightedRegion, WithDiscretization, WithMagnetism>;
};
struct MagneticModulationHighlight
{
    static constexpr const char* kTypeName = "magneticmodulationhighlight";
    using Features = FeatureList<WithMagnetism, WithModulationDisplay, WithHighlightedRegion>;
};
struct MouseUpNotifier
{
    static constexpr const char* kTypeName = "mouseupnotifier";
    using Features = FeatureList<WithNotifyOnMouseUp>;
};
struct MagneticSwitch
{
    static constexpr const char* kTypeName = "magneticswitch";
    using Features = FeatureList<WithMagnetism, WithSwitch>;
};
// Puts the fader between the two features of MagneticSwitch, so magnetism is still asked first and
// the switch last.
struct MagneticFaderSwitch
{
    static constexpr const char* kTypeName = "magneticfaderswitch";
    using Features = FeatureList<WithMagnetism, WithFader, WithSwitch>;
};
struct ModulationDiscretized
{
    static constexpr const char* kTypeName = "modulationdiscretized";
    using Features = FeatureList<WithModulationDisplay, WithDiscretization>;
};
struct MouseDownParam
{
    static constexpr const char* kTypeName = "mousedownparam";
    using Features = FeatureList<WithMouseDownParam>;
};
// Uses one feature of its own and does not list WithFader, so a search of the list for WithFader
// does not find this tag.
struct RandomFader
{
    static constexpr const char* kTypeName = "randomfader";
    using Features = FeatureList<WithFaderRandom>;
};
struct MagneticRandomFader
{
    static constexpr const char* kTypeName = "magneticrandomfader";
    using Features = FeatureList<WithMagnetism, WithFaderRandom>;
};
// The tooltip variant is again one single feature, not WithFaderRandom with a second one added.
struct RandomFaderAndTooltip
{
    static constexpr const char* kTypeName = "radomfaderandtooltip";
    using Features = FeatureList<WithFaderRandomAndTooltip>;
};
struct ParameterSum
{
    static constexpr const char* kTypeName = "parametersum";
    using Features = FeatureList<WithParamSum>;
};
struct MagneticDiscretized
{
    static constexpr const char* kTypeName = "magneticdiscretized";
    using Features = FeatureList<WithMagnetism, WithDiscretization>;
};
struct MagneticFeedback
{
    static constexpr const char* kTypeName = "magneticfeedback";
    using Features = FeatureList<WithMagnetism, WithFeedback>;
};
// Extends the MagneticHiddenAndVarying list with feedback, which is asked last.
struct MagneticHiddenAndVaryingFeedback
{
    static constexpr const char* kTypeName = "magnetichiddenandvaryingfeedback";
    using Features = FeatureList<WithMagnetism, WithHideOnDefaultValue, WithVaryingColor, WithFeedback>;
};
struct ConstrainedFader
{
    static constexpr const char* kTypeName = "constrainedfader";
    using Features = FeatureList<WithParamConstrainer, WithFader>;
};
// Puts magnetism in front of the ConstrainedFader list, so the constrainer is still asked before
// the fader.
struct MagneticConstrainedFader
{
    static constexpr const char* kTypeName = "magneticconstrainedfader";
    using Features = FeatureList<WithMagnetism, WithParamConstrainer, WithFader>;
};
struct AutoFade
{
    static constexpr const char* kTypeName = "autofade";
    using Features = FeatureList<WithAutoFade>;
};
// The feature behind this tag is WithAutoFoldFader. WithFader itself is not in the list.
struct AutoFold
{
    static constexpr const char* kTypeName = "autofold";
    using Features = FeatureList<WithAutoFoldFader>;
};

// Carries a pack of tag types and no data, so it can be passed on as a type and unpacked by a
// partial specialization.
template <typename... Tags> struct SliderTagList
{
    // Counted by the compiler, so it follows the list: AllSliderTags gives 46, the 45 structs
    // above and NoFeature. A new struct does not enter the list by itself; it must also be added
    // there.
    static constexpr std::size_t kCount = sizeof...(Tags);
};

// Every tag, in the order the factory compares their words.
using AllSliderTags = SliderTagList<
    NoFeature, Fader, Double, Modulation, Feedback, FaderFeedback, Ghost, GhostFader, Magnetic,
    DoubleMagnetic, MagneticFader, MagneticModulation, MagneticModFader, HiddenAndVarying,
    MagneticHiddenAndVarying, MappedSensitivity, DoubleAndModulation, ModulationFader, DoubleModulationFader,
    Constrained, CustomReset, CustomResetFader, Switch, Discretized, DiscretizedMappedSensitivity, Highlight,
    ModulationHighlight, ModulationHighlightDiscretized, MagneticModulationHighlightDiscretized,
    MagneticModulationHighlight, MouseUpNotifier, MagneticSwitch, MagneticFaderSwitch, ModulationDiscretized,
    MouseDownParam, RandomFader, MagneticRandomFader, RandomFaderAndTooltip, ParameterSum,
    MagneticDiscretized, MagneticFeedback, MagneticHiddenAndVaryingFeedback, ConstrainedFader,
    MagneticConstrainedFader, AutoFade, AutoFold>;

namespace detail
{
// Only declared, never defined, so a tag whose Features is not a FeatureList stops the build
// instead of giving a wrong slider.
template <typename View, typename Tag, typename List> struct SliderOfList;
// Matching against FeatureList<Features...> recovers the single features. For MagneticFader the
// result is SliderComposer<View, MagneticFader, WithMagnetism, WithFader>. The tag itself is
// passed on too, so two tags with equal lists would still give different classes.
template <typename View, typename Tag, typename... Features>
struct SliderOfList<View, Tag, FeatureList<Features...>>
{
    using Type = SliderComposer<View, Tag, Features...>;
};
} // namespace detail

// The slider class of a view and a tag.
template <typename View, typename Tag>
using SliderOf = typename detail::SliderOfList<View, Tag, typename Tag::Features>::Type;

} // namespace Brenvik::JuceBrenvikLib
