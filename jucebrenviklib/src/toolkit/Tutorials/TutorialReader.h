#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialModel.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class SShared;
}

// Finding and reading the tutorial files. A file with any fault gives no
// tutorial: the fault is logged (category "gui") and the next file is read.
namespace Brenvik::JuceBrenvikLib::TutorialModel
{

// Every file below folder (recursively) whose path ends in ".xml", exactly;
// none for an empty, missing or plain-file path.
std::vector<TutorialFile> FindTutorialFiles(const std::string& folder);

// Sorts files by name then path and appends every valid tutorial to
// tutorials; reports whether any file declares a category, every parameter
// the tutorials set (duplicates included) and the last news tutorial's name.
// Preset paths are taken below presetsRoot and must stay inside it.
void GetTutosAndParams(std::vector<TutorialFile>& files, std::vector<Tutorial>& tutorials,
                       bool& hasCategories, std::vector<uint32_t>& params, std::string& newsTutorialName,
                       DeclarativeUI::SShared& shared, const std::string& presetsRoot);

// The (title, parameter id) pairs of the resolved "multiple_params" children
// of a "set" element.
std::vector<std::pair<std::string, uint32_t>> GetTutoAction(const XmlNode* set,
                                                            DeclarativeUI::SShared& shared);

// Where the presets that tutorials load lie: the folder "preset" beside the
// resources folder when it exists, else the maker's folder in the program
// data.
std::string GetTutorialPresetsRoot();

} // namespace Brenvik::JuceBrenvikLib::TutorialModel
