#pragma once

#include <sys/resource.h>

#include <csignal>

namespace Brenvik::testing
{

// While it lives, no write of this process makes a file any larger: what a
// full disk does to every file that would grow. Such writes fail with EFBIG
// ("File too large") where a full disk says ENOSPC; the signal the limit
// sends is ignored meanwhile.
class NoFileGrowth
{
public:
    NoFileGrowth()
    {
        mSignal = ::signal(SIGXFSZ, SIG_IGN);
        mLimited = ::getrlimit(RLIMIT_FSIZE, &mPrevious) == 0;
        const rlimit full{0, mPrevious.rlim_max};
        mLimited = mLimited && ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~NoFileGrowth()
    {
        if (mLimited)
            ::setrlimit(RLIMIT_FSIZE, &mPrevious);
        ::signal(SIGXFSZ, mSignal);
    }
    NoFileGrowth(const NoFileGrowth&) = delete;
    NoFileGrowth& operator=(const NoFileGrowth&) = delete;
    bool IsLimited() const { return mLimited; }

private:
    rlimit mPrevious{};
    bool mLimited = false;
    void (*mSignal)(int) = SIG_DFL;
};

} // namespace Brenvik::testing
