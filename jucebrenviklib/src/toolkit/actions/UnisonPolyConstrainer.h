#pragma once

#include <cstdint>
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

class IPresetManager;
class IProductStates;

// Keeps polyphony times unison voices within the voice budget (the largest
// polyphony choice) while unison is active: lowers the polyphony, restores
// the user's choice when unison ends, and tells the view which choices are
// not allowed ("DisableItem"). Quiet while a preset loads. Element
// "unisonpolyconstrainer". Message thread only.
class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public IViewControlled,
                              public Signals
{
public:
    // The bound parameters, in order.
    enum Param : size_t
    {
        VoiceMode = 0,
        UnisonVoices = 1,
        Polyphony = 2,
        UnisonSwitch = 3,
    };

    // states may be null (no load is then ever seen). Throws
    // CException on a fault of the parameters.
    UnisonPolyConstrainer(const std::string& name, IProductStates* states,
                          DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& paramIds, std::vector<int32_t> polyphonySteps,
                          bool invertPolyMode);

    // Throws CException on a fault of the element.
    static UnisonPolyConstrainer* Create(const XmlNode* node, const std::string& name,
                                         IPresetManager* presetManager, DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ParamChanged(uint32_t paramId) override;

    const std::vector<int32_t>& GetPolyphonySteps() const { return mPolyphonySteps; }
    const std::vector<int32_t>& GetUnisonValues() const { return mUnisonValues; }
    int32_t GetCurrentPolyphony() const { return mCurrentPolyphony; }
    int32_t GetWantedPolyphony() const { return mWantedPolyphony; }
    bool IsPolyMode() const { return mPolyMode; }
    bool IsUnisonActive() const { return mUnisonActive; }

private:
    bool IsLoading() const;
    IParameterController& Controller(Param param) { return GetParameterControllerAt(param); }
    uint32_t IdOf(Param param) const { return static_cast<uint32_t>(mControllers[param].paramId); }
    void ApplyLimit();
    // Writes the polyphony without hearing it back.
    void WritePolyphony(size_t step);

    IProductStates* mStates = nullptr;
    bool mInvertPolyMode = false;
    std::vector<int32_t> mPolyphonySteps;
    std::vector<int32_t> mUnisonValues;
    bool mPolyMode = false;
    bool mUnisonActive = true;
    int32_t mUnisonVoices = 1;
    int32_t mCurrentPolyphony = 1;
    int32_t mWantedPolyphony = 1;
    bool mWaitingForPolyphony = true;
    bool mWriting = false;
    boost::signals2::signal<void(int, int)> mDisableItemSignal;
};

} // namespace Brenvik::JuceBrenvikLib
