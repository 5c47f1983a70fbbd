#include <unistd.h>

#include <future>

#include "Platform/io/UniqueFd.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/thread/MessageQueue.h"
#include "Platform/thread/Thread.h"

namespace tolk {
namespace {

using MessageQueueTest = testing::TolkTest;
using std::chrono::hours;

struct Pipe {
    Pipe() {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        read = UniqueFd(ends[0]);
        write = UniqueFd(ends[1]);
    }
    UniqueFd read;
    UniqueFd write;
};

// A watched descriptor's handler runs on the waiting thread itself and what
// it posts is the wait's message; a post from another thread ends a wait
// that polls; an ended watch is not run again.
TEST_F(MessageQueueTest, WatchedDescriptorsRunTheirHandlerOnTheWaitingThread) {
    const uint32_t self = CurrentThreadId();
    Pipe pipe;
    uint32_t ranOn = 0;
    int runs = 0;
    WatchThreadFd(self, pipe.read.Get(), [&] {
        char byte = 0;
        EXPECT_EQ(::read(pipe.read.Get(), &byte, 1), 1);
        ranOn = CurrentThreadId();
        ++runs;
        PostThreadMessage(self, WM_NULL, static_cast<uint64_t>(byte));
        if (byte == 'z') UnwatchThreadFd(self, pipe.read.Get());
    });
    ThreadMessage message;
    for (char byte : {'a', 'z'}) {
        ASSERT_EQ(::write(pipe.write.Get(), &byte, 1), 1);
        ASSERT_TRUE(WaitMessage(hours(1)));
        ASSERT_TRUE(PeekMessage(message));
        EXPECT_EQ(message.wParam, static_cast<uint64_t>(byte));
    }
    EXPECT_EQ(ranOn, self);
    EXPECT_EQ(runs, 2);

    // Watched but silent: only the post from elsewhere ends the wait.
    Pipe silent;
    WatchThreadFd(self, silent.read.Get(), [] { ADD_FAILURE() << "a silent pipe was read"; });
    const char late = 'l';
    ASSERT_EQ(::write(pipe.write.Get(), &late, 1), 1);
    auto poster = std::async(std::launch::async, [&] { PostThreadMessage(self, WM_QUIT); });
    ASSERT_TRUE(WaitMessage(hours(1)));
    ASSERT_TRUE(PeekMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(runs, 2);
    UnwatchThreadFd(self, silent.read.Get());
    poster.get();
}

}  // namespace
}  // namespace tolk
