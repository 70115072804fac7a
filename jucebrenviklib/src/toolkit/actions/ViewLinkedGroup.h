#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// Links the parameters that share a group number: when one changes, the
// others of its group take its value (copy) or move by as much (offset).
// Its "ChangeGroupValue" slot takes a group dispatcher's "GroupChanged".
// Element "view_linked_group". Message thread only.
class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener, public IViewControlled, public Slots
{
public:
    enum Mode : int32_t
    {
        Copy = 0,
        Offset = 1,
    };
    enum SuspendKey : int32_t
    {
        NoKey = 0,
        AltKey = 1,
        CommandKey = 2,
        ShiftKey = 3,
    };
    struct Member
    {
        uint32_t paramId = 0;
        uint32_t group = 0;
        // Offset mode: the value as last known, unclamped.
        float position = 0.0f;
    };

    ViewLinkedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, Mode mode, SuspendKey key);

    // Throws CException on a fault of the element.
    static ViewLinkedGroup* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ParamChanged(uint32_t paramId) override;

    void ChangeGroupValue(int32_t member, int32_t group);
    void SuspendLinks(int32_t on) { mSuspended = on > 0; }

    const std::vector<Member>& GetMembers() const { return mMembers; }
    Mode GetMode() const { return mMode; }
    SuspendKey GetSuspendKey() const { return mSuspendKey; }

private:
    bool SuspendKeyHeld() const;

    Mode mMode = Copy;
    SuspendKey mSuspendKey = NoKey;
    std::vector<Member> mMembers;
    bool mBusy = false;
    bool mSuspended = false;
};

} // namespace Brenvik::JuceBrenvikLib
