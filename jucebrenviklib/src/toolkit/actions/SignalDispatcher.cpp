/*
 * Turns one XML element into an object that takes calls on named slots and passes them on to
 * target slots, in a way fixed by its mode string. Create reads the attributes and children, then
 * CheckAndRecordSlots checks the mode, connects one signal per non-empty target and registers the
 * slots. The source is connected after that, since its connection needs those slots to exist. At
 * run time a slot picks one target or all of them, and emission goes through EmitOn, which tests
 * the enabled flag. Target signals are held without their type, so a mode must emit with the same
 * signature it connected with.
 */
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcher.h"

#include <climits>
#include <cmath>
#include <functional>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A view asking for more generated slots than this is taken as a fault,
// not as a request to register millions of slots.
constexpr double kSignalDispatcherMaxGeneratedSlots = 4096.0;

const std::string kSignalDispatcherQuote = "\"";

// The Void variants call their targets only when the gate yields true; the plain ones pass the
// result on as 0 or 1.
bool IsDispatchLogicMode(const std::string& mode)
{
    return mode == "And" || mode == "AndVoid" || mode == "Or" || mode == "OrVoid";
}

// The rest of the mode name gives the signature of the incoming call; its values are discarded and
// the target is called without arguments.
bool IsDispatchDropMode(const std::string& mode)
{
    return mode == "DropInt" || mode == "DropIntInt" || mode == "DropString" || mode == "DropStringInt";
}

// These modes translate an incoming index through the arguments table. ReindexInt1 takes the index
// as its first int and ReindexInt2 as its second.
bool IsDispatchReindexMode(const std::string& mode)
{
    return mode == "ReindexVoid" || mode == "ReindexInt1" || mode == "ReindexInt2" || mode == "ReindexString";
}

// Each generated slot adds its own number as the last argument of the call it passes on.
bool IsDispatchAddIdxMode(const std::string& mode)
{
    return mode == "Void_AddIdx" || mode == "String_AddIdx" || mode == "Double_AddIdx";
}

// One call is broadcast to the targets. All of these except SignalAllVoid also remember the last
// value so that it can be sent again.
bool IsDispatchSignalAllMode(const std::string& mode)
{
    return mode == "SignalAllVoid" || mode == "SignalAllInt" || mode == "SignalAllString" ||
           mode == "SignalAllStringInt" || mode == "SignalAllDoubleDouble" || mode == "SignalAllDouble";
}

