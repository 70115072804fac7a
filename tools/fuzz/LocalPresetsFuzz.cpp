// Local preset files of the editor's preset combos, from the bundle or the
// user's folder: applied to the parameters they name, or refused with an
// error code and nothing changed.
#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/actions/LocalPresetManager.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace
{

using Brenvik::JuceBrenvikLib::LocalPresetManager;

// A manager of one target holding a value and a data parameter, over the
// fixture's model.
struct Presets : Brenvik::JuceBrenvikLib::testing::ViewActionFixture
{
    Presets()
    {
        model.parameters[50] = {"P1", 0.0f, {}, {}, false, 0.25f};
        model.parameters[52] = {"Blob", 0.0f, {}, std::string("\x01\x02\x03\x04", 4), true, 0.0f, 4};
        model.parameters[53] = {"Name", 0.0f, {}, {}, true, 0.0f, 16};
        model.parameters[55] = {"Sw", 0.0f, {"Off", "On"}, {}, false};
        model.writable = true;
        Brenvik::Fuzz::RemoveAtExit(folder.Path());
        Brenvik::Fuzz::RemoveAtExit(home.Path());
        Build(
            {},
            R"(<localpresetmanager title="m" extension="xml" path="lp">)"
            R"(<controlled-block preset-name-param="Name"><controlled param="P1"/><controlled param="Blob"/>)"
            R"(<controlled param="Sw"/></controlled-block></localpresetmanager>)");
    }
    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment configHome{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
};

} // namespace

MORV_FUZZ_TARGET(fuzz_local_presets)
{
    // Never destroyed (ProcessLifetime.h).
    static Presets& presets = *new Presets();
    presets.folder.Write("resources/lp/Factory/A.xml",
                         std::string(reinterpret_cast<const char*>(data), size));
    LocalPresetManager& manager = presets.Get<LocalPresetManager>("m");
    manager.RefreshPresetList();
    manager.LoadPreset(0, 0);
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
