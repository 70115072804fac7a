#pragma once

namespace Brenvik::WrapperLib
{

class PresetManager;

// The installer leaves marker files in the "Install" folder beside the
// resources; each is reported once as an "Install" usage event, then
// deleted. A marker that cannot be deleted is logged and reported again at
// the next start.
void SendInstallStatistics(PresetManager* presetManager);

} // namespace Brenvik::WrapperLib
