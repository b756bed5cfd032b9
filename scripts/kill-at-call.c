/* Preloaded into the runner by scripts/kill-test.py: counts the calls that change or sync a file
 * (across all threads) and kills the process with SIGKILL right before call number
 * $KILL_AT_CALL. With $KILL_COUNT_FILE set it writes the number of calls there at exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

static atomic_long calls;
static long target = -1;

__attribute__((constructor)) static void start(void) {
    const char* at = getenv("KILL_AT_CALL");
    if (at) target = atol(at);
}

__attribute__((destructor)) static void report(void) {
    const char* file = getenv("KILL_COUNT_FILE");
    if (!file) return;
    FILE* out = fopen(file, "w");
    if (!out) return;
    fprintf(out, "%ld\n", (long)atomic_load(&calls));
    fclose(out);
}

static void before_call(void) {
    if (atomic_fetch_add(&calls, 1) + 1 == target) kill(getpid(), SIGKILL);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    before_call();
    return REAL(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    before_call();
    return REAL(pwrite64)(fd, buf, count, offset);
}

int ftruncate(int fd, off_t length) {
    before_call();
    return REAL(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    before_call();
    return REAL(ftruncate64)(fd, length);
}

int fsync(int fd) {
    before_call();
    return REAL(fsync)(fd);
}

int fdatasync(int fd) {
    before_call();
    return REAL(fdatasync)(fd);
}
