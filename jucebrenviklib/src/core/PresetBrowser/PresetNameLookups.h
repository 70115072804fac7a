#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"

namespace Brenvik::JuceBrenvikLib
{

// What remote control finds by name in the browser's database: the files of
// presets named name (in bank when given) and the names that begin with
// prefix ("%" and "_" keep their LIKE meaning), of the registered
// instruments, or of instrument when not 0; an unregistered instrument finds
// nothing, and nothing is found without a database.
std::vector<PresetBrowserController::PresetLocation> FindPresetFiles(PresetBrowserController& browser,
                                                                     const std::string& name,
                                                                     const std::string& bank,
                                                                     int32_t instrument);
std::vector<std::string> GetPresetNamesStartingWith(const PresetBrowserController& browser,
                                                    const std::string& prefix, const std::string& bank,
                                                    int32_t instrument);
std::vector<std::string> GetBankNamesStartingWith(const PresetBrowserController& browser,
                                                  const std::string& prefix, const std::string& presetName,
                                                  int32_t instrument);
std::vector<std::string> GetInstrumentNamesStartingWith(const PresetBrowserController& browser,
                                                        const std::string& prefix,
                                                        const std::string& presetName,
                                                        const std::string& bank);

// The characteristics that can be given to presets, by category: the
// database's for the registered instruments merged with the built-in names;
// only the built-in ones in sound-designer mode.
void GetCharacteristicsByCategory(const PresetBrowserController& browser,
                                  std::map<std::string, std::vector<std::string>>& characteristics);

} // namespace Brenvik::JuceBrenvikLib
