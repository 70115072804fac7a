/*
 * Receives command lines from a local message server, runs them on the message thread and sends
 * back a text reply. A server thread posts the line and waits in short slices, so that shutdown
 * can release it, while the message thread splits the line into words, finds the command and calls
 * its handler. A handler with long work leaves a deferred reply, which the server thread waits for
 * before the finishing step goes back to the message thread. The waiting thread and the posted
 * calls share small reference-counted objects, so either side may go first. The rest is support
 * for handlers: completion, help, MIDI splitting and the printing of mapping trees.
 */
#include "wrapperlib/src/core/Remote/RemoteController.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Utf8Text.h"
#include "basictools/stlutils/utils.h"
#include "ipc/SocketFrame.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

// The owner as posted commands see it: cleared, under the lock, when the
// remote controller goes away.
struct RemoteController::Pending
{
    // Held for as long as a posted command runs, so the destructor, which takes it too, cannot
    // finish while another thread is still inside the controller.
    std::mutex mutex;
    RemoteController* owner = nullptr;
};

namespace
{

// One command's result, shared by the waiting server thread and the message
// thread.
struct Outcome
{
    // Both threads hold this object through a shared pointer. A server thread that gives up early
    // therefore leaves valid memory for the posted call to write to.
    std::mutex mutex;
    std::condition_variable done;
    // Tells a real result from a timeout or a spurious wake-up; reply has its final value once
    // this is true.
    bool finished = false;
    std::string reply;
};

// Gives 0 to 15, or -1 for a character that is no hex digit, so that callers can test for a
// negative value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F have where char is signed. An empty prefix matches any text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t k = 0; k < prefix.size(); ++k)
    {
        if (std::tolower(static_cast<unsigned char>(text[k])) !=
            std::tolower(static_cast<unsigned char>(prefix[k])))
            return false;
    }
    return true;
}

} // namespace

// Folds case in the same way as StartsWithNoCase, and the two must stay alike: JoinNameRange
// relies on names with a common prefix lying side by side. Names that differ in case alone compare
// as equal.
bool RemoteController::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t k = 0; k < common; ++k)
    {
        const int x = std::tolower(static_cast<unsigned char>(a[k]));
        const int y = std::tolower(static_cast<unsigned char>(b[k]));
        if (x != y)
            return x < y;
    }
    // When one name begins the other, the shorter sorts first, so a prefix comes before its longer
    // matches.
    return a.size() < b.size();
}

