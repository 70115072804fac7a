// Command lines a script sends over the control socket, through the
// command parser and the commands of the product's real controller: each
// answered with its reply or an "Error" line, never a fault. Lines with a
// command that names files or folders, or drives the editor, are left out:
// a fuzzed path could name any file of the machine.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProductFixture.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"

namespace
{

using Brenvik::WrapperLib::RemoteController;

bool NamesFilesOrTheEditor(const std::string& line)
{
    static const std::set<std::string> kinds = {"export", "import",     "save",  "saveas",
                                                "saveto", "deletebank", "logs",  "perf",
                                                "signal", "mouse",      "click", "debug_repaint"};
    RemoteController::Tokens tokens;
    try
    {
        tokens = RemoteController::Tokenize(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    }
    catch (const std::exception&)
    {
        return false;
    }
    // Any word may be the command once "--complete n" is taken out.
    for (std::string word : tokens)
    {
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (kinds.count(word) != 0)
            return true;
    }
    return false;
}

} // namespace

MORV_FUZZ_TARGET(fuzz_remote_commands)
{
    Brenvik::Fuzz::ProductFixture& product = Brenvik::Fuzz::ProductFixture::Get();
    static RemoteController& remote = *new RemoteController(&product.GetController(), "FuzzCommands");
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (!NamesFilesOrTheEditor(line))
        Brenvik::Fuzz::ProductFixture::OnMessageThread([&] { remote.Execute(line); });
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
