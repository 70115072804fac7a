#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Brenvik::WrapperLib
{

class OutputHWManager;

// What the ziderivid model's four screen buttons and browse encoder do: one
// state object at a time answers them and fills the buttons' labels, icons
// and LEDs. Owned by the hardware output manager. Message thread only.
class DRW3Browser
{
public:
    enum StateId : int32_t
    {
        kBrowsingPresets = 0,
        kBrowsingFilters = 1,
        kControllingPart = 2,
        kAddingOrReplacingPart = 3,
        kEditingParts = 4,
        kEditingPart1 = 5,
        kEditingPart2 = 6,
        kRemovePart2 = 7,
    };

    class State
    {
    public:
        explicit State(DRW3Browser& owner) : browser(owner) {}
        virtual ~State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        virtual int32_t GetId() const = 0;
        // previous is null on the first change.
        virtual void OnEnter(State* previous);
        // Called once next is current.
        virtual void OnLeave(State* next);
        // True when handled.
        virtual bool OnEncoderClick(bool pressed);
        virtual bool OnEncoderTurn(int32_t steps, float value);
        // Buttons 0 to 3; returns pressed.
        virtual bool OnScreenButton(int32_t button, bool pressed);
        // All four buttons, every LED sent.
        virtual void Refresh() = 0;
        // Only the LEDs that changed.
        virtual void Update() { Refresh(); }
        virtual bool IsEditingParts() const { return false; }

    protected:
        virtual void OnButtonPressed(int32_t button) { (void)button; }
        DRW3Browser& browser;
    };

    // Starts in preset browsing, sending no LED.
    explicit DRW3Browser(OutputHWManager& manager);
    ~DRW3Browser();
    DRW3Browser(const DRW3Browser&) = delete;
    DRW3Browser& operator=(const DRW3Browser&) = delete;

    // A new state of that id unless it is the current one. Asked while a
    // change runs (from an enter or leave hook), it follows that change.
    void SwitchTo(int32_t id);
    int32_t GetStateId() const;
    State& GetCurrentState() { return *mCurrentState; }
    bool IsStarted() const { return mStarted; }

    void RefreshBrowsingButtons(bool changesOnly);
    void RefreshPartEditButtons(int32_t part, bool changesOnly);
    // Stores the record; the LED goes when started and (unless changesOnly)
    // always, else only when it changed.
    void SetButton(int32_t button, const std::string& label, uint8_t icon, uint8_t style, uint8_t ledState,
                   bool changesOnly);

    OutputHWManager& manager;
    // "Oct" (0) or "Chan" (1) drawn selected on the part-edit buttons.
    int32_t partEditField = 0;

private:
    std::unique_ptr<State> MakeState(int32_t id);
    void SetState(std::unique_ptr<State> next);

    bool mStarted = false;
    bool mChanging = false;
    std::optional<int32_t> mPending;
    std::unique_ptr<State> mCurrentState;
    std::unique_ptr<State> mPreviousState;
};

} // namespace Brenvik::WrapperLib
