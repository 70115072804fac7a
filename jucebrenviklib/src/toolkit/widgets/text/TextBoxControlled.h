#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

// A text box bound to one parameter: it shows the parameter's value and
// writes what the user types back to it. A data parameter holds a text, or
// for a "dec" or "hex" box a 32-bit number in four bytes, least significant
// first; a discrete parameter shows its index plus the box's discrete
// offset. One edit gesture spans the changes of one edit, up to its
// validation or cancellation. Message thread only.
class TextBoxControlled : public TextBox, public IViewControlled
{
public:
    // Throws the binding's errors.
    TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~TextBoxControlled() override;

    // Binds the box of a "textbox" element that names a parameter and shows
    // the value. Throws CException when the parameter is neither data nor
    // discrete, or discrete for a box that is neither "dec" nor "hex".
    static std::unique_ptr<TextBoxControlled> Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared,
                                                     const STextBoxAttribute& attributes,
                                                     const ParametersAttributes& parameters);

    void OnTextChanged() override;
    void NotifyTextValidated(bool validated) override;
    // Shows the parameter's value; the argument is not used.
    virtual void UpdateViewFromModel(int32_t paramId);
    void ParamChanged(uint32_t paramId) override;

    bool IsGestureOpen() const { return mGestureOpen; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    // The bytes of the displayed text for a data parameter, before they are
    // fitted to its size.
    std::vector<uint8_t> EncodeText(const std::string& text);
    void CheckParameter();

    bool mGestureOpen = false;
    std::unique_ptr<StringSignal> mTextUpdatedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
