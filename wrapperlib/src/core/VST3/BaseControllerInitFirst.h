#pragma once

#include <atomic>
#include <cstdint>

namespace Brenvik::WrapperLib
{

// The first base of the controller, so that it is built before and destroyed
// after everything else: it counts the live controllers of the process, on
// which the UI toolkit's lifetime hangs (the first starts it, the last shuts
// it down). Constructors and destructors run on the message thread.
class BaseControllerInitFirst
{
public:
    static int32_t GetControllerCount() { return sControllerCount.load(std::memory_order_acquire); }

protected:
    BaseControllerInitFirst();
    ~BaseControllerInitFirst();
    BaseControllerInitFirst(const BaseControllerInitFirst&) = delete;
    BaseControllerInitFirst& operator=(const BaseControllerInitFirst&) = delete;

private:
    static inline std::atomic<int32_t> sControllerCount{0};
};

} // namespace Brenvik::WrapperLib
