#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class AutoScrollLabel;

// The editor's bottom-bar text: what the mouse is over and short timed
// notices, shown in the description label "Toolbar_bottom_Description",
// with a floating tooltip box that lists the same beside the hovered widget.
// The tooltip managers drive it; view XML connects to its signal
// "is-showing-tooltip" and its slots. A timed notice holds the label until
// it expires. Message thread only.
class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public juce::MultiTimer
{
public:
    // The timers: the controlled manager's parameter refresh, and the notice.
    static constexpr int kRefreshTimer = 0;
    static constexpr int kNoticeTimer = 1;
    static constexpr const char* kDescriptionLabelName = "Toolbar_bottom_Description";
    static constexpr const char* kDefaultName = "Message Manager";

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    // The manager a "messagemanager" element declares: a controlled one when
    // it has "multiple_params", bound to its "param" attributes. Throws
    // CException for a faulty binding.
    static std::unique_ptr<MessageManager> Create(const XmlNode* node, DeclarativeUI::SShared& shared);
    // The manager's look and its own attributes.
    void ReadMessageManagerAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    void parentHierarchyChanged() override;
    // Needs a SmartComponent parent (else throws); passes its look to the box.
    void UpdateAfterChildrenLoading() override;
    // Finds the box's container and the description label.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // A manager made after the context came up passes it on to the box at
    // its first render pass.
    void RenderOpenGL(juce::Point<int> offset) override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // The lines in the box beside the anchored widget, once its reveal
    // delay is over; container replaces the drawn bubble when given.
    virtual void ShowTooltipPopup(const std::vector<TooltipLine>& lines,
                                  DeclarativeUI::SmartComponent* container);
    // The text in the label, unless a notice holds it.
    virtual void ShowTooltipMessage(const std::string& text);
    void timerCallback(int timerId) override;

    // A notice that holds the label for durationMs.
    void ShowTimedMessage(const std::string& text, int durationMs);
    // Empties the label and hides the box, unless a notice holds the label.
    void ClearTooltip();
    // Places the box beside target by its tooltip settings.
    void AnchorTooltipPopup(DeclarativeUI::SmartComponent* target);
    void SetDescriptionText(const std::string& text);

    // The manager tooltips show through: the linked one, else this one.
    MessageManager* GetDisplayTarget()
    {
        return mLinkedMessageManager != nullptr ? mLinkedMessageManager : this;
    }
    void SetLinkedMessageManager(MessageManager* linked) { mLinkedMessageManager = linked; }
    MessageManager* GetLinkedMessageManager() const { return mLinkedMessageManager; }
    TooltipComponent& GetTooltipBox() { return mTooltipBox; }
    AutoScrollLabel* GetDescriptionLabel() const { return mDescriptionLabel; }
    juce::Component* GetBoxContainer() const { return mBoxContainer; }
    bool IsPopupActive() const { return mPopupActive; }
    bool IsTextPopupActive() const { return mTextPopupActive; }
    void SetPopupActive(bool active) { mPopupActive = active; }
    void SetTextPopupActive(bool active) { mTextPopupActive = active; }
    bool IsPopupPending() const { return mPopupPending; }
    void SetPopupPending(bool pending) { mPopupPending = pending; }
    int32_t GetShowDescription() const { return mShowDescription; }
    void SetShowDescription(int32_t mode) { mShowDescription = mode; }
    juce::Colour GetPopupTextColour() const { return mPopupTextColour; }
    juce::Colour GetPopupBgColour() const { return mPopupBgColour; }
    void SetOpenGLEnabled(bool enabled) { mOpenGLEnabled = enabled; }

protected:
    void EmitShowingTooltip(int showing);
    // Empties the label and stops its scrolling.
    void ClearDescriptionLabel();

    boost::signals2::signal<void(int)> mIsShowingTooltipSignal;
    AutoScrollLabel* mDescriptionLabel = nullptr;
    TooltipComponent mTooltipBox;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    MessageManager* mLinkedMessageManager = nullptr;
    bool mPopupActive = true;
    bool mTextPopupActive = false;
    bool mPopupPending = false;
    int32_t mShowDescription = 0;
    juce::Colour mPopupBgColour{0xFF000000u};
    juce::Colour mPopupTextColour;
    bool mPopupTextColourSet = false;
    std::string mTooltipRoot;
    bool mOpenGLEnabled = false;
    // Render thread, and the message thread in tests.
    std::atomic<bool> mOpenGLContextReady{false};
    juce::Component::SafePointer<juce::Component> mBoxContainer;
};

// A message manager that asks the sound engine to describe the parameter
// under the mouse: every 20 ms it writes the parameter's id to its own
// parameter at index 0, and shows the answer that comes back as the text of
// its parameter at index 1. An answer ending in "@" is completed by the next
// tooltip text.
class MessageManagerControlled : public MessageManager, public IViewControlled
{
public:
    static constexpr const char* kWaitingForEngine = "waitingforengine";

    MessageManagerControlled(const std::string& name,
                             DeclarativeUI::IParameterControllerGenerator* generator);

    void ShowTooltipPopup(const std::vector<TooltipLine>& lines,
                          DeclarativeUI::SmartComponent* container) override;
    void ShowTooltipMessage(const std::string& text) override;
    void timerCallback(int timerId) override;
    void ParamChanged(uint32_t paramId) override;

    // The widget whose parameter the bar describes; null for none.
    void SetDisplayedParameter(IViewControlled* view);

    IViewControlled* GetDisplayedView() const { return mDisplayedView; }
    int32_t GetDisplayedParamId() const { return mDisplayedParamId; }
    const std::string& GetDisplayedValue() const { return mDisplayedValue; }
    const std::string& GetDisplayedName() const { return mDisplayedName; }

private:
    // Ids travel as a float: beyond this they would name another parameter.
    static constexpr int32_t kLargestExactFloatId = 1 << 24;

    IViewControlled* mDisplayedView = nullptr;
    // Guards mDisplayedView: the widget may go while it is displayed.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mDisplayedComponent;
    std::string mDisplayedName;
    std::string mDisplayedValue;
    std::string mDisplayedNumber;
    std::string mDisplayedValueText;
    int32_t mDisplayedParamId = -1;
};

} // namespace Brenvik::JuceBrenvikLib
