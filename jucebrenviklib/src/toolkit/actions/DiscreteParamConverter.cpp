/*
 * Turns an index into a typed value, such as a text, a colour or a pair of numbers, by looking it
 * up in a list of children read from XML. DiscreteSignalConverter holds the list and does the
 * lookup in Convert, which emits the one signal that belongs to its type. DiscreteParamConverter
 * takes the index from a discrete parameter and can also set that parameter, while
 * DiscreteConstantConverter sends one fixed index whenever an output is connected. Signals exist
 * only once they have been registered, so a conversion before that is silently dropped.
 */
#include "jucebrenviklib/src/toolkit/actions/DiscreteParamConverter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/Gradient.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

using EType = DiscreteSignalConverter::EType;

// Pairs the word used in the type attribute with the signal that carries such values. The table
// below is searched by text to get an EType and indexed by EType to get a signal, so its rows must
// stay in enum order: "int" in row 2 is the type with value 2.
struct TypeRow
{
    std::string_view text;
    std::string_view signal;
};

// By EType value.
constexpr std::array<TypeRow, DiscreteSignalConverter::kTypeCount> kTypes{{
    {"string", "StringChanged"},
    {"color", "ColorChanged"},
    {"int", "IntChanged"},
    {"double", "DoubleChanged"},
    {"string_int", "StringIntChanged"},
    {"int_int", "IntIntChanged"},
    {"int_int_int", "IntIntIntChanged"},
    {"double_double", "DoubleDoubleChanged"},
    {"gradient", "GradientChanged"},
}};

std::string Prefix(std::string_view tag)
{
    return "[" + std::string(tag) + "] ";
}

// The ceiling passed is the largest int32_t, so this adds no tighter limit than the type itself
// has.
int32_t ReadChildInt(const XmlNode* child, std::string_view name, DeclarativeUI::SShared& shared,
                     std::string_view tag)
{
    return XMLUtils::GetAttributeWithMax<int32_t>(name, child, nullptr, shared.mNumericConstants,
                                                  std::numeric_limits<int32_t>::max(), tag);
}

double ReadChildDouble(const XmlNode* child, std::string_view name, DeclarativeUI::SShared& shared,
                       std::string_view tag)
{
    return XMLUtils::GetAttributeWithMax<double>(name, child, nullptr, shared.mNumericConstants,
                                                 std::numeric_limits<double>::max(), tag);
}

std::string ReadChildText(const XmlNode* child, std::string_view name, DeclarativeUI::SShared& shared,
                          std::string_view tag)
{
    // Presence is checked first, so a missing attribute is reported as an error under its own name
    // and tag instead of being read as text.
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute(name, child, nullptr), __FILE__, __LINE__, name, tag);
    return XMLUtils::GetAttributeWithConstants(shared, name, {}, child, nullptr);
}

