/*
 * Ties four fixed names to four text signals that start out null. Register hands the pointer
 * matching a name to the signals registry, which fills it, and Emit looks the same pointer up by
 * name and calls it with the new text. Both chains have to know a name for it to work.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBItemSignals.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserTree.h"
#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::JuceBrenvikLib
{

bool MCBItemSignals::Register(Signals& signals, const std::string& name)
{
    if (name == MCBItemNameChanged)
        return signals.EnsureSignal(mItemNameChanged, name, e_void_string);
    if (name == MCBParentItemNameChanged)
        return signals.EnsureSignal(mParentItemNameChanged, name, e_void_string);
    if (name == MCBFirstColumnItemNameChanged)
        return signals.EnsureSignal(mFirstColumnItemNameChanged, name, e_void_string);
    if (name == MCBItemPathChanged)
        return signals.EnsureSignal(mItemPathChanged, name, e_void_string);
    return false;
}

bool MCBItemSignals::Emit(std::string_view name, const std::string& value, const std::string& owner)
{
    TextSignal* signal = nullptr;
    if (name == MCBItemNameChanged)
        signal = mItemNameChanged.get();
    else if (name == MCBParentItemNameChanged)
        signal = mParentItemNameChanged.get();
    else if (name == MCBFirstColumnItemNameChanged)
        signal = mFirstColumnItemNameChanged.get();
    else if (name == MCBItemPathChanged)
        signal = mItemPathChanged.get();
    else
    {
        BRENVIK_LOG("gui", kLogError, "Signal not found for browser ", owner, " : ", name);
        return false;
    }
    // A known name that no connection has asked for yet still has a null pointer. That is no
    // error: the value is dropped and the result stays true.
    if (signal != nullptr)
        (*signal)(value);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
