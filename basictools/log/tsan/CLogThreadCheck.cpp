// Loggers on several threads while the settings are replaced, a level is
// changed and the logger starts afresh (as the last user's release does),
// and lines queued from several threads while another drains them;
// ThreadSanitizer fails the run on any data race.
#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"

#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

using namespace Brenvik;

int main()
{
    std::ostringstream sink;
    std::streambuf* const saved = std::cout.rdbuf(sink.rdbuf());

    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back(
            [&stop, t]
            {
                const std::string category = "cat" + std::to_string(t);
                while (!stop.load())
                {
                    Logger().Log(category, kLogWarning, "line ", t);
                    Logger().ShouldLog("never_configured", kLogError);
                    BRENVIK_RT_LOG("cat1", kLogWarning, "queued ", t, ' ', 0.5f);
                }
            });
    std::thread drainer(
        [&stop]
        {
            while (!stop.load())
                DrainRealtimeLog();
        });
    for (int i = 0; i < 500; ++i)
    {
        auto config = std::make_unique<CLog::Config>();
        config->logInRelease = true;
        config->csvFormat = i % 2 == 0;
        config->categories = {{"cat0", i % 7}, {"cat1", 3}};
        Logger().InstallConfig(std::move(config));
        if (i % 10 == 0)
            Logger().SetCategoryLevel("cat2", i % 7);
        if (i % 50 == 25)
            Logger().StartAfresh();
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    drainer.join();
    DrainRealtimeLog();
    std::cout.rdbuf(saved);
    std::cerr << "logger thread check passed\n";
    return 0;
}
