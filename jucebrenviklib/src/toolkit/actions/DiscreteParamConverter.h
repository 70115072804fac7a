#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// Turns an index into a value of one kind (text, colour, gradient, one to
// three ints, one or two doubles) declared per index by "child" elements,
// and emits it as the type's named signal. Element
// "discrete_signal_converter". Message thread only.
class DiscreteSignalConverter : public Signals, public Slots, public DeclarativeUI::ISmartComponentListener
{
public:
    enum class EType : uint32_t
    {
        String = 0,
        Color,
        Int,
        Double,
        StringInt,
        IntInt,
        IntIntInt,
        DoubleDouble,
        Gradient,
    };
    static constexpr size_t kTypeCount = 9;

    struct SChildInfo
    {
        std::string text;
        // "AARRGGBB" for colours, the canonical stop list for gradients.
        std::string colourText;
        int32_t int1 = 0;
        int32_t int2 = 0;
        int32_t int3 = 0;
        double double1 = 0.0;
        double double2 = 0.0;
        // The index produces no output.
        bool ignored = false;
    };

    DiscreteSignalConverter(const std::string& name, EType type, std::vector<SChildInfo> children);
    ~DiscreteSignalConverter() override;

    // Reads "type" and the "child" elements; tag names the element in the
    // errors. Throws CException on a fault of the element.
    static void GetTypeAndChildrenInfo(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared, std::string_view tag, EType& type,
                                       std::vector<SChildInfo>& children);
    static DiscreteSignalConverter* Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared);
    // The output signal of type; throws for a value outside the nine types.
    static std::string GetSignalName(EType type, std::string_view tag = "discrete_signal_converter");

    // The component's signal drives "ConvertVoid" (no argument) or
    // "Convert"; false when the connector refuses.
    virtual bool ConnectInput(Signals& component, const std::string& signalName);
    // Connects the type's output signal to the slot description.
    virtual bool ConnectOutput(Slots& component, const std::string& slotDescription);

    // Emits the value of child index; out-of-range and ignored indexes, and
    // a disabled converter, emit nothing (see the childless "string" case).
    void Convert(int32_t index);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    EType GetType() const { return mType; }
    const std::vector<SChildInfo>& GetChildren() const { return mChildren; }
    bool IsEnabled() const { return mEnabled; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

    EType mType;
    std::vector<SChildInfo> mChildren;
    bool mEnabled = true;

private:
    // A changed child value for an index that names no child is logged and
    // dropped.
    SChildInfo* ChildForChange(int32_t index);

    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mStringChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mColorChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIntChanged;
    std::unique_ptr<boost::signals2::signal<void(double)>> mDoubleChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>> mStringIntChanged;
    std::unique_ptr<boost::signals2::signal<void(int, int)>> mIntIntChanged;
    std::unique_ptr<boost::signals2::signal<void(int, int, int)>> mIntIntIntChanged;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mDoubleDoubleChanged;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mGradientChanged;
};

// A converter bound to one discrete parameter: the parameter's item is the
// index, and slots set the parameter from an index. Element
// "discrete_param_converter".
class DiscreteParamConverter : public IViewControlled, public DiscreteSignalConverter
{
public:
    DiscreteParamConverter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           uint32_t paramId, EType type, std::vector<SChildInfo> children);

    static DiscreteParamConverter* Create(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void onAllGUILoaded() override;

    // The parameter's item: truncation of value x items, held in range.
    int32_t GetCurrentIndex();
    // Does nothing for an index outside the parameter's items.
    void SetParamIndex(int32_t index);
    bool SignalsOnParamChanged() const { return mSignalOnParamChanged; }

private:
    void RegisterParamSlots();

    bool mSignalOnParamChanged = true;
};

// Sends the value of one fixed child once, when its output is connected.
// Element "discrete_constant_converter".
class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    DiscreteConstantConverter(const std::string& name, EType type, std::vector<SChildInfo> children,
                              int32_t constant);

    static DiscreteConstantConverter* Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared);

    // Connects, then converts the constant whether or not it connected.
    bool ConnectOutput(Slots& component, const std::string& slotDescription) override;

    int32_t GetConstant() const { return mConstant; }

private:
    int32_t mConstant = -1;
};

} // namespace Brenvik::JuceBrenvikLib
