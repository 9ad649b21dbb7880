#!/usr/bin/env python3
"""Times a command as a process of its own, from its spawn to its end, and prints
"ELAPSED_MS STATUS CPU_MS" (milliseconds with one decimal; CPU is user + system).

    spawn-time.py [--fixed N] OUT ERR -- COMMAND [ARG...]

The command's output goes to OUT (replaced) and its errors are appended to ERR. With --fixed N,
the command's first N words stay in front and the rest are handed over in as few processes as the
argument limit allows, one after the other: the time is their sum, the status the first that is
not 0.

The benches time each side this way rather than around a command run by the shell: a shell
forking itself with thousands of arguments in its arrays costs more than some whole runs of
the commands it times, and the same for both sides would still hide how they compare.
"""
import os
import sys
import time


def chunks(fixed, rest):
    limit = os.sysconf("SC_ARG_MAX") - sum(len(k) + len(v) + 2 for k, v in os.environ.items()) - 65536
    base = sum(len(w) + 1 + 8 for w in fixed)
    chunk, size = [], base
    for word in rest:
        cost = len(word) + 1 + 8
        if chunk and size + cost > limit:
            yield fixed + chunk
            chunk, size = [], base
        chunk.append(word)
        size += cost
    if chunk or not rest:
        yield fixed + chunk


def main(argv):
    fixed = None
    if argv[:1] == ["--fixed"]:
        fixed = int(argv[1])
        argv = argv[2:]
    if len(argv) < 4 or argv[2] != "--":
        sys.stderr.write(__doc__)
        return 2
    out_path, err_path, command = argv[0], argv[1], argv[3:]
    runs = [command] if fixed is None else list(chunks(command[:fixed], command[fixed:]))
    out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644)
    err = os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC, 0o644)
    actions = [(os.POSIX_SPAWN_DUP2, out, 1), (os.POSIX_SPAWN_DUP2, err, 2)]
    elapsed = cpu = 0.0
    status = 0
    for words in runs:
        start = time.perf_counter()
        try:
            pid = os.posix_spawnp(words[0], words, os.environ, file_actions=actions)
        except OSError as e:
            os.write(err, f"{words[0]}: {e.strerror}\n".encode())
            status = status or 127
            continue
        _, wait_status, usage = os.wait4(pid, 0)
        elapsed += time.perf_counter() - start
        cpu += usage.ru_utime + usage.ru_stime
        code = os.waitstatus_to_exitcode(wait_status)
        status = status or (code if code >= 0 else 128 - code)
    print(f"{elapsed * 1000:.1f} {status} {cpu * 1000:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
