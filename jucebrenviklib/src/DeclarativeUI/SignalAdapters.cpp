// The adapters between signal and slot signatures. All 169 pairs are
// instantiated here, in one translation unit, for the adapted connections.

#include <array>
#include <stdexcept>
#include <type_traits>

#include "jucebrenviklib/src/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/DeclarativeUI/SignalConnectorLog.h"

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
        // Depends on T, so it fails the build only when a signature uses a type outside the four
        // kinds.
        static_assert(std::is_same_v<T, std::string>);
        return ArgumentKind::String;
    }
}

// Left undefined, so a signature that doesn't return void fails to compile.
template <typename Sig> struct SignatureTraits;

// Works on decayed types: void(int, const std::string&) has arity 2, kinds Int and String, and
// Values of an int and a std::string that owns its text.
template <typename... Args> struct SignatureTraits<void(Args...)>
{
    static constexpr int32_t kArity = static_cast<int32_t>(sizeof...(Args));
    static constexpr std::array<ArgumentKind, sizeof...(Args)> kKinds{KindOf<std::decay_t<Args>>()...};
    using Values = std::tuple<std::decay_t<Args>...>;
    using References = std::array<int32_t, sizeof...(Args)>;
};

// Points value at arg when it has type T.
template <typename T, typename U> void PickIfSameType(const T*& value, const U& arg)
{
    // Has to be if constexpr: the caller instantiates this for each signal argument, and &arg
    // would not convert to const T* for the other types.
    if constexpr (std::is_same_v<T, U>)
        value = &arg;
}

// Connected in place of the slot: calls it with, for each of its arguments,
// the signal's argument that its reference names, else its constant. Built
// once at connect time; a call looks nothing up and copies no string.
template <typename SignalSig, typename SlotSig> class SignalAdapter;

template <typename... SignalArgs, typename... SlotArgs>
class SignalAdapter<void(SignalArgs...), void(SlotArgs...)>
{
public:
    using Traits = SignatureTraits<void(SlotArgs...)>;

    SignalAdapter(std::function<void(SlotArgs...)> slot, typename Traits::Values constants,
                  typename Traits::References references)
        : mSlot(std::move(slot)), mConstants(std::move(constants)), mReferences(references)
    {
    }

    void operator()([[maybe_unused]] SignalArgs... args) const
    {
        // The arguments are passed on as references to this call's own parameters, which live
        // until the slot has returned.
        Call(std::index_sequence_for<SlotArgs...>{}, args...);
    }

private:
    template <size_t... I>
    void Call(std::index_sequence<I...>, [[maybe_unused]] const std::decay_t<SignalArgs>&... args) const
    {
        // Two packs expand here: the inner one hands all signal arguments to Argument, the outer
        // one repeats that for each slot argument.
        mSlot(Argument<I>(args...)...);
    }

    template <size_t I>
    const std::tuple_element_t<I, typename Traits::Values>&
    Argument(const std::decay_t<SignalArgs>&... args) const
    {
        using T = std::tuple_element_t<I, typename Traits::Values>;
        // Positions count from 1, which leaves 0 free to mean "use the constant".
        const int32_t reference = mReferences[I];
        if (reference != 0)
        {
            const T* value = nullptr;
            // The fold below runs left to right and counts as it goes. For a signal (5, "abc") and
            // reference 2, position 1 is passed over and position 2 makes value point at "abc".
            int32_t position = 0;
            ((++position == reference ? PickIfSameType(value, args) : void()), ...);
            // ParseAdapterArgument has already refused references of a wrong type or beyond the
            // signal's arity, so a reference that got this far finds its argument.
            if (value != nullptr)
                return *value;
        }
        return std::get<I>(mConstants);
    }

    std::function<void(SlotArgs...)> mSlot;
    typename Traits::Values mConstants;
    typename Traits::References mReferences;
};

// The last branch can stand for double because text arguments take the other ParseConstant
// overload and don't get here.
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
    // These throw std::invalid_argument without a leading number and std::out_of_range on
    // overflow. Both derive from std::logic_error, which is what ParseConstant catches.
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
        // The standard conversions take a std::string, so the token is copied. If one throws,
        // constant keeps its value.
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
    // The length test rejects a lone quote, which would otherwise be its own partner. '' gives an
    // empty text. As a non-template, this overload wins over the template for std::string, but it
    // must stay declared above ParseAdapterArgument to be found there.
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
template <typename SignalSig, typename T>
bool ParseAdapterArgument(std::string_view token, int32_t index, const SignalInfo& signalInfo,
                          const SignalInfo& slotInfo, T& constant, int32_t& reference)
{
    using Signal = SignatureTraits<SignalSig>;
    reference = 0;
    // Other forms such as "$0", "$4" or "$12" are treated as constants and fail there, since they
    // are neither numbers nor quoted. A quoted '$1' is plain text.
    if (token.size() == 2 && token[0] == '$' && token[1] >= '1' && token[1] <= '3')
    {
        const int32_t position = token[1] - '0';
        // For a signal with one argument, "$2" ends here, before position is used as an index.
        if (position > Signal::kArity)
        {
            SIGNAL_CONNECTOR_LOG("Can't connect argument ", token, " of signal ", signalInfo.name,
                                 " to argument ", index, " of slot ", slotInfo.name, ": signal has ",
                                 Signal::kArity, " arguments.");
            return false;
        }
        // A signal without arguments has an empty kKinds, and the check above has then refused any
        // reference, so there is nothing to index.
        if constexpr (Signal::kArity > 0)
        {
            // Number types are not converted into one another: "$1" naming an int can't feed a
            // float argument.
            if (Signal::kKinds[static_cast<size_t>(position - 1)] != KindOf<T>())
            {
                SIGNAL_CONNECTOR_LOG("Can't connect argument ", token, " of signal ", signalInfo.name,
                                     " to argument ", index, " of slot ", slotInfo.name,
                                     ": not the same type");
                return false;
            }
        }
        reference = position;
        return true;
    }
    return ParseConstant(token, index, slotInfo.name, constant);
}

