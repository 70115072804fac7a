// SysEx screen descriptions (the screens the plug-in composes on a keyboard
// controller's display) as the hardware manager builds them when the
// controller is chosen, over the product's real controller: a tree with its
// browser, or no tree and a logged error.
#include <cstdint>
#include <string>

#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProductFixture.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"

MORV_FUZZ_TARGET(fuzz_sysex_screens)
{
    Brenvik::Fuzz::ProductFixture& product = Brenvik::Fuzz::ProductFixture::Get();
    product.WriteResource("controllers/browser/Dorvel mk3-generated.xml",
                          std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::Fuzz::ProductFixture::OnMessageThread(
        [&]
        {
            if (Brenvik::WrapperLib::OutputHWManager* hardware =
                    product.GetController().GetHardwareControls().GetOutputHWManager())
            {
                hardware->BuildSysexBrowser("Dorvel mk3", true);
                // A controller without screens drops the tree: what an input
                // makes it frees, so that the fuzzer's leak check (a scan of
                // the whole instance) runs only where an input keeps memory.
                hardware->BuildSysexBrowser("No screens", true);
            }
        });
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
