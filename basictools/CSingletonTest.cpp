#include "basictools/CSingleton.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

// Each singleton writes its letter here as it is destroyed; set in the
// child process only.
int gDestroyedPipe = -1;

void NoteDestroyed(char letter)
{
    static_cast<void>(::write(gDestroyedPipe, &letter, 1));
}

class Colours : public CSingleton<Colours>
{
public:
    using CSingleton<Colours>::DestroyInstance;
    ~Colours() { NoteDestroyed('c'); }
};

// As a look and feel destroys the colours it draws with.
class Look : public CSingleton<Look>
{
public:
    ~Look()
    {
        NoteDestroyed('l');
        Colours::DestroyInstance();
    }
};

class Fonts : public CSingleton<Fonts>
{
public:
    using CSingleton<Fonts>::DestroyInstance;
    ~Fonts() { NoteDestroyed('f'); }
};

// Runs when the program unloads, after its statics went, as the library's
// kept objects are destroyed then.
[[gnu::destructor]] void DestroyAtUnload()
{
    if (gDestroyedPipe < 0)
        return;
    Colours::DestroyInstance();
    Fonts::DestroyInstance();
}

// A process that exits with its singletons alive destroys each once,
// whichever holder goes first and whoever destroys one after its holder went.
TEST(CSingletonTest, SingletonsDestroyedByOneAnotherAndAfterTheirHolderGoOnce)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(pipe[0]);
        gDestroyedPipe = pipe[1];
        Look::GetInstance();
        Colours::GetInstance();
        Fonts::GetInstance();
        std::exit(0);
    }
    ::close(pipe[1]);
    std::string destroyed;
    char letter = 0;
    while (::read(pipe[0], &letter, 1) == 1)
        destroyed += letter;
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, "cfl");
}

} // namespace
} // namespace Brenvik
