// The adapters between signal and slot signatures: any of the 13 connectable
// signal signatures feeds any of the 13 slot signatures.

#include <array>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorLog.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The four argument types; a signal argument feeds only a slot argument of
// exactly its own type.
enum class ArgumentKind
{
    Int,
    Float,
    Double,
    String,
};

template <typename T> constexpr ArgumentKind KindOf()
{
    if constexpr (std::is_same_v<T, int>)
        return ArgumentKind::Int;
    else if constexpr (std::is_same_v<T, float>)
        return ArgumentKind::Float;
    else if constexpr (std::is_same_v<T, double>)
        return ArgumentKind::Double;
    else
    {
        static_assert(std::is_same_v<T, std::string>);
        return ArgumentKind::String;
    }
}

template <typename Sig> struct SignatureTraits;

template <typename... Args> struct SignatureTraits<void(Args...)>
{
    static constexpr int32_t kArity = static_cast<int32_t>(sizeof...(Args));
    static constexpr std::array<ArgumentKind, sizeof...(Args)> kKinds{KindOf<std::decay_t<Args>>()...};
    using Values = std::tuple<std::decay_t<Args>...>;
    using References = std::array<int32_t, sizeof...(Args)>;
};

// A slot with the plan of its arguments, called with the signal's arguments
// as untyped pointers. Adapters are built in two halves, one per slot
// signature and one per signal signature, so that the 13 signatures make 26
// instances instead of one per pair.
class AdaptedSlot
{
public:
    virtual ~AdaptedSlot() = default;
    // signalArgs[i] points at the signal's argument i + 1, of the kind that
    // the plan was checked against when it was parsed.
    virtual void Call(const void* const* signalArgs) const = 0;
};

// Calls the slot with, for each of its arguments, the signal's argument
// that its reference names, else its constant. Built once at connect time;
// a call looks nothing up and copies no string.
template <typename SlotSig> class TypedAdaptedSlot;

template <typename... SlotArgs> class TypedAdaptedSlot<void(SlotArgs...)> final : public AdaptedSlot
{
public:
    using Traits = SignatureTraits<void(SlotArgs...)>;

    TypedAdaptedSlot(std::function<void(SlotArgs...)> slot, typename Traits::Values constants,
                     typename Traits::References references)
        : mSlot(std::move(slot)), mConstants(std::move(constants)), mReferences(references)
    {
    }

    void Call([[maybe_unused]] const void* const* signalArgs) const override
    {
        CallWith(std::index_sequence_for<SlotArgs...>{}, signalArgs);
    }

private:
    template <size_t... I>
    void CallWith(std::index_sequence<I...>, [[maybe_unused]] const void* const* signalArgs) const
    {
        mSlot(Argument<I>(signalArgs)...);
    }

    template <size_t I>
    const std::tuple_element_t<I, typename Traits::Values>& Argument(const void* const* signalArgs) const
    {
        using T = std::tuple_element_t<I, typename Traits::Values>;
        const int32_t reference = mReferences[I];
        if (reference != 0)
            return *static_cast<const T*>(signalArgs[reference - 1]);
        return std::get<I>(mConstants);
    }

    std::function<void(SlotArgs...)> mSlot;
    typename Traits::Values mConstants;
    typename Traits::References mReferences;
};

// The signal's side: passes the addresses of its arguments on.
template <typename SignalSig> struct AdaptedSlotCaller;

template <typename... SignalArgs> struct AdaptedSlotCaller<void(SignalArgs...)>
{
    std::shared_ptr<const AdaptedSlot> slot;

    void operator()(SignalArgs... args) const
    {
        const void* const signalArgs[] = {static_cast<const void*>(&args)..., nullptr};
        slot->Call(signalArgs);
    }
};

// The argument kinds of each connectable signature, by tag.
struct SignatureKinds
{
    int32_t arity = 0;
    std::array<ArgumentKind, 3> kinds{};
};