// Splits at each space outside quotes, so two spaces in a row give an empty word between them.
// Quotes and escapes are resolved on the way, and a malformed escape throws std::invalid_argument.
RemoteController::Tokens RemoteController::Tokenize(std::string_view line)
{
    RemoteController::Tokens tokens;
    // Without this early return the push after the loop would add one empty word, and Execute
    // could not recognise an empty command.
    if (line.empty())
        return tokens;
    std::string current;
    bool quoted = false;
    for (size_t k = 0; k < line.size(); ++k)
    {
        const char c = line[k];
        if (c == '\\')
        {
            if (++k == line.size())
                throw std::invalid_argument("cannot end with escape");
            const char next = line[k];
            if (next == 'n')
                current += '\n';
            else if (next == 'r')
                current += '\r';
            else if (next == 't')
                current += '\t';
            else if (next == 'x')
            {
                // Any byte by its two hex digits: what Quote writes for
                // bytes a line split or a text decoder would trip on.
                const int high = k + 1 < line.size() ? HexDigit(line[k + 1]) : -1;
                // A digit beyond the end of the line counts as -1, so a truncated escape is
                // refused and not read out of bounds. For c3 the digits are 12 and 3, which gives
                // the byte 12 * 16 + 3 = 195.
                const int low = k + 2 < line.size() ? HexDigit(line[k + 2]) : -1;
                if (high < 0 || low < 0)
                    throw std::invalid_argument("unknown escape sequence");
                current += static_cast<char>(high * 16 + low);
                // Steps over the two digits; the loop's own increment then leaves the second one
                // behind.
                k += 2;
            }
            else if (next == ' ' || next == '"' || next == '\\')
                current += next;
            else
                throw std::invalid_argument("unknown escape sequence");
        }
        else if (c == '"')
        {
            // The quote itself is not stored and does not end a word: ab"c d"e becomes the single
            // word abc de, and a bare pair of quotes becomes an empty word.
            quoted = !quoted;
        }
        else if (c == ' ' && !quoted)
        {
            tokens.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next word
            // is collected.
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    // The last word has no space after it to push it, so it is added here.
    tokens.push_back(std::move(current));
    return tokens;
}

// Tokenize reads the result back as one word with the same bytes, even when the word is empty or
// contains spaces.
std::string RemoteController::Quote(std::string_view word)
{
    return "\"" + Escape(word) + "\"";
}

// Spaces are left as they are, so the result stays a single word only inside quotes, which Quote
// adds.
std::string RemoteController::Escape(std::string_view word)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted;
    const auto escapeByte = [&quoted](unsigned char byte)
    {
        // Writes the high half of the byte first, as Tokenize expects: 0x1b becomes a backslash
        // followed by x1b.
        quoted += "\\x";
        quoted += kHex[byte >> 4];
        quoted += kHex[byte & 0x0F];
    };
    for (size_t k = 0; k < word.size();)
    {
        const auto c = static_cast<unsigned char>(word[k]);
        if (c < 0x80)
        {
            if (c == '\n')
                quoted += "\\n";
            else if (c == '\r')
                quoted += "\\r";
            else if (c == '\t')
                quoted += "\\t";
            else if (c < 0x20 || c == 0x7F)
                escapeByte(c);
            else
            {
                if (c == '\\' || c == '"')
                    quoted += '\\';
                quoted += static_cast<char>(c);
            }
            ++k;
            continue;
        }
        // Bytes that are no UTF-8 would fail the client's decoder; the C1
        // controls and the line and paragraph separators split lines in
        // many readers: all go as their bytes.
        char32_t codePoint = 0;
        const size_t length = Utf8SequenceAt(word, k, codePoint);
        // Only the one bad byte is escaped and the scan resumes right after it, so a valid
        // character that follows is still copied as text.
        if (length == 0)
        {
            escapeByte(c);
            ++k;
            continue;
        }
        // ASCII was dealt with above, so the first test picks out 0x80 to 0x9F. A line separator,
        // 0x2028, is written as its three bytes e2, 80 and a8, each escaped.
        const bool breaksLines = codePoint <= 0x9F || codePoint == 0x2028 || codePoint == 0x2029;
        for (size_t j = 0; j < length; ++j)
        {
            if (breaksLines)
                escapeByte(static_cast<unsigned char>(word[k + j]));
            else
                quoted += word[k + j];
        }
        k += length;
    }
    return quoted;
}

RemoteController::RemoteController(BaseController* owner, std::string_view serverName)
    : controller(owner), server(std::string(serverName.substr(0, serverName.find('\0'))), 1),
      alive(std::make_shared<Pending>())
{
    alive->owner = this;
    // The room for reply text is the largest body less what an empty message already uses of it.
    // If an empty frame had 40 bytes and its prefix 8, 32 would be taken off. The frame is built
    // with the real server name, cut at the first null character as for the server itself.
    replyRoom = IPC::SocketFrame::kMaxBodySize -
                (IPC::SocketFrame::BuildFrame(std::string(serverName.substr(0, serverName.find('\0'))), 0,
                                              IPC::SocketFrame::kMessageKind, {})
                     .size() -
                 IPC::SocketFrame::kPrefixSize);
    // Must come before RunServer, because a message may arrive on a server thread as soon as the
    // server runs.
    FillCommands();
    server.RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& message,
                            bool replyExpected) { OnMessage(std::move(session), message, replyExpected); });
}

