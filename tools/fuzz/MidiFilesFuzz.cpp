// MIDI files dropped on or opened in the piano roll: their notes loaded into
// the roll within its bounds, or the file refused with the roll's message
// and the notes it had.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;

// Makes the labels a discrete parameter steps through, counted from zero: Items(4) gives "0", "1",
// "2", "3". A count of zero or less gives an empty list.
std::vector<std::string> Items(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i));
    return items;
}

// A roll of 16 rows from middle C bound to its six parameters.
struct Roll
{
    Roll()
    {
        // The one Roll is never deleted, so its folder's destructor does not run; the removal has
        // to be registered here.
        Brenvik::Fuzz::RemoveAtExit(folder.Path());
        root.setBounds(0, 0, 320, 160);
        model.params[70] = {"Running", {}, 0.0f, 0.0f, 0, {}};
        model.params[71] = {"Position", {}, 0.0f, 0.0f, 0, {}};
        model.params[72] = {"Notes",
                            {},
                            0.0f,
                            0.0f,
                            FreePianoRoll::kDataSize,
                            std::vector<uint8_t>(FreePianoRoll::kDataSize, 0)};
        model.params[73] = {"Length", Items(32), 0.0f, 0.0f, 0, {}};
        model.params[74] = {"Scale", Items(18), 0.0f, 0.0f, 0, {}};
        model.params[75] = {"Mode", Items(4), 0.0f, 0.0f, 0, {}};
        // Each param attribute repeats a name given to the model above, so renaming one means
        // renaming the other.
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><freepianoroll title=\"roll\" x=\"0\" y=\"0\" "
            "w=\"320\" "
            "h=\"160\" rows-count=\"16\" min-midi-note=\"60\"><multiple_params title=\"IsRunning\" "
            "param=\"Running\"/><multiple_params title=\"CurentPosition\" "
            "param=\"Position\"/><multiple_params "
            "title=\"Data\" param=\"Notes\"/><multiple_params title=\"TrackLength\" param=\"Length\"/>"
            "<multiple_params title=\"Scale\" param=\"Scale\"/><multiple_params title=\"ScaleMode\" "
            "param=\"Mode\"/></freepianoroll></components></rootnode>");
        builder.BuildUI(main);
        // Null when no component has this title or it is of another type; the target checks for
        // that before use.
        roll = dynamic_cast<FreePianoRoll*>(builder.FindComponent("roll"));
    }
    // Members are built in this order: JUCE is up before any component exists, and root and model
    // exist before the builder that refers to them.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    FreePianoRoll* roll = nullptr;
};

} // namespace

MORV_FUZZ_TARGET(fuzz_midi_files)
{
    // Never destroyed (ProcessLifetime.h).
    static Roll& roll = *new Roll();
    // A roll that was not built is a broken fixture, so it stops the run instead of letting inputs
    // pass untested.
    if (roll.roll == nullptr)
        std::abort();
    // The explicit size keeps zero bytes inside the input. The same roll takes every input, so a
    // load starts from whatever the earlier ones left.
    roll.roll->LoadFile(
        roll.folder.Write("song.mid", std::string(reinterpret_cast<const char*>(data), size)));
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
