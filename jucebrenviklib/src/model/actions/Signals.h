#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

// The closed set of signatures a signal or slot may have. The connector
// compares these tags, never the types behind them.
enum SignalType : int32_t
{
    e_void_void = 0,
    e_void_int,
    e_void_int_int,
    e_void_int_int_int,
    e_void_int_float,
    e_void_string,
    e_void_string_string,
    e_void_string_int,
    e_void_string_int_int,
    e_void_double,
    e_void_double_double,
    e_void_double_int,
    e_void_string_double,
    // Declared only: nothing connects it.
    e_void_bytes,
};

inline constexpr size_t kSignalTypeCount = 14;

// The tag names in tag order, for messages.
extern const std::array<std::string_view, kSignalTypeCount> SignalTypeNames;

// One entry of a signal or slot table, and the record lookups copy out.
// In a Signals table object holds a pointer to the boost signal of the tag's
// signature (not owned); in a Slots table, the std::function by value.
struct SignalInfo
{
    std::string name;
    SignalType type = e_void_void;
    boost::any object;
};

namespace detail
{

// Hashes std::string and std::string_view alike, so lookups by view do not
// allocate.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

using NameTable = std::unordered_map<std::string, SignalInfo, NameHash, std::equal_to<>>;

} // namespace detail

class Signals;
class Slots;

// One connection made from a signal of source to a slot of target.
struct ConnectionKey
{
    Signals* source = nullptr;
    std::string signalName;
    Slots* target = nullptr;
    // Without any argument list.
    std::string slotName;

    bool operator<(const ConnectionKey& other) const
    {
        return std::tie(source, signalName, target, slotName) <
               std::tie(other.source, other.signalName, other.target, other.slotName);
    }
};

// The named signals of an object and the records of the connections made
// from them. The object that registers a signal owns it and keeps it at
// least as long as this table. Message thread only.
class Signals
{
public:
    Signals() = default;
    virtual ~Signals();
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // A name already taken keeps its first signal; the call logs a warning.
    template <typename Sig>
    void RegisterSignal(std::string_view name, SignalType type, boost::signals2::signal<Sig>* signal)
    {
        if (mSignals.find(name) != mSignals.end())
        {
            BRENVIK_LOG("internal", kLogWarning,
                        "[RegisterSignal] signal is registered for the second time : ", name);
            return;
        }
        std::string key(name);
        mSignals.emplace(key, SignalInfo{key, type, boost::any(signal)});
    }

    // Makes member the signal registered under name. A signal asked for
    // again keeps its object: the connections made to it stay. True, as a
    // built-in signal maker answers.
    template <typename Sig>
    bool EnsureSignal(std::unique_ptr<boost::signals2::signal<Sig>>& member, const std::string& name,
                      SignalType type)
    {
        if (member == nullptr)
            member = std::make_unique<boost::signals2::signal<Sig>>();
        const auto registered = mSignals.find(name);
        if (registered == mSignals.end())
            RegisterSignal(name, type, member.get());
        else
            registered->second = SignalInfo{name, type, boost::any(member.get())};
        return true;
    }

    // Copies the named entry into info, creating a built-in signal first
    // when the name is not registered yet. False, logged, when there is none.
    bool GetSignal(const std::string& name, SignalInfo& info);
    // Throws CException when the name cannot be found.
    SignalType GetSignalType(const std::string& name);

    detail::NameTable mSignals;
    // Plain handles: dropping them disconnects nothing.
    std::map<ConnectionKey, boost::signals2::connection> mConnections;

protected:
    // Creates and registers the built-in signal of that name; false when
    // the object has none.
    virtual bool RegisterSignalImpl(const std::string& name);
};

// The named slots of an object; the table owns the slot functions.
class Slots
{
public:
    Slots() : mLifetime(std::make_shared<char>()) {}
    virtual ~Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // A name already taken keeps its first function; the call logs a warning.
    template <typename Sig>
    void RegisterSlot(std::string_view name, SignalType type, const std::function<Sig>& slot)
    {
        if (mSlots.find(name) != mSlots.end())
        {
            BRENVIK_LOG("internal", kLogWarning,
                        "[RegisterSlot] slot is registered for the second time : ", name);
            return;
        }
        std::string key(name);
        mSlots.emplace(key, SignalInfo{key, type, boost::any(slot)});
    }

    // As Signals::GetSignal; info.object receives a copy of the function.
    bool GetSlot(const std::string& name, SignalInfo& info);
    // Throws CException when the name cannot be found.
    SignalType GetSlotType(const std::string& name);

    // Expires when this object is destroyed. A connection to one of its
    // slots tracks it, so that a signal that outlives the object never calls
    // into it.
    std::weak_ptr<void> GetLifetime() const { return mLifetime; }

    detail::NameTable mSlots;

protected:
    virtual bool RegisterSlotImpl(const std::string& name);

private:
    std::shared_ptr<void> mLifetime;
};

} // namespace Brenvik::JuceBrenvikLib
