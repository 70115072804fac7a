#pragma once

#include <memory>
#include <string>

// A folder only our user may write, for what another user of the machine
// must neither take first nor read: local sockets and their locks, scratch
// files. The user's runtime folder ($XDG_RUNTIME_DIR, when set to an
// absolute path), else "Brenvik-<uid>" under $TMPDIR ("/tmp" when unset or
// empty), never a bare name in a shared temporary folder. Where that name
// is held by something our user did not make (another user's folder, a
// file, a FIFO, a link), a folder of our own made beside it takes its place
// for the rest of the process.
namespace Brenvik
{

// Without trailing "/": the folder of our own that took the name's place
// in this process, else the named one.
std::string GetPrivateFolder();

// Empty when the private folder is a folder of our user's that no other
// user may read or write (made with mode 0700 when create is set and it is
// the named folder of our own, never the runtime folder); otherwise why it
// may not be used.
std::string CheckPrivateFolder(bool create);

// What keeps a folder made in place of the named one while it is used.
// When the last hold on it goes, our sockets and locks in it ("Brenvik.*")
// and the folder itself, once nothing else is left in it, are removed: each
// start that finds the name held leaves nothing behind.
using PrivateFolderHold = std::shared_ptr<void>;

// Makes sure there is a private folder to use: the named one, made when
// missing; where something else holds its name, a new folder of our own
// beside it ("Brenvik-<uid>-XXXXXX", made by mkdtemp, so that nobody can
// take it first), which GetPrivateFolder answers from then on. Empty when
// GetPrivateFolder may be used, and hold then keeps a folder made in place
// of the named one (it is empty for any other); otherwise why no folder can
// be had.
std::string TakePrivateFolder(PrivateFolderHold& hold);

} // namespace Brenvik
