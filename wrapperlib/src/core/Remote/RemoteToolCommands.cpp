#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/Remote/RemotePaths.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kMacroNamesInstrument = 51;

} // namespace

std::string RemoteController::ShowMacro(const Tokens& tokens)
{
    int depth = 1;
    if (tokens.size() > 2 && !tokens[2].empty())
    {
        try
        {
            depth = std::stoi(tokens[2]);
        }
        catch (const std::exception&)
        {
            return "Error: bad 'depth' argument in command 'show_macro'. Integer expected.";
        }
    }
    std::vector<std::string> names;
    if (tokens.size() > 1 && !tokens[1].empty())
    {
        names.push_back(tokens[1]);
    }
    else
    {
        GetMappedParamNames(names);
        std::sort(names.begin(), names.end());
    }
    std::string reply;
    for (const std::string& name : names)
    {
        std::optional<uint32_t> id;
        if (name.size() > 4 && name.compare(0, 5, "_Slot") == 0)
        {
            size_t digits = 5;
            while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])) != 0)
                ++digits;
            const unsigned long part = digits > 5 ? std::stoul(name.substr(5, digits - 5)) : 0;
            if (part > 2)
                continue;
            if (part >= 1)
                id = ParameterDescriptors::FindParamIdByPrefixedName(
                    static_cast<uint32_t>(
                        controller->GetParameters().GetSlotInstrumentId(static_cast<uint32_t>(part))),
                    name);
            else
                id = ParameterDescriptors::FindParamIdByName(kMacroNamesInstrument, name);
        }
        else
        {
            id = ParameterDescriptors::FindParamIdByName(kMacroNamesInstrument, name);
        }
        if (id)
            PrintMappingTree(reply, *id, depth, "");
        else
            reply += name + " [param not found]\n";
    }
    return reply;
}

std::string RemoteController::CompleteShowMacro(const Tokens& tokens, uint64_t index)
{
    if (index != 1)
        return {};
    std::vector<std::string> names;
    GetMappedParamNames(names);
    return CompleteFromList(tokens.size() > 1 ? tokens[1] : std::string(), names, false);
}

namespace
{

// The report goes where a plain absolute path says, as saveto's file does,
// or into the user's folder under a bare file name; any other name from the
// socket could reach other folders.
std::optional<std::string> PerfReportPath(const std::string& fileName)
{
    if (!fileName.empty() && fileName.front() == '/')
        return IsWritableTarget(fileName) ? std::optional<std::string>(fileName) : std::nullopt;
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string folder =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    if (folder.empty())
        return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + fileName;
    // A link planted at the name would send the report elsewhere.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return std::nullopt;
    return path;
}

} // namespace

std::string RemoteController::Perf(const Tokens& tokens)
{
    JuceBrenvikLib::Performance::IPerformanceManager* manager = controller->GetPerformanceManager();
    if (manager == nullptr)
        return "Error: no access to perf manager.";
    if (tokens.size() < 2)
        return "Error: incorrect number of arguements in command 'perf'";
    const std::string& command = tokens[1];
    if (command == "start")
    {
        manager->StartRecording(tokens.size() > 2 && !tokens[2].empty() ? tokens[2] : std::string("FromRmq"));
        return "Started recording performance statistics.";
    }
    if (command == "stop")
    {
        manager->StopRecording();
        return "Stopped recording performance statistics.";
    }
    if (command == "dump")
    {
        std::string fileName = "perflog.json";
        JuceBrenvikLib::Performance::DumpOptions options;
        options.clearAfterDump = true;
        for (size_t index = 2; index < tokens.size(); ++index)
        {
            if (tokens[index] == "no_named_dps")
                options.includeNamedDataPoints = false;
            else if (tokens[index] == "only_named_dps")
            {
                options.includeAudio = options.includeRender = false;
                options.includeNamedDataPoints = true;
            }
            else if (index == 2 && !tokens[index].empty())
                fileName = tokens[index];
        }
        const std::optional<std::string> path = PerfReportPath(fileName);
        if (!path)
            return "Error: bad file name '" + fileName + "' in command 'perf dump'";
        if (!manager->DumpStats(*path, options))
            return "Error: could not write performance statistics to file '" + *path + "'.";
        return "Dumped performance statistics to file '" + *path + "'.";
    }
    if (command == "clean_named_dps")
    {
        manager->ClearNamedDataPoints();
        return {};
    }
    if (command == "get_named_dp_value")
    {
        // Without a name the empty name is looked up.
        const std::string name = tokens.size() > 2 ? tokens[2] : std::string();
        std::string unit;
        float value = 0.0f;
        if (!manager->GetNamedDataPoint(name, unit, value))
            return "null";
        char text[64] = {};
        std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
        return text;
    }
    return "Error: unknown perf command '" + command + "'";
}

std::string RemoteController::DebugRepaint(const Tokens& tokens)
{
    if (IControllerEditor* editor = controller->GetEditorLink().GetEditor())
        editor->RunRemoteCommand(tokens);
    return {};
}

std::string RemoteController::CompleteDebugRepaint(const Tokens& tokens, uint64_t index)
{
    if (index != 1)
        return {};
    return CompleteFromList(tokens.size() > 1 ? tokens[1] : std::string(), {"0", "1"}, true);
}

std::string RemoteController::Mouse(const Tokens& tokens)
{
    if (tokens.size() != 4)
        return "Error: incorrect number of arguments in command 'mouse'.\n";
    IControllerEditor* editor = controller->GetEditorLink().GetEditor();
    return editor != nullptr ? editor->RunRemoteCommand(tokens)
                             : "Error: Component doesn't exist " + tokens[3];
}

std::string RemoteController::Click(const Tokens& tokens)
{
    IControllerEditor* editor = controller->GetEditorLink().GetEditor();
    return editor != nullptr ? editor->RunRemoteCommand(tokens) : "Error: UIBuilder not ready yet";
}

std::string RemoteController::Signal(const Tokens& tokens)
{
    if (tokens.size() != 3)
        return "Error: incorrect number of arguments in command 'signal'.\n";
    IControllerEditor* editor = controller->GetEditorLink().GetEditor();
    return editor != nullptr ? editor->RunRemoteCommand(tokens)
                             : "Error: BaseController or UIBuilder not ready yet";
}

std::string RemoteController::Logs(const Tokens& tokens)
{
    if (tokens.size() != 3)
        return "Error: incorrect number of arguments in command 'logs'\n";
    // A level that does not exist changes nothing: the caller must learn it.
    if (!CLog::IsLevelName(tokens[2]))
        return "Error: no log level '" + tokens[2] +
               "' in command 'logs' (debug, info, notice, warning, error, except or assert)\n";
    Logger().SetCategoryLevel(tokens[1], CLog::LevelFromName(tokens[2]));
    return "[LOG] Category " + tokens[1] + " updated to " + tokens[2] + "\n";
}

} // namespace Brenvik::WrapperLib