// Fills only the fields that the type uses and leaves the others at their defaults; Convert reads
// the same fields for the same type, so the two switches must be changed together.
DiscreteSignalConverter::SChildInfo ReadChild(const XmlNode* child, const std::string& name, EType type,
                                              DeclarativeUI::SShared& shared, std::string_view tag)
{
    DiscreteSignalConverter::SChildInfo info;
    if (XMLUtils::GetAttributeBool("ignore", child, nullptr, false, shared.mNumericConstants))
    {
        for (const std::string_view value : {"string", "int", "color"})
            if (XMLUtils::GetAttribute(value, child, nullptr) != nullptr)
                BRENVIK_THROW(Prefix(tag) + "ignored child can't have a value. " + name);
        // An ignored child still takes up a place in the list, which keeps the later indices
        // aligned: with the middle one of three ignored, index 2 still means the third.
        info.ignored = true;
        return info;
    }
    switch (type)
    {
    case EType::String:
        info.text = ReadChildText(child, "string", shared, tag);
        break;
    case EType::Color:
    {
        const XmlAttribute* colour = XMLUtils::GetAttribute("color", child, nullptr);
        XMLUtils::RequireAttribute(colour, __FILE__, __LINE__, "color", tag);
        // The colour is resolved once, at build time, and kept as text with its alpha included,
        // since ColorChanged carries a string.
        info.colourText = AColour::GetColourFromAttribute(colour, shared).toDisplayString(true).toStdString();
        break;
    }
    case EType::Int:
        info.int1 = ReadChildInt(child, "int", shared, tag);
        break;
    case EType::Double:
        info.double1 = ReadChildDouble(child, "double", shared, tag);
        break;
    case EType::StringInt:
        info.text = ReadChildText(child, "string", shared, tag);
        info.int1 = ReadChildInt(child, "int", shared, tag);
        break;
    case EType::IntInt:
        // Types with several numbers of one kind read numbered attributes, int1 and int2, where
        // the single type reads plain int.
        info.int1 = ReadChildInt(child, "int1", shared, tag);
        info.int2 = ReadChildInt(child, "int2", shared, tag);
        break;
    case EType::IntIntInt:
        info.int1 = ReadChildInt(child, "int1", shared, tag);
        info.int2 = ReadChildInt(child, "int2", shared, tag);
        info.int3 = ReadChildInt(child, "int3", shared, tag);
        break;
    case EType::DoubleDouble:
        info.double1 = ReadChildDouble(child, "double1", shared, tag);
        info.double2 = ReadChildDouble(child, "double2", shared, tag);
        break;
    case EType::Gradient:
        // Parsing and writing back means listeners get the text made by ColoursToString, not the
        // attribute as it was typed. It shares colourText with the Color type, which is
        // unambiguous because a converter has a single type.
        info.colourText = Gradient::ColoursToString(
            Gradient::ParseColours(ReadChildText(child, "gradient", shared, tag), &shared));
        break;
    }
    return info;
}

// A signal stays null until RegisterSignalImpl creates it, so emitting before anything has
// connected does nothing.
template <typename Sig, typename... Args>
void EmitIfConnected(const std::unique_ptr<boost::signals2::signal<Sig>>& signal, Args&&... args)
{
    if (signal != nullptr)
        (*signal)(std::forward<Args>(args)...);
}

} // namespace

// ---- DiscreteSignalConverter ----

DiscreteSignalConverter::DiscreteSignalConverter(const std::string& name, EType type,
                                                 std::vector<SChildInfo> children)
    : ISmartComponentListener(name), mType(type), mChildren(std::move(children))
{
    // The slots capture this, so they are valid only while the converter stays alive at the same
    // address.
    RegisterSlot<void(int)>("Convert", e_void_int, [this](int index) { Convert(index); });
    // Sends the children one after another in list order, skipping ignored ones through Convert.
    // With no children it sends nothing, not even for a text converter.
    RegisterSlot<void()>("ConvertVoid", e_void_void,
                         [this]
                         {
                             for (size_t i = 0; i < mChildren.size(); ++i)
                                 Convert(static_cast<int32_t>(i));
                         });
    // Only the text, colour and int types can have a child replaced at run time. The new value is
    // just stored; it goes out at the next Convert of that index.
    if (mType == EType::String || mType == EType::Color)
    {
        // Captured by value below, because the slot runs long after this local is gone.
        const bool isText = mType == EType::String;
        RegisterSlot<void(const std::string&, int)>("ChangeChildValue", e_void_string_int,
                                                    [this, isText](const std::string& value, int index)
                                                    {
                                                        if (SChildInfo* child = ChildForChange(index))
                                                            (isText ? child->text : child->colourText) =
                                                                value;
                                                    });
    }
    else if (mType == EType::Int)
    {
        // The value comes first and the index second, the same order as in the text variant.
        RegisterSlot<void(int, int)>("ChangeChildValue", e_void_int_int,
                                     [this](int value, int index)
                                     {
                                         if (SChildInfo* child = ChildForChange(index))
                                             child->int1 = value;
                                     });
    }
    // Zero or a negative number enables, 1 or more disables. Enabling again does not resend what
    // was held back.
    RegisterSlot<void(int)>("SetDisabled", e_void_int, [this](int value) { mEnabled = value <= 0; });
}

DiscreteSignalConverter::~DiscreteSignalConverter() = default;