template <typename Sig> constexpr SignatureKinds KindsOf()
{
    using Traits = SignatureTraits<Sig>;
    SignatureKinds result;
    result.arity = Traits::kArity;
    for (size_t i = 0; i < Traits::kKinds.size(); ++i)
        result.kinds[i] = Traits::kKinds[i];
    return result;
}

template <size_t... Tag>
constexpr std::array<SignatureKinds, sizeof...(Tag)> MakeSignatureKinds(std::index_sequence<Tag...>)
{
    return {KindsOf<SignatureOf<Tag>>()...};
}

constexpr auto kSignatureKinds = MakeSignatureKinds(std::make_index_sequence<kConnectableSignatureCount>{});

template <typename T> constexpr const char* TypeWord()
{
    if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else
        return "double";
}

template <typename T> T ConvertNumber(const std::string& text)
{
    if constexpr (std::is_same_v<T, int>)
        return std::stoi(text);
    else if constexpr (std::is_same_v<T, float>)
        return std::stof(text);
    else
        return std::stod(text);
}

// A constant of a number argument: the standard conversion of the longest
// leading number, the rest of the token ignored ("12px" is 12).
template <typename T>
bool ParseConstant(std::string_view token, int32_t index, const std::string& slotName, T& constant)
{
    try
    {
        constant = ConvertNumber<T>(std::string(token));
        return true;
    }
    catch (const std::logic_error& e)
    {
        SIGNAL_CONNECTOR_LOG("Bad value '", token, "' for argument ", index, " of slot ", slotName,
                             ". Expected a ", TypeWord<T>(), ".", '\n', "(exception: ", e.what(), ")");
        return false;
    }
}

// A text constant is quoted with ' or `, with nothing to escape.
bool ParseConstant(std::string_view token, int32_t index, const std::string& slotName, std::string& constant)
{
    if (token.size() >= 2 && (token.front() == '\'' || token.front() == '`') && token.back() == token.front())
    {
        constant.assign(token.substr(1, token.size() - 2));
        return true;
    }
    SIGNAL_CONNECTOR_LOG("Bad value ", token, " for argument ", index, " of slot ", slotName,
                         ": Strings need to be between single quotes ' or back quotes `.");
    return false;
}

// Slot argument index (from 1), of type T: a reference "$1" to "$3" to a
// signal argument of type T, else a constant of type T.
template <typename T>
bool ParseAdapterArgument(std::string_view token, int32_t index, const SignalInfo& signalInfo,
                          const SignatureKinds& signal, const SignalInfo& slotInfo, T& constant,
                          int32_t& reference)
{
    reference = 0;
    if (token.size() == 2 && token[0] == '$' && token[1] >= '1' && token[1] <= '3')
    {
        const int32_t position = token[1] - '0';
        if (position > signal.arity)
        {
            SIGNAL_CONNECTOR_LOG("Can't connect argument ", token, " of signal ", signalInfo.name,
                                 " to argument ", index, " of slot ", slotInfo.name, ": signal has ",
                                 signal.arity, " arguments.");
            return false;
        }
        if (signal.kinds[static_cast<size_t>(position - 1)] != KindOf<T>())
        {
            SIGNAL_CONNECTOR_LOG("Can't connect argument ", token, " of signal ", signalInfo.name,
                                 " to argument ", index, " of slot ", slotInfo.name, ": not the same type");
            return false;
        }
        reference = position;
        return true;
    }
    return ParseConstant(token, index, slotInfo.name, constant);
}

// Reads one token per slot argument, left to right, up to the first one
// that fails; that one alone is reported.
template <typename SlotSig, size_t... I>
bool ParseAdapterArgs(const std::vector<std::string_view>& tokens, const SignalInfo& signalInfo,
                      const SignatureKinds& signal, const SignalInfo& slotInfo,
                      typename SignatureTraits<SlotSig>::Values& constants,
                      typename SignatureTraits<SlotSig>::References& references, std::index_sequence<I...>)
{
    constexpr int32_t kArity = SignatureTraits<SlotSig>::kArity;
    if (tokens.size() != static_cast<size_t>(kArity))
    {
        SIGNAL_CONNECTOR_LOG_AT("ParseAdapterArgs", "Bad number of arguments for slot ", slotInfo.name,
                                ". Expected ", kArity, ", got ", tokens.size(), ".");
        return false;
    }
    return (ParseAdapterArgument(tokens[I], static_cast<int32_t>(I) + 1, signalInfo, signal, slotInfo,
                                 std::get<I>(constants), references[I]) &&
            ...);
}

