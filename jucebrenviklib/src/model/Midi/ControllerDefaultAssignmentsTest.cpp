/*
 * Checks which parameters GetControllerDefaultAssignments reports, in which order and under which
 * label, against managers filled by hand. A table of cases pairs a setup step with the expected
 * list. Each case gets a new manager, runs its setup, calls the function with a counting
 * descriptor lookup, and compares both the list and the number of lookups. The descriptors are
 * shared by all cases and are read only.
 */
#include "jucebrenviklib/src/model/Midi/ControllerDefaultAssignments.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Knobs = std::vector<std::pair<uint32_t, std::string>>;
// The top bit is set, so as an int32_t this is -2147483643: negative, yet a real parameter. It
// tells a test for -1 apart from a test for any negative id.
constexpr uint32_t kInternalId = 0x80000005u;

// Descriptors by id; an unknown id gets the fallback, as the controller's tables answer.
class Descriptors
{
public:
    Descriptors()
    {
        Add(1, "Cutoff", "Cut");
        // The empty short name makes the function fall back to the display name, so the label
        // expected for id 2 is "Resonance".
        Add(2, "Resonance", "");
        // One id for each of the eight knobs, with labels "P11" to "P18" that show which knob
        // ended up at which place.
        for (uint32_t id = 11; id <= 18; ++id)
            Add(id, "Param " + std::to_string(id), "P" + std::to_string(id));
        Add(kInternalId, "Internal", "Int");
        mFallback.mDisplayName = "Unknown";
    }

    // Answers a reference into this object, so the object must outlive the knobs call that uses
    // it.
    const WrapperLib::ParamDescriptor& Get(uint32_t id) const
    {
        // Uses find, since operator[] would insert an empty descriptor for an unknown id and the
        // fallback would not be seen.
        const auto found = mDescriptors.find(id);
        return found == mDescriptors.end() ? mFallback : found->second;
    }

private:
    void Add(uint32_t id, const std::string& name, const std::string& shortName)
    {
        mDescriptors[id].mDisplayName = name;
        mDescriptors[id].mShortDisplayName = shortName;
    }

    std::map<uint32_t, WrapperLib::ParamDescriptor> mDescriptors;
    WrapperLib::ParamDescriptor mFallback;
};

// Stores one configuration under the controller's name. The factory flag goes into both the
// configuration and its key, so the two agree and a case can vary that flag alone.
void AddConfig(MidiConfigManager& manager, bool factory,
               const std::function<void(MidiAssignmentConfig&)>& fill)
{
    MidiAssignmentConfig config;
    config.SetName(kSmallKeyboardControllerName);
    config.SetFactory(factory);
    fill(config);
    manager.AddMidiConfig({kSmallKeyboardControllerName, factory}, config, false);
}

TEST(ControllerDefaultAssignments, KnobsFollowTheControllerConfiguration)
{
    struct Case
    {
        const char* name;
        std::function<void(MidiConfigManager&)> setUp;
        Knobs expected;
    };
    const Case cases[] = {
        {"only CC 93 and 16, in knob order, short name or display name",
         [](MidiConfigManager& m)
         {
             AddConfig(m, true,
                       [](MidiAssignmentConfig& c)
                       {
                           // CC 16 is set before CC 93, but 93 is the fifth knob and 16 the
                           // eighth, so the result must list parameter 1 before parameter 2.
                           c.SetCCAssignment(16, 0, 2, {});
                           c.SetCCAssignment(93, 0, 1, {});
                       });
         },
         {{1, "Cut"}, {2, "Resonance"}}},
        {"all eight knobs",
         [](MidiConfigManager& m)
         {
             AddConfig(m, true,
                       [](MidiAssignmentConfig& c)
                       {
                           // The CCs run through the knobs backwards while the id counts down: CC
                           // 16 gets 18 and CC 74 gets 11. In knob order the ids therefore rise
                           // from 11 to 18.
                           int32_t id = 18;
                           for (const int32_t cc : {16, 19, 18, 93, 77, 76, 71, 74})
                               c.SetCCAssignment(cc, 0, id--, {});
                       });
         },
         {{11, "P11"},
          {12, "P12"},
          {13, "P13"},
          {14, "P14"},
          {15, "P15"},
          {16, "P16"},
          {17, "P17"},
          {18, "P18"}}},
        {"other channels and other CCs are not knobs",
         [](MidiConfigManager& m)
         {
             AddConfig(m, true,
                       [](MidiAssignmentConfig& c)
                       {
                           // A knob's CC on channel index 1, then two CCs on channel index 0 that
                           // are not in the knob list.
                           c.SetCCAssignment(74, 1, 11, {});
                           c.SetCCAssignment(1, 0, 12, {});
                           c.SetCCAssignment(129, 0, 13, {});
                       });
         },
         {}},
        {"no configuration of the name", [](MidiConfigManager&) {}, {}},
        {"a user configuration of the name is not the default",
         [](MidiConfigManager& m)
         { AddConfig(m, false, [](MidiAssignmentConfig& c) { c.SetCCAssignment(74, 0, 1, {}); }); },
         {}},
        {"an unknown id takes the fallback descriptor's name",
         [](MidiConfigManager& m)
         { AddConfig(m, true, [](MidiAssignmentConfig& c) { c.SetCCAssignment(74, 0, 999, {}); }); },
         {{999, "Unknown"}}},
        {"an entry without a parameter is skipped; an internal id is kept",
         [](MidiConfigManager& m)
         {
             AddConfig(m, true,
                       [](MidiAssignmentConfig& c)
                       {
                           c.SetCCAssignment(74, 0, 11, {});
                           // The flag is set before the removal so that an entry can remain
                           // without its parameter. On channel index 0 the key is the CC number
                           // itself.
                           c.GetCCAssignments().at(74).editable = true;
                           c.RemoveCCAssignment(74, 0);
                           c.SetCCAssignment(71, 0, static_cast<int32_t>(kInternalId), {});
                       });
         },
         {{kInternalId, "Int"}}},
    };

    const Descriptors descriptors;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MidiConfigManager manager;
        c.setUp(manager);
        int32_t lookups = 0;
        // The lambda spells out its reference return type. With a deduced type it would return a
        // copy, and the reference handed on would point to a dead temporary.
        const Knobs knobs =
            GetControllerDefaultAssignments(manager,
                                            [&](uint32_t id) -> const WrapperLib::ParamDescriptor&
                                            {
                                                ++lookups;
                                                return descriptors.Get(id);
                                            });
        EXPECT_EQ(knobs, c.expected);
        // One lookup per reported knob: a skipped knob must not ask for a descriptor.
        EXPECT_EQ(lookups, static_cast<int32_t>(c.expected.size()));
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
