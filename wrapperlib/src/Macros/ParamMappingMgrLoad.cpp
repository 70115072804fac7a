#include "jucebrenviklib/src/Preset/PresetData.h"
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Brenvik::WrapperLib
{

void ParamMappingMgr::LoadCurrentSlot(int32_t /*source*/, bool /*reloadMappings*/, bool /*reloadMacros*/,
                                      bool /*reloadOddMappings*/, uint32_t /*slot*/,
                                      std::optional<uint64_t> /*macroIndex*/)
{
}

void ParamMappingMgr::AnalysePresetMacros(const JuceBrenvikLib::PresetData& /*preset*/, uint32_t /*loadedSlot*/,
                                          uint32_t /*slot*/, PresetMacroAnalysis& /*out*/)
{
}

} // namespace Brenvik::WrapperLib
