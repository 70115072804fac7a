#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PackInfoViewer.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PurchasablePacksFilter.h"
#include "jucebrenviklib/src/toolkit/SoundStore/SoundStore.h"
#include "jucebrenviklib/src/toolkit/SoundStore/StoreResultList.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// One signal or slot to answer for: the name it is registered under and the type that decides its
// signature. The name is borrowed, not copied, and comes from string literals here.
struct StoreEndpoint
{
    const char* name;
    SignalType type;
};
using StoreEndpoints = std::initializer_list<StoreEndpoint>;

// Where the store is off: hidden, it answers the signals and slots of the
// store widget it stands for, so that the view's connections hold, and
// does nothing.
class StoreStandIn : public SmartComponent
{
public:
    // Both lists are walked during construction and not kept, because an initializer_list does not
    // own its elements and they end with the caller's expression.
    StoreStandIn(const std::string& name, StoreEndpoints signals, StoreEndpoints slots) : SmartComponent(name)
    {
        for (const StoreEndpoint& signal : signals)
        {
            // Each signal object gets the signature that its type stands for. A type other than
            // int or string falls through to the void signature, so a list entry with a further
            // type needs a branch of its own here and in the slot loop.
            if (signal.type == e_void_int)
                RegisterSignal(signal.name, signal.type, mInt.emplace_back(std::make_unique<Int>()).get());
            else if (signal.type == e_void_string)
                RegisterSignal(signal.name, signal.type, mText.emplace_back(std::make_unique<Text>()).get());
            else
                RegisterSignal(signal.name, signal.type, mVoid.emplace_back(std::make_unique<Void>()).get());
        }
        for (const StoreEndpoint& slot : slots)
        {
            // The std::function is spelled out because a bare lambda has a type of its own. A slot
            // such as "FilterBanks", of type e_void_string, is thus registered with a handler that
            // takes a string and ignores it.
            if (slot.type == e_void_int)
                RegisterSlot(slot.name, slot.type, std::function<void(int)>([](int) {}));
            else if (slot.type == e_void_string)
                RegisterSlot(slot.name, slot.type,
                             std::function<void(const std::string&)>([](const std::string&) {}));
            else
                RegisterSlot(slot.name, slot.type, std::function<void()>([] {}));
        }
        setVisible(false);
    }

private:
    using Void = boost::signals2::signal<void()>;
    using Int = boost::signals2::signal<void(int)>;
    using Text = boost::signals2::signal<void(const std::string&)>;
    // These vectors own the signals registered above. The unique_ptr keeps each signal at a fixed
    // address while its vector grows, so the raw pointers given to RegisterSignal do not dangle
    // after a later emplace_back.
    std::vector<std::unique_ptr<Void>> mVoid;
    std::vector<std::unique_ptr<Int>> mInt;
    std::vector<std::unique_ptr<Text>> mText;
};

// The builder's browser controller when it is the store's; null otherwise.
SoundStoreController* StoreOf(UIBuilder& builder)
{
    // A missing manager, a null controller and a controller of another type all end in null, since
    // dynamic_cast passes null through.
    WrapperLib::PresetManager* manager = builder.GetPresetManager();
    return manager != nullptr ? dynamic_cast<SoundStoreController*>(manager->GetBrowserController())
                              : nullptr;
}

// The store's widgets need its controller; a plug-in whose store is off
// keeps logged stand-ins, and the rest of its editor builds.
template <auto Create>
SmartComponent* CreateStoreWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                  UIBuilder& builder, const char* missing, StoreEndpoints signals,
                                  StoreEndpoints slots)
{
    // Create is a template argument, so each widget kind has its own instantiation that calls its
    // own factory, and the factory's result must convert to SmartComponent*.
    if (SoundStoreController* store = StoreOf(builder))
        return Create(element, name, shared, store);
    BRENVIK_LOG("soundstore", kLogInfo, name, ": ", missing);
    return new StoreStandIn(name, signals, slots);
}

SmartComponent* CreateSoundStore(const XmlNode* element, const std::string& name, SShared& shared,
                                 UIBuilder& builder)
{
    return CreateStoreWidget<&SoundStore::Create>(
        element, name, shared, builder, "Can't use the SoundStore if there's no SoundStoreController !",
        {{"PackDownloading", e_void_int},
         {"StoreInitializing", e_void_int},
         {"ShowPackPage", e_void_void},
         {"ClosePackPage", e_void_void},
         {"ShowPromos", e_void_int},
         {"ShowCollection", e_void_int},
         {"CollectionTitle", e_void_string},
         {"OpenStore", e_void_void},
         {"CloseStore", e_void_void},
         {"ShowNoResults", e_void_int},
         {"NoResultsMessage", e_void_string}},
        {{"SoundStoreOpened", e_void_int},
         {"SoundStoreFreeTabOpened", e_void_void},
         {"FilterBanks", e_void_string},
         {"OpenPackPage", e_void_string},
         {"StopPlayingAudioDemo", e_void_void}});
}

SmartComponent* CreatePackInfoViewer(const XmlNode* element, const std::string& name, SShared& shared,
                                     UIBuilder& builder)
{
    return CreateStoreWidget<&PackInfoViewer::Create>(
        element, name, shared, builder, "Can't use PackInfoViewer if there's no SoundStoreController !", {},
        {{"UpdatePackInfo", e_void_int}, {"PackStateChanged", e_void_void}});
}

SmartComponent* CreatePacksFilter(const XmlNode* element, const std::string& name, SShared& shared,
                                  UIBuilder& builder)
{
    return CreateStoreWidget<&PurchasablePacksFilter::Create>(
        element, name, shared, builder,
        "Can't use PurchasablePacksFilter if there's no SoundStoreController !", {},
        {{"FilterBanks", e_void_string}});
}

} // namespace

// The two list kinds ask for no controller, so they are built for real even where the store is
// off.
void RegisterSoundStoreWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("storeresultlist", &CreateWidgetFromXml<&StoreResultList::Create>);
    registry.Register("storeresultlistheader", &CreateWidgetFromXml<&StoreResultListHeader::Create>);
    registry.Register("pack-info-viewer", &CreatePackInfoViewer);
    registry.Register("purchasablepacksfilter", &CreatePacksFilter);
    registry.Register("soundstore", &CreateSoundStore);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
