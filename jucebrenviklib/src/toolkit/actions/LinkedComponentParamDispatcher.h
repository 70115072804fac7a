#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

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

// Keeps a numbered family of like parameters (prefix, member number,
// suffix) moving together: one member is the master, the linked ones follow
// its moves by copying its value, keeping their offset to it or moving by
// the same amount. The view reports roles through
// "LinkedComponentParamDispatcherStatus" and master moves through
// "lcpdParamChanged". Element "linkedcompparamdispatcher". Message thread
// only.
class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public IViewControlled,
                                       public Signals,
                                       public Slots
{
public:
    enum class UpdateMode
    {
        // The followers' parameters are written.
        Set,
        // "lcpd_updateparam" is emitted instead.
        Signal,
    };
    // Reported by the linked widgets.
    enum Status : int32_t
    {
        kUnlinked = 0,
        kLinked = 1,
        kMaster = 3,
    };

    LinkedComponentParamDispatcher(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds, UpdateMode mode, bool absoluteLink,
                                   bool keepDiff);
    ~LinkedComponentParamDispatcher() override;

    // Throws CException on a fault of the element.
    static LinkedComponentParamDispatcher* Create(const XmlNode* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    // index: position in the member list (member k at k - 1).
    void SetStatus(int32_t index, int32_t status);
    void MasterChanged(int32_t paramId, float value);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // A follower moved (by hand or by the dispatcher) keeps the distance it
    // reached.
    void ParamChanged(uint32_t paramId) override;

    int32_t GetMasterId() const { return mMasterId; }
    float GetMasterValue() const { return mMasterValue; }
    // Follower id to master value minus its own value.
    const std::unordered_map<int32_t, float>& GetFollowers() const { return mFollowers; }

    // The member count above which a declaration is refused.
    static constexpr int32_t kMaxMembers = 1024;

private:
    int32_t mMasterId = -1;
    // -1 until a master is set.
    float mMasterValue = -1.0f;
    std::unordered_map<int32_t, float> mFollowers;
    UpdateMode mMode = UpdateMode::Set;
    bool mAbsoluteLink = false;
    bool mKeepDiff = false;
    boost::signals2::signal<void(int, float)> mUpdateParamSignal;
};

} // namespace Brenvik::JuceBrenvikLib
