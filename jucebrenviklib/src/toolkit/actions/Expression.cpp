/*
 * Turns an "expression" element into an object that keeps its argument values in a table of
 * variables, evaluates its text against that table and sends the result. Create parses the
 * element, the constructor publishes signals and slots and gives the variables starting values,
 * and onAllGUILoaded, which needs the other objects to exist, reads the parameters and completes
 * the links. From then on a change arrives through ParamChanged, a value slot or another
 * expression, is stored first, and leads to Evaluate when evaluate-on-change is set. The result
 * goes to the "Result" signal and then to the dependent expressions, which may evaluate in turn.
 */
#include "jucebrenviklib/src/toolkit/actions/Expression.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Attributes of the element that are not arguments.
constexpr std::string_view kExpressionReservedAttributes[] = {
    "type", "evaluate-on-change", "evaluate", "title", "dest", "slot"};

// The ids follow the map's iteration order, and a parameter used by two arguments appears twice.
// The constructor finds each index by id, so nothing depends on this order.
std::vector<uint32_t> ExpressionParameterIds(const Expression::ParamArguments& arguments)
{
    std::vector<uint32_t> ids;
    ids.reserve(arguments.size());
    for (const auto& [name, argument] : arguments)
        ids.push_back(argument.first);
    return ids;
}

// Truncated toward zero; values beyond int saturate rather than overflow.
int ExpressionResultToInt(double value)
{
    // Both int limits are exact as doubles, so a clamped value converts back without overflow.
    // With a 32-bit int, 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    constexpr double kLowest = static_cast<double>(std::numeric_limits<int>::lowest());
    constexpr double kHighest = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(std::trunc(value), kLowest, kHighest));
}

// The text of "evaluate": known string constants replaced, other references
// kept for the arguments of text results.
std::string ExpressionTextWithConstants(const DeclarativeUI::SShared& shared, std::string_view text)
{
    return shared.mBracketMode ? stlutils::ReplaceVariablesLenient(text, shared.mStringConstants)
                               : stlutils::ReplaceConstantNames(text, shared.mStringConstants);
}

} // namespace

// The match is exact and case-sensitive, so "Int" is refused.
Expression::ResultType Expression::ParseResultType(const std::string& text)
{
    if (text == "bool")
        return ResultType::Bool;
    if (text == "int")
        return ResultType::Int;
    if (text == "double")
        return ResultType::Double;
    if (text == "string")
        return ResultType::String;
    BRENVIK_THROW("[Expression] Invalid type " + text);
}

