#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowsing.h"

#include <algorithm>
#include <filesystem>

#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

constexpr float kStepThreshold = 0.55f;

bool LiesBelow(const fs::path& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

} // namespace

int32_t AccumulateBrowseSteps(float& accumulator, const BrowseDelta& step)
{
    int32_t steps = step.steps;
    accumulator += step.delta;
    if (accumulator >= kStepThreshold)
    {
        accumulator -= 1.0f;
        ++steps;
    }
    else if (accumulator <= -kStepThreshold)
    {
        accumulator += 1.0f;
        --steps;
    }
    return steps;
}

int32_t StepThroughRows(const std::vector<PresetListEntry>& rows, int32_t start, int32_t steps)
{
    const auto count = static_cast<int64_t>(rows.size());
    if (count == 0)
        return -1;
    // A floor modulo: a long step back still lands inside the list.
    const auto wrap = [count](int64_t index) { return ((index % count) + count) % count; };
    int64_t position = wrap(int64_t{start} + steps);
    for (int64_t tries = 0; tries < count; ++tries)
    {
        if (rows[static_cast<size_t>(position)].id.instrumentId != 0 || steps == 0)
            break;
        position = wrap(position + steps);
    }
    return static_cast<int32_t>(position);
}

std::string ResolvePresetLoadPath(const std::string& path, const std::vector<std::string>& presetRoots,
                                  const std::string& userFolder)
{
    if (path.empty())
        return {};
    std::error_code error;
    fs::path file(path);
    // A path that names nothing lies in the user folder, else in a root (a
    // tutorial names a factory preset so).
    std::vector<std::string> folders = {userFolder};
    folders.insert(folders.end(), presetRoots.begin(), presetRoots.end());
    for (size_t k = 0; k < folders.size() && !fs::exists(file, error); ++k)
    {
        if (!folders[k].empty())
            file = fs::path(folders[k]) / fs::path(path).relative_path();
    }
    const fs::path canonical = fs::canonical(file, error);
    if (error || !fs::is_regular_file(canonical, error))
        return {};
    const bool inside = LiesBelow(canonical, userFolder) ||
                        std::any_of(presetRoots.begin(), presetRoots.end(),
                                    [&](const std::string& root) { return LiesBelow(canonical, root); });
    if (inside)
        return canonical.string();
    // A folder of the library may be a link to one elsewhere (a library on
    // another disk): its presets are the library's, read through the link
    // so that they take its folder's name.
    for (const std::string& root : folders)
    {
        if (root.empty())
            continue;
        const std::vector<LinkedLibraryFolder> links = FindLinkedLibraryFolders(root);
        if (LiesInLinkedFolder(canonical, links))
            return LibraryPathOf(canonical, links).string();
    }
    return {};
}

} // namespace Brenvik::JuceBrenvikLib