// Reads one token per slot argument, left to right, up to the first one
// that fails; that one alone is reported.
template <typename SignalSig, typename SlotSig, size_t... I>
bool ParseAdapterArgs(const std::vector<std::string_view>& tokens, const SignalInfo& signalInfo,
                      const SignalInfo& slotInfo, typename SignatureTraits<SlotSig>::Values& constants,
                      typename SignatureTraits<SlotSig>::References& references, std::index_sequence<I...>)
{
    constexpr int32_t kArity = SignatureTraits<SlotSig>::kArity;
    // Must come before the fold below, which reads tokens[I] without a bounds check. A slot
    // without arguments needs zero tokens, and its empty fold yields true.
    if (tokens.size() != static_cast<size_t>(kArity))
    {
        SIGNAL_CONNECTOR_LOG_AT("ParseAdapterArgs", "Bad number of arguments for slot ", slotInfo.name,
                                ". Expected ", kArity, ", got ", tokens.size(), ".");
        return false;
    }
    return (ParseAdapterArgument<SignalSig>(tokens[I], static_cast<int32_t>(I) + 1, signalInfo, slotInfo,
                                            std::get<I>(constants), references[I]) &&
            ...);
}

using AdaptedConnect = bool (*)(Signals&, Slots&, const SignalInfo&, const SignalInfo&, std::string_view);
using AdaptedRow = std::array<AdaptedConnect, kConnectableSignatureCount>;

template <size_t SignalTag, size_t... SlotTag>
constexpr AdaptedRow MakeAdaptedRow(std::index_sequence<SlotTag...>)
{
    // Taking the addresses instantiates ConnectWithAdapter for this signal signature with each
    // slot signature, in tag order.
    return {&SignalConnector::ConnectWithAdapter<SignatureOf<SignalTag>, SignatureOf<SlotTag>>...};
}

template <size_t... SignalTag>
constexpr std::array<AdaptedRow, sizeof...(SignalTag)> MakeAdaptedTable(std::index_sequence<SignalTag...>)
{
    // The outer index is the signal's tag and the inner one the slot's; CallWithSignature relies
    // on that order.
    return {MakeAdaptedRow<SignalTag>(std::make_index_sequence<kConnectableSignatureCount>{})...};
}

} // namespace

// Turns the argument text into an adapter and connects that in the slot's place. Each step that
// fails returns false before Connect is reached, so a bad argument leaves no connection behind.
template <typename SignalSig, typename SlotSig>
bool SignalConnector::ConnectWithAdapter(Signals& source, Slots& target, const SignalInfo& signalInfo,
                                         const SignalInfo& slotInfo, std::string_view arguments)
{
    using Slot = SignatureTraits<SlotSig>;
    std::vector<std::string_view> tokens;
    if (!TokenizeAdapterArgs(arguments, tokens, slotInfo.name))
        return false;

    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The stored
    // type must be exactly std::function<SlotSig>.
    const auto* function = boost::any_cast<std::function<SlotSig>>(&slotInfo.object);
    // An empty function is refused now; calling it on a signal would throw std::bad_function_call.
    if (function == nullptr || !*function)
    {
        detail::LogNoSlotFunction();
        return false;
    }

    // Value-initialized, because parsing fills a constant or a reference for an argument, not
    // both; the constant behind a reference stays 0 or empty.
    typename Slot::Values constants{};
    typename Slot::References references{};
    if (!ParseAdapterArgs<SignalSig, SlotSig>(tokens, signalInfo, slotInfo, constants, references,
                                              std::make_index_sequence<static_cast<size_t>(Slot::kArity)>{}))
        return false;

    // The adapter holds copies of the slot function and the constants, so it needs neither
    // slotInfo nor the argument text later. Wrapped in the signal's own signature, it reaches
    // Connect like a directly matching slot.
    return Connect<SignalSig>(source, target, signalInfo, slotInfo,
                              std::function<SignalSig>(SignalAdapter<SignalSig, SlotSig>(
                                  *function, std::move(constants), references)));
}

bool SignalConnector::CallWithSignature(const SignalInfo& signalInfo, const SignalInfo& slotInfo,
                                        std::string_view arguments)
{
    // Built at compile time, so choosing an adapter at run time costs two array lookups.
    static constexpr auto kAdaptedConnect =
        MakeAdaptedTable(std::make_index_sequence<kConnectableSignatureCount>{});
    // The type values serve as indices without a range check: both must be below
    // kConnectableSignatureCount and agree with the tags of SignatureOf.
    return kAdaptedConnect[static_cast<size_t>(signalInfo.type)][static_cast<size_t>(slotInfo.type)](
        mSource, mTarget, signalInfo, slotInfo, arguments);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
