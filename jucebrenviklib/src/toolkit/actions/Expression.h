#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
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

// An editor action that computes one value from named arguments (constants,
// parameters, signals of other objects and the results of other
// expressions) and sends it on "Result" whenever an argument changes. Numeric
// results are arithmetic expressions over the arguments; text results are
// templates with "${NAME}" references. Evaluation errors are logged and send
// nothing. Message thread only.
class Expression : public Signals,
                   public Slots,
                   public DeclarativeUI::ISmartComponentListener,
                   public IViewControlled
{
public:
    enum class ResultType : uint8_t
    {
        Bool,
        Int,
        Double,
        String,
    };

    enum class ParamType : uint8_t
    {
        // normVal(P): the normalised value.
        Normalized,
        // mappedVal(P): the step index, the plain value, or for text results
        // the value text.
        Mapped,
        // dataVal(P): the data as text; text results only.
        Data,
    };

    // An argument whose value is written in the element or sent by the
    // signal of another object.
    struct ValueSignaled
    {
        double number = 0.0;
        std::string text;
        // Empty for none.
        std::string source;
        std::string signal;
        ResultType type = ResultType::Int;
    };

    // Argument name to (parameter id while building, then binding index;
    // kind).
    using ParamArguments = std::unordered_map<std::string, std::pair<unsigned, ParamType>>;
    using ValueArguments = std::unordered_map<std::string, ValueSignaled>;
    // (name of the expression whose result is taken, argument name).
    using Links = std::vector<std::pair<std::string, std::string>>;

    Expression(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               std::string text, ResultType type, ParamArguments paramArguments,
               ValueArguments valueArguments, Links links, DeclarativeUI::SShared& shared);
    ~Expression() override;

    // Builds one from its "expression" element (a const XmlNode*); throws
    // CException on any fault of the description. The caller owns it.
    static Expression* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);

    // "bool", "int", "double" or "string"; anything else throws.
    static ResultType ParseResultType(const std::string& text);

    // Links the referenced expressions, connects the sources that were not
    // built yet and evaluates. A cycle of expressions throws.
    void onAllGUILoaded() override;

    // Connects the value arguments (or, when final, those left pending) to
    // their sources.
    void CreateSignalConnection(bool final);

    // Computes the result and sends it, then updates the dependents.
    void Evaluate();

    // Each returns whether the stored value changed.
    bool SetNumberVariable(const std::string& name, double value);
    bool SetIntVariable(const std::string& name, int value);
    bool SetTextVariable(const std::string& name, const std::string& value);

    // Refreshes the parameter arguments bound to paramId.
    void UpdateFromParam(int32_t paramId);

    void ParamChanged(uint32_t paramId) override;

    void SetEvaluateOnChange(bool on) { mEvaluateOnChange = on; }
    bool GetEvaluateOnChange() const { return mEvaluateOnChange; }
    ResultType GetResultType() const { return mResultType; }
    const std::string& GetText() const { return mText; }

private:
    void RegisterValueSlots(const std::string& argument);
    void SendResult(double result);
    void UpdateDependents(double result);
    void UpdateDependents(const std::string& result);
    // Whether target is this expression or takes its result, directly or
    // through other expressions.
    bool ReachesExpression(const Expression* target) const;

    std::string mText;
    ResultType mResultType = ResultType::Int;
    bool mEvaluateOnChange = true;
    ParamArguments mParamArguments;
    ValueArguments mValueArguments;
    ValueArguments mPendingSources;
    bool mStringResult = false;
    NumericConstants mNumericVariables;
    std::map<std::string, std::string> mTextVariables;
    boost::signals2::signal<void(int)> mIntSignal;
    boost::signals2::signal<void(double)> mDoubleSignal;
    boost::signals2::signal<void(const std::string&)> mStringSignal;
    Links mLinks;
    DeclarativeUI::SShared* mShared = nullptr;
    // Not owned: the build's table of actions owns them all.
    std::vector<std::pair<Expression*, std::string>> mDependents;
    // Set while Evaluate runs: a call that comes back through a loop of
    // signals is dropped.
    bool mEvaluating = false;
};

} // namespace Brenvik::JuceBrenvikLib
