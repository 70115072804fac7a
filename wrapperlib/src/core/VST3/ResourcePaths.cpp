/*
 * Turns a module's base name into the paths of its XML files and publishes their folder to the
 * shared Resources singleton. Locate builds the names from one stripped stem and looks up the
 * parameter file first, because the MIDI map, the resources folder and both preference sets are
 * derived from that file's folder. GetBundledPresetsFolder reads the singleton's folder back, so
 * its answer follows the last folder set there, while GetResourceBaseName works on the string
 * alone.
 */
#include "wrapperlib/src/core/VST3/ResourcePaths.h"

#include <stdexcept>
#include <string_view>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The source the logs name, as the controller's own.
constexpr const char* kSourceName = "BaseController";
constexpr std::string_view kLibPrefix = "lib";
constexpr const char* kBundledPresetsFolder = "Presets";

// The name without its extension; a dot inside a folder name is none.
std::string StripExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // "/a.b/c" has its last dot at 2 and its last slash at 4, so it stays whole; "/a.b/c.so" has
    // the dot at 6 and loses ".so".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

} // namespace

void ResourcePaths::Locate(const std::string& baseName)
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string stripped = StripExtension(baseName);

    const std::string paramName = stripped + ".xml";
    // A miss does not return from here: the steps below go on with whatever mParamXML then holds.
    if (!resources.FindFile(paramName, mParamXML, Resources::LookupLog::kMissAsWarning))
        LogConditionFailure("description", "fileStatus", kSourceName, 539,
                            "[XML] File not found, unlock and exit.", "\n[LOG] ## filename = ", paramName,
                            "\n[LOG] ## mParamXML = ", mParamXML);

    if (!resources.FindFile(stripped + "_actions" + ".xml", mActionsXML, Resources::LookupLog::kNothing))
        BRENVIK_LOG("description", kLogNotice, "There's no parameter actions XML.");

    const std::string paramFolder = GetParentFolder(mParamXML);
    mMidiPrefsPath = paramFolder + "/controllers/controllers.prefmidi.xml";
    if (!PathExists(mMidiPrefsPath))
    {
        // The common map is a fallback, tried when the first file does not exist.
        mMidiPrefsPath = paramFolder + "/controllers/controllers-common.prefmidi.xml";
        if (!PathExists(mMidiPrefsPath))
            mMidiPrefsPath.clear();
    }

    const std::string guiName = stripped + "_gui.xml";
    mGUIXMLName = GetFileName(guiName);
    if (!resources.FindFile(guiName, mGUIXML, Resources::LookupLog::kMissAsWarning))
        LogConditionFailure("description", "fileStatus", kSourceName, 558,
                            "[XML] File not found, unlock and exit.", "\n[LOG] ## filename_gui = ", guiName,
                            "\n[LOG] ## mGUIXML = ", mGUIXML);

    BRENVIK_LOG("description", kLogNotice, "Set Resources Folder to : ", paramFolder);
    resources.SetResourcesFolder(paramFolder);

    // Read back instead of reusing paramFolder, because Resources keeps its own form of the path,
    // with a trailing slash; the folder must therefore be set first.
    const std::string folder = resources.GetResourcesFolder();
    mPreferences.SetFolder(folder);
    mLivePreferences.SetFolder(folder);
}

std::string ResourcePaths::GetProductControllerFile(std::string& why)
{
    try
    {
        // The folder is joined without a separator, so it has to end in one. A std::runtime_error
        // becomes the reason; on success why is left as it was.
        return FindSharedFolder() + "controllers/" +
               JuceBrenvikLib::GetInstrumentName(ControllerDescriptors::kProductInstrumentId,
                                                 /*withVersion=*/true) +
               ".xml";
    }
    catch (const std::runtime_error& error)
    {
        why = error.what();
        return {};
    }
}

std::string ResourcePaths::GetResourceBaseName(const std::string& modulePath)
{
    const size_t slash = modulePath.rfind('/');
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    // Compared with case and erased once: "liblib.so" gives "lib.so", and "Library.so" is kept. A
    // name shorter than the prefix compares unequal.
    if (name.compare(0, kLibPrefix.size(), kLibPrefix) == 0)
        name.erase(0, kLibPrefix.size());
    return name;
}

std::string ResourcePaths::GetBundledPresetsFolder()
{
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    // Cutting trailing separators gives "/a.b/Presets" from "/a.b/". The empty case is kept apart,
    // or it would become "/Presets" at the file system's root.
    return resources.empty() ? std::string()
                             : RemoveTrailingSeparators(resources) + "/" + kBundledPresetsFolder;
}

} // namespace Brenvik::WrapperLib
