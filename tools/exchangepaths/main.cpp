// Swaps two paths in one step, so that whoever looks at either finds the one
// or the other and never neither: the build puts a newly assembled bundle in
// place with it.
//
//     morv-exchange-paths A B
//
// Exits 0 when swapped, 3 when the file system cannot swap (the caller then
// renames one after the other), 1 on any other failure.

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: morv-exchange-paths A B\n");
        return 1;
    }
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0)
        return 0;
    const int error = errno;
    fprintf(stderr, "morv-exchange-paths: cannot swap %s and %s: %s\n", argv[1], argv[2], strerror(error));
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ? 3 : 1;
}
