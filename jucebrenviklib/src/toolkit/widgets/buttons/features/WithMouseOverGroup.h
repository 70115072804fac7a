#pragma once

#include <memory>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Buttons.h"

namespace Brenvik::JuceBrenvikLib
{

// Keeps the button's hover look while the pointer is over the button or
// any of its nested children, so that a button made of several widgets
// lights up as one.
class WithMouseOverGroup : public ButtonFeature
{
public:
    // Sets and clears the button's forced hover as the group is entered and
    // left.
    class MouseOverListener : public MouseEnterGroup
    {
    public:
        explicit MouseOverListener(IButton& button);
        void OnMouseEnterGroup(const juce::MouseEvent& e) override;
        void OnMouseExitGroup(const juce::MouseEvent& e) override;
        // What the button and its children tell of the mouse.
        using MouseEnterGroup::GetGroupMouseListener;

    private:
        IButton& mButton;
    };

    void InitSpecificFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    MouseOverListener* GetMouseOverListener() const { return mListener.get(); }

private:
    std::unique_ptr<MouseOverListener> mListener;
};

} // namespace Brenvik::JuceBrenvikLib
