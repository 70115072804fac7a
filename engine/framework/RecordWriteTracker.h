#pragma once

#include <cstdint>

#include "engine/framework/ModuleParam.h"

namespace Brenvik::dsp
{

// A module that keeps copies of the parameters its blocks read beside its
// running state: the records lie a cache line or more apart, and a block that
// read each of them would wait on a miss for each. Every write through the
// module's interface (and every hand-out of a record, which the caller may
// write through) marks the copies stale; writes that reach the records
// directly raise their changed flags instead, which the module checks too.
template <typename Base> class RecordWriteTracker : public Base
{
public:
    using Base::Base;

    // Audio thread, like the base's.
    bool SetParameter(uint32_t index, float normalizedValue) override
    {
        MarkWritten();
        return Base::SetParameter(index, normalizedValue);
    }
    bool SetParameterValue(uint32_t index, float realValue) override
    {
        MarkWritten();
        return Base::SetParameterValue(index, realValue);
    }
    ModuleParam* ParameterRecord(uint32_t index) override
    {
        MarkWritten();
        return Base::ParameterRecord(index);
    }
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override
    {
        MarkWritten();
        Base::ChangeParameterMapping(index, change);
    }

    // Counts the writes and hand-outs, for an owner that wants to know
    // whether any came since it last looked.
    uint32_t WriteCount() const { return writeCount; }

protected:
    // Whether the copies must be taken anew; true until they first are.
    bool CopiesStale() const { return written; }
    void CopiesTaken() { written = false; }
    void MarkWritten()
    {
        BeforeRecordAccess();
        written = true;
        ++writeCount;
    }
    // Runs before every write and hand-out of a record.
    virtual void BeforeRecordAccess() {}

private:
    bool written = true;
    uint32_t writeCount = 0;
};

} // namespace Brenvik::dsp
