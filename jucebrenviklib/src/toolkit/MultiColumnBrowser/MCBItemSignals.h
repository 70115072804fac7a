#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/signals2/signal.hpp>

namespace Brenvik::JuceBrenvikLib
{

class Signals;

// The item signals a browser gives out and its dispatcher passes on
// ("ItemNameChanged", "ParentItemNameChanged", "FirstColumnItemNameChanged",
// "ItemPathChanged"), made when a connection first asks for them. Message
// thread only.
class MCBItemSignals
{
public:
    // Makes and registers in signals the item signal of that name; false for
    // any other name.
    bool Register(Signals& signals, const std::string& name);
    // Tells the item signal of that name; false, logged with the owner's
    // name, for any other.
    bool Emit(std::string_view name, const std::string& value, const std::string& owner);

private:
    using TextSignal = boost::signals2::signal<void(const std::string&)>;

    std::unique_ptr<TextSignal> mItemNameChanged;
    std::unique_ptr<TextSignal> mParentItemNameChanged;
    std::unique_ptr<TextSignal> mFirstColumnItemNameChanged;
    std::unique_ptr<TextSignal> mItemPathChanged;
};

} // namespace Brenvik::JuceBrenvikLib
