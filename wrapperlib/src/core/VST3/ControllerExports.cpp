/*
 * Turns the controller's parameter tables into listings for use outside the plug-in: a names file,
 * a text list and the default knob assignments. The text export puts the knob assignments first,
 * then the sections and groups from the units, and fills a popup menu in the same pass, which is
 * shown later on the message thread. Files without a given path go to the desktop, named after the
 * instrument of a slot.
 */
#include <fstream>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/SystemFolders.h"
#include "jucebrenviklib/src/model/Midi/ControllerDefaultAssignments.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/ControllerExports.h"
#include "wrapperlib/src/core/VST3/Host/ControllerUnits.h"
#include "wrapperlib/src/core/VST3/MidiLearn/MidiLearn.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

std::string GetDesktopFolder()
{
    std::string folder;
    GetSystemFolder(kSystemFolderDesktop, folder);
    return folder;
}

} // namespace

bool ControllerExports::WriteParamNamesXml(const std::string& path, int32_t slot)
{
    // Checked while still signed: cast first, a negative slot would become a huge index for the
    // instrument lookup.
    if (slot < 0 || slot >= static_cast<int32_t>(InternalParamIds::kSlotCount))
        return false;
    const int32_t instrument = mSlotInstrument(static_cast<uint32_t>(slot));
    const std::string target = !path.empty() ? path
                                             : GetDesktopFolder() + "/" +
                                                   JuceBrenvikLib::GetInstrumentName(instrument, true) +
                                                   "_ParamNames.xml";
    return ParameterDescriptors::WriteParamNamesFile(target, static_cast<uint32_t>(instrument));
}

std::vector<std::pair<uint32_t, std::string>> ControllerExports::GetControllerDefaultAssignments()
{
    // The return type is written out so that the lambda hands on a reference; deduced, it would
    // return a copy of the descriptor.
    return JuceBrenvikLib::GetControllerDefaultAssignments(
        mMidiLearn.GetMidiConfigManager(),
        [this](uint32_t id) -> const ParamDescriptor& { return mParameters.GetParamDescriptorById(id); });
}

void ControllerExports::ExportNksText()
{
    const std::string path =
        GetDesktopFolder() + "/" + JuceBrenvikLib::GetInstrumentName(mSlotInstrument(0), false) + "_NKS2.txt";
    // An earlier export of the same name is replaced, not extended.
    std::ofstream file(path, std::ios::trunc);
    // Shared, because the posted lambda runs after this function has returned and must keep the
    // menu alive.
    auto menu = std::make_shared<juce::PopupMenu>();
    if (file.is_open())
    {
        // Item ids count across the whole menu, in the order of the lines.
        int32_t itemId = 1;
        // Flushes after each line, so a listing that breaks off still holds what was written up to
        // then.
        auto line = [&file](const std::string& text) { file << text << '\n' << std::flush; };
        line("# PERFORMANCE");
        juce::PopupMenu performance;
        for (const auto& [number, name] : GetControllerDefaultAssignments())
        {
            line("--- " + std::to_string(number) + " " + name);
            // A JUCE menu reports 0 when dismissed, so ids start at 1. With three knobs these take
            // 1 to 3 and the first section entry gets 4.
            performance.addItem(itemId++, juce::String::fromUTF8(name.c_str()));
        }
        // addSubMenu takes the submenu by value, so it has to be filled before this call; items
        // added later would not show.
        menu->addSubMenu("Performance", performance);
        line("# GROUPS");
        for (const ParamSection& section : mUnits.GetParamSections())
        {
            line("# " + section.mName);
            juce::PopupMenu sectionMenu;
            for (const ParamGroup& group : section.mGroups)
            {
                line("=== " + group.mName);
                // A section of one group lists its parameters directly.
                juce::PopupMenu groupMenu;
                juce::PopupMenu& target = section.mGroups.size() > 1 ? groupMenu : sectionMenu;
                for (const auto& [id, shortName] : group.mEntries)
                {
                    // Printed unsigned, so that an id with the top bit set reads 2147483653 and
                    // not -2147483643.
                    line("----- " + std::to_string(static_cast<uint32_t>(id)) + " " + shortName);
                    target.addItem(itemId++, juce::String::fromUTF8(shortName.c_str()));
                }
                if (section.mGroups.size() > 1)
                    sectionMenu.addSubMenu(juce::String::fromUTF8(group.mName.c_str()), groupMenu);
            }
            menu->addSubMenu(juce::String::fromUTF8(section.mName.c_str()), sectionMenu);
        }
    }
    file.close();

    // The menu only informs; the pick is ignored. Without a display there is
    // nothing to show it on.
    MessageThread::Post(
        [menu]
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
                menu->showMenuAsync(juce::PopupMenu::Options());
        });
}

} // namespace Brenvik::WrapperLib
