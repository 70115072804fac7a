#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

class IParameterController;
class IPresetManager;
struct ParametersAttributes;

// Keeps a list of parameters in step: when one changes, the others follow
// by the mode. The link can be switched off and on; switching it on
// re-synchronises the list by its affinity. Element "view_linked". Message
// thread only.
class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public IViewControlled,
                   public Slots,
                   public Signals
{
public:
    enum SynchronousMode : int32_t
    {
        Notified = 0,
        Increasing = 1,
        DiscreteIncreasing = 2,
    };
    enum Affinity : int32_t
    {
        AffinityMin = 0,
        AffinityMax = 1,
        AffinityReset = 2,
        AffinityNone = 3,
    };

    // presetManager may be null (no preset load is then ever seen).
    ViewLinked(const std::string& name, IPresetManager* presetManager,
               DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
               SynchronousMode mode);
    ~ViewLinked() override;

    // Throws CException on a fault of the element.
    static ViewLinked* Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                              DeclarativeUI::SShared& shared);
    static SynchronousMode GetSynchronousModeFromXml(const XmlNode* node);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ParamChanged(uint32_t paramId) override;

    // on > 0 switches the link on.
    void SetActive(int32_t on);

    bool IsActive() const { return mActive; }
    SynchronousMode GetMode() const { return mMode; }
    int32_t GetAffinity() const { return mAffinity; }
    const std::vector<uint32_t>& GetLinkedParamIds() const { return mLinkedParamIds; }
    bool IsConditional() const { return mConditional; }
    int32_t GetLinkIdx() const { return mLinkIdx; }

protected:
    // Reads the element's settings into a built link; ids are those bound.
    static void ConfigureFromXml(ViewLinked& link, const XmlNode* node, const std::string& name);
    // The controller of a linked position; null when its id is unbound.
    IParameterController* LinkedController(size_t position);

    bool mUpdating = false;
    std::vector<uint32_t> mLinkedParamIds;
    int32_t mAffinity = AffinityNone;
    std::vector<bool> mResetOnUnlink;
    IPresetManager* mPresetManager = nullptr;
    SynchronousMode mMode = Notified;
    bool mActive = true;
    bool mConditional = false;
    bool mIgnoringUpdates = false;
    int32_t mLinkIdx = 0;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsLinkedAlreadySignal;
};

// A link switched on and off by a control parameter (the element's
// "param"), bound after the linked ones. Element "view_linked_controlled".
class ViewLinkedControlled : public ViewLinked
{
public:
    ViewLinkedControlled(const std::string& name, IPresetManager* presetManager,
                         DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, SynchronousMode mode);

    static ViewLinkedControlled* Create(const XmlNode* node, const std::string& name,
                                        IPresetManager* presetManager, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;

    int32_t GetControlParamId() const { return mControlParamId; }

private:
    int32_t mControlParamId = -1;
};

} // namespace Brenvik::JuceBrenvikLib