RemoteController::~RemoteController()
{
    // A server thread waiting for the message thread (which may be this
    // one) gives up within one slice, so stopping never waits on ourselves.
    stopping->store(true);
    server.StopServer();
    std::lock_guard<std::mutex> lock(alive->mutex);
    alive->owner = nullptr;
}

// The meaning of text depends on the result: the endpoint's path when it is served here or held
// elsewhere, otherwise the reason why it cannot be served.
RemoteController::EndpointState RemoteController::GetEndpoint(std::string& text) const
{
    const std::string error = server.GetListenError();
    if (server.IsListening() || error == IPC::kEndpointHeld)
    {
        text = server.GetEndpointPath();
        return server.IsListening() ? EndpointState::kServing : EndpointState::kTaken;
    }
    text = error.empty() ? std::string("the server is not running") : error;
    return EndpointState::kCannotServe;
}

std::optional<std::string>
RemoteController::CallOnMessageThread(const std::function<std::string(RemoteController&)>& work)
{
    // The posted call copies these pointers and the work itself, since it may run after this
    // function has returned or the controller has been destroyed.
    auto outcome = std::make_shared<Outcome>();
    const std::shared_ptr<Pending> token = alive;
    const std::shared_ptr<std::atomic<bool>> stop = stopping;
    const bool posted = MessageThread::Post(
        [outcome, token, stop, work]
        {
            std::string result;
            {
                // The lock spans the check and the work, so the owner cannot be cleared between
                // the two.
                std::lock_guard<std::mutex> lock(token->mutex);
                if (token->owner != nullptr && !stop->load())
                    result = work(*token->owner);
            }
            // Reached even when the work was skipped, so that a waiting thread is released with an
            // empty reply.
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->reply = std::move(result);
            outcome->finished = true;
            outcome->done.notify_all();
        });
    // Nothing will ever set the outcome if the post failed, so waiting for it would be pointless.
    if (!posted)
        return std::string();
    std::unique_lock<std::mutex> lock(outcome->mutex);
    while (!outcome->finished)
    {
        // The destructor sets its flag without notifying this condition, so the wait is cut into
        // slices and the flag is looked at after each.
        outcome->done.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs));
        // A finished result wins over the stop flag, so a reply that is already there is still
        // returned.
        if (!outcome->finished && stopping->load())
            return std::nullopt; // abandoned: no reply
    }
    return outcome->reply;
}

// Called while a command runs. There is one slot, so a second call replaces the first, and the
// text returned by the handler is then dropped in favour of what the deferred step returns.
void RemoteController::DeferReply(DeferredReply reply)
{
    deferred = std::move(reply);
}

std::string RemoteController::FinishDeferred(const std::string& reply)
{
    // Empties the slot as it takes the value, so the next command does not inherit this one's
    // deferred reply.
    std::optional<DeferredReply> later = std::exchange(deferred, std::nullopt);
    if (!later)
        return reply;
    // Blocks the calling thread, for up to 24 hours, and the finishing step then runs on that same
    // thread.
    later->task->WaitFor(std::chrono::hours(24));
    return later->finish();
}

std::string RemoteController::ExecuteAndWait(const std::string& line)
{
    // Nothing is caught here: an exception from a handler reaches the caller, while ExecuteLogged
    // turns it into an error reply.
    return FinishDeferred(Execute(line));
}

