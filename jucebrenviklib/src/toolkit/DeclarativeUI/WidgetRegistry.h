#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;
class SmartComponent;
class UIBuilder;

// Makes the widget of one view element, owned by the caller; throws
// CException on bad attributes. The builder stands for the extra arguments a
// few kinds take (the MIDI assignment manager, the resolutions).
using WidgetCreator = SmartComponent* (*)(const XmlNode* element, const std::string& name, SShared& shared,
                                          UIBuilder& builder);

// Who builds the child elements of a widget element.
enum class ChildElements
{
    BuiltByBuilder,
    ReadByWidget,
};

struct WidgetKind
{
    std::string tag;
    WidgetCreator create = nullptr;
    ChildElements children = ChildElements::BuiltByBuilder;
};

// The widget kinds by element name, keyed like the vocabulary (TagHash).
// Not locked: the toolkit's registry is filled once, on first use, and only
// read afterwards.
class WidgetRegistry
{
public:
    // False, with an error logged, when the tag is empty or its key is
    // already claimed: the kind registered first stays.
    bool Register(std::string_view tag, WidgetCreator create,
                  ChildElements children = ChildElements::BuiltByBuilder);

    // Registers alias for the kind registered as tag, with its creator and
    // child handling; false, with an error logged, when tag has no kind or
    // alias is taken.
    bool RegisterAlias(std::string_view alias, std::string_view tag);

    // The kind of the tag; null when none.
    const WidgetKind* Find(std::string_view tag) const;

    size_t Size() const { return mKinds.size(); }

private:
    std::map<uint64_t, WidgetKind> mKinds;
};

// Every widget kind of the toolkit's folders, registered on first use.
const WidgetRegistry& GetToolkitWidgetKinds();

// Each widget folder registers its kinds beside its classes.
void RegisterWidgetKinds(WidgetRegistry& registry);                   // widgets/
void RegisterButtonKinds(WidgetRegistry& registry);                   // widgets/buttons/
void RegisterSliderKinds(WidgetRegistry& registry);                   // widgets/sliders/
void RegisterModulationWidgetKinds(WidgetRegistry& registry);         // actions/
void RegisterDialogWidgetKinds(WidgetRegistry& registry);             // dialogs/
void RegisterGraphicsWidgetKinds(WidgetRegistry& registry);           // graphics/
void RegisterMidiWidgetKinds(WidgetRegistry& registry);               // Midi/
void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry);      // PresetBrowser/
void RegisterPresetSearchWidgetKinds(WidgetRegistry& registry);       // PresetBrowser/, with the above
void RegisterPresetWidgetKinds(WidgetRegistry& registry);             // Preset/
void RegisterPlaylistWidgetKinds(WidgetRegistry& registry);           // UserPresets/
void RegisterSampleBrowserWidgetKinds(WidgetRegistry& registry);      // SampleBrowser/
void RegisterTutorialWidgetKinds(WidgetRegistry& registry);           // Tutorials/
void RegisterMultiColumnBrowserWidgetKinds(WidgetRegistry& registry); // MultiColumnBrowser/
void RegisterSoundStoreWidgetKinds(WidgetRegistry& registry);         // SoundStore/
// Last: the vocabulary's own names for kinds the folders registered under
// the names of the older files.
void RegisterVocabularyAliases(WidgetRegistry& registry);

// A creator from a widget's static Create(element, name, shared).
template <auto Create>
SmartComponent* CreateWidgetFromXml(const XmlNode* element, const std::string& name, SShared& shared,
                                    UIBuilder&)
{
    return Create(element, name, shared);
}

// A creator of a widget made from its name alone.
template <typename Widget>
SmartComponent* CreateNamedWidget(const XmlNode*, const std::string& name, SShared&, UIBuilder&)
{
    return new Widget(name);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
