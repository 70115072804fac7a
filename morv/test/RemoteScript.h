#pragma once

// A script's client of the plug-in's control socket, as the tests of the
// bundle drive a running instance.
#include <string>

#include <gtest/gtest.h>

#include "ipc/IPCClient.h"

namespace Brenvik::Morv::testing
{

// The plug-in's reply to one command line.
inline std::string AskPlugin(Brenvik::IPC::IPCClient& client, const std::string& line)
{
    EXPECT_TRUE(client.SendRequest(line, true).IsOk()) << line;
    std::string reply;
    EXPECT_TRUE(client.GetReply(reply).IsOk()) << line;
    return reply;
}

} // namespace Brenvik::Morv::testing