// The base class takes the parameter ids from paramArguments before the member initialiser moves
// it away. Bases are initialised before members, so the map is still full at that point.
Expression::Expression(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::string text, ResultType type, ParamArguments paramArguments,
                       ValueArguments valueArguments, Links links, DeclarativeUI::SShared& shared)
    : ISmartComponentListener(name),
      IViewControlled(generator, ExpressionParameterIds(paramArguments), nullptr), mText(std::move(text)),
      mResultType(type), mParamArguments(std::move(paramArguments)),
      mValueArguments(std::move(valueArguments)), mStringResult(type == ResultType::String),
      mLinks(std::move(links)), mShared(&shared)
{
    // One signal is published under the name "Result", with the signature that fits the result
    // type. Bool shares the int signal, and SendResult has to fire the same signal that is chosen
    // here.
    if (mResultType == ResultType::String)
        RegisterSignal<void(const std::string&)>("Result", e_void_string, &mStringSignal);
    else if (mResultType == ResultType::Double)
        RegisterSignal<void(double)>("Result", e_void_double, &mDoubleSignal);
    else
        RegisterSignal<void(int)>("Result", e_void_int, &mIntSignal);

    // From here on the number in each binding is an index into the entries and no longer a
    // parameter id. UpdateFromParam relies on this, so it must not run before this loop.
    for (auto& [argument, binding] : mParamArguments)
    {
        const int32_t index = GetParamIdxFromId(static_cast<int32_t>(binding.first));
        // The marker and the parameter have to agree in both directions: dataVal on an ordinary
        // parameter throws, and so does normVal or mappedVal on a data parameter.
        const bool isData = GetParameterControllerAt(static_cast<size_t>(index)).IsDataParam();
        if (binding.second == ParamType::Data && !isData)
            BRENVIK_THROW("[Expression] Parameter " + argument +
                          " has been defined as a data but is not actually a data.");
        if (binding.second != ParamType::Data && isData)
            BRENVIK_THROW("[Expression] Parameter " + argument +
                          " has been not defined as a data but is actually a data.");
        binding.first = static_cast<unsigned>(index);
    }
    // Constants are copied in first so that an argument with the same name as a constant
    // overwrites it for this expression. The copy also keeps such changes out of the shared
    // tables.
    if (mStringResult)
        mTextVariables = shared.mStringConstants;
    else
        mNumericVariables = shared.mNumericConstants;

    for (const auto& [argument, value] : mValueArguments)
    {
        if (value.type == ResultType::String)
            SetTextVariable(argument, value.text);
        else
            SetNumberVariable(argument, value.number);
        RegisterValueSlots(argument);
    }
    // This slot evaluates whatever evaluate-on-change says, so it is how another object asks for a
    // result when automatic evaluation is off.
    RegisterSlot<void()>("Evaluate", e_void_void, std::function<void()>([this] { Evaluate(); }));

    // The real parameter values are read in onAllGUILoaded. The zero defines each name until then,
    // so an evaluation set off earlier by a connected signal does not meet an undefined argument.
    for (const auto& [argument, binding] : mParamArguments)
    {
        if (mStringResult)
            SetTextVariable(argument, std::to_string(0.0));
        else
            SetNumberVariable(argument, 0.0);
    }
    // Has to follow the slot registration above, because the connections are made to those slots
    // by name. Sources that do not exist yet are put aside for onAllGUILoaded.
    CreateSignalConnection(false);
}

Expression::~Expression() = default;

// Every value argument gets an int and a double slot whatever its declared type, so other objects
// can connect to either by name. The lambdas copy the argument name because the reference passed
// in need not outlive this call.
void Expression::RegisterValueSlots(const std::string& argument)
{
    RegisterSlot<void(int)>("SetInt_" + argument, e_void_int,
                            std::function<void(int)>(
                                [this, argument](int value)
                                {
                                    // The setter stands first in the condition so that the value
                                    // is stored even with evaluate-on-change off; the next
                                    // Evaluate then uses it. An unchanged value does not evaluate.
                                    if (SetIntVariable(argument, value) && mEvaluateOnChange)
                                        Evaluate();
                                }));
    RegisterSlot<void(double)>("SetDouble_" + argument, e_void_double,
                               std::function<void(double)>(
                                   [this, argument](double value)
                                   {
                                       if (SetNumberVariable(argument, value) && mEvaluateOnChange)
                                           Evaluate();
                                   }));
    // A string can only be substituted into a text template, so numeric results offer no such
    // slot.
    if (mStringResult)
        RegisterSlot<void(const std::string&)>("SetString_" + argument, e_void_string,
                                               std::function<void(const std::string&)>(
                                                   [this, argument](const std::string& value)
                                                   {
                                                       if (SetTextVariable(argument, value) &&
                                                           mEvaluateOnChange)
                                                           Evaluate();
                                                   }));
}