void DiscreteSignalConverter::GetTypeAndChildrenInfo(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, std::string_view tag,
                                                     EType& type, std::vector<SChildInfo>& children)
{
    // The caller's list is emptied first, so a reused vector doesn't keep old children. If a child
    // throws, those read before it remain in the list.
    children.clear();
    const XmlAttribute* typeAttribute = XMLUtils::GetAttribute("type", node, nullptr);
    XMLUtils::RequireAttribute(typeAttribute, __FILE__, __LINE__, "type", tag);
    const std::string_view typeText = ValueOf(typeAttribute);
    const auto found = std::find_if(kTypes.begin(), kTypes.end(),
                                    [typeText](const TypeRow& row) { return row.text == typeText; });
    if (found == kTypes.end())
        BRENVIK_THROW(Prefix(tag) + "Unknown type " + std::string(typeText));
    // The row's position is the enum value, which is why the table order matters.
    type = static_cast<EType>(found - kTypes.begin());
    const EType chosen = type;
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "child",
        [&](const XmlNode* child) { children.push_back(ReadChild(child, name, chosen, shared, tag)); },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
}

// The caller owns the returned object. The initial type is only a placeholder, as the read either
// replaces it or throws.
DiscreteSignalConverter* DiscreteSignalConverter::Create(const XmlNode* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    EType type = EType::String;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(node, name, shared, "discrete_signal_converter", type, children);
    return new DiscreteSignalConverter(name, type, std::move(children));
}

std::string DiscreteSignalConverter::GetSignalName(EType type, std::string_view tag)
{
    // The unsigned cast turns a negative enum value into a huge one, so a single comparison
    // catches both ends of the range.
    const auto index = static_cast<uint32_t>(type);
    if (index >= kTypes.size())
        BRENVIK_THROW(Prefix(tag) + "Unknown type " + std::to_string(index));
    return std::string(kTypes[index].signal);
}

// Accepts the signal of any type, not just this converter's own, but Convert emits only the one
// for mType, so a listener on another signal hears nothing. The names must match the signal column
// of the type table, since ConnectOutput takes its name from there. Colours and gradients travel
// as strings. An unknown name returns false.
bool DiscreteSignalConverter::RegisterSignalImpl(const std::string& name)
{
    if (name == "StringChanged")
        return EnsureSignal(mStringChanged, name, e_void_string);
    if (name == "ColorChanged")
        return EnsureSignal(mColorChanged, name, e_void_string);
    if (name == "IntChanged")
        return EnsureSignal(mIntChanged, name, e_void_int);
    if (name == "DoubleChanged")
        return EnsureSignal(mDoubleChanged, name, e_void_double);
    if (name == "StringIntChanged")
        return EnsureSignal(mStringIntChanged, name, e_void_string_int);
    if (name == "IntIntChanged")
        return EnsureSignal(mIntIntChanged, name, e_void_int_int);
    if (name == "IntIntIntChanged")
        return EnsureSignal(mIntIntIntChanged, name, e_void_int_int_int);
    if (name == "DoubleDoubleChanged")
        return EnsureSignal(mDoubleDoubleChanged, name, e_void_double_double);
    if (name == "GradientChanged")
        return EnsureSignal(mGradientChanged, name, e_void_string);
    return false;
}

