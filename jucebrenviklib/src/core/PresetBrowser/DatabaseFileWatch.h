#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// Tells the message thread that the database's folder changed (the file,
// its write-ahead log or journal, or anything beside them written, made or
// removed), by this process or another: once, until the next Rearm, so that
// a long burst of writes wakes it once; a write between the two is the
// caller's to look for after Rearm. Nothing wakes while nothing writes.
// Where the system tells nothing (no watch could be set, a file system that
// does not report others' writes), nothing is told: the caller still looks
// now and then.
class DatabaseFileWatch
{
public:
    // written runs on the message thread, and not after the watch is gone;
    // it must not call the watch.
    DatabaseFileWatch(const std::string& databasePath, std::function<void()> written);
    ~DatabaseFileWatch();
    DatabaseFileWatch(const DatabaseFileWatch&) = delete;
    DatabaseFileWatch& operator=(const DatabaseFileWatch&) = delete;

    // The next write is told again.
    void Rearm();

private:
    struct Shared;
    std::shared_ptr<Shared> mShared;
};

} // namespace Brenvik::JuceBrenvikLib
