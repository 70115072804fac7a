#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The signatures of the tags e_void_void to e_void_string_double, in tag
// order; e_void_bytes has none that connects.
using ConnectableSignatures =
    std::tuple<void(), void(int), void(int, int), void(int, int, int), void(int, float),
               void(const std::string&), void(const std::string&, const std::string&),
               void(const std::string&, int), void(const std::string&, int, int), void(double),
               void(double, double), void(double, int), void(const std::string&, double)>;

inline constexpr size_t kConnectableSignatureCount = std::tuple_size_v<ConnectableSignatures>;

template <size_t Tag> using SignatureOf = std::tuple_element_t<Tag, ConnectableSignatures>;

// View descriptions can wire signals into loops (a slot that emits what
// called it). Calls nested deeper than this through connections are
// dropped, and with them the rest of that emission's nested calls.
inline constexpr int32_t kMaxEmissionDepth = 64;

namespace detail
{

// Counts the calls through connections nested on this thread.
class EmissionDepthGuard
{
public:
    // Logs once, naming the dropped connection, when the limit is reached.
    EmissionDepthGuard(const std::string& signalName, const std::string& slotName);
    ~EmissionDepthGuard();
    EmissionDepthGuard(const EmissionDepthGuard&) = delete;
    EmissionDepthGuard& operator=(const EmissionDepthGuard&) = delete;

    bool Entered() const { return mEntered; }

private:
    bool mEntered = false;
};

// Logs what a slot threw; the emitter is often a toolkit callback, which
// must never see an exception.
void LogSlotFailure(const std::string& signalName, const std::string& slotName, const char* what);

// What a connection holds in place of the bare callable: the target's
// lifetime, the depth bound and the exception barrier around it. A call
// after the target has gone ends the connection instead. Checked here rather
// than tracked by the signal, whose tracking of a foreign pointer allocates
// at every emission.
template <typename Sig> class GuardedSlot;

template <typename... Args> class GuardedSlot<void(Args...)>
{
public:
    GuardedSlot(std::function<void(Args...)> callable, std::weak_ptr<void> targetLifetime,
                std::string signalName, std::string slotName)
        : mCallable(std::move(callable)), mTargetLifetime(std::move(targetLifetime)),
          mSignalName(std::move(signalName)), mSlotName(std::move(slotName))
    {
    }

    void operator()(const boost::signals2::connection& self, Args... args) const
    {
        const std::shared_ptr<void> target = mTargetLifetime.lock();
        if (target == nullptr)
        {
            self.disconnect();
            return;
        }
        const EmissionDepthGuard depth(mSignalName, mSlotName);
        if (!depth.Entered())
            return;
        try
        {
            mCallable(args...);
        }
        catch (const std::exception& e)
        {
            LogSlotFailure(mSignalName, mSlotName, e.what());
        }
        catch (...)
        {
            LogSlotFailure(mSignalName, mSlotName, "unknown exception");
        }
    }

private:
    std::function<void(Args...)> mCallable;
    std::weak_ptr<void> mTargetLifetime;
    std::string mSignalName;
    std::string mSlotName;
};

void LogNoSignal();
// Also for a slot registered under a tag that does not name its function:
// refused rather than thrown at the caller.
void LogNoSlotFunction();
void LogConnectionExists(const std::string& signalName);

} // namespace detail

// Joins a named signal of one object to a named slot of another (or of the
// same object), and parts them again. Built on the caller's stack for one
// source and one target; it keeps no state of its own: the connection lives
// in the signal, its record in the source's mConnections. Message thread.
class SignalConnector
{
public:
    SignalConnector(Signals& source, Slots& target) : mSource(source), mTarget(target) {}
    virtual ~SignalConnector() = default;
    SignalConnector(const SignalConnector&) = delete;
    SignalConnector& operator=(const SignalConnector&) = delete;

    // slotDescription is a slot name, connected directly when the two
    // signatures are equal, or a name followed by an argument list in
    // parentheses, connected through an adapter. False, logged, when the
    // connection was not made; exceptions of the creation hooks and
    // allocation failures pass through.
    bool Connect(const std::string& signalName, const std::string& slotDescription);

    // An argument list in slotDescription is ignored. True when a record
    // existed and was removed.
    bool Disconnect(const std::string& signalName, const std::string& slotDescription);

    // Connects callable to the signal of signalInfo and records it in the
    // source. A second live connection of the same signal to the same slot
    // name of the same target is refused, whatever the argument lists. The
    // connection never calls a target that has gone: it ends at the first
    // emission after that.
    template <typename Sig>
    static bool Connect(Signals& source, Slots& target, const SignalInfo& signalInfo,
                        const SignalInfo& slotInfo, std::function<Sig> callable)
    {
        using Signal = boost::signals2::signal<Sig>;
        Signal* const* held = boost::any_cast<Signal*>(&signalInfo.object);
        if (held == nullptr || *held == nullptr)
        {
            detail::LogNoSignal();
            return false;
        }
        boost::signals2::connection& record =
            source.mConnections[ConnectionKey{&source, signalInfo.name, &target, slotInfo.name}];
        if (record.connected())
        {
            detail::LogConnectionExists(signalInfo.name);
            return false;
        }
        record = (*held)->connect_extended(
            typename Signal::extended_slot_type(detail::GuardedSlot<Sig>(
                std::move(callable), target.GetLifetime(), signalInfo.name, slotInfo.name)),
            boost::signals2::at_back);
        return true;
    }

private:
    bool ConnectWithAdapter(const std::string& signalName, const std::string& slotDescription);
    bool CallWithSignature(const SignalInfo& signalInfo, const SignalInfo& slotInfo);
    // Connects through an adapter that calls the slot with the arguments
    // written in arguments: "$1" to "$3" for the signal's own, or constants.
    bool CallWithSignature(const SignalInfo& signalInfo, const SignalInfo& slotInfo,
                           std::string_view arguments);

    Signals& mSource;
    Slots& mTarget;
};

// Splits an argument list at its commas into tokens (views into arguments),
// blanks around them removed; a token quoted with ' or ` keeps its quotes
// and may hold commas and blanks. False after logging one message.
bool TokenizeAdapterArgs(std::string_view arguments, std::vector<std::string_view>& tokens,
                         std::string_view slotName);

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
