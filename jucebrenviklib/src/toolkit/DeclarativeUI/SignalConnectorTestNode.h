#pragma once

#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::testing
{

template <typename Signatures> struct SignalsOf;

template <typename... Sig> struct SignalsOf<std::tuple<Sig...>>
{
    using Type = std::tuple<boost::signals2::signal<Sig>...>;
};

inline std::string Format(const std::string& text)
{
    return "'" + text + "'";
}

template <typename T> std::string Format(const T& value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// A node with one signal and one slot of every connectable signature, both
// named after the tag ("e_void_int"). Each slot call is written to calls as
// "name(arg, arg)", strings quoted.
class TestNode : public Signals, public Slots
{
public:
    explicit TestNode(std::vector<std::string>& calls) : mCalls(calls)
    {
        RegisterAll(std::make_index_sequence<kConnectableSignatureCount>{});
    }

    template <size_t Tag> boost::signals2::signal<SignatureOf<Tag>>& Signal()
    {
        return std::get<Tag>(mSignalObjects);
    }

    // Emits the tag's signal with default-valued arguments.
    template <size_t Tag> void EmitDefault()
    {
        EmitDefaultImpl(Signal<Tag>(), static_cast<SignatureOf<Tag>*>(nullptr));
    }

    int32_t callsIntoThis = 0;

private:
    template <typename... Args> struct Recorder
    {
        TestNode* node;
        std::string name;
        void operator()(Args... args) const
        {
            // Touches the node, so that a call into a destroyed one is caught.
            ++node->callsIntoThis;
            std::string text = name + "(";
            [[maybe_unused]] const char* separator = "";
            ((text += separator + Format(args), separator = ", "), ...);
            node->mCalls.push_back(text + ")");
        }
    };

    template <typename Signal, typename... Args>
    static void EmitDefaultImpl(Signal& signal, void (*)(Args...))
    {
        signal(std::decay_t<Args>{}...);
    }

    template <size_t Tag, typename... Args> void RegisterOne(void (*)(Args...))
    {
        const std::string name(SignalTypeNames[Tag]);
        RegisterSignal<SignatureOf<Tag>>(name, static_cast<SignalType>(Tag), &Signal<Tag>());
        RegisterSlot<SignatureOf<Tag>>(name, static_cast<SignalType>(Tag),
                                       std::function<SignatureOf<Tag>>(Recorder<Args...>{this, name}));
    }

    template <size_t... Tag> void RegisterAll(std::index_sequence<Tag...>)
    {
        (RegisterOne<Tag>(static_cast<SignatureOf<Tag>*>(nullptr)), ...);
    }

    std::vector<std::string>& mCalls;
    typename SignalsOf<ConnectableSignatures>::Type mSignalObjects;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::testing
