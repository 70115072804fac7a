#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/IPCServer.h"

namespace Brenvik::JuceBrenvikLib
{
class BankArchiveTask;
class PresetListing;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class BaseController;

// Text commands for one plug-in instance, served on a local socket while the
// stand-alone shell asks for it: each client message is one command line,
// run on the message thread, answered with one reply text ("" for success,
// "Error..." for a failure).
class RemoteController
{
public:
    using Tokens = std::vector<std::string>;

    struct Command
    {
        std::string syntax;
        std::string shortHelp;
        std::string longHelp;
        std::function<std::string(const Tokens&)> handler;
        std::function<std::string(const Tokens&, uint64_t)> completion;
    };

    // Case-insensitive order that keeps names differing only in case.
    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    static constexpr const char* kServerName = "Morv V.control";
    // The one failure a command reports through an exception's own text.
    static constexpr const char* kNoBrowserController =
        "The preset Browser Controller hasn't been created yet";
    // How long the server thread waits at a time for a command on the
    // message thread before it looks whether it should stop.
    static constexpr int kWaitSliceMs = 20;

    // Starts the server; returns once its thread has tried to open the socket.
    RemoteController(BaseController* controller, std::string_view serverName);
    // Stops the server first; a command still waiting for the message thread
    // is abandoned without reply.
    ~RemoteController();
    RemoteController(const RemoteController&) = delete;
    RemoteController& operator=(const RemoteController&) = delete;

    // The server thread's handler of one client message.
    void OnMessage(std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& message,
                   bool replyExpected);
    // One command line to its reply. Message thread.
    std::string Execute(const char* line, size_t length);
    std::string Execute(const std::string& line) { return Execute(line.data(), line.size()); }
    // The same, then for a command that defers its reply (DeferReply) the
    // wait for its task, on the calling thread, and the final reply.
    std::string ExecuteAndWait(const std::string& line);

    // A command line's words, by the escaped-list rules: backslash escapes,
    // blank separates, double quote quotes. Throws std::invalid_argument.
    static Tokens Tokenize(std::string_view line);
    // The word in double quotes, escaped so that Tokenize gives it back
    // whole: backslash and double quote by a backslash, line feed, carriage
    // return and tab as \n, \r and \t, and as \xHH every other control
    // byte, every byte that is no UTF-8 and the bytes of the C1 controls and
    // of the line and paragraph separators. An answer of quoted words is
    // then plain UTF-8 whose only line breaks are its own.
    static std::string Quote(std::string_view word);
    // The word escaped as Quote does, without the quotes.
    static std::string Escape(std::string_view word);
    std::string CompleteCommandName(const std::string& prefix) const;
    static std::string CompleteFromList(const std::string& prefix, const std::vector<std::string>& candidates,
                                        bool fallback);
    std::string CompleteParamName(uint32_t slot, const std::string& prefix);

    const Command& GetCommand(const char* name, size_t length) const;
    std::string GetParamDisplayName(uint32_t id);
    void PrintMappingTree(std::string& out, uint32_t id, int depth, const std::string& prefix);
    void GetMappedParamNames(std::vector<std::string>& names);
    std::string SendMidiBytes(const std::vector<uint8_t>& bytes);
    static uint8_t ParseMidiNumber(const std::string& text, uint8_t maximum);

    // Set by the controller from the engine's played-note feedback.
    std::bitset<128> notesPlayed;

    const std::map<std::string, Command>& GetCommands() const { return commands; }
    IPC::IPCServer& GetServer() { return server; }
    // Where the server listens: text is the socket's path while it serves,
    // or while another server holds the name (it serves once that one lets
    // go); otherwise why it cannot serve.
    enum class EndpointState
    {
        kServing,
        kTaken,
        kCannotServe,
    };
    EndpointState GetEndpoint(std::string& text) const;

    // The bound of show_macro's depth: a cyclic mapping stops there.
    static constexpr int kMaxMappingDepth = 16;

    // A reply that comes once a task has ended: a command that starts one
    // (a bank's export or import) hands this over instead of waiting, and
    // finish makes the reply on the message thread once the task is done.
    struct DeferredReply
    {
        std::shared_ptr<JuceBrenvikLib::BankArchiveTask> task;
        std::function<std::string()> finish;
    };
    // Message thread, from inside a command.
    void DeferReply(DeferredReply reply);

private:
    // What a waiting server thread and the posted command share.
    struct Pending;

