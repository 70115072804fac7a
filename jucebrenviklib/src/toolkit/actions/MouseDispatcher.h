#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// Passes the presses, drags and releases of a mask component lying over
// others on to chosen components underneath: pop-up clicks to some, left
// button events to others. The events keep their mask-relative positions.
// Message thread only.
class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int32_t kPopupClickTarget = 0;
    static constexpr int32_t kLeftButtonTarget = 1;

    struct MouseDispatchTarget
    {
        DeclarativeUI::SmartComponent* component = nullptr;
        int32_t eventType = kLeftButtonTarget;
    };

    // Listens to mask, which must outlive the dispatcher or report its
    // deletion.
    MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask);
    ~MouseDispatcher() override;

    // Builds one from its "mouse_dispatcher" element (a const XmlNode*);
    // throws CException on any fault. The caller owns the result.
    static MouseDispatcher* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Throws CException when component is the mask: the event would come
    // back to the dispatcher without end.
    void AddTarget(DeclarativeUI::SmartComponent* component, int32_t eventType);
    const std::vector<MouseDispatchTarget>& GetTargets() const { return mTargets; }
    DeclarativeUI::SmartComponent* GetMask() const { return mMask; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    enum class MouseDispatchKind : uint8_t
    {
        Down,
        Up,
        Drag,
    };
    void Dispatch(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e,
                  MouseDispatchKind kind);
    void Deliver(DeclarativeUI::SmartComponent& target, const juce::MouseEvent& e, MouseDispatchKind kind);

    DeclarativeUI::SmartComponent* mMask = nullptr;
    std::vector<MouseDispatchTarget> mTargets;
};

} // namespace Brenvik::JuceBrenvikLib
