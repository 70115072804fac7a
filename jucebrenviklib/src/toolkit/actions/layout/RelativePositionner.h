#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// One placement of a RelativePositionner.
struct SRelativePositionnerInfo
{
    DeclarativeUI::SmartComponent* reference = nullptr;
    // 0 top (above the reference), 1 bottom, 2 left, 3 right.
    int32_t direction = 0;
    // Overlap toward the reference, as a fraction of the placed component's
    // own height (top, bottom) or width (left, right).
    float offset = 0.0f;
    // Also take the reference's left edge and width (top, bottom) or top
    // edge and height (left, right).
    bool adaptSize = false;
    bool adaptVisibility = true;
    // When set, the placement applies only while this one is requested
    // visible.
    DeclarativeUI::SmartComponent* condition = nullptr;
};

// Keeps one component beside a reference component as the reference moves,
// is resized, shown or hidden; the first placement whose condition holds is
// used. The reference and the placed component share a parent. Message
// thread only.
class RelativePositionner : public DeclarativeUI::ISmartComponentListener, public Slots
{
public:
    RelativePositionner(const std::string& name, DeclarativeUI::SmartComponent* component,
                        const std::vector<SRelativePositionnerInfo>& infos);
    ~RelativePositionner() override;

    // Builds one from its "relative-positionner" element (a const XmlNode*);
    // throws CException on any fault. The caller owns the result.
    static RelativePositionner* Create(const void* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);
    // The placement an element describes.
    static SRelativePositionnerInfo GetInfo(const void* node, const std::string& name,
                                            DeclarativeUI::SShared& shared);

    void Reposition();
    // Whether the placement was taken.
    bool ApplyInfo(const SRelativePositionnerInfo& info);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void onSmartComponentLayoutChanged(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent*, bool) override { Reposition(); }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent*) override;
    void onAllGUILoaded() override { Reposition(); }

private:
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    std::vector<SRelativePositionnerInfo> mInfos;
    bool mDisabled = false;
    // Placements that watch each other would otherwise recurse without end.
    bool mRepositioning = false;
};

} // namespace Brenvik::JuceBrenvikLib
