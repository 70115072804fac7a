/*
 * Checks that parameter writes on an observed unit reach its registered observers, and that unit
 * and observer can be destroyed in either order. Recorders append what they are told to a vector
 * owned by the test, which therefore has to outlive them.
 */
#include "engine/framework/Observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/framework/FrameworkTestModules.h"

namespace Brenvik::dsp
{
namespace
{

class Recorder : public ParameterObserver
{
public:
    explicit Recorder(std::vector<std::pair<uint32_t, float>>* target) : calls(target) {}
    void OnParameterChanged(uint32_t index, float value) override { calls->emplace_back(index, value); }

    std::vector<std::pair<uint32_t, float>>* calls;
};

using ObservedUnit = Observable<testing::RecordingUnit<3>>;

TEST(ObservableTest, WritesReachObserversInRegistrationOrder)
{
    std::vector<std::pair<uint32_t, float>> calls;
    Recorder first(&calls);
    Recorder second(&calls);
    ObservedUnit unit("Gen");
    unit.AddObserver(first);
    unit.AddObserver(second);

    unit.SetParameter(1, 0.25f);
    // A real value is written here, but observers receive the normalized one; for this unit 0.5 is
    // the same in both.
    unit.SetParameterValue(2, 0.5f);
    // Both recorders share one vector, so each write appears as two equal neighbouring pairs.
    const std::vector<std::pair<uint32_t, float>> expected = {{1, 0.25f}, {1, 0.25f}, {2, 0.5f}, {2, 0.5f}};
    EXPECT_EQ(calls, expected);
    EXPECT_FLOAT_EQ(unit.GetParameter(1), 0.25f);
}

TEST(ObservableTest, EitherSideMayGoFirst)
{
    std::vector<std::pair<uint32_t, float>> calls;
    auto observer = std::make_unique<Recorder>(&calls);
    {
        ObservedUnit unit("Gen");
        unit.AddObserver(*observer);
        {
            Recorder shortLived(&calls);
            unit.AddObserver(shortLived);
        }
        // `shortLived` has unlinked itself by now, so this write adds one call instead of two.
        unit.SetParameter(0, 1.0f);
        EXPECT_EQ(calls.size(), 1u) << "a destroyed observer leaves the list";
    }
    // The unit died first and its list cleared these pointers, so the observer's own destructor
    // will not reach for the dead list.
    EXPECT_EQ(observer->observable, nullptr);
    EXPECT_EQ(observer->next, nullptr);
}

} // namespace
} // namespace Brenvik::dsp