bool DiscreteSignalConverter::ConnectInput(Signals& component, const std::string& signalName)
{
    // A signal without an argument can't name a child, so it triggers all of them through
    // ConvertVoid; other signals go to Convert, which expects an index.
    const SignalType type = component.GetSignalType(signalName);
    return DeclarativeUI::SignalConnector(component, *this)
        .Connect(signalName, type == e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectOutput(Slots& component, const std::string& slotDescription)
{
    // The type alone decides which signal is connected, so the description only has to name the
    // receiving slot.
    return DeclarativeUI::SignalConnector(*this, component).Connect(GetSignalName(mType), slotDescription);
}

void DiscreteSignalConverter::Convert(int32_t index)
{
    // A childless text converter sends the index itself, enabled or not.
    if (mChildren.empty() && mType == EType::String)
        EmitIfConnected(mStringChanged, std::to_string(index));
    // Out-of-range indices are dropped without a log. An empty list ends here too, so the number
    // sent above is not followed by a second signal.
    if (index < 0 || static_cast<size_t>(index) >= mChildren.size())
        return;
    const SChildInfo& child = mChildren[static_cast<size_t>(index)];
    // Ignored children stay silent even while the converter is enabled.
    if (child.ignored || !mEnabled)
        return;
    switch (mType)
    {
    case EType::String:
        EmitIfConnected(mStringChanged, child.text);
        break;
    case EType::Color:
        EmitIfConnected(mColorChanged, child.colourText);
        break;
    case EType::Int:
        EmitIfConnected(mIntChanged, child.int1);
        break;
    case EType::Double:
        EmitIfConnected(mDoubleChanged, child.double1);
        break;
    case EType::StringInt:
        EmitIfConnected(mStringIntChanged, child.text, child.int1);
        break;
    case EType::IntInt:
        EmitIfConnected(mIntIntChanged, child.int1, child.int2);
        break;
    case EType::IntIntInt:
        EmitIfConnected(mIntIntIntChanged, child.int1, child.int2, child.int3);
        break;
    case EType::DoubleDouble:
        EmitIfConnected(mDoubleDoubleChanged, child.double1, child.double2);
        break;
    case EType::Gradient:
        EmitIfConnected(mGradientChanged, child.colourText);
        break;
    }
}

// Returns a pointer into mChildren, to be used at once, as it would dangle if the list grew. A bad
// index is logged and gives null, which makes the calling slot do nothing.
DiscreteSignalConverter::SChildInfo* DiscreteSignalConverter::ChildForChange(int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < mChildren.size())
        return &mChildren[static_cast<size_t>(index)];
    BRENVIK_LOG("gui", kLogError, "[", mListenerName, "] ChangeChildValue: no child at index ", index, " (",
                static_cast<uint64_t>(mChildren.size()), " children)");
    return nullptr;
}

// ---- DiscreteParamConverter ----

DiscreteParamConverter::DiscreteParamConverter(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               uint32_t paramId, EType type, std::vector<SChildInfo> children)
    : IViewControlled(generator, {paramId}, nullptr), DiscreteSignalConverter(name, type, std::move(children))
{
}

DiscreteParamConverter* DiscreteParamConverter::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    constexpr std::string_view kTag = "discrete_param_converter";
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Only the first parameter is bound; the methods below rely on it being controller 0.
    const uint32_t paramId = RequireFirstParamId(parameters, name);
    EType type = EType::String;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(node, name, shared, kTag, type, children);

    // Held by a unique_ptr until the end, so that a throw from one of the checks below frees the
    // converter.
    auto converter =
        std::make_unique<DiscreteParamConverter>(name, shared.mGenerator, paramId, type, std::move(children));
    // Comes before the item count is used, since the list and the slots below make sense only for
    // a discrete parameter.
    converter->CheckParameterIsDiscrete(static_cast<int32_t>(paramId));
    IParameterController& controller = converter->GetParameterControllerAt(0);
    // The local list has been moved into the converter, so from here on the converter's own list
    // must be used.
    std::vector<SChildInfo>& own = converter->mChildren;
    // Without children, the list is made from the parameter: a text converter gets the item names
    // and an int converter the indices, so three items give 0, 1 and 2. Other types have no
    // natural value per item and stay empty.
    if (own.empty() && (type == EType::String || type == EType::Int))
    {
        const std::vector<std::string>& items = controller.GetItems().mNames;
        const int32_t count = controller.GetItemCount();
        // The item count sets the length, not the names: with 4 items and 3 names the last child
        // gets an empty text.
        for (int32_t i = 0; i < count; ++i)
        {
            SChildInfo child;
            if (type == EType::String)
                child.text =
                    static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)] : std::string();
            else
                child.int1 = i;
            own.push_back(std::move(child));
        }
    }
    // Runs after the fill-in, so a generated list is counted as well.
    converter->CheckDiscreteValuesCount(static_cast<int32_t>(paramId), static_cast<int32_t>(own.size()));
    converter->RegisterParamSlots();
    // Defaults to true, so a converter follows its parameter unless the XML turns this off.
    converter->mSignalOnParamChanged =
        XMLUtils::GetAttributeBool("signal_on_param_changed", node, nullptr, true, shared.mNumericConstants);
    return converter.release();
}

