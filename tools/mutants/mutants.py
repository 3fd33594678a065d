#!/usr/bin/env python3
"""Plants each listed slip in a scratch copy of the tree and checks that a test catches it.

The list (tools/mutants/mutations.txt by default) holds blocks of `key = value` lines:

    [number-field-equals-holds-for-larger-numbers]
    file = src/engine/Conditions.cpp
    find = return std::fabs(number - wanted) < 1e-9;
    replace = return number >= wanted;
    targets = test_engine
    tests = ^Kinds/Conditions\\.

`find` is the text of one line of `file` without its indentation (it must occur exactly once;
`occurrence = N` picks the Nth of several). `targets` are the build targets that hold the tests,
`tests` the ctest regular expression (CMake's syntax: no \\w or \\d) whose tests must fail with the
slip in place.

The scratch copy lives in BUILD-mutants/ inside the tree (ignored by git) with its own build
folder; it is brought up to date with the working tree before every run, so only what changed is
compiled again, and the shared compiler cache answers for the unchanged rest. The working tree
itself is never written to.

Each mutation is printed as "caught", "survived", "not applicable" (its line is no longer there,
for example because someone changed that code since) or "does not build" (the replacement is
wrong); the last line counts them. The exit status is 0 only when every applicable mutation was
caught.
"""

import argparse
import filecmp
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


@dataclass
class Mutation:
    name: str
    file: str = ""
    find: str = ""
    replace: str = ""
    targets: list = field(default_factory=list)
    tests: str = ""
    occurrence: int = 0  # 0: the line must be unique
    line_number: int = 0


def parse_list(path):
    mutations, current = [], None
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        header = re.fullmatch(r"\[(.+)\]", line)
        if header:
            current = Mutation(header.group(1).strip(), line_number=number)
            mutations.append(current)
            continue
        key, sep, value = line.partition("=")
        key, value = key.strip(), value.strip()
        if not sep or current is None or key not in ("file", "find", "replace", "targets", "tests",
                                                      "occurrence"):
            sys.exit(f"{path}:{number}: expected [name] or one of file/find/replace/targets/tests")
        if key == "targets":
            current.targets = value.split()
        elif key == "occurrence":
            current.occurrence = int(value)
        else:
            setattr(current, key, value)
    names = set()
    for m in mutations:
        missing = [k for k in ("file", "find", "tests") if not getattr(m, k)] + (
            [] if m.targets else ["targets"])
        if missing:
            sys.exit(f"{path}:{m.line_number}: [{m.name}] lacks {', '.join(missing)}")
        if m.name in names:
            sys.exit(f"{path}:{m.line_number}: [{m.name}] is listed twice")
        names.add(m.name)
    return mutations


def tracked_files():
    out = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                         check=True, capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p and (ROOT / p).is_file()]


def sync_scratch(scratch):
    """Copies what differs by content only, so that the scratch build recompiles just that."""
    wanted = set(tracked_files())
    for rel in wanted:
        source, target = ROOT / rel, scratch / rel
        if target.is_file() and filecmp.cmp(source, target, shallow=False):
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, target)
    for folder in ("src", "tests", "tools", "cmake", "packaging", "docs"):
        for path in (scratch / folder).rglob("*"):
            if path.is_file() and str(path.relative_to(scratch)) not in wanted:
                path.unlink()


def run(command, log, timeout=None):
    with open(log, "a", encoding="utf-8") as out:
        out.write("\n$ " + " ".join(map(str, command)) + "\n")
        out.flush()
        try:
            return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            out.write(f"(stopped after {timeout} s)\n")
            return -1


def configure(scratch, build, log):
    if (build / "build.ninja").is_file():
        return True
    launcher = ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] \
        if shutil.which("ccache") else []
    return run(["cmake", "-S", scratch, "-B", build, "-G", "Ninja",
                "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKIVO_WERROR=ON", *launcher], log) == 0


def locate(lines, mutation):
    """Index of the line to change, or None with the reason."""
    hits = [i for i, line in enumerate(lines) if line.strip() == mutation.find]
    if not hits:
        return None, "its line is not in the file"
    if mutation.occurrence == 0 and len(hits) > 1:
        return None, f"its line occurs {len(hits)} times; say which with occurrence ="
    if len(hits) < mutation.occurrence:
        return None, f"its line occurs only {len(hits)} time(s)"
    return hits[max(mutation.occurrence, 1) - 1], ""


