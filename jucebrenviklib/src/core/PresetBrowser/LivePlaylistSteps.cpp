/*
 * Steps through the live playlist, a flat list in which song headers and presets share one
 * numbering, and makes presets current or loads them. The functions keep no state of their own:
 * the playlist holds the current element, and each call reads it anew. NearestPresetElement finds
 * the target of a step, and SetCurrentElement then moves there, its withoutLoading flag separating
 * browsing from loading. The functions that read the current preset go through
 * CurrentPresetElement, so a header or no current element gives them an empty result.
 */
#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"

#include <vector>

#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"

namespace Brenvik::JuceBrenvikLib::LivePlaylistSteps
{

namespace
{

// The current element when it is a preset element; null otherwise.
const PlaylistElement* CurrentPresetElement(const IPlaylistController& playlist)
{
    const std::vector<PlaylistElement>& elements = playlist.GetElements();
    const int32_t current = playlist.GetCurrentElement();
    // The range is checked before the element is read, since the current index is -1 when none is
    // current.
    if (current < 0 || static_cast<size_t>(current) >= elements.size() ||
        elements[static_cast<size_t>(current)].isSong)
        return nullptr;
    return &elements[static_cast<size_t>(current)];
}

} // namespace

// With the elements A, Warm, Saw, B, Pad, where A and B are songs, going up from 2 passes the
// header at 3 and gives 4; going up from 4 gives -1.
int32_t NearestPresetElement(const IPlaylistController& playlist, int32_t from, int32_t direction)
{
    const std::vector<PlaylistElement>& elements = playlist.GetElements();
    const int32_t count = static_cast<int32_t>(elements.size());
    // Just the sign of direction counts: Browse with -3 steps still moves one preset back.
    const int32_t step = direction > 0 ? 1 : -1;
    for (int32_t e = from + step; e >= 0 && e < count; e += step)
    {
        if (!elements[static_cast<size_t>(e)].isSong)
            return e;
    }
    return -1;
}

PresetDataId CurrentPresetId(const IPlaylistController& playlist)
{
    PresetDataId id;
    const PlaylistElement* element = CurrentPresetElement(playlist);
    if (element == nullptr)
        return id;
    const PlaylistPresetRecord& preset = element->preset;
    id.name = preset.name;
    id.instrumentId = preset.instrumentKey;
    id.instrumentVersion = preset.instrumentVersion;
    id.instrumentPart1 = preset.instrumentKeyPart1;
    id.instrumentPart2 = preset.instrumentKeyPart2;
    id.instrumentVersionPart1 = preset.instrumentVersionPart1;
    id.instrumentVersionPart2 = preset.instrumentVersionPart2;
    id.type = preset.type;
    id.subtype = preset.subtype;
    return id;
}

void UseCurrentElementPreset(IPlaylistController& playlist)
{
    // An element whose presetIndex is -1 does not count as chosen, so the start of the playlist is
    // taken instead.
    if (const PlaylistElement* element = CurrentPresetElement(playlist);
        element != nullptr && element->preset.presetIndex != -1)
        return;
    const std::vector<PlaylistElement>& elements = playlist.GetElements();
    if (elements.empty())
        return;
    // Index 1 is used when there are at least two elements and the first is a header; a single
    // element is taken as it is.
    playlist.SetCurrentElement(elements.size() >= 2 && elements.front().isSong ? 1 : 0,
                               /*withoutLoading=*/true);
}

void UseFirstPresetElementIfNone(IPlaylistController& playlist)
{
    if (playlist.GetCurrentElement() != -1)
        return;
    // Starting from -1 lets the search look at element 0 as well.
    if (const int32_t first = NearestPresetElement(playlist, -1, 1); first >= 0)
        playlist.SetCurrentElement(first, /*withoutLoading=*/true);
}

void Browse(IPlaylistController& playlist, int32_t steps)
{
    if (steps == 0)
    {
        UseCurrentElementPreset(playlist);
        return;
    }
    const int32_t target = NearestPresetElement(playlist, playlist.GetCurrentElement(), steps);
    if (target >= 0)
        playlist.SetCurrentElement(target, /*withoutLoading=*/true);
}

bool StepAndLoad(IPlaylistController& playlist, int32_t direction)
{
    // With no target, SetCurrentElement is not called, so the current element stays where it is.
    const int32_t target = NearestPresetElement(playlist, playlist.GetCurrentElement(), direction);
    return target >= 0 && playlist.SetCurrentElement(target, /*withoutLoading=*/false);
}

bool LoadCurrent(IPlaylistController& playlist)
{
    // Setting the current element to itself, this time with loading, is what loads a preset that
    // was only browsed so far.
    return CurrentPresetElement(playlist) != nullptr &&
           playlist.SetCurrentElement(playlist.GetCurrentElement(), /*withoutLoading=*/false);
}

std::string CurrentPresetName(const IPlaylistController& playlist, bool numbered)
{
    const PlaylistElement* element = CurrentPresetElement(playlist);
    if (element == nullptr)
        return {};
    // The display name comes from PlaylistController, not from the interface used here; another
    // implementation gives the plain stored name.
    if (const auto* named = dynamic_cast<const PlaylistController*>(&playlist))
        return named->GetPresetDisplayName(element->preset, numbered);
    return element->preset.name;
}

std::string CurrentSongName(const IPlaylistController& playlist)
{
    return playlist.GetSongOfElement(playlist.GetCurrentElement()).name;
}

} // namespace Brenvik::JuceBrenvikLib::LivePlaylistSteps
