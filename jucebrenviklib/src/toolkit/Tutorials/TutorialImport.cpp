#include "jucebrenviklib/src/toolkit/Tutorials/TutorialImport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include <juce_core/juce_core.h>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

namespace fs = std::filesystem;

namespace
{

constexpr int kParserTimeoutMs = 120000;

// A program others cannot rewrite: a regular file, executable, not
// writable by its group or by others.
bool IsTrustedProgram(const fs::path& program)
{
    std::error_code error;
    const fs::file_status status = fs::status(program, error);
    if (error || !fs::is_regular_file(status))
        return false;
    const fs::perms perms = status.permissions();
    return (perms & fs::perms::owner_exec) != fs::perms::none &&
           (perms & (fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

ImportResult Failed(std::string message, const std::string& folder = {})
{
    BRENVIK_LOG("RoziDevivi", kLogError, "Import: ", message);
    if (!folder.empty())
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    ImportResult result;
    result.message = std::move(message);
    return result;
}

// Moves a file, copying across file systems.
void Move(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return;
    fs::copy_file(from, to);
    fs::remove(from);
}

} // namespace

ImportRequest MakeImportRequest(const std::string& id, const std::string& tutorialsFolder)
{
    ImportRequest request;
    request.id = id;
    request.parserFolder = Resources::GetInstance()->GetProgramDataFolder() + "/Brenvik/parse_tuto/";
    request.tutorialsFolder = tutorialsFolder;
    return request;
}

std::string RefuseImportRequest(const ImportRequest& request)
{
    if (request.id.empty())
        return kImportEmptyId;
    const fs::path parserFolder(request.parserFolder);
    std::error_code error;
    if (!fs::is_directory(parserFolder, error))
        return kImportParserMissing + request.parserFolder;
    const fs::path program = parserFolder / "parse_tuto";
    if (!IsTrustedProgram(program))
        return "The parser " + program.string() +
               " is missing, not executable or writable by other users: it was not run.";
    return {};
}

ImportResult RunImport(const ImportRequest& request)
{
    if (std::string refused = RefuseImportRequest(request); !refused.empty())
        return Failed(std::move(refused));
    const fs::path parserFolder(request.parserFolder);
    const fs::path program = parserFolder / "parse_tuto";
    std::error_code error;

    const juce::File work = juce::File::createTempFile("tutorial_import");
    if (!work.createDirectory())
        return Failed("Couldn't create a temporary folder");
    const std::string workFolder = work.getFullPathName().toStdString();
    const std::string output = workFolder + "/tutorials";
    if (!fs::create_directory(output, error))
        return Failed("Couldn't write into the temporary folder " + workFolder, workFolder);

    // The parser reads the document itself, with the token: a private one
    // too. The id goes as typed, one argument of its own, without a shell.
    juce::StringArray arguments;
    for (const std::string& argument :
         {program.string(), std::string("-id"), request.id, std::string("-o"), output, std::string("-token"),
          (parserFolder / "token.json").string()})
        arguments.add(juce::String::fromUTF8(argument.c_str()));
    juce::ChildProcess parser;
    if (!parser.start(arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return Failed("The parser " + program.string() + " could not be started", workFolder);
    const juce::String said = parser.readAllProcessOutput();
    if (!parser.waitForProcessToFinish(kParserTimeoutMs))
    {
        parser.kill();
        return Failed("The parser did not finish in time", workFolder);
    }
    const juce::uint32 exitCode = parser.getExitCode();
    if (exitCode != 0)
        return Failed("The parser failed (exit code " + std::to_string(exitCode) +
                          "): " + said.trim().substring(0, 200).toStdString(),
                      workFolder);

    ImportResult result;
    for (const fs::directory_entry& entry : fs::directory_iterator(output, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".xml")
            result.files.push_back(entry.path().filename().string());
    std::sort(result.files.begin(), result.files.end());
    if (result.files.empty())
        return Failed(kImportNoFiles, workFolder);
    for (const std::string& name : result.files)
    {
        std::unique_ptr<XmlDocumentHolder> holder;
        bool readable = false;
        try
        {
            readable = LoadXmlDocument(output + "/" + name, holder) &&
                       holder->document.first_node("rootnode") != nullptr;
        }
        catch (const std::exception&)
        {
            readable = false;
        }
        if (!readable)
            return Failed("The parser wrote an unreadable tutorial: " + name, workFolder);
    }
    result.ok = true;
    result.outputFolder = output;
    result.message = kImportSuccess;
    return result;
}

bool ApplyImport(RoziDeviviController& controller, const ImportRequest& request, ImportResult& result)
{
    const fs::path work = fs::path(result.outputFolder).parent_path();
    const auto done = [&work]
    {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    };
    if (!result.ok)
        return false;
    // The edits of the open tutorial go into the backup with it.
    controller.SaveTuto();
    try
    {
        const fs::path folder(request.tutorialsFolder);
        if (!fs::exists(folder))
            fs::create_directories(folder);
        std::vector<fs::path> current;
        bool anyTutorial = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (!entry.is_directory())
            {
                current.push_back(entry.path());
                anyTutorial = anyTutorial || entry.path().extension() == ".xml";
            }
        if (anyTutorial)
        {
            const std::string stem = GetParentFolder(folder.string()) + "/tutorials_backup_" +
                                     RoziDeviviController::MakeTimeStamp();
            std::string backup = stem;
            for (int n = 2; fs::exists(backup); ++n)
                backup = stem + "_" + std::to_string(n);
            fs::create_directory(backup);
            for (const fs::path& file : current)
                Move(file, fs::path(backup) / file.filename());
        }
        for (const std::string& name : result.files)
            Move(fs::path(result.outputFolder) / name, folder / name);
    }
    catch (const std::exception& exception)
    {
        result.ok = false;
        result.message = std::string("The tutorials could not be replaced: ") + exception.what();
        BRENVIK_LOG("RoziDevivi", kLogError, "Import: ", result.message);
        done();
        return false;
    }
    done();
    if (controller.mTutoAction != nullptr)
        controller.mTutoAction->ReloadTutos(controller.mShared);
    try
    {
        controller.LoadTutoFromPath(controller.mTutoPath);
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG("RoziDevivi", kLogError,
                    "Import: the open tutorial could not be read again: ", exception.what());
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
