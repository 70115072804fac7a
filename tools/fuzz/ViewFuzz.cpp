// View files and the expressions, constants, loops, templates and actions in
// them, built by the view builder into widgets bound to a small parameter
// model: a tree, or a failed build whose error the editor shows.
#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;

struct View
{
    View() { Brenvik::Fuzz::RemoveAtExit(folder.Path()); }
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    testing::ViewParameterModel model;
};

} // namespace

MORV_FUZZ_TARGET(fuzz_view)
{
    // Never destroyed (ProcessLifetime.h).
    static View& view = *new View();
    const std::string main =
        view.folder.Write("main.xml", std::string(reinterpret_cast<const char*>(data), size));
    view.model.bindings.clear();
    // The tree of one build goes with its root.
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 400, 300);
    testing::ViewActionBuilder builder(root, view.model);
    builder.BuildUI(main);
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
