#pragma once

#include <typeinfo>

namespace Brenvik::WrapperLib
{

// Thrown where an editor or a UI builder needs the wrapper's preset manager
// and the controller has none. It stays a std::bad_cast, which the callers
// catch, and says what is missing.
class MissingPresetManager final : public std::bad_cast
{
public:
    const char* what() const noexcept override { return "no preset manager"; }
};

} // namespace Brenvik::WrapperLib
