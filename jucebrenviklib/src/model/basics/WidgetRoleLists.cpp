#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"

namespace Brenvik::JuceBrenvikLib::WidgetRoleLists
{

namespace
{

constexpr int kChordNoteCount = 25;

} // namespace

const std::vector<std::string>& ChordSelectorRoles()
{
    static const std::vector<std::string> roles = []
    {
        std::vector<std::string> list{"ChordSelected", "PresetLoading", "ChordPresetLocked"};
        for (int note = 1; note <= kChordNoteCount; ++note)
            list.push_back("ChordNote" + std::to_string(note));
        return list;
    }();
    return roles;
}

const std::vector<std::string>& FunctionEditorRoles()
{
    static const std::vector<std::string> roles{
        "horizontal-grid",
        "vertical-grid",
        "snap-to-grid",
        "sustain-point",
        "loopstart-point",
        "tension-mode",
        "feedback-phase",
        "feedback-next-segment-index",
        "feedback-phase-additional",
        "feedback-next-segment-index-additional",
        "bipolar",
        "draw-mode",
        "current-preset-path",
    };
    return roles;
}

const std::vector<std::string>& ParamDataFunctionEditorRoles()
{
    static const std::vector<std::string> roles = []
    {
        std::vector<std::string> list = FunctionEditorRoles();
        list.push_back("function-data");
        return list;
    }();
    return roles;
}

const std::vector<std::string>& ParamListFunctionEditorRoles()
{
    static const std::vector<std::string> roles = []
    {
        std::vector<std::string> list{"last-point-index"};
        for (const char* prefix : {"point-x-", "point-y-"})
            for (int k = 0; k < 16; ++k)
                list.push_back(prefix + std::to_string(k));
        for (int k = 0; k < 15; ++k)
            list.push_back("tension-" + std::to_string(k));
        return list;
    }();
    return roles;
}

const std::vector<std::string>& FreePianoRollRoles()
{
    static const std::vector<std::string> roles{"IsRunning",   "CurentPosition", "Data",
                                                "TrackLength", "Scale",          "ScaleMode"};
    return roles;
}

const std::vector<std::string>& FreeVelocityRollRoles()
{
    static const std::vector<std::string> roles{"IsRunning", "CurentPosition", "TrackLength"};
    return roles;
}

const std::vector<std::string>& XYPadRoles()
{
    static const std::vector<std::string> roles{"XYPad X", "XYPad Y", "XYPad Lock"};
    return roles;
}

const std::vector<std::string>& SelectedItemRole()
{
    static const std::vector<std::string> roles{"selected-item"};
    return roles;
}

} // namespace Brenvik::JuceBrenvikLib::WidgetRoleLists