// Arguments are gathered from the attributes first and from the child elements second. Both fill
// valueArguments, so a child that repeats the name of a constant attribute or of an earlier child
// throws.
Expression* Expression::Create(const void* opaqueNode, const std::string& name,
                               DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const XmlAttribute* evaluate = XMLUtils::GetAttribute("evaluate", node, nullptr);
    XMLUtils::RequireAttribute(evaluate, __FILE__, __LINE__, "evaluate");
    std::string text = ExpressionTextWithConstants(shared, ValueOf(evaluate));
    const XmlAttribute* typeAttribute = XMLUtils::GetAttribute("type", node, nullptr);
    XMLUtils::RequireAttribute(typeAttribute, __FILE__, __LINE__, "type");
    const ResultType type = ParseResultType(shared.ReplaceConstants(ValueOf(typeAttribute)));
    // Needed before the arguments are read: it decides whether a constant is kept as text or
    // computed, whether dataVal is recognised, and the default type of child arguments.
    const bool stringResult = type == ResultType::String;

    ParamArguments paramArguments;
    ValueArguments valueArguments;
    Links links;
    for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view attributeName = NameOf(attribute);
        // Reserved names are skipped before any parsing, so an argument written as an attribute
        // cannot be called "type" or "slot".
        if (std::find(std::begin(kExpressionReservedAttributes), std::end(kExpressionReservedAttributes),
                      attributeName) != std::end(kExpressionReservedAttributes))
            continue;
        const std::string argument(attributeName);
        const std::string value = shared.ReplaceConstants(ValueOf(attribute));

        struct Marker
        {
            std::string_view text;
            ParamType kind;
            bool link;
        };
        // In order of precedence; dataVal only makes sense in text results.
        const Marker markers[] = {{"normVal(", ParamType::Normalized, false},
                                  {"mappedVal(", ParamType::Mapped, false},
                                  {"dataVal(", ParamType::Data, false},
                                  {"exprVal(", ParamType::Normalized, true}};
        const Marker* found = nullptr;
        std::string target;
        for (const Marker& marker : markers)
        {
            // In a numeric expression the marker is passed over, and the attribute goes on to be
            // treated as a constant.
            if (marker.kind == ParamType::Data && !marker.link && !stringResult)
                continue;
            // The marker may stand anywhere in the value, and only the text between its
            // parentheses is used. For "normVal(Gain)" start is 0, begin is 8 and end is 12, which
            // gives "Gain". Without a closing parenthesis the marker does not count.
            const size_t start = value.find(marker.text);
            if (start == std::string::npos)
                continue;
            const size_t begin = start + marker.text.size();
            const size_t end = value.find(')', begin);
            if (end == std::string::npos)
                continue;
            found = &marker;
            target = value.substr(begin, end - begin);
            break;
        }

        if (found != nullptr && found->link)
        {
            // Only the names are stored, because the source expression may not be built yet;
            // onAllGUILoaded looks it up. The constructor gives such an argument no starting
            // value.
            links.emplace_back(target, argument);
        }
        else if (found != nullptr)
        {
            bool internal = false;
            const int32_t id = GetParameterId(name, shared, target, internal);
            if (id == -1)
                throw CException("[Expression] Unknown parameter in attribute" + value, "operator()",
                                 __LINE__);
            paramArguments[argument] = {static_cast<unsigned>(id), found->kind};
        }
        else
        {
            if (valueArguments.find(argument) != valueArguments.end())
                BRENVIK_THROW("attribute " + argument + " is defined several times");
            ValueSignaled constant;
            if (stringResult)
            {
                constant.text = value;
                constant.type = ResultType::String;
            }
            else
            {
                // Computed once, here, so "2*3" is stored as 6 and later changes to the constants
                // do not reach it. A fraction is kept although the type is Int, since the
                // constructor only asks whether the type is String.
                constant.number = ArithmeticExpression::Evaluate(value, shared.mNumericConstants);
                constant.type = ResultType::Int;
            }
            valueArguments.emplace(argument, std::move(constant));
        }
    }

    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, {},
        [&](const XmlNode* child)
        {
            const std::string argument(NameOf(child));
            ValueSignaled signaled;
            // Without a "type" the argument follows the kind of result: string for text results,
            // int for numeric ones.
            const std::string typeText = XMLUtils::GetAttributeWithConstants(
                shared, "type", {}, child, nullptr, stringResult ? "string" : "int");
            signaled.type = ParseResultType(typeText);
            // Without a "default" the argument starts at 0 or as empty text, and keeps that until
            // its source sends something.
            if (const XmlAttribute* initial = XMLUtils::GetAttribute("default", child, nullptr))
            {
                if (signaled.type == ResultType::String)
                    signaled.text = shared.ReplaceConstants(ValueOf(initial));
                else
                    signaled.number = XMLUtils::EvaluateWithConstants(shared, ValueOf(initial));
            }
            signaled.source = XMLUtils::GetAttributeWithConstants(shared, "src", {}, child, nullptr);
            signaled.signal = XMLUtils::GetAttributeWithConstants(shared, "signal", {}, child, nullptr);
            if (valueArguments.find(argument) != valueArguments.end())
                BRENVIK_THROW("Argument " + argument +
                              " is already defined. Remove it from the standard value attributes");
            valueArguments.emplace(argument, std::move(signaled));
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);

    // Held by a unique_ptr because the steps below can still throw; release passes ownership to
    // the caller once they have all succeeded.
    auto expression = std::make_unique<Expression>(name, shared.mGenerator, std::move(text), type,
                                                   std::move(paramArguments), std::move(valueArguments),
                                                   std::move(links), shared);
    expression->SetEvaluateOnChange(
        XMLUtils::GetAttributeBool("evaluate-on-change", node, nullptr, true, shared.mNumericConstants));

    std::string slot;
    std::string destination;
    // A target is optional: without one, other expressions can still take the result through
    // exprVal. When there is one it is connected now, so that it already receives the evaluation
    // made in onAllGUILoaded.
    if (Slots* target = XMLUtils::GetSlotFromNode(shared, node, slot, destination))
    {
        if (!DeclarativeUI::SignalConnector(*expression, *target).Connect("Result", slot))
            BRENVIK_THROW("Cannot connect expression (" + name + ") to slot " + slot + " for component (" +
                          destination + ")");
    }
    return expression.release();
}

