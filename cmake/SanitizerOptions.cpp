// The address sanitizer's defaults for every program of the tree; a run's
// ASAN_OPTIONS still set the flags it names. Empty in other builds.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORV_ADDRESS_SANITIZER 1
#endif

#ifdef MORV_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options();

// intercept_tls_get_addr=0: the runtime guesses the bounds of a loaded
// module's thread-local block (the plug-in's, on a host thread that calls
// it) from a header glibc no longer writes; for a block 16 bytes into a
// page it reads the allocator's own header instead, and the leak check at
// exit scans from near address zero and dies ("Tracer caught signal 11").
// The blocks are still scanned: the leak check counts everything the
// dynamic loader allocated as reachable, and it allocates them.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions();

// Debian's fontconfig 2.14 loses a few blocks of its own while it reads its
// configuration, once per process (the editor asks it for the fonts that
// draw what its own fonts lack). Its frames have no frame pointers, so the
// leak's stack ends in the library and only its name tells it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
