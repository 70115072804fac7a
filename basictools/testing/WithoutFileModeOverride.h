#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace Brenvik::testing
{

// This thread without the superuser's power over file modes, as a user's
// host runs (capabilities are a thread's own): a folder of another owner
// with mode 700 cannot be read.
class WithoutFileModeOverride
{
public:
    WithoutFileModeOverride()
    {
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct dropped[2] = {mSaved[0], mSaved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[0].effective &= ~(1u << capability);
        mDropped = ::syscall(SYS_capset, &mHeader, dropped) == 0;
    }
    ~WithoutFileModeOverride()
    {
        if (mDropped)
            ::syscall(SYS_capset, &mHeader, mSaved);
    }
    WithoutFileModeOverride(const WithoutFileModeOverride&) = delete;
    WithoutFileModeOverride& operator=(const WithoutFileModeOverride&) = delete;
    bool Dropped() const { return mDropped; }

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2]{};
    bool mDropped = false;
};

} // namespace Brenvik::testing
