/*
 * Binds a status display to parameters and builds such displays from view elements.
 * CreateControlledStatusBar gathers the ids and options and picks the template instance by tag,
 * and the constructor checks the kinds of the parameters. From then on ParamChanged drives
 * everything: it stores the new value or text in members inherited from the display, then decides
 * from both whether to show a percentage, show the text or start the hide countdown. The progress
 * is handed to the display by address, so binding and display share one atomic value.
 */
#include "jucebrenviklib/src/toolkit/dialogs/StatusBarControlled.h"

#include <climits>
#include <memory>
#include <type_traits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

template <typename T>
StatusBarControlled<T>::StatusBarControlled(const std::string& name,
                                            DeclarativeUI::IParameterControllerGenerator* generator,
                                            const std::vector<uint32_t>& paramIds, int hideDelayMs)
    : T(name), IViewControlled(generator, paramIds, this), mHideDelayMs(hideDelayMs)
{
    // A thrown C string would pass every handler of the builder: CException.
    if (GetParameterControllerAt(0).IsDataParam())
        BRENVIK_THROW("StatusBar first param should be a float (Progress)");
    // Needs at least one id; CreateControlledStatusBar throws before it gets here with none.
    mProgressParamId = paramIds.front();
    // With one id, or with three or more, mStatusParamId stays -1. No uint32_t id equals -1 once
    // widened to int64_t, so the status branch of ParamChanged is then never taken.
    if (paramIds.size() == 2)
    {
        if (!GetParameterControllerAt(1).IsDataParam())
            BRENVIK_THROW("StatusBar first param should be data (Status)");
        mStatusParamId = paramIds[1];
    }
}

template <typename T> StatusBarControlled<T>::~StatusBarControlled() = default;

template <typename T> void StatusBarControlled<T>::StartHideCountdown()
{
    // Starting a timer that already runs would begin its interval afresh, so each further update
    // would push the hiding back.
    if (this->isTimerRunning(IStatusBar::kEndTimer) && this->getTimerInterval(IStatusBar::kEndTimer) > 0)
        return;
    this->repaint();
    this->startTimer(IStatusBar::kEndTimer, mHideDelayMs);
}

template <typename T> void StatusBarControlled<T>::ShowTextKeepingCountdown(const std::string& text)
{
    // Recorded here as well, because ParamChanged compares mShownText with the next text to decide
    // whether the toolkit bar can stay.
    mShownText = text;
    if constexpr (std::is_same_v<T, StatusBar>)
    {
        if (juce::ProgressBar* bar = this->GetToolkitBar())
            bar->setTextToDisplay(juce::String::fromUTF8(text.c_str()));
    }
    else
    {
        this->SetText(text);
    }
}

template <typename T> void StatusBarControlled<T>::ParamChanged(uint32_t paramId)
{
    // Stored before the visibility check, so a change that arrives while hidden still counts when
    // the next one arrives in view.
    if (paramId == mProgressParamId)
        this->mOwnProgress = static_cast<double>(GetParameterControllerAt(0).GetValue());
    else if (paramId == mStatusParamId)
        this->mStatusText = GetParameterControllerAt(1).GetDataAsText();
    if (!this->isVisible())
        return;
    const double progress = this->mOwnProgress.load();
    // Both ends are excluded: 0.4 is under way, while 0.0 and 1.0 are not and lead to the text or
    // the countdown.
    const bool underWay = progress > 0.0 && progress < 1.0;
    const std::string& text = this->mStatusText;
    // Done and counting down: a new status text shows without restarting
    // the display, which would stop the countdown.
    if (progress >= 1.0 && this->isTimerRunning(IStatusBar::kEndTimer))
    {
        // With no status text, whatever the display shows stays until the countdown ends.
        if (!text.empty())
            ShowTextKeepingCountdown(text);
        this->repaint();
        return;
    }
    const auto start = [&](bool showPercentage)
    {
        // The toolkit bar already follows the value: a new one for every
        // change would flicker.
        if constexpr (std::is_same_v<T, StatusBar>)
        {
            const juce::ProgressBar* bar = this->GetToolkitBar();
            // The remembered flag and text are not enough on their own: once the countdown has
            // removed the toolkit bar, a new one has to be started even if both still match.
            if (bar != nullptr && mShownPercentage == showPercentage && mShownText == text)
                return;
        }
        mShownPercentage = showPercentage;
        mShownText = text;
        this->StartProgress(&this->mOwnProgress, showPercentage, text);
    };
    // With the text "Loading", 0.5 shows the percentage, 0.0 shows "Loading" without a countdown,
    // and 1.0 shows "Loading" and starts the countdown. With no text, 0.0 and 1.0 go straight to
    // the countdown.
    if (text.empty() || underWay)
    {
        if (underWay)
            start(true);
        else
            StartHideCountdown();
    }
    else
    {
        start(false);
        if (progress >= 1.0)
            StartHideCountdown();
    }
    this->repaint();
}

// The member definitions are visible in this source file alone and the header declares these
// instances extern, so a further display type needs a line in both places to link.
template class StatusBarControlled<StatusBar>;
template class StatusBarControlled<ProgressBar>;
template class StatusBarControlled<CircularStatusBar>;

IStatusBar* CreateControlledStatusBar(const XmlNode* element, const XmlNode* style, std::string_view tag,
                                      const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // The single id is a fallback for an empty list, so an element that gives both does not bind
    // its first parameter twice. A negative id counts as none.
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    if (ids.empty())
        BRENVIK_THROW("Param id not found " + parameters.name + " for status bar " + name);
    const int hideDelay = XMLUtils::GetOptionalAttributeWithMax<int32_t>("time-to-hide", element, style, 1000,
                                                                         shared.mNumericConstants, INT_MAX);
    const bool closeOnHide =
        XMLUtils::GetAttributeBool("close-on-hide", element, style, false, shared.mNumericConstants);
    // The smart pointer frees the display if SetCloseOnHide throws; release then passes ownership
    // to the caller.
    std::unique_ptr<IStatusBar> bar;
    // The tag is not validated: anything other than the first two names yields the circular form.
    if (tag == "statusbar")
        bar = std::make_unique<StatusBarControlled<StatusBar>>(name, shared.mGenerator, ids, hideDelay);
    else if (tag == "progressbar")
        bar = std::make_unique<StatusBarControlled<ProgressBar>>(name, shared.mGenerator, ids, hideDelay);
    else
        bar =
            std::make_unique<StatusBarControlled<CircularStatusBar>>(name, shared.mGenerator, ids, hideDelay);
    bar->SetCloseOnHide(closeOnHide);
    return bar.release();
}

} // namespace Brenvik::JuceBrenvikLib
