/*
 * Maps element names to the functions that make their widgets. Folders add their kinds through
 * Register, aliases copy a kind already present, and Find answers lookups from the same map, keyed
 * by the hash of the name. The toolkit's shared registry is built in one go from the folder
 * functions, with the aliases last, and is handed out as const.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"

#include <utility>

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
    // try_emplace leaves an existing entry untouched and returns it, which is how the first kind
    // stays and the message can name its holder. The key is a hash, so the holder's tag may differ
    // from the refused one.
    const auto [kind, inserted] =
        mKinds.try_emplace(TagHash(tag), WidgetKind{std::string(tag), create, children});
    if (!inserted)
        BRENVIK_LOG("gui", kLogError, "Widget kind \"", tag,
                    "\" registered twice: the element name is taken by \"", kind->second.tag,
                    "\", which stays");
    return inserted;
}

bool WidgetRegistry::RegisterAlias(std::string_view alias, std::string_view tag)
{
    // Looked up at the time of the call, so the target must be registered before its alias.
    const WidgetKind* kind = Find(tag);
    if (kind == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "Widget kind \"", alias, "\" stands for \"", tag,
                    "\", which no folder registered: ignored");
        return false;
    }
    // The alias becomes an entry of its own, with its own name as tag; it counts in Size and can
    // clash like another kind.
    return Register(alias, kind->create, kind->children);
}

void RegisterVocabularyAliases(WidgetRegistry& registry)
{
    constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
        {"multipointenvelopeeditor", "multisegment"},
        {"loopable-envelope-editor", "loopablemultisegment"},
        {"mseg-editor", "msegmultisegment"},
        {"loopable-mseg-editor", "msegloopablemultisegment"},
        {"button-controlled", "buttoncontrolled"},
        {"simplebutton", "button"},
        {"copyblock", "copyblockcomp"},
        {"doubleslider", "double_knob"},
        {"double-slider", "double_knob"},
        {"hoverableslider", "hoverable_knob"},
        {"openglslider", "opengl_knob"},
        {"localpreset-combobox", "localpresetcombobrowser_controlled"},
        {"mcb-list-container", "MCBBrowserlistcontainer"},
        {"mcb-separator", "MCBItemseparator"},
        {"mcb-toolbar", "MCBToolbarPresetBrowser"},
        {"multimode-biquad-screen", "filterscreen_multimode"},
    };
    // Results are not checked: a failed alias is logged by RegisterAlias and the remaining ones
    // are still added.
    for (const auto& [alias, tag] : kAliases)
        registry.RegisterAlias(alias, tag);
}

const WidgetKind* WidgetRegistry::Find(std::string_view tag) const
{
    if (tag.empty())
        return nullptr;
    const auto found = mKinds.find(TagHash(tag));
    // Points into the map, so it is valid only as long as the registry lives.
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
        RegisterVocabularyAliases(kinds);
        return kinds;
    }();
    return registry;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
