// Actions files (the parameter behaviours of a slot) built against the
// product's real parameters: behaviours made, or the build refused with an
// exception that the controller logs; nothing else escapes.
#include <cstdint>
#include <exception>
#include <string>

#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProductFixture.h"

MORV_FUZZ_TARGET(fuzz_actions)
{
    Brenvik::Fuzz::ProductFixture& product = Brenvik::Fuzz::ProductFixture::Get();
    auto& controller = product.GetController();
    controller.GetResourcePaths().mActionsXML =
        product.WriteResource("fuzz_actions.xml", std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::Fuzz::ProductFixture::OnMessageThread(
        [&]
        {
            Brenvik::WrapperLib::SlotData slotData = controller.GetParameters().GetSlotData(0);
            // Behaviours of earlier inputs go, as on a reload.
            slotData.mSlot->ClearBehaviours();
            try
            {
                controller.GetBehaviours().CreateAndAddAllParamActions(slotData, "");
            }
            catch (const std::exception&)
            {
            }
            // And this input's go with it: what an input makes it frees, so
            // that the fuzzer's leak check (a scan of the whole instance)
            // runs only where an input keeps memory.
            slotData.mSlot->ClearBehaviours();
        });
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
