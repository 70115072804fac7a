#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Reports once when the mouse enters the area of a component with all its
// nested children, and once when it leaves it: moving between the owner
// and its children counts as staying inside. Message thread.
class MouseEnterGroup
{
public:
    explicit MouseEnterGroup(juce::Component& owner);
    virtual ~MouseEnterGroup();
    MouseEnterGroup(const MouseEnterGroup&) = delete;
    MouseEnterGroup& operator=(const MouseEnterGroup&) = delete;

    virtual void OnMouseEnterGroup(const juce::MouseEvent&) {}
    virtual void OnMouseExitGroup(const juce::MouseEvent&) {}

protected:
    // What the owner and its nested children tell of the mouse.
    juce::MouseListener& GetGroupMouseListener() { return mHelper; }
    // The pointer is over the owner or a nested child, as last heard.
    bool IsPointerInsideGroup() const { return mInside; }

private:
    // Hears the owner's and its children's enters and exits and reports
    // the settled state once the message loop runs.
    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& group) : mGroup(group) {}
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void handleAsyncUpdate() override;

    private:
        void Record(const juce::MouseEvent& e, bool inside);
        MouseEnterGroup& mGroup;
    };

    juce::Component::SafePointer<juce::Component> mOwner;
    Helper mHelper{*this};
    bool mReportedInside = false;
    bool mInside = false;
    std::unique_ptr<juce::MouseEvent> mLastEvent;
};

namespace DeclarativeUI
{

// A component whose background is painted over its children: a frame or
// veil laid on its content.
class SmartComponentOver : public SmartComponent
{
public:
    explicit SmartComponentOver(const std::string& name) : SmartComponent(name) {}

    void DrawBackground(juce::Graphics&) override {}
    void PaintBorderHighlight(juce::Graphics& g) override;
};

// Signals when the mouse enters or leaves the group of the component and
// its nested children ("MouseEnterVoid", "MouseExitVoid",
// "MouseIsOverGroup"); "DisableMouseEvents" silences them.
class SmartComponentMouseGroup : public SmartComponent, public MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const std::string& name);
    ~SmartComponentMouseGroup() override;

    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;
    void InitAfterAllGUILoaded(SShared& shared) override;
    bool AreMouseEventsEnabled() const { return mMouseEventsEnabled; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void EmitGroupSignals(bool inside);

    bool mMouseEventsEnabled = true;
    std::unique_ptr<VoidSignal> mMouseEnterVoidSignal;
    std::unique_ptr<VoidSignal> mMouseExitVoidSignal;
    std::unique_ptr<IntSignal> mMouseIsOverGroupSignal;
};

// Signals when a drag moves over the component or leaves it
// ("ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup").
class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    explicit DropComponentMouseGroup(const std::string& name) : SmartComponent(name) {}
    ~DropComponentMouseGroup() override;

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDropped(const SourceDetails&) override {}
    void itemDragEnter(const SourceDetails& details) override;
    // Counts only an exit reported at (0, 0).
    void itemDragExit(const SourceDetails& details) override;
    void InitAfterAllGUILoaded(SShared& shared) override;
    bool IsDragOver() const { return mDragOver; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    void EmitDragSignals(bool over);

    bool mDragOver = false;
    std::unique_ptr<VoidSignal> mItemDragEnterVoidSignal;
    std::unique_ptr<VoidSignal> mItemDragExitVoidSignal;
    std::unique_ptr<IntSignal> mItemDragIsOverGroupSignal;
};

// The grouped and overlay widget of a view element name, built with name;
// null for other names.
SmartComponent* CreateGroupedComponent(const std::string& tag, const std::string& name);

} // namespace DeclarativeUI

} // namespace Brenvik::JuceBrenvikLib
