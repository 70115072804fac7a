#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/TagHash.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

bool WidgetRegistry::Register(std::string_view tag, WidgetCreator create, ChildElements children)
{
    if (tag.empty() || create == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "Widget kind \"", tag,
                    "\" registered without a tag or a creator: ignored");
        return false;
    }
    const auto [kind, inserted] =
        mKinds.try_emplace(TagHash(tag), WidgetKind{std::string(tag), create, children});
    if (!inserted)
        BRENVIK_LOG("gui", kLogError, "Widget kind \"", tag,
                    "\" registered twice: the element name is taken by \"", kind->second.tag,
                    "\", which stays");
    return inserted;
}

const WidgetKind* WidgetRegistry::Find(std::string_view tag) const
{
    if (tag.empty())
        return nullptr;
    const auto found = mKinds.find(TagHash(tag));
    return found != mKinds.end() ? &found->second : nullptr;
}

const WidgetRegistry& GetToolkitWidgetKinds()
{
    // A function-local static: filled on first use, whatever order the
    // library's statics start in, and safe from any thread.
    static const WidgetRegistry registry = []
    {
        WidgetRegistry kinds;
        RegisterWidgetKinds(kinds);
        RegisterButtonKinds(kinds);
        RegisterSliderKinds(kinds);
        RegisterModulationWidgetKinds(kinds);
        RegisterDialogWidgetKinds(kinds);
        RegisterGraphicsWidgetKinds(kinds);
        RegisterMidiWidgetKinds(kinds);
        RegisterPresetBrowserWidgetKinds(kinds);
        RegisterPresetWidgetKinds(kinds);
        RegisterPlaylistWidgetKinds(kinds);
        RegisterSampleBrowserWidgetKinds(kinds);
        RegisterTutorialWidgetKinds(kinds);
        RegisterMultiColumnBrowserWidgetKinds(kinds);
        RegisterSoundStoreWidgetKinds(kinds);
        return kinds;
    }();
    return registry;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
