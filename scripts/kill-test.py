#!/usr/bin/env python3
"""Kills the scenario runner while it plays on a save file, and checks the save after each kill.

A script plays three levels (a normal level, the bonus level after it, and a key level) with a
`dump` after every command; the runner writes the store to disk before it prints a dump, so every
dump read is an acknowledged state. An uninterrupted run gives the reference: the store of each
dump. Then, again and again, a fresh copy of the starting save is played and the runner is killed
with SIGKILL, either right before its n-th call that writes, truncates or syncs a file, counted
over all its threads (scripts/kill-at-call.c, preloaded), or at a random moment. After each kill:

  - the save file passes SQLite's integrity check,
  - the runner, started again on it, opens it without any notice and prints a store that is one
    of the reference states, never older than the last dump read before the kill,
  - and goes on to pass the next level.

  scripts/kill-test.py --kills 1000 [--sim build/src/app/truckload-sim] [--jobs 4] [--seed 1]

Prints one line per failed check and the figures at the end; exits 1 when any check failed.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Level 6 (normal), then bonus level 1, then level 7, which hides a key.
START = "set userNormalPassLevel 5\n"
# The level-complete page fills the skin bar while it comes in (one write) and credits the coins
# when their flight lands (another): the wait lets a dump fall between the two.
LEVEL = ["solve", "door", "door", "door", "wait 3", "wait 4", "next"]
# A dump before the start and after every command: each state the store holds between two
# commands is seen.
PLAY = ["dump"] + [line for command in ["start"] + LEVEL * 3 for line in (command, "dump")]
# After a kill: the store as it opened, then the next level played to its pass.
RESTART = ["dump", "start", "solve", "door", "door", "door", "wait 3", "dump"]

NOTICES = ("could not be read whole", "damaged", "cannot be saved", "Another game", "could not be saved")


def dumps(text):
    out = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("{"):
            out.append(json.loads(line))
    return out


def store_key(dump):
    return json.dumps(dump["store"], sort_keys=True)


def run(args, script, cwd, timeout=120, env=None):
    return subprocess.run(args, input=script, cwd=cwd, capture_output=True, text=True, timeout=timeout,
                          errors="replace", env=env)


def copy_save(source, target_dir):
    for suffix in ("", "-wal"):
        if os.path.exists(source + suffix):
            shutil.copyfile(source + suffix, os.path.join(target_dir, "progress.db" + suffix))
    return os.path.join(target_dir, "progress.db")


def integrity(path):
    # A copy: the check must not change the file the runner is started on afterwards.
    scratch = tempfile.mkdtemp(prefix="kill-check-")
    try:
        copy = copy_save(path, scratch)
        db = sqlite3.connect("file:" + copy + "?mode=ro", uri=True)
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        db.close()
        return verdict
    except sqlite3.Error as error:
        return "cannot open: %s" % error
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


class Harness:
    def __init__(self, sim, work, seed):
        self.sim = sim
        self.work = work
        self.seed = seed
        self.initial = os.path.join(work, "initial.db")
        self.reference = []
        self.duration = 0.0
        self.verbose = False
        self.shim = os.path.join(work, "kill-at-call.so")

    def prepare(self):
        compiled = subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", self.shim,
                                   os.path.join(HERE, "kill-at-call.c"), "-ldl"], capture_output=True, text=True)
        if compiled.returncode != 0:
            sys.exit("cannot build the kill shim: " + compiled.stderr)
        result = run([self.sim, "--seed", str(self.seed), "--store", self.initial, "-"], START, self.work)
        if result.returncode != 0:
            sys.exit("cannot write the starting save: " + result.stderr)
        folder = tempfile.mkdtemp(dir=self.work)
        save = copy_save(self.initial, folder)
        started = time.monotonic()
        result = run(self.command(save), "\n".join(PLAY) + "\n", folder)
        self.duration = time.monotonic() - started
        if result.returncode != 0:
            sys.exit("the uninterrupted run failed: " + result.stderr)
        self.reference = [store_key(d) for d in dumps(result.stdout)]
        counted = os.path.join(folder, "calls.txt")
        run(self.command(copy_save(self.initial, folder)), "\n".join(PLAY) + "\n", folder,
            env=dict(os.environ, LD_PRELOAD=self.shim, KILL_COUNT_FILE=counted))
        with open(counted) as count:
            calls = int(count.read())
        shutil.rmtree(folder, ignore_errors=True)
        return calls

    def command(self, save):
        return [self.sim, "--seed", str(self.seed), "--store", save, "-"]

    # One kill; returns (killed, problems).
    def kill_once(self, index, how):
        folder = tempfile.mkdtemp(prefix="kill-%d-" % index, dir=self.work)
        try:
            save = copy_save(self.initial, folder)
            script = "\n".join(PLAY) + "\n"
            if how[0] == "call":
                result = run(self.command(save), script, folder,
                             env=dict(os.environ, LD_PRELOAD=self.shim, KILL_AT_CALL=str(how[1])))
                output, killed = result.stdout, result.returncode == -9
            else:
                process = subprocess.Popen(self.command(save), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, cwd=folder, text=True, errors="replace")
                process.stdin.write(script)
                process.stdin.close()
                time.sleep(how[1])
                process.kill()
                output = process.stdout.read()
                process.wait()
                killed = process.returncode == -9
            if not killed:
                return False, []
            return True, self.check(folder, save, dumps(output), how)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def check(self, folder, save, seen, how):
        what = " ".join(str(part) for part in how)
        problems = []
        acknowledged = len(seen) - 1
        for k, dump in enumerate(seen):
            if store_key(dump) != self.reference[k]:
                problems.append("%s: dump %d differs from the uninterrupted run" % (what, k))
        if not os.path.exists(save):
            return problems + ["%s: the save file is gone" % what]
        verdict = integrity(save)
        if verdict != "ok":
            problems.append("%s: integrity check: %s" % (what, verdict))
        result = run(self.command(save), "\n".join(RESTART) + "\n", folder)
        if result.returncode != 0:
            return problems + ["%s: the restarted runner failed (%d): %s" % (what, result.returncode,
                                                                              result.stderr.strip()[-300:])]
        for notice in NOTICES:
            if notice in result.stderr:
                problems.append("%s: the restart said: %s" % (what, result.stderr.strip()[-300:]))
                break
        after = dumps(result.stdout)
        state = store_key(after[0])
        matches = [j for j, reference in enumerate(self.reference) if reference == state]
        if not matches:
            problems.append("%s: the save holds a state the uninterrupted run never passes through: %s" %
                            (what, state))
        elif max(matches) < acknowledged:
            problems.append("%s: the save is older (state %d) than the last acknowledged dump (%d)" %
                            (what, max(matches), acknowledged))
        if not after[-1]["level"]["passGame"]:
            problems.append("%s: the restarted game did not pass its level" % what)
        if self.verbose:
            print("%s: %d dumps read, the save holds state %s" % (what, len(seen), matches), flush=True)
        return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kills", type=int, default=1000, help="kills to make (default 1000)")
    parser.add_argument("--sim", default=os.path.join(ROOT, "build", "src", "app", "truckload-sim"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--verbose", action="store_true", help="a line for every kill")
    args = parser.parse_args()
    if not os.access(args.sim, os.X_OK):
        sys.exit("no runner at " + args.sim)

    work = tempfile.mkdtemp(prefix="truckload-kill-")
    try:
        harness = Harness(os.path.abspath(args.sim), work, args.seed)
        harness.verbose = args.verbose
        calls = harness.prepare()
        print("reference: %d dumps, %d distinct store states, %.2f s, %d file writes and syncs" %
              (len(harness.reference), len(set(harness.reference)), harness.duration, calls))
        # Every write and sync point once, then random moments, until the kills are made.
        points = [("call", n) for n in range(1, calls + 1)]
        if not points:
            sys.exit("the uninterrupted run made no disk writes")
        rng = random.Random(args.seed)
        plan = []
        while len(plan) < args.kills * 2:
            plan += points
            plan += [("random", round(rng.uniform(0.0, harness.duration * 1.1), 4)) for _ in range(len(points))]
        kills = {"call": 0, "random": 0}
        problems = []
        index = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            while sum(kills.values()) < args.kills:
                batch = plan[index:index + args.jobs * 4]
                index += len(batch)
                futures = [pool.submit(harness.kill_once, index + i, how) for i, how in enumerate(batch)]
                for how, future in zip(batch, futures):
                    killed, found = future.result()
                    if killed and sum(kills.values()) < args.kills:
                        kills[how[0]] += 1
                        problems += found
                        for problem in found:
                            print(problem, flush=True)
        print("kills: %d (%d before a disk write or sync, %d at random moments); failed checks: %d" %
              (sum(kills.values()), kills["call"], kills["random"], len(problems)))
        return 1 if problems else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
