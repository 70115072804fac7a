#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// The numbers every modulation editor reads from its element ("nb-src",
// "src-limit", "nb-dest"); a missing one is taken from the element's style.
class ModulationEditorAttributes
{
public:
    // Throws CException on a missing "nb-src" or "nb-dest" or a bad expression.
    ModulationEditorAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    uint32_t GetSrcLimit() const { return mSrcLimit; }
    uint32_t GetNbSrc() const { return mNbSrc; }
    uint32_t GetNbDest() const { return mNbDest; }

protected:
    // Knobs, slots or rows an editor may show.
    uint32_t mSrcLimit = 0;
    uint32_t mNbSrc = 0;
    uint32_t mNbDest = 0;
};

// The base of the pop-up modulation editors: a widget (the owner) takes the
// editor, which opens next to it 50 ms later when the mouse is still over
// the owner or the editor, and closes 50 ms after the mouse left both.
// Message thread only.
class IModulationEditor : public ModulationEditorAttributes,
                          public OpenGLRenderedSmartComponent,
                          public MouseEnterGroup,
                          public juce::MultiTimer
{
public:
    // The widget that opens an editor: a drag source or a drop target.
    class OwnerComp
    {
    public:
        virtual bool IsMouseOverGroup() = 0;
        virtual int32_t GetIndex() = 0;
        // In the coordinate space of the editor's parent.
        virtual juce::Rectangle<int> GetBounds() = 0;
        virtual ~OwnerComp() = default;
        virtual juce::Component* GetComponent() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE(OwnerComp)
    };

    enum TimerId : int
    {
        kOpenTimer = 0,
        kCloseTimer = 1,
    };
    static constexpr int kOpenDelayMs = 50;
    static constexpr int kCloseDelayMs = 50;
    // How long a pointer between the owner and the editor may travel to the
    // editor before it closes: a slow hand reaches it.
    static constexpr uint32_t kTravelMs = 1500;

    IModulationEditor(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    ~IModulationEditor() override;

    bool IsHovered() const override { return mGroupHovered; }
    // The editor starts hidden, whatever the view says.
    void UpdateAfterChildrenLoading() override { CloseComponent(); }
    void timerCallback(int timerId) override;
    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;
    // Rebuilds the content for the current owner, places the editor next to
    // it and shows it (or hides it when there is nothing to show).
    virtual void UpdateEditor() = 0;

    // What a drag source does when the mouse enters it: the editor hides
    // when it had another owner ("OwnerChanged"), then opens after 50 ms.
    void TakeForOwnerOnHover(OwnerComp& owner);
    // The pointer left the owner or the editor: the editor closes unless it
    // comes back to one of them, or reaches the editor from the owner.
    void ArmClose();
    // Records owner, its bounds and its index without starting a timer.
    void SetOwner(OwnerComp* owner);
    // Null when none, or once the owner is gone.
    OwnerComp* GetOwner() const { return mOwner.get(); }
    juce::Rectangle<int> GetOwnerBounds() const { return mOwnerBounds; }
    int32_t GetOwnerIndex() const { return mOwnerIndex; }
    bool IsGroupHovered() const { return mGroupHovered; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    // Between the owner and the editor, in the smallest area holding both.
    bool IsPointerOnTheWay() const;
    // Anywhere over the editor, its knobs or what shows through it.
    bool IsPointerOverEditor() const;
    juce::WeakReference<OwnerComp> mOwner;
    uint32_t mCloseArmedAt = 0;
    juce::Rectangle<int> mOwnerBounds;
    int32_t mOwnerIndex = 0;
    bool mGroupHovered = false;
    std::unique_ptr<boost::signals2::signal<void()>> mOwnerChangedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
