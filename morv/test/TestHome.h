#pragma once

#include <stdlib.h>

#include <string>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::Morv::testing
{

// Points HOME and the XDG folders at a temporary folder for the test, so
// nothing the plug-in writes lands outside it.
class TestHome
{
public:
    TestHome()
    {
        Set("HOME", mFolder.Path());
        Set("XDG_DATA_HOME", mFolder / "share");
        Set("XDG_CONFIG_HOME", mFolder / "config");
    }
    ~TestHome()
    {
        for (const auto& [name, value] : mSaved)
        {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Path() const { return mFolder.Path(); }

private:
    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        mSaved.emplace_back(name, std::make_pair(old != nullptr, old != nullptr ? std::string(old) : std::string()));
        setenv(name.c_str(), value.c_str(), 1);
    }

    Brenvik::testing::TempFolder mFolder;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> mSaved;
};

} // namespace Brenvik::Morv::testing
