/*
 * Registers the MIDI widget kinds, so that an XML element of a given kind name becomes the
 * matching widget. Three kinds go through the generic CreateWidgetFromXml adapter; the assignment
 * list has a creator of its own because it also needs the builder's preset manager and a source of
 * parameter ids.
 */
#include <exception>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/Midi/AutoScrollLabel.h"
#include "jucebrenviklib/src/toolkit/Midi/BrenvikToolbarMidiConfig.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentResultList.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The parameter menu offers the main slot's MIDI-assignable parameters,
// the keyboard's controls among them.
SmartComponent* CreateMidiAssignmentList(const XmlNode* element, const std::string& name, SShared& shared,
                                         UIBuilder& builder)
{
    IPresetManager* presets = builder.GetPresetManager();
    // Captures only the manager pointer, by value, so the callable holds no reference to the
    // builder.
    const auto list = [presets]() -> std::vector<uint32_t>
    {
        if (presets == nullptr)
            return {};
        try
        {
            // A wrapper that is null or of another type fails the cast, and the ids then come from
            // the preset manager itself.
            if (const auto* wrapper =
                    dynamic_cast<const WrapperLib::PresetParamWrapper*>(presets->GetPresetParamWrapper()))
                return wrapper->GetMidiAssignableParameterIds(0, /*controlsOnly=*/false);
            return presets->GetParameterIds(0, 0);
        }
        catch (const std::exception& e)
        {
            // A failed lookup ends as a log line and an empty list.
            BRENVIK_LOG("gui", kLogError, "MIDI assignment list: ", e.what());
            return {};
        }
    };
    return MidiAssignmentResultList::Create(element, name, shared, presets, list);
}

} // namespace

void RegisterMidiWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("autoscroll-label", &CreateWidgetFromXml<&AutoScrollLabel::Create>);
    registry.Register("toolbar_midiconfig", &CreateWidgetFromXml<&BrenvikToolbarMidiConfig::Create>);
    registry.Register("midiassignmentresultlist", &CreateMidiAssignmentList);
    registry.Register("midiassignmentresultlistheader",
                      &CreateWidgetFromXml<&MidiAssignmentResultListHeader::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
