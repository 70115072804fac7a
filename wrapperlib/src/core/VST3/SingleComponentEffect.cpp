/*
 * Implements a VST3 component, audio processor and edit controller as one object, with default
 * answers for a derived plug-in to override. Four bus lists, one for each pairing of audio or
 * event with input or output, are the shared state: the add functions fill them, the host's bus
 * calls find entries through getBusList, and terminate empties them. Processing and component
 * state are answered with kNotImplemented here, so a derived class has to supply them.
 */
#include "wrapperlib/src/core/VST3/SingleComponentEffect.h"

#include <pluginterfaces/base/ustring.h>

namespace Brenvik::WrapperLib
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The bus at index of a list, or null.
Bus* BusAt(BusList* list, int32 index)
{
    // The index comes from the host, so a negative or too large one is turned away here; an empty
    // list yields null for each index.
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size()))
        return nullptr;
    return list->at(static_cast<size_t>(index));
}

} // namespace

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput)
{
}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    // No buses are created here; they have to be added separately, and again after a terminate,
    // which leaves the lists empty.
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // Releases the lists' references, so bus pointers kept from the add functions must not be used
    // after this.
    removeAllBusses();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID)
{
    // The controller is this object itself.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection direction)
{
    // A media type or direction without a list counts as zero buses instead of an error.
    const BusList* list = getBusList(type, direction);
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection direction, int32 index,
                                                     BusInfo& info)
{
    Bus* bus = BusAt(getBusList(type, direction), index);
    if (bus == nullptr)
        return kInvalidArgument;
    // The bus does not know which list it sits in, so these two fields are filled from the request
    // and getInfo adds the rest. With a bad index, info is left untouched.
    info.mediaType = type;
    info.direction = direction;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection direction, int32 index,
                                                      TBool state)
{
    Bus* bus = BusAt(getBusList(type, direction), index);
    if (bus == nullptr)
        return kInvalidArgument;
    bus->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 inputCount,
                                                             SpeakerArrangement* outputs, int32 outputCount)
{
    // Everything is checked before the first bus changes, so a refused call leaves all
    // arrangements as they were. The counts must match the existing buses exactly; a null array is
    // accepted when its count is 0.
    if (inputCount != static_cast<int32>(audioInputs.size()) ||
        outputCount != static_cast<int32>(audioOutputs.size()) || (inputCount > 0 && inputs == nullptr) ||
        (outputCount > 0 && outputs == nullptr))
        return kResultFalse;
    // The cast relies on the audio lists holding AudioBus objects, which is what addAudioInput and
    // addAudioOutput put there.
    for (int32 index = 0; index < inputCount; ++index)
        static_cast<AudioBus*>(audioInputs.at(static_cast<size_t>(index)).get())
            ->setArrangement(inputs[index]);
    for (int32 index = 0; index < outputCount; ++index)
        static_cast<AudioBus*>(audioOutputs.at(static_cast<size_t>(index)).get())
            ->setArrangement(outputs[index]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection direction, int32 index,
                                                            SpeakerArrangement& arrangement)
{
    // Casting a null Bus pointer gives null again, so the test below still catches a bad index or
    // direction.
    auto* bus = static_cast<AudioBus*>(BusAt(getBusList(kAudio, direction), index));
    if (bus == nullptr)
        return kResultFalse;
    arrangement = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Just 32-bit samples are accepted; a class that can process 64-bit ones must override this,
    // and setupProcessing then follows.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // Asks through the virtual call, so an override's answer counts. A refused setup leaves the
    // previous processSetup in place.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&)
{
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
    return kNoTail;
}

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements()
{
    return processContextRequirements;
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** object)
{
    // Must come before the fallback at the end, because the SDK's controller base would otherwise
    // offer this interface. Component and controller are one object here, so there are no two
    // halves to connect.
    if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
    {
        *object = nullptr;
        return kNoInterface;
    }
    // Each macro returns from the function on a match, after taking a reference for the caller.
    // Interfaces not matched here are left to the controller base.
    QUERY_INTERFACE(iid, object, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, object, IAudioProcessor::iid, IAudioProcessor)
    QUERY_INTERFACE(iid, object, IProcessContextRequirements::iid, IProcessContextRequirements)
    return EditControllerEx1::queryInterface(iid, object);
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                                               BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    // A new bus starts with one reference, and false makes the IPtr adopt it instead of adding a
    // second, which would leak the bus. The list is the owner; the returned pointer is borrowed
    // and lasts until the bus is removed.
    audioInputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                                                BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    audioOutputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                               int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    // The same ownership as for audio buses: the list adopts the first reference and the caller
    // borrows.
    eventInputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                                int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

void SingleComponentEffect::removeAudioBusses()
{
    // Clearing drops the buses but keeps the list objects with their type and direction, so new
    // buses can be added afterwards.
    audioInputs.clear();
    audioOutputs.clear();
}

void SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
}

void SingleComponentEffect::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection direction)
{
    // Checked first because the choices below treat whatever is not kOutput as input; without
    // this, an unknown direction would reach the input lists.
    if (direction != kInput && direction != kOutput)
        return nullptr;
    if (type == kAudio)
        return direction == kOutput ? &audioOutputs : &audioInputs;
    if (type == kEvent)
        return direction == kOutput ? &eventOutputs : &eventInputs;
    // An unknown media type ends here, and the callers turn the null into a count of 0 or an error
    // result.
    return nullptr;
}

} // namespace Brenvik::WrapperLib
