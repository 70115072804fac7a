#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/Macros/ParamMappingInstrumentData.h"

namespace Brenvik::WrapperLib
{

// How a mapped parameter definition chooses its page at run time; stored as
// an int.
struct MappingKind
{
    enum : int32_t
    {
        Dest = 0,       // one page
        Instrument = 1, // a page per instrument identifier
        Slot = 2,       // a page per slot number
    };
};

// One "param" element of the mapping file, or a generated macro family.
struct MappedParamDef
{
    MappedParamDef() = default;
    MappedParamDef(std::string defName, int32_t defKind, int32_t defDestSlot, bool isDefaultMapping,
                   std::array<std::string, 3> prefixes)
        : name(std::move(defName)), kind(defKind), defaultMapping(isDefaultMapping),
          slotPrefixes(std::move(prefixes)), destSlot(defDestSlot)
    {
    }

    std::string name;
    int32_t kind = MappingKind::Dest;
    std::vector<MappingPage> pages;
    bool defaultMapping = true;
    std::array<std::string, 3> slotPrefixes;
    int32_t index = -1;
    // -1 the current slot, -2 any.
    int32_t destSlot = -1;
};

// The mapping files as read: the mapped parameter definitions of the main
// file, the instruments' macro definitions and default parameters, checked
// against the MIDI controllers the controller definition file names. The
// files are outside input: nesting, repetitions and slot pages are bounded.
// Message thread.
class MappingConfig
{
public:
    // Nesting of "block" elements and their repetitions, and the slot pages
    // of a definition.
    static constexpr uint32_t kMaxBlockDepth = 16;
    static constexpr int32_t kMaxBlockRepeat = 1024;
    static constexpr int32_t kMaxSlotPages = 256;
    // A definition's destination slot "any".
    static constexpr int32_t kAnySlot = -2;

    // Reads the files below the resources folder in place of what was read
    // before, for the instrument of slot 0; an instrument that hosts no
    // others gets macroCount generated macro families. True without a main
    // file, false after a logged error (what was read before it is kept).
    bool Load(int32_t instrumentId, size_t macroCount);
    // Reads the children of the root or of a "block" element into the
    // definitions; false at a failure reported by result. The macro
    // definitions it meets are the instrument's.
    bool LoadMappedParams(const XmlNode* element, const std::string& prefix, int32_t index,
                          int32_t instrumentId, uint32_t depth = 0);
    void Clear();

    // Stable addresses: the slots' sources point into it.
    const std::deque<MappedParamDef>& GetMappedParamDefs() const { return mMappedParamDefs; }
    const InstrumentMacroDefs& GetInstrumentMacroDefs() const { return mInstrumentMacroDefs; }
    const InstrumentDataArray& GetInstrumentDefaultParams() const { return mInstrumentDefaultParams; }

    // The MIDI controllers of the controller definition file, given by the
    // controller before the files are read.
    std::vector<std::string> midiControllerNames;

private:
    std::deque<MappedParamDef> mMappedParamDefs;
    InstrumentMacroDefs mInstrumentMacroDefs;
    InstrumentDataArray mInstrumentDefaultParams;

    // Element and attribute names of the mapping files.
    const std::string mKeyBlock{"block"};
    const std::string mKeyNbBlock{"nbblock"};
    const std::string mKeyParam{"param"};
    const std::string mKeyInstrument{"instrument"};
    const std::string mKeySlot{"slot"};
    const std::string mKeyDefaultMappingMacro{"defaultmappingmacro"};
    const std::string mKeyDestSlot{"dest_slot"};
    const std::string mKeyPrefixSlot{"prefix_slot"};
    const std::string mKeyCurrent{"current"};
    const std::string mKeyAny{"any"};
    const std::string mKeyDefaultMapping{"default_mapping"};
    const std::string mKeyId{"id"};
    const std::string mKeyDest{"dest"};
    const std::string mKeyName{"name"};
};

} // namespace Brenvik::WrapperLib
