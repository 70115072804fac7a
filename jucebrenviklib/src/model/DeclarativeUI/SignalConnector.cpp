#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"

#include <array>

#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorLog.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace detail
{

namespace
{

struct EmissionDepth
{
    int32_t depth = 0;
    // Set when the limit was reached: every call nested in that emission is
    // dropped, so a loop that fans out cannot multiply its work either.
    bool tripped = false;
};

thread_local EmissionDepth tEmission;

} // namespace

EmissionDepthGuard::EmissionDepthGuard(const std::string& signalName, const std::string& slotName)
{
    if (tEmission.tripped)
        return;
    if (tEmission.depth >= kMaxEmissionDepth)
    {
        tEmission.tripped = true;
        SIGNAL_CONNECTOR_LOG("[SignalConnector] signals nested deeper than ", kMaxEmissionDepth,
                             " calls; dropped the call of slot ", slotName, " by signal ", signalName,
                             " and the calls nested with it");
        return;
    }
    ++tEmission.depth;
    mEntered = true;
}

EmissionDepthGuard::~EmissionDepthGuard()
{
    if (mEntered)
        --tEmission.depth;
    if (tEmission.depth == 0)
        tEmission.tripped = false;
}

void LogSlotFailure(const std::string& signalName, const std::string& slotName, const char* what)
{
    BRENVIK_LOG("internal", kLogError, "[SignalConnector] slot ", slotName, " called by signal ", signalName,
                " failed: ", what);
}

void LogNoSignal()
{
    BRENVIK_LOG("internal", kLogError,
                "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
}

void LogNoSlotFunction()
{
    BRENVIK_LOG("internal", kLogError,
                "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
}

void LogConnectionExists(const std::string& signalName)
{
    BRENVIK_LOG("internal", kLogError, "[SignalConnector::Connect] connection already exists ", signalName);
}

} // namespace detail

namespace
{

using DirectConnect = bool (*)(Signals&, Slots&, const SignalInfo&, const SignalInfo&);

bool IsConnectable(SignalType tag)
{
    return tag >= 0 && static_cast<size_t>(tag) < kConnectableSignatureCount;
}

std::string_view TypeName(SignalType tag)
{
    return tag >= 0 && static_cast<size_t>(tag) < SignalTypeNames.size() ? SignalTypeNames[tag]
                                                                         : std::string_view("unknown");
}

template <typename Sig>
bool ConnectSlotFunction(Signals& source, Slots& target, const SignalInfo& signalInfo,
                         const SignalInfo& slotInfo)
{
    // A slot registered under a tag that does not name its function is
    // refused like an empty one rather than thrown at the caller.
    const auto* function = boost::any_cast<std::function<Sig>>(&slotInfo.object);
    if (function == nullptr || !*function)
    {
        detail::LogNoSlotFunction();
        return false;
    }
    return SignalConnector::Connect<Sig>(source, target, signalInfo, slotInfo, *function);
}

template <size_t... Tag>
constexpr std::array<DirectConnect, sizeof...(Tag)> MakeDirectTable(std::index_sequence<Tag...>)
{
    return {&ConnectSlotFunction<SignatureOf<Tag>>...};
}

constexpr auto kDirectConnect = MakeDirectTable(std::make_index_sequence<kConnectableSignatureCount>{});

} // namespace

bool SignalConnector::Connect(const std::string& signalName, const std::string& slotDescription)
{
    if (!slotDescription.empty() && slotDescription.back() == ')')
        return ConnectWithAdapter(signalName, slotDescription);

    // CheckConnection
    SignalInfo signalInfo;
    if (!mSource.GetSignal(signalName, signalInfo))
    {
        SIGNAL_CONNECTOR_LOG_AT("CheckConnection", "The signal ", signalName,
                                " does not exist in this component");
        return false;
    }
    SignalInfo slotInfo;
    if (!mTarget.GetSlot(slotDescription, slotInfo))
    {
        SIGNAL_CONNECTOR_LOG_AT("CheckConnection", "The slot ", slotDescription,
                                " does not exist in this component");
        return false;
    }
    if (signalInfo.type != slotInfo.type)
    {
        SIGNAL_CONNECTOR_LOG_AT("CheckConnection", "The signal type ", TypeName(signalInfo.type),
                                " is not compatible with the slot type ", TypeName(slotInfo.type));
        return false;
    }
    return CallWithSignature(signalInfo, slotInfo);
}

bool SignalConnector::CallWithSignature(const SignalInfo& signalInfo, const SignalInfo& slotInfo)
{
    if (!IsConnectable(signalInfo.type))
    {
        SIGNAL_CONNECTOR_LOG_AT("CallWithSignature", "This signal type does not exist");
        return false;
    }
    return kDirectConnect[static_cast<size_t>(signalInfo.type)](mSource, mTarget, signalInfo, slotInfo);
}

bool SignalConnector::ConnectWithAdapter(const std::string& signalName, const std::string& slotDescription)
{
    const size_t open = slotDescription.find('(');
    if (open == std::string::npos)
    {
        SIGNAL_CONNECTOR_LOG(" Bad slot name '", slotDescription, "' : Missing parenthesis.");
        return false;
    }
    const std::string slotName = slotDescription.substr(0, open);
    const std::string_view arguments =
        std::string_view(slotDescription).substr(open + 1, slotDescription.size() - open - 2);

    SignalInfo signalInfo;
    if (!mSource.GetSignal(signalName, signalInfo))
    {
        SIGNAL_CONNECTOR_LOG_AT("ConnectWithAdapter", "The signal ", signalName,
                                " does not exist in this component");
        return false;
    }
    SignalInfo slotInfo;
    if (!mTarget.GetSlot(slotName, slotInfo))
    {
        SIGNAL_CONNECTOR_LOG_AT("ConnectWithAdapter", "The slot ", slotName,
                                " does not exist in this component");
        return false;
    }
    if (!IsConnectable(signalInfo.type) || !IsConnectable(slotInfo.type))
    {
        SIGNAL_CONNECTOR_LOG_AT("CallWithSignature", "This signal type does not exist");
        return false;
    }
    return CallWithSignature(signalInfo, slotInfo, arguments);
}

bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotDescription)
{
    std::string slotName = slotDescription;
    if (!slotDescription.empty() && slotDescription.back() == ')')
        slotName = slotDescription.substr(0, slotDescription.find('('));

    SignalInfo signalInfo;
    if (!mSource.GetSignal(signalName, signalInfo))
    {
        SIGNAL_CONNECTOR_LOG_AT("operator()", "The signal ", signalName, " does not exist in this component");
        return false;
    }
    SignalInfo slotInfo;
    if (!mTarget.GetSlot(slotName, slotInfo))
    {
        SIGNAL_CONNECTOR_LOG_AT("operator()", "The slot ", slotName, " does not exist in this component");
        return false;
    }
    const auto record = mSource.mConnections.find(ConnectionKey{&mSource, signalName, &mTarget, slotName});
    if (record == mSource.mConnections.end())
    {
        BRENVIK_LOG("internal", kLogError, "[SignalConnector::Disconnect] connection does not exist ",
                    signalName);
        return false;
    }
    record->second.disconnect();
    mSource.mConnections.erase(record);
    return true;
}

bool TokenizeAdapterArgs(std::string_view arguments, std::vector<std::string_view>& tokens,
                         std::string_view slotName)
{
    const size_t last = arguments.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return true;
    const std::string_view text = arguments.substr(0, last + 1);

#define TOKENIZER_FAIL(...)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        SIGNAL_CONNECTOR_LOG_AT("TokenizeAdapterArgs", "Bad argument list: ", slotName, "(", text, ")",      \
                                __VA_ARGS__);                                                                \
        return false;                                                                                        \
    } while (0)

    if (text.back() == ',')
        TOKENIZER_FAIL(": missing argument after last comma");

    // The text ends with neither a blank nor a comma, so past every comma
    // there is an argument, and past every token that is not the last one
    // there is a character that is not a blank.
    size_t position = text.find_first_not_of(' ');
    while (true)
    {
        const char first = text[position];
        size_t end = 0;
        if (first == ',')
            TOKENIZER_FAIL(": missing argument before comma.");
        if (first == '\'' || first == '`')
        {
            const size_t closing = text.find(first, position + 1);
            if (closing == std::string_view::npos)
                TOKENIZER_FAIL(": mismatched ", first, " quote.");
            end = closing + 1;
        }
        else
        {
            end = text.find_first_of(" ,", position);
            if (end == std::string_view::npos)
                end = text.size();
        }
        const std::string_view token = text.substr(position, end - position);
        tokens.push_back(token);
        if (end == text.size())
            return true;
        position = text.find_first_not_of(' ', end);
        if (text[position] != ',')
            TOKENIZER_FAIL(": missing comma after ", token);
        position = text.find_first_not_of(' ', position + 1);
    }
#undef TOKENIZER_FAIL
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
