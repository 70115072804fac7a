#pragma once

#include <filesystem>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::Morv::testing
{

// The built bundle under a temporary folder, its binaries and shared
// libraries linked and its resources copied, so that a test can change a
// resource file without touching the bundle other tests load.
class BundleCopy
{
public:
    explicit BundleCopy(const std::string& bundle)
    {
        namespace fs = std::filesystem;
        const fs::path copy(mPath);
        for (const fs::path& linked :
             {fs::path("Contents") / "x86_64-linux", fs::path("Contents") / "Shared"})
        {
            if (!fs::is_directory(fs::path(bundle) / linked))
                continue;
            fs::create_directories(copy / linked);
            for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(bundle) / linked))
                fs::create_symlink(entry.path(), copy / linked / entry.path().filename());
        }
        fs::copy(fs::path(bundle) / "Contents" / "Resources", copy / "Contents" / "Resources",
                 fs::copy_options::recursive);
    }

    const std::string& Path() const { return mPath; }

    // Replaces a file of the bundle's resources.
    void WriteResource(const std::string& name, const std::string& content) const
    {
        mFolder.Write("Morv V.vst3/Contents/Resources/" + name, content);
    }
    void RemoveResource(const std::string& name) const
    {
        std::filesystem::remove_all(mFolder / ("Morv V.vst3/Contents/Resources/" + name));
    }
    // Takes a binary (the engine, say) out of the copy.
    void RemoveBinary(const std::string& name) const
    {
        std::filesystem::remove(mFolder / ("Morv V.vst3/Contents/x86_64-linux/" + name));
    }

private:
    Brenvik::testing::TempFolder mFolder;
    std::string mPath = mFolder / "Morv V.vst3";
};

} // namespace Brenvik::Morv::testing
