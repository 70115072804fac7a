#pragma once

#include <string>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/widgets/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

// The preset browser's pack selector: a name typed in its text box (the
// list of existing packs comes with the preset database). Message thread
// only.
class BrowserCombobox : public DeclarativeUI::SmartComponent
{
public:
    explicit BrowserCombobox(const std::string& name);

    TextBox& GetTextBox() { return mTextBox; }
    void resized() override;

private:
    TextBox mTextBox;
};

} // namespace Brenvik::JuceBrenvikLib
