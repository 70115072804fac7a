#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

// Carries a preset database file that an earlier version kept elsewhere
// over to its new place, once (target + ".carried" records it): only while
// target does not exist, and only an SQLite file. The copy takes the file's write-ahead log along, so
// favourites, tags and user rows not yet checkpointed come too. source is
// read as bytes and never opened by SQLite, which could change it. True
// when target was written; a failure is logged and leaves no target.
bool CarryOverDatabaseFile(const std::string& source, const std::string& target);

} // namespace Brenvik::JuceBrenvikLib
