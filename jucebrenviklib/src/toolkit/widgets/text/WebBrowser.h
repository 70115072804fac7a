#pragma once

#include <string>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The view's place for web content. The editor embeds no browser: the
// widget shows "Loading..." and declares the two address signals, which it
// never emits, so that views connecting them still build.
class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kPlaceholderText = "Loading...";

    explicit WebBrowser(const std::string& name);
    ~WebBrowser() override;

private:
    boost::signals2::signal<void(const std::string&)> mNewUrl;
    boost::signals2::signal<void(const std::string&)> mNewUrlFinished;
};

} // namespace Brenvik::JuceBrenvikLib
