#pragma once

#include <string>

// A folder only our user may write, for what another user of the machine
// must neither take first nor read: local sockets and their locks, scratch
// files. The user's runtime folder ($XDG_RUNTIME_DIR, when set to an
// absolute path), else "Brenvik-<uid>" under $TMPDIR ("/tmp" when unset or
// empty), never a bare name in a shared temporary folder.
namespace Brenvik
{

// Without trailing "/".
std::string GetPrivateFolder();

// Empty when the private folder is a folder of our user's that no other
// user may read or write (made with mode 0700 when create is set and it is
// the folder of our own, never the runtime folder); otherwise why it may not
// be used.
std::string CheckPrivateFolder(bool create);

} // namespace Brenvik
