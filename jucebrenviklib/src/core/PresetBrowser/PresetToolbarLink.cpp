/*
 * Keeps a pointer to the attached toolbar and hands requests and notices on to callbacks, each
 * skipped while unset.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetToolbarLink.h"

#include <stdexcept>

namespace Brenvik::JuceBrenvikLib
{

void PresetToolbarLink::Attach(BrowserToolbarPreset* toolbar)
{
    // Checked before mToolbar changes, so a failed attach keeps the earlier toolbar.
    if (toolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbar = toolbar;
}

void PresetToolbarLink::Release(const BrowserToolbarPreset* toolbar)
{
    // A toolbar released after another was attached must not clear the newer one's pointers.
    if (mToolbar != toolbar)
        return;
    mToolbar = nullptr;
    mBrowserButton = nullptr;
}

void PresetToolbarLink::RequestSave(PresetSaveRequest request) const
{
    if (mSave)
        mSave(request);
}

void PresetToolbarLink::NotifyLoadFinished(int32_t status) const
{
    if (mLoadFinished)
        mLoadFinished(status);
}

void PresetToolbarLink::NotifyLikeChanged() const
{
    if (mLikeChanged)
        mLikeChanged();
}

void PresetToolbarLink::Refresh() const
{
    if (mRefresh)
        mRefresh();
}

} // namespace Brenvik::JuceBrenvikLib
