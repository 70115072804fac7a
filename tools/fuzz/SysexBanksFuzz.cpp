// A keyboard's ".syx" bank as a script imports it through the product's
// controller (the browser's import takes the same road): the product reads
// no keyboard's bank format, so every file is refused with the import's
// own answer, never a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProductFixture.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

MORV_FUZZ_TARGET(fuzz_sysex_banks)
{
    using Brenvik::WrapperLib::RemoteController;
    Brenvik::Fuzz::ProductFixture& product = Brenvik::Fuzz::ProductFixture::Get();
    static RemoteController& remote = *new RemoteController(&product.GetController(), "FuzzSysexBanks");
    static const Brenvik::testing::TempFolder& folder = *new Brenvik::testing::TempFolder();
    const std::string path = folder.Write("Bank.syx", std::string(reinterpret_cast<const char*>(data), size));
    std::string reply;
    // One hop to the message thread an input: on a loaded machine each hop
    // waits for that thread's turn, longer than the import itself.
    Brenvik::Fuzz::ProductFixture::OnMessageThread(
        [&]
        {
            reply = remote.Execute("import \"" + path + "\"");
            // Each import records a usage event, kept for the session's
            // report: an input that ends with more allocated than freed costs
            // a leak scan of the whole process, many times the import itself.
            product.GetController().GetPresetManager()->GetStatistics().Merge({{"Events", nullptr}});
        });
    if (reply != "Error: The Sysex file could not be converted.")
        std::abort();
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