    void FillCommands();
    void Add(const std::string& name, std::string syntax, std::string shortHelp, std::string longHelp,
             std::string (RemoteController::*handler)(const Tokens&),
             std::string (RemoteController::*completion)(const Tokens&, uint64_t) = nullptr);
    // work on the message thread, waited for in slices; nothing when the
    // server stops meanwhile (no reply then).
    std::optional<std::string> CallOnMessageThread(const std::function<std::string(RemoteController&)>& work);
    std::string ExecuteLogged(const std::string& message);
    // reply, or the reply of a command that deferred it, once its task
    // ended (waited for on the calling thread).
    std::string FinishDeferred(const std::string& reply);

    // Resolves a parameter name of a slot (0 main, 1 and 2 the parts).
    std::optional<uint32_t> ResolveParam(uint32_t slot, const std::string& name) const;
    // The same for one reply line: an empty name (or value) or an unknown
    // name appends its error line and gives nothing.
    std::optional<uint32_t> ResolveOrReport(uint32_t slot, const std::string& name, bool emptyValue,
                                            std::string& reply) const;
    static uint32_t SlotOfCommand(const std::string& name);
    std::string JoinNameRange(const std::multiset<std::string, NoCaseLess>& names,
                              const std::string& prefix) const;

    // Handlers and completions.
    std::string Help(const Tokens& tokens);
    std::string CompleteHelp(const Tokens& tokens, uint64_t index);
    std::string Cc(const Tokens& tokens);
    std::string CompleteCc(const Tokens& tokens, uint64_t index);
    std::string Note(const Tokens& tokens);
    std::string CompleteNote(const Tokens& tokens, uint64_t index);
    std::string Midi(const Tokens& tokens);
    std::string NotePlayed(const Tokens& tokens);
    std::string Set(const Tokens& tokens);
    std::string CompleteSet(const Tokens& tokens, uint64_t index);
    std::string Get(const Tokens& tokens);
    std::string CompleteGet(const Tokens& tokens, uint64_t index);
    std::string NextPrev(const Tokens& tokens);
    std::string Load(const Tokens& tokens);
    std::string CompleteLoad(const Tokens& tokens, uint64_t index);
    std::string IsLoadingPreset(const Tokens& tokens);
    std::string SmoothPresetTransition(const Tokens& tokens);
    std::string List(const Tokens& tokens);
    std::string ListPresetsCommand(const Tokens& tokens);
    std::string GetPreset(const Tokens& tokens);
    std::string Import(const Tokens& tokens);
    std::string Export(const Tokens& tokens);
    std::string Save(const Tokens& tokens);
    std::string SaveAs(const Tokens& tokens);
    std::string SaveTo(const Tokens& tokens);
    std::string DeleteBank(const Tokens& tokens);
    std::string ShowMacro(const Tokens& tokens);
    std::string CompleteShowMacro(const Tokens& tokens, uint64_t index);
    std::string Perf(const Tokens& tokens);
    std::string DebugRepaint(const Tokens& tokens);
    std::string CompleteDebugRepaint(const Tokens& tokens, uint64_t index);
    std::string Mouse(const Tokens& tokens);
    std::string Click(const Tokens& tokens);
    std::string Signal(const Tokens& tokens);
    std::string Logs(const Tokens& tokens);

    // The listing, whole when it fits in one reply; part (from 1) is that
    // part of it, cut at whole lines to fit one reply each.
    std::string ListPresets(int32_t origin, const std::string& bank, int32_t instrument, uint32_t part = 0);
    static std::string ListingText(const JuceBrenvikLib::PresetListing& listing);
    std::string UsageOf(const std::string& name) const;
    void PrintMappingTreeBounded(std::string& out, uint32_t id, int depth, const std::string& prefix,
                                 std::vector<uint32_t>& path);

    std::map<std::string, Command> commands;
    BaseController* controller;
    // The most bytes a reply's text may hold: the message bound less the
    // reply's header.
    size_t replyRoom = 0;
    IPC::IPCServer server;
    std::multiset<std::string, NoCaseLess> paramNames[3];
    std::unordered_map<std::string, int> noteNumbers;
    std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Pending> alive;
    // What the running command deferred; message thread.
    std::optional<DeferredReply> deferred;
    // The last listing's text and the revision of the browser's listing it
    // was written from: a script's repeated list of a large library is
    // answered at once.
    struct Listing
    {
        uint64_t revision = 0;
        std::string text;
    };
    Listing lastListing;
};

} // namespace Brenvik::WrapperLib
