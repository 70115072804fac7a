#pragma once

#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class RoziDeviviController;

// Importing tutorials written in an online document: the external parser
// reads the document and turns it into tutorial files in a folder of its
// own, and only a run that produced readable tutorials replaces the
// current ones, which move into a backup folder first.
struct ImportRequest
{
    // The document's identifier, as the user typed it.
    std::string id;
    // Holds the parser program "parse_tuto" and its "token.json".
    std::string parserFolder;
    // Where the tutorials live; the backup goes beside it.
    std::string tutorialsFolder;
};

struct ImportResult
{
    bool ok = false;
    // What the dialog shows.
    std::string message;
    // The parser's output, to be moved in; removed by ApplyImport.
    std::string outputFolder;
    std::vector<std::string> files;
};

inline constexpr const char* kImportSuccess = "Tutorials successfully parsed";
inline constexpr const char* kImportEmptyId = "Error parsing the tutorial (internal).";
inline constexpr const char* kImportNoFiles =
    "Error parsing the tutorial, no file were generated. Check the Tuto ID.";
inline constexpr const char* kImportParserMissing = "The parser hasn't been found in : ";

// The request for id with the product's folders.
ImportRequest MakeImportRequest(const std::string& id, const std::string& tutorialsFolder);

// Why the request cannot run (an empty id, no parser folder, a parser
// others may rewrite); empty when it can. Reads the disk only.
std::string RefuseImportRequest(const ImportRequest& request);

// Checks the request and runs the parser (an argument vector, no shell)
// into a new temporary folder, then checks what
// it wrote. Touches no tutorial; any thread.
ImportResult RunImport(const ImportRequest& request);

// Message thread: saves the open tutorial, moves the current tutorial files
// into "tutorials_backup_" + time stamp beside the folder, moves the new
// ones in and reloads the player and the editor. False, with message, when
// a file could not be moved.
bool ApplyImport(RoziDeviviController& controller, const ImportRequest& request, ImportResult& result);

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
