#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"

namespace Brenvik::JuceBrenvikLib
{

// A status display (StatusBar, ProgressBar or CircularStatusBar) that
// follows parameters: the first bound parameter is the progress (a float),
// an optional second one the status text (a data parameter). A progress
// strictly between 0 and 1 shows its percentage; outside that range the text
// shows when there is one; completion (or no text and nothing under way)
// starts the countdown after which the display hides its progress. Changes
// while the display is invisible are only stored. Message thread only.
template <typename T> class StatusBarControlled : public T, public IViewControlled
{
public:
    // Throws CException when the first parameter holds data, or when exactly
    // two are given and the second holds a float.
    StatusBarControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& paramIds, int hideDelayMs);
    ~StatusBarControlled() override;

    void ParamChanged(uint32_t paramId) override;
    int GetHideDelay() const { return mHideDelayMs; }

private:
    // Keeps a countdown under way: further updates do not postpone hiding.
    void StartHideCountdown();
    void ShowTextKeepingCountdown(const std::string& text);

    int64_t mProgressParamId = -1;
    int64_t mStatusParamId = -1;
    int mHideDelayMs = 1000;
    // What the toolkit bar of a StatusBar was last started with.
    bool mShownPercentage = false;
    std::string mShownText;
};

extern template class StatusBarControlled<StatusBar>;
extern template class StatusBarControlled<ProgressBar>;
extern template class StatusBarControlled<CircularStatusBar>;

// The bound display of a "statusbar", "progressbar" or "circularstatusbar"
// element that names a "param": reads "time-to-hide" (ms, default 1000) and
// "close-on-hide" (default false). Throws CException.
IStatusBar* CreateControlledStatusBar(const XmlNode* element, const XmlNode* style, std::string_view tag,
                                      const std::string& name, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
