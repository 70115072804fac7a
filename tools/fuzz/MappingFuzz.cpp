// Mapping files (the macro destinations of the instrument) through the
// reader the start-up uses, over the product's real parameters: read and
// linked to the parameters, or refused with one logged error and nothing of
// the file kept. The manager is made once, as a start-up makes it; each
// input is then read in place of the last.
#include <cstdint>
#include <string>

#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProductFixture.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"

namespace
{

using Brenvik::WrapperLib::ParamMappingMgr;

constexpr auto kInstrument =
    static_cast<int32_t>(Brenvik::WrapperLib::ControllerDescriptors::kProductInstrumentId);

ParamMappingMgr& MakeMapping(Brenvik::Fuzz::ProductFixture::Controller& controller)
{
    // Never destroyed (ProcessLifetime.h).
    auto* mapping = new ParamMappingMgr(controller.GetParameters());
    mapping->Config().midiControllerNames = controller.GetParamMappingMgr().Config().midiControllerNames;
    mapping->InitMapping(controller.GetPresetManager(), kInstrument);
    mapping->DetachFromParameters();
    return *mapping;
}

} // namespace

MORV_FUZZ_TARGET(fuzz_mapping)
{
    Brenvik::Fuzz::ProductFixture& product = Brenvik::Fuzz::ProductFixture::Get();
    static ParamMappingMgr& mapping = MakeMapping(product.GetController());
    static ParamMappingMgr::SlotMappingState& staging = *new ParamMappingMgr::SlotMappingState();
    product.WriteResource("mapping.pref.xml", std::string(reinterpret_cast<const char*>(data), size));
    mapping.LoadConfig();
    mapping.InitMappableParameters(staging, 0, kInstrument, mapping.Config().GetMappedParamDefs());
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
