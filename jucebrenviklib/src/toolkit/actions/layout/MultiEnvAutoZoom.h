#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// Answers, for envelope editors that share a time axis, how far right the
// furthest last point of any of them reaches, so that a time ruler or a zoom
// button can zoom the axis until every envelope fits: "LastPtPositionAsked"
// is answered on "SendLastPtPosition". Element "multienvautozoom", one
// "comp" child per editor. Message thread only.
class MultiEnvAutoZoom : public Signals, public Slots, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit MultiEnvAutoZoom(const std::string& name);
    ~MultiEnvAutoZoom() override;

    // Throws CException for a child that names no built envelope editor.
    static MultiEnvAutoZoom* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // widget must be a point editor.
    void AddEditor(DeclarativeUI::SmartComponent& widget);
    // The largest last-point position of the editors still there; never
    // below 0.
    float GetLastPointPosition() const;
    size_t GetEditorCount() const { return mEditors.size(); }

private:
    // Editors are held weakly: they may go before the action.
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mEditors;
    boost::signals2::signal<void(double)> mSendLastPtPositionSignal;
};

} // namespace Brenvik::JuceBrenvikLib
