#pragma once

#include <string>
#include <unordered_set>

namespace juce
{
class MouseEvent;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SmartComponent;

// Watches components directly: editor actions, tooltips, windows and widgets
// implement it. A link is kept on both sides and dropped by whichever side
// goes first. Every callback does nothing by default. Message thread only.
class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string name = {}) : mListenerName(std::move(name)) {}
    // Leaves every component it still listens to.
    virtual ~ISmartComponentListener();
    ISmartComponentListener(const ISmartComponentListener&) = delete;
    ISmartComponentListener& operator=(const ISmartComponentListener&) = delete;

    virtual void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentFocusGained(SmartComponent*) {}
    virtual void onSmartComponentFocusLost(SmartComponent*) {}
    // Sent by buttons and other widgets with a state.
    virtual void onSmartComponentStateChanged(SmartComponent*) {}
    // Sent by text boxes.
    virtual void onSmartComponentEditCancelled(SmartComponent*) {}
    virtual void onSmartComponentEditFinished(SmartComponent*, bool /*accepted*/) {}
    // The displayed text of a text box changed.
    virtual void onSmartComponentTextChanged(SmartComponent*) {}
    // Return pressed where it does not click.
    virtual void onSmartComponentReturnKeyPressed(SmartComponent*) {}
    // True when handled.
    virtual bool onSmartComponentEscapeKeyPressed(SmartComponent*) { return false; }
    virtual bool onSmartComponentUpDownKeyPressed(SmartComponent*, bool /*up*/) { return false; }
    // After the component's children were laid out.
    virtual void onSmartComponentResized(SmartComponent*) {}
    // Never sent by the component itself.
    virtual void onSmartComponentLayoutChanged(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    // Asked before a visibility change; any false vetoes it.
    virtual bool onSmartComponentVisibilityChanging(SmartComponent*, bool /*visible*/) { return true; }
    virtual void onSmartComponentShowingChanged(SmartComponent*, bool /*showing*/) {}
    // The component is being destroyed.
    virtual void onSmartComponentDeleted(SmartComponent*) {}
    // Sent by the builder to its actions once the whole editor is built.
    virtual void onAllGUILoaded() {}

    const std::string& GetListenerName() const { return mListenerName; }
    void SetListenerName(std::string name) { mListenerName = std::move(name); }
    bool IsBeingDestroyed() const { return mBeingDestroyed; }
    const std::unordered_set<SmartComponent*>& GetListenedComponents() const { return mListenedComponents; }

protected:
    std::string mListenerName;

private:
    friend class SmartComponent;

    bool mBeingDestroyed = false;
    std::unordered_set<SmartComponent*> mListenedComponents;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