void RemoteController::OnMessage(std::shared_ptr<IPC::IMessageServer::Session> session,
                                 const std::string& message, bool replyExpected)
{
    if (controller == nullptr)
        return;
    // Asks without creating, because JUCE takes the thread that creates the message manager as its
    // message thread, and this may be a server thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        if (replyExpected && session != nullptr)
            session->Reply("Error: Can't execute command: message manager not created.");
        return;
    }
    std::string reply;
    // Shared with the posted calls, which may outlive this one when the
    // server stops.
    const auto later = std::make_shared<std::optional<DeferredReply>>();
    // On the message thread the command runs directly; posting it and then waiting would block the
    // very thread that has to run it.
    if (MessageThread::IsMessageThread())
    {
        reply = ExecuteLogged(message);
        reply = FinishDeferred(reply);
    }
    else
    {
        std::optional<std::string> answered = CallOnMessageThread(
            [later, message](RemoteController& owner)
            {
                // The deferred reply is taken in the same posted call as the command, so no other
                // command can run in between and overwrite it.
                std::string text = owner.ExecuteLogged(message);
                *later = std::exchange(owner.deferred, std::nullopt);
                return text;
            });
        // No value means the server is stopping, and the session gets no answer. An empty string,
        // by contrast, is a normal reply and is sent.
        if (!answered)
            return;
        reply = std::move(*answered);
        if (*later)
        {
            // A long command (a bank's export or import) goes on on its own
            // thread: this server thread waits for it, the message thread
            // does not.
            while (!(*later)->task->WaitFor(std::chrono::milliseconds(kWaitSliceMs)))
            {
                if (stopping->load())
                    return;
            }
            // The task has ended by now, so this second trip to the message thread is brief. The
            // lambda holds its own share of the deferred reply in case this thread leaves first.
            answered = CallOnMessageThread([later](RemoteController&) { return (*later)->finish(); });
            if (!answered)
                return;
            reply = std::move(*answered);
        }
    }
    if (replyExpected && session != nullptr)
        session->Reply(reply);
}

// Turns exceptions into error text, so that a failing command does not throw into the message loop
// and the client still learns of it.
std::string RemoteController::ExecuteLogged(const std::string& message)
{
    BRENVIK_LOG("rmq", kLogInfo, "Received:\n", message);
    std::string reply;
    try
    {
        reply = Execute(message.data(), message.size());
    }
    catch (const std::exception& error)
    {
        reply = std::string("Error: ") + error.what();
    }
    catch (...)
    {
        // Not a standard exception: no text of its own to tell.
        BRENVIK_LOG("rmq", kLogError, "Command failed: ", message);
        reply = "Error: the command failed: " + message.substr(0, message.find(' '));
    }
    BRENVIK_LOG("rmq", kLogDebug, "Replied:\n", reply);
    return reply;
}

// Trims the line, splits it and either runs the command or answers a completion request.
// Exceptions from splitting become a reply here; those from a handler pass through.
std::string RemoteController::Execute(const char* line, size_t length)
{
    std::string_view text(line, length);
    // Outer spaces have to go because each would produce an empty word: with one leading space the
    // command name would come out empty. A line of spaces alone ends up as an empty command.
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    const size_t last = text.find_last_not_of(' ');
    text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);

    Tokens tokens;
    try
    {
        tokens = Tokenize(text);
    }
    catch (const std::exception& error)
    {
        return std::string("Error: can't parse command: ") + error.what();
    }
    if (tokens.empty())
        return "Error: empty command";

    bool completing = false;
    uint64_t index = 0;
    for (size_t k = 0; k < tokens.size(); ++k)
    {
        if (tokens[k] != "--complete")
            continue;
        // Removes the marker and then the number after it, which moves into the same position. For
        // --complete 1 set Cut this leaves set and Cut with index 1, so the word Cut is to be
        // completed.
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
        if (k >= tokens.size())
            return "Error: internal autocompletion error.";
        int number = 0;
        try
        {
            number = std::stoi(tokens[k]);
        }
        catch (const std::exception&)
        {
            return "Error: internal autocompletion error.";
        }
        // The number itself is still in the list at this point, so an accepted index can lie
        // beyond the remaining words. Completion functions must check the size before they read a
        // word.
        if (number < 0 || static_cast<size_t>(number) > tokens.size())
            return "Error: internal autocompletion error.";
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
        completing = true;
        index = static_cast<uint64_t>(number);
        break;
    }
    const std::string name = tokens.empty() ? std::string() : tokens[0];
    // Position 0 is the command name, which needs no controller, so this comes before that check.
    // With no words left the name is empty and all the command names are listed.
    if (completing && index == 0)
        return CompleteCommandName(name);
    if (controller == nullptr)
        return completing ? std::string() : "Error: no access to controller.";
    const auto found = commands.find(name);
    if (found == commands.end())
    {
        // During completion an unknown name gives an empty string, since an error text would be
        // read as a candidate.
        return completing ? std::string()
                          : "Error: command '" + name + "' not found. Type 'help' for a list of commands.";
    }
    if (completing)
        return found->second.completion ? found->second.completion(tokens, index) : std::string();
    if (!found->second.handler)
        return "Error: Command '" + name + "' not implemented.";
    return found->second.handler(tokens);
}