def build_and_test(mutation, build, jobs, log, timeout):
    if run(["cmake", "--build", build, "-j", str(jobs), "--target", *mutation.targets], log) != 0:
        return "does not build"
    ctest = ["ctest", "--test-dir", build, "-R", mutation.tests, "--stop-on-failure",
             "--timeout", str(timeout), "--output-on-failure"]
    with open(log, "a", encoding="utf-8") as out:
        out.write("\n$ " + " ".join(map(str, ctest)) + "\n")
        out.flush()
        result = subprocess.run(ctest, capture_output=True, text=True, errors="replace")
        out.write(result.stdout + result.stderr)
    if "No tests were found" in result.stdout + result.stderr:
        return "no tests"
    return "caught" if result.returncode != 0 else "survived"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--list", default=str(ROOT / "tools/mutants/mutations.txt"))
    parser.add_argument("--build-dir", default=os.environ.get("BUILD_DIR", "build"),
                        help="the scratch copy is <build-dir>-mutants inside the tree")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=int, default=300, help="per test, in seconds")
    parser.add_argument("--only", default="", help="regular expression over mutation names")
    parser.add_argument("--check", action="store_true",
                        help="only say which mutations still apply; build nothing")
    parser.add_argument("--in-place", action="store_true",
                        help="plant the slips in the working tree itself and use --build-dir as "
                             "it is (each file is put back after its mutation, also on Ctrl+C); "
                             "saves the scratch copy's first build")
    args = parser.parse_args()
    # Ctrl+C and a plain kill end the run through the restoring `finally` below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))

    mutations = parse_list(args.list)
    if args.only:
        mutations = [m for m in mutations if re.search(args.only, m.name)]

    scratch = ROOT / (args.build_dir.rstrip("/") + "-mutants")
    build = scratch / "build"
    log = scratch / "mutants.log"
    scratch.mkdir(parents=True, exist_ok=True)
    if args.in_place:
        scratch, build = ROOT, ROOT / args.build_dir
        log.write_text("", encoding="utf-8")
        print(f"In the working tree with {build}, log {log}", flush=True)
    elif not args.check:
        sync_scratch(scratch)
        log.write_text("", encoding="utf-8")
        if not configure(scratch, build, log):
            sys.exit(f"configuring the scratch copy failed; see {log}")
        print(f"Scratch copy {scratch}, log {log}", flush=True)

    counts = {}
    width = max((len(m.name) for m in mutations), default=0)
    for m in mutations:
        source = (ROOT if args.check else scratch) / m.file
        original = source.read_bytes() if source.is_file() else None
        index, why = (None, "its file is gone") if original is None else \
            locate(original.decode("utf-8").split("\n"), m)
        if index is None:
            verdict = "not applicable"
            detail = f" ({why})"
        elif args.check:
            verdict, detail = "applies", ""
        else:
            lines = original.decode("utf-8").split("\n")
            indent = lines[index][:len(lines[index]) - len(lines[index].lstrip())]
            lines[index] = indent + m.replace
            started = time.monotonic()
            try:
                source.write_bytes("\n".join(lines).encode("utf-8"))
                with open(log, "a", encoding="utf-8") as out:
                    out.write(f"\n===== {m.name}: {m.file}:{index + 1}\n")
                verdict = build_and_test(m, build, args.jobs, log, args.timeout)
            finally:
                # Written back with a fresh time stamp, so the next build compiles it again.
                source.write_bytes(original)
            detail = f" ({time.monotonic() - started:.0f} s)"
        counts[verdict] = counts.get(verdict, 0) + 1
        print(f"{m.name:<{width}}  {verdict}{detail}", flush=True)

    if args.check:
        print(f"{counts.get('applies', 0)} apply, {counts.get('not applicable', 0)} not applicable")
        return 0
    summary = f"{counts.get('caught', 0)} caught, {counts.get('survived', 0)} survived"
    extra = [f"{n} {v}" for v, n in counts.items() if v not in ("caught", "survived")]
    print(summary + (" (" + ", ".join(extra) + ")" if extra else ""))
    failed = counts.get("survived", 0) + counts.get("does not build", 0) + counts.get("no tests", 0)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
