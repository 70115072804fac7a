#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
}

// A tabbed group whose active page follows a discrete parameter: page i is
// shown while the parameter is on item i, a page button writes the
// parameter, and a change from anywhere (host, preset, another widget)
// switches the page. Declared as "tabbed_group" whose first "default" child
// names a "param". Message thread only.
class TabbedGroupControlled : public TabbedGroup, public IViewControlled
{
public:
    TabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          uint32_t paramId);
    ~TabbedGroupControlled() override;

    // Builds one from its element (a const XmlNode*); the caller owns the
    // result. Throws CException for a missing or unknown parameter.
    static TabbedGroupControlled* Create(const void* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    void onAllGUILoaded() override;
    // The parameter's item count must match the pages (two items for a
    // single page); throws CException otherwise.
    void CheckConnections() override;
    // Both arguments give way to the parameter's page.
    void SetActive(int32_t index, bool byClick) override;
    void OnButtonClicked(DeclarativeUI::SmartComponent* component) override;
    void ReadAttributes(const XmlNode* element, const std::string& name,
                        DeclarativeUI::SShared& shared) override;
    // Shows the parameter's page, unless following has stopped.
    virtual void UpdateFromParameter();

    void ParamChanged(uint32_t paramId) override;

    // The parameter's discrete index.
    int32_t GetParameterPage();

protected:
    // The id of the parameter named by the first "default" child; throws
    // CException when the child or its parameter is missing.
    static uint32_t ReadParameterId(const XmlNode* element, const std::string& name,
                                    DeclarativeUI::SShared& shared);
    bool IsFollowingSuspended() const { return mGuiLoaded && mNoChangeAfterInit; }

private:
    // Shows the parameter's page; a page the group does not have is logged
    // and ignored.
    void ShowParameterPage();
    // One edit gesture writing page's normalized value.
    void WritePage(int32_t page);
    void WriteValue(float value);

    bool mGuiLoaded = false;
    bool mNoChangeAfterInit = false;
};

} // namespace Brenvik::JuceBrenvikLib
