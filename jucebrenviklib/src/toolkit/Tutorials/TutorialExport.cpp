#include "jucebrenviklib/src/toolkit/Tutorials/TutorialExport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

namespace fs = std::filesystem;

namespace
{

bool CopyReplacing(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        BRENVIK_LOG("RoziDevivi", kLogError, "Couldn't copy ", from, " to ", to, ": ", error.message());
    return !error;
}

bool AddToArchive(ZipFile& archive, const fs::path& file, const std::string& name)
{
    RegularFileStream input(file);
    return input.is_open() && archive.AddFile(name, input, ZipFile::Storage::kDeflated);
}

} // namespace

bool ExportTutorial(RoziDeviviController& controller, const std::string& folder)
{
    controller.SaveTuto();
    TutorialAction* action = controller.mTutoAction;
    const std::vector<std::string> names =
        action != nullptr ? action->GetTutoNames() : std::vector<std::string>{};
    if (controller.mTutoIndex < 0 || static_cast<size_t>(controller.mTutoIndex) >= names.size())
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Export: the open tutorial is not in the list of tutorials");
        return false;
    }
    return CopyReplacing(controller.mTutoPath,
                         folder + "/" + names[static_cast<size_t>(controller.mTutoIndex)] + ".xml");
}

std::string ExportAllTutorials(RoziDeviviController& controller, const std::string& folder)
{
    controller.SaveTuto();
    TutorialAction* action = controller.mTutoAction;
    if (action == nullptr)
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Export All: no tutorial player");
        return {};
    }
    // A second export in the same second gets a folder of its own.
    const std::string stem = folder + "/export_tutorials_" + RoziDeviviController::MakeTimeStamp();
    std::string exported = stem;
    std::error_code error;
    for (int n = 2; fs::exists(exported, error) || fs::exists(exported + ".zip", error); ++n)
        exported = stem + "_" + std::to_string(n);
    if (!fs::create_directory(exported, error) || !fs::create_directory(exported + "/presets", error))
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Export All: couldn't create ", exported, ": ", error.message());
        return {};
    }
    ZipFile archive;
    bool complete = true;
    for (const auto& [path, name] : action->GetTutoPathsAndNames())
    {
        const std::string target = exported + "/" + name + ".xml";
        complete = CopyReplacing(path, target) && complete;
    }
    std::vector<fs::path> presets;
    for (fs::directory_iterator entry(controller.mTutoPresetsFolder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->is_regular_file(error))
            presets.push_back(entry->path());
    for (const fs::path& preset : presets)
        complete =
            CopyReplacing(preset.string(), exported + "/presets/" + preset.filename().string()) && complete;
    // Members relative to the folder, in a stable order.
    std::vector<std::pair<fs::path, std::string>> members;
    for (fs::recursive_directory_iterator entry(exported, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->is_regular_file(error))
            members.emplace_back(entry->path(), fs::relative(entry->path(), exported).generic_string());
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [file, name] : members)
        complete = AddToArchive(archive, file, name) && complete;
    try
    {
        std::ostringstream bytes;
        ZipFile::Write(bytes, archive);
        if (!WriteFileAtomically(exported + ".zip", bytes.str()))
            throw std::runtime_error("the archive could not be written");
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Export All: ", exception.what());
        return {};
    }
    if (!complete)
        BRENVIK_LOG("RoziDevivi", kLogWarning, "Export All: some files were left out of ", exported);
    return exported;
}

int MigrateAllTutorials(RoziDeviviController& controller)
{
    TutorialAction* action = controller.mTutoAction;
    if (action == nullptr)
        return 0;
    int migrated = 0;
    for (const std::string& name : action->GetTutoNames())
    {
        BRENVIK_LOG("gui", kLogInfo, "Migration", "Start migrating tuto: ", name);
        const int32_t id = action->GetTutoIdFromName(name);
        // A file that fails to load leaves the controller on the tutorial
        // it had: the failed one is named from the player's list.
        const std::string file = id >= 0 && static_cast<size_t>(id) < action->mTutorials.size()
                                     ? action->mTutorials[static_cast<size_t>(id)].path
                                     : std::string();
        try
        {
            action->CloseTuto();
            action->LoadTuto(id);
            controller.LoadTutoFromName(name);
        }
        catch (const std::exception& exception)
        {
            BRENVIK_LOG("gui", kLogWarning, "Migration", "Can not read tuto file: ", file, " ",
                        exception.what());
            continue;
        }
        const std::string path = controller.mTutoPath;
        bool whole = false;
        std::string text = ReadFileContent(path, &whole);
        if (text.empty() || !whole)
        {
            BRENVIK_LOG("gui", kLogWarning, "Migration", "Can not read tuto file: ", path);
            continue;
        }
        controller.ResolveZoneParents();
        controller.PatchZoneElements(text, 0);
        size_t q = 0;
        int position = 0;
        for (auto step = controller.mSteps.begin(); step != controller.mSteps.end(); ++step, ++position)
        {
            if (position == 0)
                continue;
            action->ChangeStep(1);
            controller.SelectStep(step->mIndex);
            const size_t p = text.find("</screen>", q);
            // A screen written as an empty element has no closing tag: its
            // zones and the later ones stay as they are.
            if (p == std::string::npos)
                break;
            controller.ResolveZoneParents();
            q = p + 9;
            controller.PatchZoneElements(text, q);
        }
        action->CloseTuto();
        if (WriteFileAtomically(path, text))
            ++migrated;
        else
            BRENVIK_LOG("gui", kLogWarning, "Migration", "Can not write tuto file: ", path);
    }
    BRENVIK_LOG("gui", kLogInfo, "Migration", "End migration of all tuto");
    return migrated;
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