std::string RemoteController::CompleteCommandName(const std::string& prefix) const
{
    std::vector<std::string> names;
    names.reserve(commands.size());
    for (const auto& entry : commands)
        names.push_back(entry.first);
    return CompleteFromList(prefix, names, false);
}

// Returns one candidate per line, in the order given. An empty prefix keeps them all; with
// fallback set, so does a prefix that matches none. For example, prefix SE with set and get gives
// set.
std::string RemoteController::CompleteFromList(const std::string& prefix,
                                               const std::vector<std::string>& candidates, bool fallback)
{
    if (prefix.empty())
        return stlutils::join(candidates.begin(), candidates.end(), "\n");
    std::vector<std::string> matches;
    for (const std::string& candidate : candidates)
    {
        if (StartsWithNoCase(candidate, prefix))
            matches.push_back(candidate);
    }
    if (matches.empty() && fallback)
        return stlutils::join(candidates.begin(), candidates.end(), "\n");
    return stlutils::join(matches.begin(), matches.end(), "\n");
}

std::string RemoteController::JoinNameRange(const std::multiset<std::string, NoCaseLess>& names,
                                            const std::string& prefix) const
{
    std::vector<std::string> matches;
    // Starts at the first name not below the prefix and stops at the first that does not match.
    // With Attack, Cutoff and Decay, the prefix cut starts at Cutoff and ends at Decay.
    for (auto it = names.lower_bound(prefix); it != names.end() && StartsWithNoCase(*it, prefix); ++it)
        matches.push_back(*it);
    return stlutils::join(matches.begin(), matches.end(), "\n");
}

std::string RemoteController::CompleteParamName(uint32_t slot, const std::string& prefix)
{
    if (slot > 2)
        return {};
    // The names of a slot are collected on first use and kept. If the instrument has no
    // descriptors the set stays empty, the result is empty and the next call tries again.
    auto& names = paramNames[slot];
    if (names.empty())
    {
        std::cout << "Creating param names set." << std::flush;
        const auto instrument = static_cast<uint32_t>(controller->GetParameters().GetSlotInstrumentId(slot));
        if (const ParameterDescriptors* tables = ParameterDescriptors::FindDescriptors(instrument))
        {
            // The end position is merely a hint for speed; the set still sorts by its own
            // comparison, whatever order the descriptors come in.
            for (const ParamDescriptor& descriptor : tables->GetVstParamDescriptors())
                names.insert(names.end(), descriptor.mName);
            for (const ParamDescriptor& descriptor : tables->GetInternalParamDescriptors())
                names.insert(names.end(), descriptor.mName);
        }
    }
    if (prefix.empty())
        return stlutils::join(names.begin(), names.end(), "\n");
    return JoinNameRange(names, prefix);
}

// Throws std::out_of_range for an unknown name, so callers get a reference that needs no null
// check.
const RemoteController::Command& RemoteController::GetCommand(const char* name, size_t length) const
{
    const std::string key(name, length);
    const auto found = commands.find(key);
    if (found == commands.end())
        throw std::out_of_range("Command " + key + " not found.");
    return found->second;
}

