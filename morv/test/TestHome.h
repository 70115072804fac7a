#pragma once

#include <string>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::Morv::testing
{

// Points HOME and the XDG folders (the machine-wide one too) at a temporary folder for the test, so
// nothing the plug-in writes lands outside it.
class TestHome
{
public:
    TestHome() = default;
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Path() const { return mFolder.Path(); }

private:
    Brenvik::testing::TempFolder mFolder;
    Brenvik::testing::ScopedEnvironment mHome{"HOME", mFolder.Path().c_str()};
    Brenvik::testing::ScopedEnvironment mData{"XDG_DATA_HOME", (mFolder / "share").c_str()};
    Brenvik::testing::ScopedEnvironment mConfig{"XDG_CONFIG_HOME", (mFolder / "config").c_str()};
    Brenvik::testing::ScopedEnvironment mMachine{"XDG_DATA_DIRS", (mFolder / "machine").c_str()};
};

} // namespace Brenvik::Morv::testing
