#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace Brenvik::testing
{

// A small file system of its own mounted on a folder for one test, as a
// user's nearly full disk: a tmpfs, or an ext4 image on a loop device with
// the block size asked (1 KB is what small ext4 file systems get). Mounting
// takes the superuser; where it cannot mount, IsMounted is false and
// WhyNot says why, for the test to skip with. Unmounted at the end.
class SmallDisk
{
public:
    enum class Kind
    {
        kTmpfs,
        kExt4,
    };

    // folder is made; image (ext4 only) is the image file, outside folder.
    SmallDisk(const std::string& folder, Kind kind, uint64_t kilobytes, uint32_t blockSize = 1024,
              const std::string& image = {})
        : mFolder(folder)
    {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (kind == Kind::kTmpfs)
        {
            const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
            if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            {
                mWhyNot = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
                          "): mounting takes the superuser";
                return;
            }
            mMounted = true;
            return;
        }
        const int file = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0 || ::ftruncate(file, static_cast<off_t>(kilobytes * 1024)) != 0)
        {
            mWhyNot = "cannot make the image " + image;
            if (file >= 0)
                ::close(file);
            return;
        }
        ::close(file);
        // No blocks reserved for the superuser: the test runs as one.
        if (Run({"mkfs.ext4", "-q", "-F", "-b", std::to_string(blockSize), "-m", "0", image}) != 0)
        {
            mWhyNot = "mkfs.ext4 (e2fsprogs) could not make an ext4 image";
            return;
        }
        if (Run({"mount", "-o", "loop", image, folder}) != 0)
        {
            mWhyNot = "cannot mount an ext4 image on a loop device here: mounting takes the superuser";
            return;
        }
        mMounted = true;
    }
    ~SmallDisk()
    {
        if (!mMounted)
            return;
        // Lazily: a file a failed test left open does not keep the mount.
        ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return mMounted; }
    const std::string& WhyNot() const { return mWhyNot; }
    const std::string& Path() const { return mFolder; }

    uint64_t FreeKilobytes() const
    {
        struct statvfs disk
        {
        };
        if (::statvfs(mFolder.c_str(), &disk) != 0)
            return 0;
        return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize / 1024;
    }

    // Writes a file of zeros until at most kilobytes are free; what is free
    // then.
    uint64_t FillTo(uint64_t kilobytes)
    {
        const int file = ::open(FillerPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file < 0)
            return FreeKilobytes();
        const std::vector<char> zeros(64 * 1024, 0);
        for (uint64_t free = FreeKilobytes(); free > kilobytes; free = FreeKilobytes())
        {
            const size_t bytes =
                static_cast<size_t>(std::min<uint64_t>((free - kilobytes) * 1024, zeros.size()));
            if (::write(file, zeros.data(), std::max<size_t>(bytes, 1024)) <= 0)
                break;
            // The blocks are counted once they are given.
            ::fsync(file);
        }
        ::close(file);
        return FreeKilobytes();
    }
    // Gives back what FillTo took.
    void Unfill() { ::unlink(FillerPath().c_str()); }

private:
    std::string FillerPath() const { return mFolder + "/filler"; }

    static int Run(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        int status = -1;
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
            waitpid(child, &status, 0) == child && WIFEXITED(status))
            status = WEXITSTATUS(status);
        else
            status = -1;
        posix_spawn_file_actions_destroy(&actions);
        return status;
    }

    std::string mFolder;
    bool mMounted = false;
    std::string mWhyNot;
};

} // namespace Brenvik::testing