std::string RemoteController::UsageOf(const std::string& name) const
{
    return GetCommand(name.data(), name.size()).syntax;
}

// Looks at the last character alone: load2 gives 2, load1 gives 1 and load gives 0, the main slot.
// An empty name gives 0 as well.
uint32_t RemoteController::SlotOfCommand(const std::string& name)
{
    if (!name.empty() && name.back() == '1')
        return 1;
    if (!name.empty() && name.back() == '2')
        return 2;
    return 0;
}

// Help.

std::string RemoteController::Help(const Tokens& tokens)
{
    // An empty quoted argument counts as no argument and shows the full list.
    if (tokens.size() < 2 || tokens[1].empty())
    {
        std::string text = "Available commands: (type 'help <command>' for more info)\n    ";
        bool firstEntry = true;
        for (const auto& [name, command] : commands)
        {
            if (!firstEntry)
                text += "\n    ";
            firstEntry = false;
            text += command.syntax + "\n        " + command.shortHelp;
        }
        return text;
    }
    const auto found = commands.find(tokens[1]);
    if (found == commands.end())
        return "Error: command '" + tokens[1] + "' not found. Type 'help' for a list of commands.";
    return found->second.syntax + "\n    " + found->second.shortHelp + "\n" + found->second.longHelp;
}

std::string RemoteController::CompleteHelp(const Tokens& tokens, uint64_t index)
{
    // The index counts from the command name, so 1 is the one argument that help takes and later
    // positions have nothing to offer. Execute answers index 0 itself before it gets here.
    if (index >= 2)
        return {};
    if (index == 1)
    {
        if (tokens.empty() || tokens[0].empty())
            return {};
        return CompleteCommandName(tokens.size() > 1 ? tokens[1] : std::string());
    }
    return CompleteCommandName(tokens.empty() ? std::string() : tokens[0]);
}

// Support routines.

std::string RemoteController::SendMidiBytes(const std::vector<uint8_t>& bytes)
{
    // Cuts the bytes into single messages and sends each as it is recognised, so those before a
    // faulty one have already gone out. Each needs its own status byte: 90 3c 40 3e 40 sends the
    // first three bytes and then fails at 3e. An empty result means success.
    size_t position = 0;
    while (position < bytes.size())
    {
        const uint8_t status = bytes[position];
        if ((status & 0x80) == 0)
            return "Error: bad midi message : should start with a status byte";
        // Lengths include the status byte: three for 80 to BF, E0 to EF and F2, two for C0 to DF,
        // F1 and F3, one for the rest. The order of the tests matters, as the two-byte test relies
        // on lower values being taken already.
        size_t length = 0;
        if (status == 0xF0)
        {
            size_t end = position + 1;
            while (end < bytes.size() && bytes[end] != 0xF7)
                ++end;
            if (end == bytes.size())
                return "Error: Unfinished SysEx: missing F7.";
            // Counts both F0 and F7: with F0 at position 2 and F7 at position 5, the length is 4.
            length = end - position + 1;
        }
        else if (status < 0xC0 || (status >= 0xE0 && status < 0xF0) || status == 0xF2)
            length = 3;
        else if (status < 0xE0 || status == 0xF1 || status == 0xF3)
            length = 2;
        else
            length = 1;
        if (bytes.size() - position < length)
            return "Error: bad midi message: length does not match status byte.";
        // With no listener the bytes are still checked, but nothing is sent.
        if (auto* sink = controller->GetShellLink().GetStandaloneHostNotifier().GetListener())
        {
            // The listener gets this layout as raw memory, so the fields must keep their order and
            // types. The record ends with this block, and its pointer leads into the caller's
            // vector.
            struct
            {
                uint64_t length;
                const uint8_t* data;
            } record{length, bytes.data() + position};
            sink->OnNotification(3, &record, sizeof(record));
        }
        position += length;
    }
    return {};
}