// Adds one slot per item, so that a signal without an argument can pick a value: three items give
// SetParamValue_0 to SetParamValue_2. The count is read once, and a later change of it adds or
// removes no slots.
void DiscreteParamConverter::RegisterParamSlots()
{
    RegisterSlot<void(int)>("SetParamValue", e_void_int, [this](int index) { SetParamIndex(index); });
    const int32_t count = GetParameterControllerAt(0).GetItemCount();
    for (int32_t i = 0; i < count; ++i)
        RegisterSlot<void()>("SetParamValue_" + std::to_string(i), e_void_void,
                             [this, i] { SetParamIndex(i); });
    // Sends the current value on request, even when signal_on_param_changed is off.
    RegisterSlot<void()>("ConvertAndSignalParam", e_void_void, [this] { Convert(GetCurrentIndex()); });
}

// Worked out afresh from the controller at each call, so no cached index can fall behind the
// parameter.
int32_t DiscreteParamConverter::GetCurrentIndex()
{
    const IParameterController& controller = GetParameterControllerAt(0);
    return WrapperLib::GetDiscreteIndexOf(controller.GetItemCount(), controller.GetValue());
}

void DiscreteParamConverter::SetParamIndex(int32_t index)
{
    IParameterController& controller = GetParameterControllerAt(0);
    const int32_t count = controller.GetItemCount();
    // An index outside the items is ignored, not clamped, so a wrong one leaves the parameter as
    // it was.
    if (index < 0 || index >= count)
        return;
    // Only sets the parameter and emits nothing here; the converted value goes out when the change
    // comes back through ParamChanged.
    SetParamValue(static_cast<int32_t>(controller.GetInterfaceParamId()), /*notify=*/true,
                  WrapperLib::GetDiscreteValueOf(count, index));
}

// The id is not looked at, because a single parameter is bound.
void DiscreteParamConverter::ParamChanged(uint32_t)
{
    if (mSignalOnParamChanged)
        Convert(GetCurrentIndex());
}

void DiscreteParamConverter::onAllGUILoaded()
{
    // Sends the starting value once the listeners are in place. Going through ParamChanged means
    // signal_on_param_changed applies here too.
    ParamChanged(static_cast<uint32_t>(GetParamIdFromIdx(0)));
}

// ---- DiscreteConstantConverter ----

DiscreteConstantConverter::DiscreteConstantConverter(const std::string& name, EType type,
                                                     std::vector<SChildInfo> children, int32_t constant)
    : DiscreteSignalConverter(name, type, std::move(children)), mConstant(constant)
{
}

// Reads type and children as the plain converter does, then a mandatory constant, which is the
// index converted at each connection. The caller owns the result.
DiscreteConstantConverter* DiscreteConstantConverter::Create(const XmlNode* node, const std::string& name,
                                                             DeclarativeUI::SShared& shared)
{
    EType type = EType::String;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(node, name, shared, "discrete_signal_converter", type, children);
    const auto maximum =
        static_cast<int32_t>(std::min<size_t>(children.size(), std::numeric_limits<int32_t>::max()));
    const XmlAttribute* attribute = XMLUtils::GetAttribute("constant", node, nullptr);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, "constant", "discrete_constant_converter");
    // The sign is checked before the maximum, so that a negative index gets
    // its own message.
    const double value = XMLUtils::detail::EvaluateAttribute(attribute, shared.mNumericConstants);
    if (value < 0.0)
        BRENVIK_THROW(name + ": attribute constant must be positive.");
    const int32_t constant = XMLUtils::detail::CheckedConvert<int32_t>(value, maximum, "constant", {});
    return new DiscreteConstantConverter(name, type, std::move(children), constant);
}

bool DiscreteConstantConverter::ConnectOutput(Slots& component, const std::string& slotDescription)
{
    // Connecting must come before converting, or the new slot would miss the value. The signal
    // reaches the earlier outputs too, so connecting a second one makes the first receive the
    // value again.
    const bool connected = DiscreteSignalConverter::ConnectOutput(component, slotDescription);
    Convert(mConstant);
    return connected;
}

} // namespace Brenvik::JuceBrenvikLib
