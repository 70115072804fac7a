#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/toolkit/actions/layout/AnimationFrames.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Layout.h"

namespace Brenvik::JuceBrenvikLib
{

// A layout whose items slide to their new places ("animated-layout"): a new
// size is applied at once, a new position is reached by a linear move timed
// by a steady clock. The layout component shrinks only when a move ends,
// and with a tabbed group a hidden page stays on screen until the moves end,
// so pages slide in and out. The first layout is not animated. Message
// thread only.
class AnimatedLayout : public Layout, public juce::Timer
{
public:
    using Clock = AnimationFrames::Clock;

    struct Move
    {
        int32_t startX = -1;
        int32_t startY = -1;
        int32_t endX = -1;
        int32_t endY = -1;
        int32_t ticks = -1;
        // Into the layout's items.
        int32_t index = -1;
        // 0: not ticked yet.
        int64_t lastTick = 0;
        double elapsedMs = 0.0;
    };

    static constexpr int32_t kDefaultDurationMs = 500;
    static constexpr int32_t kDefaultSteps = 10;
    static constexpr int kTickPeriodMs = AnimationFrames::kDisplayFramePeriodMs;

    AnimatedLayout(const std::string& name, const LayoutAttribute& declaration, int32_t durationMs,
                   int32_t steps);
    ~AnimatedLayout() override;

    // Builds one from its element (a const XmlNode*); the caller owns the
    // result. Throws CException on any fault of the element, a duration of 0
    // or less among them.
    static AnimatedLayout* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);

    // With a tabbed group, an item on screen stays there until the moves end.
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    // Places the items edge to edge at their own sizes, moving them there.
    void ResizeLayout(DeclarativeUI::SmartComponent* component) override;
    void SetItemBounds(DeclarativeUI::SmartComponent* component, int32_t x, int32_t y, int32_t width,
                       int32_t height) override;
    // Growing is applied at once, shrinking when a move ends.
    void SetLayoutSize(int32_t width, int32_t height) override;
    void timerCallback() override;

    // Tests drive time through their own clock.
    void SetClock(Clock clock) { mClock = std::move(clock); }
    int32_t GetDurationMs() const { return mDurationMs; }
    int32_t GetSteps() const { return mSteps; }
    const std::vector<Move>& GetMoves() const { return mMoves; }
    int32_t GetPendingWidth() const { return mPendingWidth; }
    int32_t GetPendingHeight() const { return mPendingHeight; }

protected:
    // Reads an item's declaration: its element, its name and "nb-step".
    using TimedItemReader = std::function<void(const XmlNode*, const std::string&, int32_t)>;

    // The duration of the moves: "time-ms" of the last "smartcomponent" child
    // that names an item with "title", "time-ms" and "nb-step", each such
    // child going to timed. Any other element, and a duration of 0 or less,
    // throw CException headed by tag.
    static int32_t ReadTimedItems(const XmlNode* element, const std::string& name,
                                  const LayoutAttribute& declaration, DeclarativeUI::SShared& shared,
                                  const std::string& tag, const TimedItemReader& timed);
    static void Finish(Move& move);
    // Appends a move and makes sure the ticks run.
    void QueueMove(const Move& move);
    // The shrink that waited for a move.
    void ApplyPendingSize();
    // Each item's on-screen visibility becomes the one last asked of it.
    void ApplyShownFlags();
    // Puts an item at (x, y).
    using ItemPlacer = std::function<void(DeclarativeUI::SmartComponent*, int32_t, int32_t)>;

    // Where a layout pass was asked for: its trace lines carry it.
    struct PassPlace
    {
        const char* file;
        int line;
        const char* function;
    };

    // Hands each item its place edge to edge along the main axis, hidden
    // items taking no room, then settles when nothing moves.
    void PlaceEdgeToEdge(const ItemPlacer& place, const PassPlace& where);
    // With nothing moving, what waits for the end of a move is done now.
    void SettleWhenIdle();
    bool IsItem(const DeclarativeUI::SmartComponent* component) const;

    int32_t mPendingWidth = -1;
    int32_t mPendingHeight = -1;
    int32_t mDurationMs = kDefaultDurationMs;
    int32_t mSteps = kDefaultSteps;
    std::vector<Move> mMoves;
    Clock mClock;

private:
    // One tick of timerCallback.
    void Tick();

    bool mApplyingShown = false;
};

} // namespace Brenvik::JuceBrenvikLib
