// Velocity-curve files of the user's, as the velocity editor's list loads
// one: the curve's points into the editor (and its parameters), or the file
// refused with a logged error and the editor as it was.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/BrowsableVelocityEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/fixtures/VelocityEditorRig.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;

// The rig's editors, their user curves in a temporary configuration folder.
struct Editor
{
    Editor()
    {
        Brenvik::Fuzz::RemoveAtExit(folder.Path());
        Brenvik::Resources::GetInstance()->SetResourcesFolder(folder / "resources");
        rig.browser->UpdateAfterChildrenLoading();
    }
    Brenvik::testing::TempFolder folder;
    Brenvik::testing::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder / "config").c_str()};
    testing::VelocityEditorRig rig;
};

} // namespace

MORV_FUZZ_TARGET(fuzz_velocity_curves)
{
    // Never destroyed (ProcessLifetime.h).
    static Editor& editor = *new Editor();
    static const std::string file = BrowsableVelocityEditor::UserFolder() + "/Fuzzed.vel";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    editor.rig.browser->RefreshCurveList();
    const std::vector<std::string>& names = editor.rig.browser->GetCurveNames();
    for (size_t k = 0; k < names.size(); ++k)
    {
        if (names[k] == "Fuzzed")
            editor.rig.browser->LoadProfile(static_cast<int32_t>(k));
    }
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
