// Bytes a peer sends on the plug-in's local socket: the real server reads
// them on its own thread as frames and answers the well-formed requests; a
// malformed or oversized frame ends the session, never the server. Each
// input is one connection, closed for writing once sent, and read until the
// server closes it.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "ipc/SocketServer.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{

class Server
{
public:
    Server()
    {
        // A peer gone away is an error to the writer, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        mServer.RunServer(
            [](std::shared_ptr<Brenvik::IPC::IMessageServer::Session> session, const std::string& text,
               bool replyExpected)
            {
                if (replyExpected)
                    session->Reply(text);
            });
        if (!mServer.IsListening())
            std::abort();
    }
    ~Server() { mServer.StopServer(); }

    void Send(const uint8_t* data, size_t size) const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = mServer.GetSocketPath();
        std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof(address.sun_path) - 1));
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            std::abort();
        for (size_t sent = 0; sent < size;)
        {
            const ssize_t count = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (count <= 0)
                break; // the server closed the session early
            sent += static_cast<size_t>(count);
        }
        ::shutdown(fd, SHUT_WR);
        char reply[4096];
        while (::read(fd, reply, sizeof(reply)) > 0)
        {
        }
        ::close(fd);
    }

private:
    Brenvik::testing::TempFolder mFolder;
    Brenvik::testing::ScopedEnvironment mTemporary{"TMPDIR", mFolder.Path().c_str()};
    Brenvik::IPC::SocketServer mServer{"FuzzFrames"};
};

} // namespace

MORV_FUZZ_TARGET(fuzz_socket_frames)
{
    static const Server server;
    server.Send(data, size);
    return 0;
}
