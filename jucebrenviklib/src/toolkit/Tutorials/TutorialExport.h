#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class RoziDeviviController;

// The tutorial editor's file operations on whole tutorials. Each saves the
// open tutorial first and logs its failures (category "RoziDevivi").

// Copies the open tutorial's file into folder as its name + ".xml"; false
// when the tutorial is not in the player's list or the copy fails.
bool ExportTutorial(RoziDeviviController& controller, const std::string& folder);

// Copies every tutorial and the tutorials' presets into a new folder
// "export_tutorials_" + time stamp inside folder, and packs it into the
// archive of the same name + ".zip" beside it, members named relative to
// it. The folder made, or empty on failure.
std::string ExportAllTutorials(RoziDeviviController& controller, const std::string& folder);

// Plays each tutorial step by step in the live editor and gives its zones
// without a parent the component they lie on, rewriting only those zone
// elements of the file. The number of files rewritten.
int MigrateAllTutorials(RoziDeviviController& controller);

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
