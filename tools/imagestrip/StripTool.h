#pragma once

#include <string>
#include <vector>

// Packs frame images into a strip file and splits one back, for the
// editor's own animated images and icon sets.
namespace Brenvik::Tools
{

// Writes the frames, in order, into strip; every frame must decode and have
// the size of the first. The empty text on success, else the reason.
std::string PackImageStrip(const std::vector<std::string>& framePaths, const std::string& stripPath);

// Writes each frame of strip as folder/stem + n + its format's extension,
// n from 1, the frame's bytes unchanged. The empty text on success.
std::string UnpackImageStrip(const std::string& stripPath, const std::string& folder, const std::string& stem,
                             std::vector<std::string>* written = nullptr);

// "frames WxH" of a strip, or the reason it cannot be read.
std::string DescribeImageStrip(const std::string& stripPath);

} // namespace Brenvik::Tools