// Runs twice. The constructor's pass connects the sources that already exist and puts the rest in
// mPendingSources; the final pass from onAllGUILoaded walks only those, and a name that is still
// missing throws.
void Expression::CreateSignalConnection(bool final)
{
    // Pending sources are connected from a copy: the loop may not add to
    // the table it walks.
    const ValueArguments arguments = final ? mPendingSources : mValueArguments;
    if (final)
        mPendingSources.clear();
    for (const auto& [argument, value] : arguments)
    {
        // Plain constants have no source and stop here. A child that names only a source or only a
        // signal is not connected either.
        if (value.source.empty() || value.signal.empty())
            continue;
        Signals* source = nullptr;
        const auto component = mShared->mComponents.find(value.source);
        const auto action = mShared->mActions.find(value.source);
        // A component is preferred when an action has the same name. An action need not be a
        // sender of signals, hence the cast, which leaves source null when it is not one.
        if (component != mShared->mComponents.end())
        {
            source = component->second;
        }
        else if (action != mShared->mActions.end())
        {
            source = dynamic_cast<Signals*>(action->second.get());
        }
        else
        {
            if (final)
                BRENVIK_THROW("[Expression] no component nor action found under the name " + value.source);
            mPendingSources.emplace(argument, value);
            continue;
        }
        if (source == nullptr)
            BRENVIK_THROW("[Expression] Action  " + value.source + " does not send signals");
        // A bool argument takes the int signals that buttons and switches send.
        const std::string slot = (value.type == ResultType::Double   ? "SetDouble_"
                                  : value.type == ResultType::String ? "SetString_"
                                                                     : "SetInt_") +
                                 argument;
        // The slot name has to match one made by RegisterValueSlots: a double argument called
        // level is looked up as "SetDouble_level".
        if (!DeclarativeUI::SignalConnector(*source, *this).Connect(value.signal, slot))
            BRENVIK_THROW("[Expression] Cannot connect signal " + value.signal + " from source " +
                          value.source);
    }
}

// Walks the dependents with an explicit stack, starting from this expression itself. The seen list
// keeps shared paths from being walked again: if two dependents both feed a third, it is pushed
// twice but expanded once.
bool Expression::ReachesExpression(const Expression* target) const
{
    std::vector<const Expression*> open{this};
    std::vector<const Expression*> seen;
    while (!open.empty())
    {
        const Expression* current = open.back();
        open.pop_back();
        if (current == target)
            return true;
        if (std::find(seen.begin(), seen.end(), current) != seen.end())
            continue;
        seen.push_back(current);
        for (const auto& [dependent, argument] : current->mDependents)
            open.push_back(dependent);
    }
    return false;
}