// The whole text is digits only, or exactly "_".
bool IsDispatchReindexArgument(const std::string& item)
{
    if (item == "_")
        return true;
    // Without this test an empty item would pass the loop below and count as a number.
    if (item.empty())
        return false;
    for (const char c : item)
    {
        // Signs and spaces fail here as well. Items are not trimmed after the split, so the second
        // item of "1, 2" is refused.
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Appends one target for one child element. The order of the children matters, because a target's
// position becomes the index by which the routing modes address it.
void ReadDispatchTarget(const XmlNode* child, DeclarativeUI::SShared& shared, SignalDispatcher& dispatcher)
{
    if (NameOf(child) != "target")
        throw CException("[SIGNAL DISPATCHER] Unknown node " + std::string(NameOf(child)), "operator()",
                         __LINE__);
    const XmlAttribute* title = child->first_attribute("title");
    if (title == nullptr)
    {
        // An untitled child is a placeholder that keeps its position. With children A, empty, C,
        // index 2 still reaches C, while index 1 is valid and emits nothing.
        if (child->first_attribute() != nullptr)
            BRENVIK_THROW("SignalDispatcher : a child with no title can't have any attributes");
        dispatcher.AddDispatchTarget(nullptr, {}, {});
        return;
    }
    const std::string targetName = shared.ReplaceConstants(ValueOf(title));
    // The lookup throws when the name is unknown, so the target component or action must already
    // be in the shared maps when this element is read.
    Slots* slots = FindActionTargetSlots(shared, targetName, "The SignalDispatcher target component ");
    const XmlAttribute* slot = child->first_attribute("slot");
    XMLUtils::RequireAttribute(slot, __FILE__, __LINE__, "slot");
    dispatcher.AddDispatchTarget(slots, targetName, shared.ReplaceConstants(ValueOf(slot)));
}

} // namespace

// Only Enable is registered here. The slots of the mode depend on the targets, which are added
// later, so they wait for CheckAndRecordSlots.
SignalDispatcher::SignalDispatcher(const std::string& name, const std::string& mode,
                                   unsigned int nbGeneratedSlots, const std::vector<std::string>& arguments)
    : ISmartComponentListener(name), mType(mode), mNbGeneratedSlots(nbGeneratedSlots), mArguments(arguments)
{
    // Zero and negative values disable. The flag is tested at emission only, so the other slots
    // still update their remembered values and gate inputs while the dispatcher is disabled.
    RegisterSlot<void(int)>("Enable", e_void_int, [this](int value) { mEnabled = value > 0; });
}

// The steps depend on each other: attributes, then targets, then slots, then the source. A
// unique_ptr holds the dispatcher meanwhile, so an exception on the way destroys it.
SignalDispatcher* SignalDispatcher::Create(const void* opaqueNode, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    // The cast is unchecked; the caller must really pass a const XmlNode.
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const XmlAttribute* slotAttribute = node->first_attribute("slot_transfered");
    XMLUtils::RequireAttribute(slotAttribute, __FILE__, __LINE__, "slot_transfered");
    // The full text is kept for the connector at the end, while the mode is the same text without
    // its argument list.
    const std::string slotTransfered = shared.ReplaceConstants(ValueOf(slotAttribute));
    std::string mode = slotTransfered;
    // "SignalAllInt(int)" becomes "SignalAllInt". Text that does not end in a closing parenthesis
    // is taken whole.
    if (!mode.empty() && mode.back() == ')')
        mode = mode.substr(0, mode.find('('));

    unsigned int generated = 0;
    if (const XmlAttribute* count = node->first_attribute("nb-generated-slots"))
    {
        // Fractions are cut towards zero before the range test, so 3.9 gives 3 slots.
        const double value = std::trunc(XMLUtils::EvaluateWithConstants(shared, ValueOf(count)));
        // The condition is written as a negated range so that NaN, for which both comparisons are
        // false, is refused too. It also keeps the cast to unsigned below well defined.
        if (!(value >= 0.0 && value <= kSignalDispatcherMaxGeneratedSlots))
            BRENVIK_THROW("SignalDispatcher " + name +
                          ": 'nb-generated-slots' out of range: " + std::string(ValueOf(count)));
        generated = static_cast<unsigned int>(value);
    }

    std::vector<std::string> arguments;
    if (const XmlAttribute* list = node->first_attribute("arguments"))
    {
        // Every comma splits, empty items included, so that they can be refused.
        std::string_view rest = ValueOf(list);
        while (true)
        {
            // "1,,2" gives "1", "" and "2". An empty attribute still gives one empty item, so the
            // list is empty only when the attribute is absent.
            const size_t comma = rest.find(',');
            arguments.emplace_back(rest.substr(0, comma));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }

    auto dispatcher =
        std::make_unique<SignalDispatcher>(shared.ReplaceConstants(name), mode, generated, arguments);
    if (const XmlAttribute* always = node->first_attribute("always-evaluate-and-signal"))
        dispatcher->mAlwaysEvaluateAndSignal = XMLUtils::StringToBoolWithConstants(
            ValueOf(always), "always-evaluate-and-signal", NameOf(node), shared.mNumericConstants);

    // Targets have to be complete before the next step, which connects just those present in the
    // list at that moment.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, {}, [&](const XmlNode* child) { ReadDispatchTarget(child, shared, *dispatcher); },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
    dispatcher->CheckAndRecordSlots();

    const XmlAttribute* signal = node->first_attribute("signal");
    const XmlAttribute* source = node->first_attribute("src");
    // With only one of the two attributes no connection is made and nothing is reported.
    if (signal != nullptr && source != nullptr)
    {
        // An unknown source throws, unlike a refused connection just below, which leaves the
        // dispatcher in use.
        Signals* sourceSignals = FindActionSourceSignals(shared, shared.ReplaceConstants(ValueOf(source)));
        // The connector logs its own refusals; a dispatcher without its
        // sender is still usable through other connections.
        DeclarativeUI::SignalConnector(*sourceSignals, *dispatcher)
            .Connect(shared.ReplaceConstants(ValueOf(signal)), slotTransfered);
    }
    // Ownership passes to the caller only now, when nothing after it can throw.
    return dispatcher.release();
}

// The signal starts out null. A target added after CheckAndRecordSlots has run therefore stays
// unconnected, and emitting on it does nothing.
void SignalDispatcher::AddDispatchTarget(Slots* slots, const std::string& componentName,
                                         const std::string& slotDescription)
{
    mTargets.push_back(DispatchTarget{slots, componentName, slotDescription, nullptr});
}

// Creates a signal for each target that has slots, registers it in this object's own signal table
// and connects it by name. Sig must be the signature the mode's slots later give to EmitOn, and
// tag must describe that same signature.
template <typename Sig> void SignalDispatcher::ConnectChildrenSignals(SignalType tag)
{
    using Signal = boost::signals2::signal<Sig>;
    bool failed = false;
    int counter = 0;
    for (DispatchTarget& target : mTargets)
    {
        // Empty targets are skipped before the counter moves, so signal names do not follow target
        // indexes: with A, empty, C the names are "__1" for A and "__2" for C.
        if (target.slots == nullptr)
            continue;
        const std::string signalName = "__" + std::to_string(++counter);
        auto signal = std::make_shared<Signal>();
        // The target shares ownership of the signal, while the table gets a raw pointer. The
        // signal must therefore live as long as its table entry.
        target.signal = signal;
        RegisterSignal<Sig>(signalName, tag, signal.get());
        if (!DeclarativeUI::SignalConnector(*this, *target.slots).Connect(signalName, target.slotDescription))
        {
            // The table must not keep a pointer to the signal dropped here.
            mSignals.erase(signalName);
            target.signal.reset();
            BRENVIK_LOG("gui", kLogError, "SignalDispatcher ", GetListenerName(), ": Can't connect ", mType,
                        " to slot ", target.slotDescription, " of component ", target.componentName);
            // The loop goes on after a failure so that every target that cannot be connected is
            // logged before the exception is thrown.
            failed = true;
        }
    }
    if (failed)
        BRENVIK_THROW("SignalDispatcher " + GetListenerName() + ": failed to connect to children slots.");
}

// The cast back from void is unchecked, so Sig must be exactly the type used in
// ConnectChildrenSignals; any other would be undefined behaviour. A disabled dispatcher or an
// empty target is passed over silently.
template <typename Sig, typename... Args>
void SignalDispatcher::EmitOn(DispatchTarget& target, const Args&... args)
{
    if (!mEnabled || target.signal == nullptr)
        return;
    // Keeps the signal alive should a slot it calls reach back here.
    const std::shared_ptr<void> held = target.signal;
    (*static_cast<boost::signals2::signal<Sig>*>(held.get()))(args...);
}

// Targets are called in list order and the enabled flag is tested again for each, so a target that
// calls Enable with 0 cuts the broadcast short for those after it. The list must not grow during
// the loop, as that could invalidate the iteration.
template <typename Sig, typename... Args> void SignalDispatcher::EmitOnAll(const Args&... args)
{
    for (DispatchTarget& target : mTargets)
        EmitOn<Sig>(target, args...);
}

// Selects the one branch that fits the mode. Each branch checks its constraints before connecting,
// and connects before registering its slots. The signature chosen here and the one used in the
// slot lambdas have to be changed together.
void SignalDispatcher::CheckAndRecordSlots()
{
    const std::string& name = GetListenerName();
    // Refuses the attribute even when it is present but empty, since that still produces one empty
    // item.
    const auto noArguments = [&]
    {
        if (!mArguments.empty())
            BRENVIK_THROW("SignalDispatcher " + name + ": " + kSignalDispatcherQuote + "arguments" +
                          kSignalDispatcherQuote + " are useless for slot " + mType);
    };
    // Having no target is accepted. The slots of the modes that use this check must therefore cope
    // with an empty list before they take its first element.
    const auto atMostOneTarget = [&]
    {
        if (mTargets.size() > 1)
            BRENVIK_THROW("The SignalDispatcher " + name + " cannot have more than one child for slot " +
                          mType);
    };

    // The index is the zero-based position among all children, placeholders included.
    if (mType == "TransfertVoidToChildren")
    {
        noArguments();
        ConnectChildrenSignals<void()>(e_void_void);
        RegisterSlot<void(int)>(mType, e_void_int,
                                [this](int index)
                                {
                                    // The sign is tested before the cast, because a negative int
                                    // would turn into a huge size_t.
                                    if (index >= 0 && static_cast<size_t>(index) < mTargets.size())
                                        EmitOn<void()>(mTargets[static_cast<size_t>(index)]);
                                    else
                                        BRENVIK_LOG("gui", kLogError, "The SignalDispatcher ",
                                                    GetListenerName(), " doesnt have children index ", index);
                                });
    }
    else if (mType == "TransfertIntToChildren")
    {
        noArguments();
        ConnectChildrenSignals<void(int)>(e_void_int);
        // The value comes first and the index last. Only the value reaches the target: a call with
        // (7, 1) sends 7 to the second child.
        RegisterSlot<void(int, int)>(mType, e_void_int_int,
                                     [this](int value, int index)
                                     {
                                         if (index >= 0 && static_cast<size_t>(index) < mTargets.size())
                                             EmitOn<void(int)>(mTargets[static_cast<size_t>(index)], value);
                                         else
                                             BRENVIK_LOG("gui", kLogError, "The SignalDispatcher ",
                                                         GetListenerName(), " doesnt have children index ",
                                                         index);
                                     });
    }
    else if (mType == "TransfertStringToChildren")
    {
        noArguments();
        ConnectChildrenSignals<void(const std::string&)>(e_void_string);
        // The string version has the same order, text first and index last, and drops the index
        // once the target is chosen.
        RegisterSlot<void(const std::string&, int)>(
            mType, e_void_string_int,
            [this](const std::string& text, int index)
            {
                if (index >= 0 && static_cast<size_t>(index) < mTargets.size())
                    EmitOn<void(const std::string&)>(mTargets[static_cast<size_t>(index)], text);
                else
                    BRENVIK_LOG("gui", kLogError, "The SignalDispatcher ", GetListenerName(),
                                " doesnt have children index ", index);
            });
    }
    else if (IsDispatchAddIdxMode(mType))
    {
        noArguments();
        atMostOneTarget();
        // The target signature is the incoming one with an int appended, so the Void mode calls a
        // slot that takes one int.
        if (mType == "Void_AddIdx")
            ConnectChildrenSignals<void(int)>(e_void_int);
        else if (mType == "String_AddIdx")
            ConnectChildrenSignals<void(const std::string&, int)>(e_void_string_int);
        else
            ConnectChildrenSignals<void(double, int)>(e_void_double_int);
        RegisterGeneratedSlots();
    }
    else if (IsDispatchSignalAllMode(mType))
    {
        // There is no limit on the number of targets here; with none, a broadcast simply does
        // nothing.
        noArguments();
        RegisterSignalAllSlots();
    }
    else if (IsDispatchLogicMode(mType))
    {
        noArguments();
        // Each generated slot pair is one input of the gate, so a count of zero would leave the
        // gate with no way to be driven.
        if (mNbGeneratedSlots == 0)
            BRENVIK_THROW("SignalDispatcher " + name + ": slot " + mType +
                          " requires a 'nb-generated-slots' attribute");
        if (mTargets.empty())
            BRENVIK_THROW("The SignalDispatcher " + name + " must have at least one child for slot " + mType);
        // The result is either the argument of the call or, for the Void modes, the condition for
        // making it.
        if (mType == "AndVoid" || mType == "OrVoid")
            ConnectChildrenSignals<void()>(e_void_void);
        else
            ConnectChildrenSignals<void(int)>(e_void_int);
        RegisterLogicSlots();
    }
    else if (IsDispatchReindexMode(mType))
    {
        atMostOneTarget();
        // This also fills the table that the re-index slots read, so it has to run before any of
        // them can be called.
        CheckArgumentsValid();
        // The translated index is itself passed on, so ReindexVoid needs a target slot that takes
        // an int.
        if (mType == "ReindexVoid")
            ConnectChildrenSignals<void(int)>(e_void_int);
        else if (mType == "ReindexString")
            ConnectChildrenSignals<void(const std::string&, int)>(e_void_string_int);
        else
            ConnectChildrenSignals<void(int, int)>(e_void_int_int);
        RegisterReindexSlots();
    }
    else if (IsDispatchDropMode(mType))
    {
        noArguments();
        // The drop slots take the first target without testing the list, and rely on this check
        // for that.
        if (mTargets.size() != 1)
            BRENVIK_THROW("The SignalDispatcher " + name + " must have exactly one child for slot " + mType);
        if (mNbGeneratedSlots != 0)
            BRENVIK_THROW("SignalDispatcher " + name + ": slot " + mType +
                          " doesn't use 'nb-generated-slots' attribute.");
        ConnectChildrenSignals<void()>(e_void_void);
        RegisterDropSlots();
    }
    else
    {
        BRENVIK_THROW("The SignalDispatcher " + name + " cannot handle slot " + mType);
    }
}

// With mode "Void_AddIdx" and a count of 3 the slots are "Void_AddIdx_0" to "Void_AddIdx_2", and
// calling the last one sends 2 to the target. A count of zero registers none.
void SignalDispatcher::RegisterGeneratedSlots()
{
    for (unsigned int i = 0; i < mNbGeneratedSlots; ++i)
    {
        const std::string slotName = mType + "_" + std::to_string(i);
        // The lambdas capture this copy by value, since the loop variable is gone by the time a
        // slot is called.
        const int index = static_cast<int>(i);
        // Without a target there is nothing to emit on.
        if (mType == "Void_AddIdx")
            RegisterSlot<void()>(slotName, e_void_void,
                                 [this, index]
                                 {
                                     if (!mTargets.empty())
                                         EmitOn<void(int)>(mTargets.front(), index);
                                 });
        else if (mType == "String_AddIdx")
            RegisterSlot<void(const std::string&)>(slotName, e_void_string,
                                                   [this, index](const std::string& text)
                                                   {
                                                       if (!mTargets.empty())
                                                           EmitOn<void(const std::string&, int)>(
                                                               mTargets.front(), text, index);
                                                   });
        else
            RegisterSlot<void(double)>(slotName, e_void_double,
                                       [this, index](double x)
                                       {
                                           if (!mTargets.empty())
                                               EmitOn<void(double, int)>(mTargets.front(), x, index);
                                       });
    }
}

// Registers one slot named after the mode, plus a "Reemit" slot for the modes that carry a value.
// Each branch uses its own members for the last value, and a dispatcher only ever uses one branch.
void SignalDispatcher::RegisterSignalAllSlots()
{
    if (mType == "SignalAllVoid")
    {
        ConnectChildrenSignals<void()>(e_void_void);
        RegisterSlot<void()>(mType, e_void_void, [this] { EmitOnAll<void()>(); });
        // There is no value to remember in this mode, so it returns before "Reemit" is registered.
        return;
    }
    // Each branch below stores the emission that fits its signature, which lets one "Reemit"
    // registration at the end serve all of them.
    std::function<void()> reemit;
    if (mType == "SignalAllInt")
    {
        ConnectChildrenSignals<void(int)>(e_void_int);
        RegisterSlot<void(int)>(mType, e_void_int,
                                [this](int v)
                                {
                                    // The value is stored before it is emitted and whether or not
                                    // the dispatcher is enabled. After Enable(0), SignalAllInt(7)
                                    // and Enable(1), a call of "Reemit" sends 7.
                                    mLastInt = v;
                                    mHasLastValue = true;
                                    EmitOnAll<void(int)>(v);
                                });
        reemit = [this] { EmitOnAll<void(int)>(mLastInt); };
    }
    else if (mType == "SignalAllString")
    {
        ConnectChildrenSignals<void(const std::string&)>(e_void_string);
        RegisterSlot<void(const std::string&)>(mType, e_void_string,
                                               [this](const std::string& s)
                                               {
                                                   // The text is copied because the reference is only
                                                   // good for the duration of the call, while "Reemit"
                                                   // may come much later.
                                                   mLastString = s;
                                                   mHasLastValue = true;
                                                   EmitOnAll<void(const std::string&)>(mLastString);
                                               });
        reemit = [this] { EmitOnAll<void(const std::string&)>(mLastString); };
    }
    else if (mType == "SignalAllStringInt")
    {
        ConnectChildrenSignals<void(const std::string&, int)>(e_void_string_int);
        RegisterSlot<void(const std::string&, int)>(mType, e_void_string_int,
                                                    [this](const std::string& s, int v)
                                                    {
                                                        // Text and number are stored as a pair before
                                                        // emission, so "Reemit" repeats both from the same
                                                        // call.
                                                        mLastStringIntText = s;
                                                        mLastStringIntValue = v;
                                                        mHasLastValue = true;
                                                        EmitOnAll<void(const std::string&, int)>(
                                                            mLastStringIntText, v);
                                                    });
        reemit = [this]
        { EmitOnAll<void(const std::string&, int)>(mLastStringIntText, mLastStringIntValue); };
    }
    else if (mType == "SignalAllDoubleDouble")
    {
        ConnectChildrenSignals<void(double, double)>(e_void_double_double);
        RegisterSlot<void(double, double)>(mType, e_void_double_double,
                                           [this](double a, double b)
                                           {
                                               mLastDoubleA = a;
                                               mLastDoubleB = b;
                                               mHasLastValue = true;
                                               EmitOnAll<void(double, double)>(a, b);
                                           });
        reemit = [this] { EmitOnAll<void(double, double)>(mLastDoubleA, mLastDoubleB); };
    }
    else
    {
        ConnectChildrenSignals<void(double)>(e_void_double);
        RegisterSlot<void(double)>(mType, e_void_double,
                                   [this](double x)
                                   {
                                       mLastDouble = x;
                                       mHasLastValue = true;
                                       EmitOnAll<void(double)>(x);
                                   });
        reemit = [this] { EmitOnAll<void(double)>(mLastDouble); };
    }
    RegisterSlot<void()>("Reemit", e_void_void,
                         [this, reemit]
                         {
                             // Until a first value has arrived the request is ignored; otherwise
                             // the targets would receive the initial zero or empty text as if it
                             // had been sent.
                             if (mHasLastValue)
                                 reemit();
                         });
}

// For a count of 2 in an And mode this registers "And_0", "AndNot_0", "And_1" and "AndNot_1". The
// Void variants use the same slot names without "Void". Both slots of a pair write the same input,
// so the latest call wins.
void SignalDispatcher::RegisterLogicSlots()
{
    const std::string prefix = (mType == "And" || mType == "AndVoid") ? "And" : "Or";
    for (unsigned int i = 0; i < mNbGeneratedSlots; ++i)
    {
        const size_t input = i;
        RegisterSlot<void(int)>(prefix + "_" + std::to_string(i), e_void_int,
                                [this, input](int v) { SetLogicInput(input, v); });
        // The inverted slot stores 1 for zero and 0 for any other value.
        RegisterSlot<void(int)>(prefix + "Not_" + std::to_string(i), e_void_int,
                                [this, input](int v) { SetLogicInput(input, v == 0 ? 1 : 0); });
    }
    // Every input starts as off, so an And gate cannot yield true until each input has been set.
    mLogicInputs.assign(mNbGeneratedSlots, 0);
    // The extra last element holds the previous result. INT_MIN equals neither 0 nor 1, so the
    // first evaluation always counts as a change.
    mLogicInputs.push_back(INT_MIN);
}

// Stores one input, evaluates the whole gate again and emits if the result changed. For And with
// two inputs, And_0(1) first emits 0, And_1(1) then emits 1, and repeating And_1(1) emits nothing.
void SignalDispatcher::SetLogicInput(size_t input, int32_t value)
{
    mLogicInputs[input] = value;
    const bool isAnd = mType == "And" || mType == "AndVoid";
    // And starts true and is cleared by an input that is zero or negative; Or starts false and is
    // set by a positive one.
    bool result = isAnd;
    // The bound is the slot count and not the vector size, because the last element is the
    // previous result and not an input.
    for (size_t i = 0; i < mNbGeneratedSlots; ++i)
    {
        if (isAnd && mLogicInputs[i] <= 0)
            result = false;
        if (!isAnd && mLogicInputs[i] > 0)
            result = true;
    }
    int32_t& previous = mLogicInputs.back();
    const int32_t resultValue = result ? 1 : 0;
    if (previous == resultValue && !mAlwaysEvaluateAndSignal)
        return;
    // Recorded before emitting, so a target that calls back into an input slot is compared with
    // the new result. It is recorded while disabled as well, so a change made then is not sent
    // upon enabling.
    previous = resultValue;
    // The Void modes stay silent on false, but the false result has been recorded, so the next
    // true counts as a change and is emitted.
    if (mType == "And" || mType == "Or")
        EmitOnAll<void(int)>(resultValue);
    else if (result)
        EmitOnAll<void()>();
}

// Parses the argument list into the table, one entry per item, so that position i holds the
// translation of index i.
void SignalDispatcher::CheckArgumentsValid()
{
    const std::string& name = GetListenerName();
    if (mArguments.empty())
        BRENVIK_THROW("SignalDispatcher " + name + ": must have an " + kSignalDispatcherQuote + "arguments" +
                      kSignalDispatcherQuote + " attribute for slot " + mType);
    mReindexValues.clear();
    for (const std::string& item : mArguments)
    {
        // Values beyond int are refused here rather than failing at every call.
        const bool valid = IsDispatchReindexArgument(item) && (item == "_" || item.size() <= 10);
        // The limit of ten characters keeps std::stoll from overflowing: 9999999999 still fits a
        // long long and is refused by the range test below. Leading zeros count towards the limit.
        long long value = 0;
        if (valid && item != "_")
            value = std::stoll(item);
        // 2147483647 is the largest number accepted; 2147483648 has ten digits too but is refused
        // here.
        if (!valid || value > INT32_MAX)
            BRENVIK_THROW("SignalDispatcher " + name + ": bad argument " + kSignalDispatcherQuote + item +
                          kSignalDispatcherQuote + "  for " + mType + ". Expected integer or " +
                          kSignalDispatcherQuote + "_" + kSignalDispatcherQuote + ".");
        // The placeholder takes an entry of its own, which keeps later items at their positions.
        if (item == "_")
            mReindexValues.emplace_back(std::nullopt);
        else
            mReindexValues.emplace_back(static_cast<int32_t>(value));
    }
}

// With arguments "2,_,0", index 0 gives 2, index 1 gives nothing without a message, index 2 gives
// 0, and index 3 is logged as out of range.
std::optional<int32_t> SignalDispatcher::ReindexValue(int index, const char* modeText)
{
    if (index < 0 || static_cast<size_t>(index) >= mReindexValues.size())
    {
        BRENVIK_LOG("gui", kLogError, "Index ", index, " out of range for SignalDispatcher ",
                    GetListenerName(), " in ", modeText, " mode.");
        return std::nullopt;
    }
    const std::optional<int32_t> value = mReindexValues[static_cast<size_t>(index)];
    // Callers take the first target as soon as they get a value, so this test is what keeps them
    // off an empty list. A "_" entry skips it and returns empty without logging.
    if (value.has_value() && mTargets.empty())
    {
        BRENVIK_LOG("gui", kLogError, "Index ", index, " out of range for SignalDispatcher ",
                    GetListenerName(), " in ", modeText, " mode.");
        return std::nullopt;
    }
    return value;
}

void SignalDispatcher::RegisterReindexSlots()
{
    if (mType == "ReindexVoid")
        RegisterSlot<void(int)>(mType, e_void_int,
                                [this](int index)
                                {
                                    // The condition tests whether there is a value and not the
                                    // number itself, so a translated index of 0 is still emitted.
                                    if (const auto m = ReindexValue(index, "Reindex"))
                                        EmitOn<void(int)>(mTargets.front(), *m);
                                });
    else if (mType == "ReindexInt1")
        RegisterSlot<void(int, int)>(mType, e_void_int_int,
                                     [this](int index, int value)
                                     {
                                         // The index is replaced in first place and the value
                                         // kept: with arguments "2,_,0" a call with (0, 9) sends
                                         // (2, 9).
                                         if (const auto m = ReindexValue(index, "Reindex_IdxFirst"))
                                             EmitOn<void(int, int)>(mTargets.front(), *m, value);
                                     });
    else if (mType == "ReindexInt2")
        RegisterSlot<void(int, int)>(mType, e_void_int_int,
                                     [this](int value, int index)
                                     {
                                         // Here the index comes second, so with the same arguments
                                         // a call with (9, 0) sends (9, 2).
                                         if (const auto m = ReindexValue(index, "Reindex"))
                                             EmitOn<void(int, int)>(mTargets.front(), value, *m);
                                     });
    else
        RegisterSlot<void(const std::string&, int)>(mType, e_void_string_int,
                                                    [this](const std::string& text, int index)
                                                    {
                                                        // The text passes through unchanged, and only the
                                                        // int after it is translated.
                                                        if (const auto m = ReindexValue(index, "Reindex"))
                                                            EmitOn<void(const std::string&, int)>(
                                                                mTargets.front(), text, *m);
                                                    });
}

// The four variants differ only in the signature they accept. Taking the first target needs no
// test because the mode check demanded exactly one; if that one is an empty target, EmitOn does
// nothing.
void SignalDispatcher::RegisterDropSlots()
{
    if (mType == "DropInt")
        RegisterSlot<void(int)>(mType, e_void_int, [this](int) { EmitOn<void()>(mTargets.front()); });
    else if (mType == "DropIntInt")
        RegisterSlot<void(int, int)>(mType, e_void_int_int,
                                     [this](int, int) { EmitOn<void()>(mTargets.front()); });
    else if (mType == "DropString")
        RegisterSlot<void(const std::string&)>(
            mType, e_void_string, [this](const std::string&) { EmitOn<void()>(mTargets.front()); });
    else
        RegisterSlot<void(const std::string&, int)>(
            mType, e_void_string_int, [this](const std::string&, int) { EmitOn<void()>(mTargets.front()); });
}

} // namespace Brenvik::JuceBrenvikLib
