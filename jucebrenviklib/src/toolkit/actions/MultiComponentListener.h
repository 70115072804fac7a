#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// Watches a list of components and signals "sendfirstvisible" with the
// position of the first visible one whenever the showing state of any of
// them changes. Message thread only.
class MultiComponentListener : public DeclarativeUI::ISmartComponentListener, public Signals, public Slots
{
public:
    explicit MultiComponentListener(const std::string& name);
    ~MultiComponentListener() override;

    // Builds one from its "multicomponentlistener" element (a const
    // XmlNode*); throws CException on any fault. The caller owns the result.
    static MultiComponentListener* Create(const void* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    void AddComponent(DeclarativeUI::SmartComponent* component);
    const std::vector<DeclarativeUI::SmartComponent*>& GetComponents() const { return mComponents; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent*, bool) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent*) override;

private:
    std::vector<DeclarativeUI::SmartComponent*> mComponents;
    boost::signals2::signal<void(int)> mSendFirstVisibleSignal;
};

} // namespace Brenvik::JuceBrenvikLib
