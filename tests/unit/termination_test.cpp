// Termination signals end the program in every state: the event wait is
// woken and the request seen; a program stuck where it cannot look is ended
// by the watch itself after its grace period.
#include "platform/process/termination.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_wakeFd = -1;

void WakeByPipe() {
    if (write(g_wakeFd, "w", 1) != 1) _exit(90);
}

struct Outcome {
    bool woken = false;
    int status = 0;
};

// Forks a child that starts the watch, says it is ready, then either waits
// for the request to be seen (and exits 7) or stays stuck for ever; the
// parent sends sig.
Outcome SignalChild(int sig, bool stuck) {
    int ready[2], woken[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(woken), 0);
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(woken[0]);
        g_wakeFd = woken[1];
        platform::WatchTerminationSignals();
        platform::SetTerminationWake(&WakeByPipe);
        if (write(ready[1], "r", 1) != 1) _exit(91);
        if (stuck) {
            for (;;)
                pause();
        }
        while (!platform::TerminationRequested())
            usleep(1000);
        _exit(7);
    }
    close(ready[1]);
    close(woken[1]);
    Outcome out;
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    kill(child, sig);
    out.woken = read(woken[0], &c, 1) == 1 && c == 'w';
    EXPECT_EQ(waitpid(child, &out.status, 0), child);
    close(ready[0]);
    close(woken[0]);
    return out;
}

TEST(TerminationTest, ASignalWakesTheProgramAndAStuckOneIsEndedAnyway) {
    struct Case {
        int sig;
        bool stuck;
        int exitCode;
    } cases[] = {
        {SIGTERM, false, 7},          {SIGINT, false, 7},
        {SIGHUP, false, 7},           {SIGTERM, true, 128 + SIGTERM},
        {SIGINT, true, 128 + SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.sig << (c.stuck ? " stuck" : ""));
        Outcome out = SignalChild(c.sig, c.stuck);
        EXPECT_TRUE(out.woken);
        ASSERT_TRUE(WIFEXITED(out.status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(out.status), c.exitCode);
    }
}

} // namespace
