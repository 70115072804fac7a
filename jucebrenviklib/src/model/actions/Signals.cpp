/*
 * Answers lookups by name in the signal and slot tables of an object. A lookup that misses gives
 * the object's virtual hook one chance to register the entry, then searches again, so built-ins
 * come into being on first request. The type getters go through the same path and turn a failed
 * lookup into an exception.
 */
#include "jucebrenviklib/src/model/actions/Signals.h"

#include "basictools/CException.h"

namespace Brenvik::JuceBrenvikLib
{

// Indexed by the SignalType value, so the order here must follow the enum: e_void_double is 9 and
// finds the tenth name. A new tag needs its name at the same position and a higher
// kSignalTypeCount.
const std::array<std::string_view, kSignalTypeCount> SignalTypeNames = {
    "e_void_void",           "e_void_int",    "e_void_int_int",       "e_void_int_int_int",
    "e_void_int_float",      "e_void_string", "e_void_string_string", "e_void_string_int",
    "e_void_string_int_int", "e_void_double", "e_void_double_double", "e_void_double_int",
    "e_void_string_double",  "e_void_bytes",
};

namespace
{

// The lookup shared by both tables: the entry, else the object's built-in
// one made on demand.
template <typename CreateHook>
bool LookUp(detail::NameTable& table, const std::string& name, SignalInfo& info, CreateHook create,
            std::string_view notCreated, std::string_view notRegistered, std::string_view function)
{
    auto entry = table.find(name);
    if (entry == table.end())
    {
        // The hook reports success as a bool but hands back no entry; it has to put one into this
        // same table under exactly this name.
        if (!create(name))
        {
            BRENVIK_LOG("internal", kLogWarning, GetFileNameFromPath(__FILE__, "/", 1), ':', __LINE__, " [",
                        function, "] ", notCreated, name);
            return false;
        }
        // Searched afresh because the insertion may have rehashed the table, which invalidates the
        // earlier iterator.
        entry = table.find(name);
        if (entry == table.end())
        {
            BRENVIK_LOG("internal", kLogError, GetFileNameFromPath(__FILE__, "/", 1), ':', __LINE__, " [",
                        function, "] ", notRegistered, name);
            return false;
        }
    }
    // Reached on success alone, so a failed lookup leaves the caller's record as it was.
    info.name = entry->second.name;
    info.type = entry->second.type;
    info.object = entry->second.object;
    return true;
}

} // namespace

// Connection records are plain handles: clearing them disconnects nothing.
Signals::~Signals() = default;

// The default for an object without built-ins: an unregistered name then ends in the warning
// branch of the lookup.
bool Signals::RegisterSignalImpl(const std::string&)
{
    return false;
}

bool Signals::GetSignal(const std::string& name, SignalInfo& info)
{
    return LookUp(
        mSignals, name, info, [this](const std::string& n) { return RegisterSignalImpl(n); },
        "this signal has not been created: ", "SHOULD NEVER HAPPEN - this signal is not registered: ",
        "GetSignal");
}

SignalType Signals::GetSignalType(const std::string& name)
{
    SignalInfo info;
    // A missing name is logged by the lookup before the exception leaves here.
    if (!GetSignal(name, info))
        BRENVIK_THROW("this signal is not registered: " + name);
    return info.type;
}

Slots::~Slots() = default;

bool Slots::RegisterSlotImpl(const std::string&)
{
    return false;
}

bool Slots::GetSlot(const std::string& name, SignalInfo& info)
{
    return LookUp(
        mSlots, name, info, [this](const std::string& n) { return RegisterSlotImpl(n); },
        "this slot has not been created: ", "SHOULD NEVER HAPPEN - this slot is not registered: ", "GetSlot");
}

SignalType Slots::GetSlotType(const std::string& name)
{
    SignalInfo info;
    if (!GetSlot(name, info))
        BRENVIK_THROW("this slot is not registered: " + name);
    return info.type;
}

} // namespace Brenvik::JuceBrenvikLib
