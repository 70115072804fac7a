#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"

// The guideline rules that depend on the instrument: what a preset needs to
// play well from the preset player (mod wheel, a modulated filter, reachable
// effects and levels). Each rule looks at one instrument and ignores the
// others. Unless a rule says otherwise, advice lines go to advice, failure
// lines to error, and missing values read as 0 and are added to the checked
// copy. The rules that repair the copy report first, so the advice entry
// keeps the preset as it was.
namespace Brenvik::JuceBrenvikLib
{

// Every rule, in its fixed order.
void RunInstrumentGuidelineRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                                 PresetData& preset, bool& presetModified);

// Modulation routing.
void CheckPardoRules(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified);
void CheckModWheelRule(PresetCheckResultContainer& advice, PresetData& preset);
void CheckTrelmRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                     PresetData& preset, bool& presetModified);
void CheckSarvelRules(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified);
void CheckVaskoRules(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified);
void CheckAdsrAmountRule(PresetCheckResultContainer& advice, PresetData& preset);
void CheckQuilletRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                       PresetData& preset, bool& presetModified);

// Effects, levels, voices and macros.
std::vector<std::string> GetGorselActiveFx(PresetData& preset);
bool IsGorselFxSlotActive(PresetData& preset, PresetCheckResultContainer& advice, int32_t slot);
void CheckGorselFxSlots(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                        PresetData& preset, bool& presetModified);
void CheckSectionVolumes(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified);
void CheckOrmundVoices(PresetCheckResultContainer& advice, const PresetData& preset);
void CheckDefaultMacroNames(PresetCheckResultContainer& advice, const PresetData& preset);
void CheckKeldraEqualizer(PresetCheckResultContainer& advice, PresetData& preset, bool& presetModified);
void CheckHalvecMacrosAndFx(PresetCheckResultContainer& advice, const PresetData& preset);
void CheckMorvRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                    PresetData& preset);

// Highlighted parameters, mod wheel, macros and effects of the parameter
// families of instrument 22; only reports.
void CheckOlvaneRules(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                      const PresetData& preset);

} // namespace Brenvik::JuceBrenvikLib
