/*
 * Keeps two process-wide records behind the module's entry points: a pointer to the live plug-in
 * factory and the counted state of the opened bundle. GetPluginFactory hands out a reference to
 * the live factory or builds one from static class records, and the factory's destructor calls
 * ForgetPluginFactory so that a later request builds anew. BundleEntry and BundleExit must pair
 * up, since the handle and the folder path last from the first entry to the exit that brings the
 * count back to zero.
 */
#include "wrapperlib/src/editor/GUI/PluginEntry.h"

#include <climits>

#include <algorithm>
#include <array>
#include <type_traits>

#include "basictools/files/ModulePaths.h"
#include "basictools/files/PathUtils.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/PluginCompatibility.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Hosts call the entries from their main thread; no lock is taken, as for
// the factory's creation.
Steinberg::CPluginFactory* gPluginFactory = nullptr;

// Plain data, with nothing to destroy: a host that keeps the module in a
// static object calls the exit while the process exits, after the library's
// statics went.
struct BundleState
{
    int entries = 0;
    void* handle = nullptr;
    std::array<char, PATH_MAX> bundlePath{};
};
BundleState gBundle;
static_assert(std::is_trivially_destructible_v<BundleState>);

Steinberg::PClassInfo2 MakeClassInfo(const Steinberg::FUID& cid, const char* category)
{
    Steinberg::TUID bytes;
    cid.toTUID(bytes);
    return Steinberg::PClassInfo2(bytes, Steinberg::PClassInfo::kManyInstances, category, kProductName, 0,
                                  kPluginSubCategories, "", kPluginVersion, kPluginSdkVersion);
}

} // namespace

const Steinberg::PFactoryInfo& GetFactoryInfo()
{
    static const Steinberg::PFactoryInfo info = []
    {
        Steinberg::PFactoryInfo record(kVendorName, kVendorUrl, kVendorEmail,
                                       Steinberg::PFactoryInfo::kUnicode);
        // Assigned again so that the flags are exactly kUnicode, whatever the constructor may add
        // to them.
        record.flags = Steinberg::PFactoryInfo::kUnicode;
        return record;
    }();
    return info;
}

const Steinberg::PClassInfo2& GetAudioModuleClassInfo()
{
    static const Steinberg::PClassInfo2 info = MakeClassInfo(AudioModuleClassId, kAudioModuleClassCategory);
    return info;
}

const Steinberg::PClassInfo2& GetPluginCompatibilityClassInfo()
{
    static const Steinberg::PClassInfo2 info =
        MakeClassInfo(Steinberg::IPluginCompatibility::iid, kPluginCompatibilityClassCategory);
    return info;
}

Steinberg::IPluginFactory* GetPluginFactory(Steinberg::CPluginFactory::CreateFunction createController)
{
    if (gPluginFactory != nullptr)
    {
        // Each call gives out a reference of its own, so a caller releases once per call and not
        // once per factory.
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    // The count starts at 1 for this caller. gPluginFactory holds no reference, otherwise the
    // count could not fall to zero and the destructor would not run.
    auto* factory = new Steinberg::CPluginFactory(GetFactoryInfo());
    factory->registerClass(&GetAudioModuleClassInfo(), createController);
    factory->registerClass(&GetPluginCompatibilityClassInfo(), &PluginCompatibility::CreateInstance);
    gPluginFactory = factory;
    return factory;
}

void ForgetPluginFactory(const Steinberg::CPluginFactory* factory)
{
    if (gPluginFactory == factory)
        gPluginFactory = nullptr;
}

bool BundleEntry(void* moduleHandle)
{
    if (++gBundle.entries == 1)
    {
        gBundle.handle = moduleHandle;
        // <bundle>/Contents/<architecture>-linux/<module>.so
        std::string folder = GetDyLibFullPath();
        // Three steps up take /p/X.vst3/Contents/x86_64-linux/X.so to /p/X.vst3; an empty path
        // stops the climb.
        for (int level = 0; level < 3 && !folder.empty(); ++level)
            folder = GetParentFolder(folder);
        gBundle.bundlePath = {};
        // Strictly smaller, so one zero of the cleared array is left to end the string.
        if (folder.size() < gBundle.bundlePath.size())
            std::copy(folder.begin(), folder.end(), gBundle.bundlePath.begin());
        else
            BRENVIK_LOG("init", kLogError, "The bundle's path is longer than a path may be: ", folder);
    }
    return true;
}

bool BundleExit()
{
    if (gBundle.entries <= 0)
        return false;
    if (--gBundle.entries == 0)
    {
        gBundle.handle = nullptr;
        gBundle.bundlePath = {};
    }
    return true;
}

void* GetModuleHandle()
{
    return gBundle.handle;
}

std::string GetBundlePath()
{
    return gBundle.bundlePath.data();
}

int GetBundleEntryCount()
{
    return gBundle.entries;
}

} // namespace Brenvik::WrapperLib
