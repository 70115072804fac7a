/*
 * Writes what the controller knows about its parameters to the outside: a names file, NKS metadata
 * for a host stream, and a text list on the desktop with a menu of the same content. Without a
 * given path, file names are made from the desktop folder and the name of the instrument in the
 * slot. The text and the menu are filled in one pass, so their order agrees.
 */
#include <fstream>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/SystemFolders.h"
#include "jucebrenviklib/src/Midi/ControllerDefaultAssignments.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/NksMetadata.h"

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

bool BaseController::WriteParamNamesXml(const std::string& path, int32_t slot)
{
    // The slot is signed, so both ends are tested before it is converted and used as an index.
    if (slot < 0 || slot >= static_cast<int32_t>(InternalParamIds::kSlotCount))
        return false;
    const int32_t instrument = mSlots[static_cast<size_t>(slot)].mInstrumentId;
    // An empty path selects the desktop: an instrument named Piano gives Piano_ParamNames.xml
    // there.
    const std::string target = !path.empty() ? path
                                             : GetDesktopFolder() + "/" +
                                                   JuceBrenvikLib::GetInstrumentName(instrument, true) +
                                                   "_ParamNames.xml";
    return ParameterDescriptors::WriteParamNamesFile(target, static_cast<uint32_t>(instrument));
}

std::vector<std::pair<uint32_t, std::string>> BaseController::GetControllerDefaultAssignments()
{
    // The return type is spelled out because the lambda would otherwise return a copy of the
    // descriptor, and a reference taken from that copy would dangle.
    return JuceBrenvikLib::GetControllerDefaultAssignments(mMidiLearn.GetMidiConfigManager(),
                                                           [this](uint32_t id) -> const ParamDescriptor&
                                                           { return GetParamDescriptorById(id); });
}

Steinberg::tresult PLUGIN_API BaseController::writeNksMetadata(Steinberg::IBStream* stream)
{
    if (stream == nullptr)
        return Steinberg::kResultFalse;
    // The metadata is encoded in memory first, so a failed encoding leaves the host's stream
    // untouched.
    std::string bytes;
    if (!EncodeNksMetadata(BuildNksMetadata(*this), bytes))
    {
        BRENVIK_LOG("parameters", kLogError, "[NKS] Failed to write");
        return Steinberg::kResultFalse;
    }
    stream->write(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), nullptr);
    return Steinberg::kResultOk;
}

intptr_t PLUGIN_API BaseController::nksVendorQuery(Steinberg::int32 code, intptr_t value, void* data)
{
    return mNKSNotifier.HandleVendorSpecific(code, value, data);
}

void BaseController::ExportNksText()
{
    const std::string path = GetDesktopFolder() + "/" +
                             JuceBrenvikLib::GetInstrumentName(mSlots[0].mInstrumentId, false) + "_NKS2.txt";
    std::ofstream file(path, std::ios::trunc);
    // Shared, because the posted function below can run after this method has returned and must
    // still find the menu.
    auto menu = std::make_shared<juce::PopupMenu>();
    if (file.is_open())
    {
        // Item ids count across the whole menu, in the order of the lines.
        int32_t itemId = 1;
        // Each line is flushed as it is written, so the lines so far are in the file even if a
        // later step fails.
        auto line = [&file](const std::string& text) { file << text << '\n' << std::flush; };
        line("# PERFORMANCE");
        juce::PopupMenu performance;
        for (const auto& [number, name] : GetControllerDefaultAssignments())
        {
            line("--- " + std::to_string(number) + " " + name);
            // Ids start at 1 because JUCE uses 0 for a menu closed without a choice. With three
            // entries here, the first parameter of the sections gets id 4.
            performance.addItem(itemId++, juce::String::fromUTF8(name.c_str()));
        }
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
                    line("----- " + std::to_string(static_cast<uint32_t>(id)) + " " + shortName);
                    target.addItem(itemId++, juce::String::fromUTF8(shortName.c_str()));
                }
                // For a section with one group the group menu stayed empty and is left out. The
                // group's name still appears in the text, on its === line.
                if (section.mGroups.size() > 1)
                    sectionMenu.addSubMenu(juce::String::fromUTF8(group.mName.c_str()), groupMenu);
            }
            menu->addSubMenu(juce::String::fromUTF8(section.mName.c_str()), sectionMenu);
        }
    }
    // Closed before the menu is posted, so the file is complete when the menu appears.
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
