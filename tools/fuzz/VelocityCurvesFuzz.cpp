// Velocity-curve files of the user's, as the velocity editor's list loads
// one: the curve's points into the editor (and its parameters), or the file
// refused with a logged error and the editor as it was.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/widgets/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/widgets/buttons/Button.h"
#include "jucebrenviklib/src/widgets/keldrav1/BrowsableVelocityEditor.h"
#include "jucebrenviklib/src/widgets/keldrav1/DeprecatedVelocityCurveEditor.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;

// A browsable editor over an editor of 8 points bound to 128 + 1 + 16
// parameters, its user curves in a temporary configuration folder.
struct Editor
{
    Editor()
    {
        Brenvik::Fuzz::RemoveAtExit(folder.Path());
        Brenvik::Resources::GetInstance()->SetResourcesFolder(folder / "resources");
        for (uint32_t id = 0; id < 128 + 1 + 16; ++id)
        {
            ids.push_back(id);
            model.params[id] = {"p" + std::to_string(id), {}, 0.0f, 0.0f, 0, {}};
        }
        model.params[128].items = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
        browser = std::make_unique<BrowsableVelocityEditor>("vel");
        curveEditor = std::make_unique<DeprecatedVelocityCurveEditor>("vel Editor", &model, ids);
        listButton = std::make_unique<Button>("vel List Button", false);
        browser->setBounds(0, 0, 300, 104);
        curveEditor->setBounds(0, 0, 200, 100);
        listButton->setBounds(210, 0, 90, 30);
        browser->addAndMakeVisible(*curveEditor);
        browser->addAndMakeVisible(*listButton);
        curveEditor->UpdateAfterChildrenLoading();
        browser->UpdateAfterChildrenLoading();
    }
    juce::ScopedJuceInitialiser_GUI juce;
    Brenvik::testing::TempFolder folder;
    Brenvik::testing::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder / "config").c_str()};
    SliderTesting::DiscreteGestureControllerGenerator model;
    std::vector<uint32_t> ids;
    std::unique_ptr<BrowsableVelocityEditor> browser;
    std::unique_ptr<DeprecatedVelocityCurveEditor> curveEditor;
    std::unique_ptr<Button> listButton;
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
    editor.browser->RefreshCurveList();
    const std::vector<std::string>& names = editor.browser->GetCurveNames();
    for (size_t k = 0; k < names.size(); ++k)
    {
        if (names[k] == "Fuzzed")
            editor.browser->LoadProfile(static_cast<int32_t>(k));
    }
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
