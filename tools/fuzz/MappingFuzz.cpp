// Mapping files (the macro destinations of the instrument) as the start-up
// reads them, over the product's real parameters: loaded, or refused with
// one logged error.
#include <cstdint>
#include <string>

#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProductFixture.h"
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

MORV_FUZZ_TARGET(fuzz_mapping)
{
    Brenvik::Fuzz::ProductFixture& product = Brenvik::Fuzz::ProductFixture::Get();
    auto& controller = product.GetController();
    product.WriteResource("mapping.pref.xml", std::string(reinterpret_cast<const char*>(data), size));
    // On the fuzzer's thread, as the host's initialize reads it.
    Brenvik::WrapperLib::ParamMappingMgr mapping(controller);
    mapping.mMidiControllerNames = controller.GetParamMappingMgr().mMidiControllerNames;
    mapping.InitMapping(controller.GetPresetManager(),
                        static_cast<int32_t>(Brenvik::WrapperLib::ControllerDescriptors::kProductInstrumentId));
    mapping.DetachFromParameters();
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