// The slot's half of an adapter: its function and argument plan, checked
// against the signal's kinds; null after logging when they do not fit.
template <typename SlotSig>
std::shared_ptr<const AdaptedSlot> MakeAdaptedSlot(const SignalInfo& signalInfo, const SignalInfo& slotInfo,
                                                   std::string_view arguments)
{
    using Slot = SignatureTraits<SlotSig>;
    std::vector<std::string_view> tokens;
    if (!TokenizeAdapterArgs(arguments, tokens, slotInfo.name))
        return nullptr;

    const auto* function = boost::any_cast<std::function<SlotSig>>(&slotInfo.object);
    if (function == nullptr || !*function)
    {
        detail::LogNoSlotFunction();
        return nullptr;
    }

    typename Slot::Values constants{};
    typename Slot::References references{};
    if (!ParseAdapterArgs<SlotSig>(tokens, signalInfo, kSignatureKinds[static_cast<size_t>(signalInfo.type)],
                                   slotInfo, constants, references,
                                   std::make_index_sequence<static_cast<size_t>(Slot::kArity)>{}))
        return nullptr;
    return std::make_shared<const TypedAdaptedSlot<SlotSig>>(*function, std::move(constants), references);
}

// The signal's half: connects a caller of the adapted slot.
template <typename SignalSig>
bool ConnectAdaptedSlot(Signals& source, Slots& target, const SignalInfo& signalInfo,
                        const SignalInfo& slotInfo, std::shared_ptr<const AdaptedSlot> slot)
{
    return SignalConnector::Connect<SignalSig>(
        source, target, signalInfo, slotInfo,
        std::function<SignalSig>(AdaptedSlotCaller<SignalSig>{std::move(slot)}));
}

using MakeAdaptedSlotFunction = std::shared_ptr<const AdaptedSlot> (*)(const SignalInfo&, const SignalInfo&,
                                                                       std::string_view);
using ConnectAdaptedSlotFunction = bool (*)(Signals&, Slots&, const SignalInfo&, const SignalInfo&,
                                            std::shared_ptr<const AdaptedSlot>);

template <size_t... Tag>
constexpr std::array<MakeAdaptedSlotFunction, sizeof...(Tag)> MakeSlotTable(std::index_sequence<Tag...>)
{
    return {&MakeAdaptedSlot<SignatureOf<Tag>>...};
}

template <size_t... Tag>
constexpr std::array<ConnectAdaptedSlotFunction, sizeof...(Tag)> MakeSignalTable(std::index_sequence<Tag...>)
{
    return {&ConnectAdaptedSlot<SignatureOf<Tag>>...};
}

} // namespace

bool SignalConnector::CallWithSignature(const SignalInfo& signalInfo, const SignalInfo& slotInfo,
                                        std::string_view arguments)
{
    static constexpr auto kMakeAdaptedSlot =
        MakeSlotTable(std::make_index_sequence<kConnectableSignatureCount>{});
    static constexpr auto kConnectAdaptedSlot =
        MakeSignalTable(std::make_index_sequence<kConnectableSignatureCount>{});
    std::shared_ptr<const AdaptedSlot> slot =
        kMakeAdaptedSlot[static_cast<size_t>(slotInfo.type)](signalInfo, slotInfo, arguments);
    if (slot == nullptr)
        return false;
    return kConnectAdaptedSlot[static_cast<size_t>(signalInfo.type)](mSource, mTarget, signalInfo, slotInfo,
                                                                     std::move(slot));
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