uint8_t RemoteController::ParseMidiNumber(const std::string& text, uint8_t maximum)
{
    // Caps the limit at 127, the largest MIDI data byte, even if the caller passes more.
    const unsigned bound = maximum < 127 ? maximum : 127;
    const std::string range = "must be between 0 and " + std::to_string(bound) + ".";
    int value = -1;
    try
    {
        value = std::stoi(text);
    }
    catch (const std::logic_error&)
    {
        // The conversion's own text names a function, not the argument.
        throw std::invalid_argument(range);
    }
    // As unsigned, a negative number becomes huge, -1 for instance 4294967295 with 32 bits, so
    // this one test covers both ends of the range.
    if (static_cast<unsigned>(value) > bound)
        throw std::out_of_range(range);
    return static_cast<uint8_t>(value);
}

std::string RemoteController::GetParamDisplayName(uint32_t id)
{
    return ParameterDescriptors::MakeSlotParamName(GetSlotOfParamId(id),
                                                   controller->GetParamDescriptorById(id).mName);
}

void RemoteController::GetMappedParamNames(std::vector<std::string>& names)
{
    names.clear();
    // The set drops duplicates and sorts by id, so the names come out in id order and not
    // alphabetically.
    std::set<uint32_t> ids;
    controller->GetParamMappingMgr().CollectMappedSourceIds(ids);
    for (const uint32_t id : ids)
        names.push_back(GetParamDisplayName(id));
}

void RemoteController::PrintMappingTree(std::string& out, uint32_t id, int depth, const std::string& prefix)
{
    std::vector<uint32_t> path;
    // The limit on depth bounds the recursion whatever the caller asks for, and each tree starts
    // with an empty path.
    PrintMappingTreeBounded(out, id, std::min(depth, kMaxMappingDepth), prefix, path);
}

void RemoteController::PrintMappingTreeBounded(std::string& out, uint32_t id, int depth,
                                               const std::string& prefix, std::vector<uint32_t>& path)
{
    // Writes the node without indentation, as the caller has already put the branch mark in front.
    // The n marks a normalized value, as in the set command: 0.5 is shown as 0.500000n.
    out += GetParamDisplayName(id) + " (" +
           std::to_string(controller->GetParameters().GetParamFloatValue(id)) + "n)";
    // At depth 0 the targets are not looked up, so the line says nothing about whether there are
    // any.
    if (depth <= 0)
    {
        out += "\n";
        return;
    }
    std::vector<uint32_t> mapped;
    int32_t target = 0;
    // Asks for targets by rising index until the manager reports no more, and gathers them all
    // first because the drawing must know which one is last.
    for (uint64_t n = 0; controller->GetParamMappingMgr().GetMappedParamIdAt(id, target, n); ++n)
        mapped.push_back(static_cast<uint32_t>(target));
    if (mapped.empty())
        out += " -> empty";
    out += "\n";
    // The path holds the ancestors of the current node and no others. A parameter reached through
    // two separate branches is therefore expanded in both, and only a loop is cut.
    path.push_back(id);
    for (size_t k = 0; k < mapped.size(); ++k)
    {
        const bool lastOne = k + 1 == mapped.size();
        out += prefix + "  |-> ";
        // A mapping that leads back to a parameter on the path is cut there.
        if (std::find(path.begin(), path.end(), mapped[k]) != path.end())
            PrintMappingTreeBounded(out, mapped[k], 0, prefix, path);
        else
            PrintMappingTreeBounded(out, mapped[k], depth - 1, prefix + (lastOne ? "      " : "  |   "),
                                    path);
    }
    // Undoes the push above, so that siblings printed next do not take this node for an ancestor.
    path.pop_back();
}

} // namespace Brenvik::WrapperLib