void Expression::onAllGUILoaded()
{
    // The parameters are read before any link is made, and without evaluating, so the evaluations
    // below see real values instead of the constructor's zeros.
    for (size_t index = 0; index < GetEntries().size(); ++index)
        UpdateFromParam(GetParamIdFromIdx(static_cast<int32_t>(index)));

    for (const auto& [source, argument] : mLinks)
    {
        const auto found = mShared->mActions.find(source);
        if (found == mShared->mActions.end())
            BRENVIK_THROW("[Expression] Expression " + source + " not found");
        auto* expression = dynamic_cast<Expression*>(found->second.get());
        if (expression == nullptr)
            BRENVIK_THROW("[Expression] ISmartComponentListener " + source + " is not an expression");
        // Expressions that take each other's results would evaluate each
        // other for as long as their values change.
        if (expression == this)
            BRENVIK_THROW("[Expression] Expression " + source + " takes its own result");
        // Tested before the link is added, so the graph of dependents stays free of cycles. If A
        // takes B's result, B already lists A as a dependent; when B then asks for A's result, the
        // walk from B reaches A and throws.
        if (ReachesExpression(expression))
            BRENVIK_THROW("[Expression] Expressions " + GetListenerName() + " and " + source +
                          " take each other's results");
        expression->mDependents.emplace_back(this, argument);
        // Makes the source hand over its current result. If the source has not had its own
        // onAllGUILoaded yet, its parameters still count as zero; it evaluates again on its turn
        // and passes any change on.
        if (expression->mEvaluateOnChange)
            expression->Evaluate();
    }
    CreateSignalConnection(true);
    if (mEvaluateOnChange)
        Evaluate();
}

// Looking up a new name creates it with empty text. Setting a new name to empty text therefore
// defines it but reports no change.
bool Expression::SetTextVariable(const std::string& name, const std::string& value)
{
    std::string& stored = mTextVariables[name];
    if (stored == value)
        return false;
    stored = value;
    return true;
}

bool Expression::SetNumberVariable(const std::string& name, double value)
{
    // Text results keep numbers as std::to_string writes them, with six decimals, so 0.5 is stored
    // as "0.500000". A change too small to show in those digits is not a change.
    if (mStringResult)
        return SetTextVariable(name, std::to_string(value));
    double& stored = mNumericVariables[name];
    // The comparison is exact, with no tolerance, so the smallest difference counts as a change
    // and can trigger an evaluation.
    if (stored == value)
        return false;
    stored = value;
    return true;
}

bool Expression::SetIntVariable(const std::string& name, int value)
{
    // Formatted as an int so that 3 appears as "3" in the text; going through SetNumberVariable
    // would give "3.000000".
    if (mStringResult)
        return SetTextVariable(name, std::to_string(value));
    return SetNumberVariable(name, static_cast<double>(value));
}

// Only stores values; whether to evaluate is left to the caller. The loop does not stop at the
// first match because one parameter can feed several arguments, for instance its normalised and
// its mapped value.
void Expression::UpdateFromParam(int32_t paramId)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    for (const auto& [argument, binding] : mParamArguments)
    {
        const size_t index = binding.first;
        if (index >= entries.size() || entries[index].paramId != paramId ||
            entries[index].controller == nullptr)
            continue;
        const IParameterController& controller = *entries[index].controller;
        switch (binding.second)
        {
        case ParamType::Normalized:
            SetNumberVariable(argument, controller.GetValue());
            break;
        case ParamType::Mapped:
            // The text case is tested first, so in a text result even a discrete parameter gives
            // its value text and not its step index.
            if (mStringResult)
                SetTextVariable(argument, controller.GetValueText());
            else if (controller.IsDiscrete())
                SetIntVariable(argument, controller.GetDiscreteIndex());
            else
                SetNumberVariable(argument, controller.GetMapping().ToPlain(controller.GetValue()));
            break;
        case ParamType::Data:
            // Goes straight to the text table, which is sufficient because Create accepts dataVal
            // only for text results.
            SetTextVariable(argument, controller.GetDataAsText());
            break;
        }
    }
}

