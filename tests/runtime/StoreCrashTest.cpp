#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "StoreFixture.h"
#include "runtime/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

// Child side: writes keys forever, acknowledging each pair of sets once the store says it is on
// disk.
[[noreturn]] void WriteUntilKilled(const std::string& path, int ackFd) {
    try {
        rt::SqliteStore store(path);
        for (std::int32_t i = 0;; ++i) {
            store.SetInt("count" + std::to_string(i), i);
            store.SetString("text" + std::to_string(i), "value " + std::to_string(i));
            if (!store.Flush(10.0)) _exit(4);
            if (write(ackFd, &i, sizeof i) != sizeof i) _exit(2);
        }
    } catch (...) {
        _exit(3);
    }
}

// Reads one acknowledgement; false at end of the pipe or after a long silence.
bool ReadAck(int fd, std::int32_t& ack) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    return read(fd, &ack, sizeof ack) == sizeof ack;
}

// Forks a child that runs `writer` with the write end of a pipe, reads its acknowledgements until
// one reaches `until`, lets it run `extraMicroseconds` more and kills it. Returns the last
// acknowledgement: those already in the pipe at the kill count too.
std::int32_t KillAfter(const std::function<void(int ackFd)>& writer, std::int32_t until,
                       useconds_t extraMicroseconds = 0) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(fds[0]);
        writer(fds[1]);
        _exit(5);
    }
    close(fds[1]);
    std::int32_t last = -1;
    std::int32_t ack = 0;
    while (last < until && ReadAck(fds[0], ack)) last = ack;
    usleep(extraMicroseconds);
    kill(child, SIGKILL);
    while (ReadAck(fds[0], ack)) last = ack;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own with status " << status;
    return last;
}

TEST(StoreCrashTest, EveryAcknowledgedWriteSurvivesAKill) {
    const store_test::TempDir dir;
    const std::string path = dir.File("progress.db");

    const std::int32_t last = KillAfter([&](int ackFd) { WriteUntilKilled(path, ackFd); }, 300);
    ASSERT_GE(last, 300);

    rt::SqliteStore store(path);
    EXPECT_TRUE(store.RecoveryMessage().empty()) << store.RecoveryMessage();
    int missing = 0;
    for (std::int32_t i = 0; i <= last; ++i) {
        if (store.GetInt("count" + std::to_string(i), -1) != i) ++missing;
        if (store.GetString("text" + std::to_string(i)) != "value " + std::to_string(i)) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " acknowledged writes";
}

// Child side: sets ten keys to the same number in each batch, acknowledging every tenth batch
// once it is on disk.
[[noreturn]] void WriteBatchesUntilKilled(const std::string& path, int ackFd) {
    try {
        rt::SqliteStore store(path);
        for (std::int32_t i = 0;; ++i) {
            {
                rt::StoreBatch batch(store);
                for (int k = 0; k < 10; ++k) store.SetInt("key" + std::to_string(k), i);
            }
            if (i % 10 != 0) continue;
            if (!store.Flush(10.0)) _exit(4);
            if (write(ackFd, &i, sizeof i) != sizeof i) _exit(2);
        }
    } catch (...) {
        _exit(3);
    }
}

TEST(StoreCrashTest, AKilledBatchIsOnDiskWholeOrNotAtAll) {
    const store_test::TempDir dir;
    const std::string path = dir.File("progress.db");
    for (int round = 0; round < 5; ++round) {
        // Each round kills at another moment between two acknowledgements.
        const std::int32_t last = KillAfter([&](int ackFd) { WriteBatchesUntilKilled(path, ackFd); },
                                            100 + 17 * round, static_cast<useconds_t>(1000 * round));

        rt::SqliteStore store(path);
        const std::int32_t first = store.GetInt("key0", -1);
        EXPECT_GE(first, last) << "round " << round;
        for (int k = 1; k < 10; ++k)
            EXPECT_EQ(store.GetInt("key" + std::to_string(k), -1), first)
                << "round " << round << ", key" << k;
    }
}

}  // namespace
