// Tutorial files, shipped or made by the import of an online document, as
// the tutorial player reads its folder: every valid tutorial read, every
// faulty file logged and left out.
#include <cstdint>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialReader.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;

// A build context that knows the parameters Mode (1) and Cutoff (2).
struct Reader
{
    Reader()
    {
        Brenvik::Fuzz::RemoveAtExit(folder.Path());
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&) -> uint32_t {
            return name == "Mode" ? 1 : name == "Cutoff" ? 2 : 0xFFFFFFFFu;
        };
    }
    juce::ScopedJuceInitialiser_GUI juce;
    Brenvik::testing::TempFolder folder;
    DeclarativeUI::SShared shared;
};

} // namespace

MORV_FUZZ_TARGET(fuzz_tutorials)
{
    // Never destroyed (ProcessLifetime.h).
    static Reader& reader = *new Reader();
    reader.folder.Write("tutorials/Fuzzed.xml", std::string(reinterpret_cast<const char*>(data), size));
    std::vector<TutorialModel::TutorialFile> files =
        TutorialModel::FindTutorialFiles(reader.folder / "tutorials");
    std::vector<TutorialModel::Tutorial> tutorials;
    bool hasCategories = false;
    std::vector<uint32_t> params;
    std::string newsName;
    TutorialModel::GetTutosAndParams(files, tutorials, hasCategories, params, newsName, reader.shared,
                                     reader.folder / "presets/");
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