void Expression::ParamChanged(uint32_t paramId)
{
    // Called from the plug-in's notifications: nothing may escape.
    try
    {
        // The setters' return values are not used here, so a notification evaluates even when no
        // argument changed, unlike the value slots.
        UpdateFromParam(static_cast<int32_t>(paramId));
        if (mEvaluateOnChange)
            Evaluate();
    }
    catch (const std::exception& e)
    {
        BRENVIK_LOG("gui", kLogError, "[Expression]", GetListenerName(), " parameter ",
                    static_cast<int64_t>(paramId), " not taken: ", e.what());
    }
}

void Expression::Evaluate()
{
    // If a receiver of "Result" sends a new value back to one of the slots, that value has already
    // been stored when the call arrives here. Only the nested evaluation is dropped, and the next
    // one uses the value.
    if (mEvaluating)
    {
        BRENVIK_LOG("gui", kLogWarning, "[Expression]", GetListenerName(),
                    " evaluated again while evaluating: the loop is cut");
        return;
    }
    mEvaluating = true;
    // The flag is cleared by a destructor so that the early return and an exception from a
    // receiver clear it too. If it stayed set, this expression would never evaluate again.
    struct ResetFlag
    {
        bool& flag;
        ~ResetFlag() { flag = false; }
    } reset{mEvaluating};

    std::string text;
    double number = 0.0;
    // Only the computation is guarded. After a failure the receivers keep the previous result,
    // while an exception thrown by a receiver during the sending below goes on to the caller.
    try
    {
        if (mStringResult)
            text = stlutils::ReplaceVariables(mText, mTextVariables);
        else
            number = ArithmeticExpression::Evaluate(mText, mNumericVariables);
    }
    catch (const std::exception& e)
    {
        BRENVIK_LOG("gui", kLogError, "[Expression]", GetListenerName(), "Failed to evaluate expression ",
                    mText, ". Error returned: ", e.what());
        return;
    }
    if (mStringResult)
    {
        mStringSignal(text);
        UpdateDependents(text);
    }
    else
    {
        SendResult(number);
        UpdateDependents(number);
    }
}

void Expression::SendResult(double result)
{
    switch (mResultType)
    {
    case ResultType::Bool:
        // Only results above zero count as true: 0.5 sends 1, while 0 and -1 send 0.
        mIntSignal(result > 0.0 ? 1 : 0);
        break;
    case ResultType::Int:
        mIntSignal(ExpressionResultToInt(result));
        break;
    case ResultType::Double:
        mDoubleSignal(result);
        break;
    // Evaluate sends text results itself through mStringSignal, so there is nothing to do for them
    // here.
    case ResultType::String:
        break;
    }
}

void Expression::UpdateDependents(double result)
{
    // Each changed dependent evaluates, together with its own dependents, before the next one is
    // updated. An expression reached by two paths can therefore evaluate twice. The recursion ends
    // because onAllGUILoaded refuses cycles.
    for (const auto& [dependent, argument] : mDependents)
    {
        // A double result is passed on whole; the other numeric types are cut to an int first, so
        // 2.7 reaches an int expression's dependents as 2.
        const bool changed = mResultType == ResultType::Double
                                 ? dependent->SetNumberVariable(argument, result)
                                 : dependent->SetIntVariable(argument, ExpressionResultToInt(result));
        if (changed && dependent->mEvaluateOnChange)
            dependent->Evaluate();
    }
}

void Expression::UpdateDependents(const std::string& result)
{
    for (const auto& [dependent, argument] : mDependents)
    {
        // The result is stored in the dependent's text table, from which a dependent with a text
        // result fills its template. The same text sent again evaluates nothing.
        if (dependent->SetTextVariable(argument, result) && dependent->mEvaluateOnChange)
            dependent->Evaluate();
    }
}

} // namespace Brenvik::JuceBrenvikLib
