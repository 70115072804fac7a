#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class ISmartComponentListener;
class SmartComponent;

// What a derived builder may add to the builder's vocabulary and answer for
// the view files; the base adds nothing and answers neutrally. The elements
// are RapidXml nodes. Message thread only.
class UIBuilderHooks
{
public:
    virtual ~UIBuilderHooks() = default;

    // Hooks through which derived builders add their own widgets and
    // actions.
    virtual bool AcceptSharedComponentNode(const void*) { return true; }
    virtual SmartComponent* CreateProductComponent(const void*, const std::string&) { return nullptr; }
    virtual SmartComponent* CreateInstrumentComponent(const void*, const std::string&, bool& handled)
    {
        handled = true;
        return nullptr;
    }
    // Asked for an action element the vocabulary does not hold, with its
    // title; the result is owned by the caller.
    virtual ISmartComponentListener* CreateProductAction(const void*, const std::string&) { return nullptr; }
    // Called just before the main view file is read.
    virtual void PrepareBuild() {}

    // What the view files read of the preset manager: its sound-design mode
    // and a slot's stored preferences. The base's preset manager offers
    // neither.
    virtual bool IsSoundDesignMode() const { return false; }
    virtual bool GetSlotPreference(const std::string& /*key*/, std::string& /*value*/, int32_t /*slot*/) const
    {
        return false;
    }
    virtual void SetSlotPreference(const std::string& /*key*/, const std::string& /*value*/, bool /*flag*/,
                                   int32_t /*slot*/)
    {
    }
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
