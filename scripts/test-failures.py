#!/usr/bin/env python3
"""The failed cases of one ctest run, read from its full log (<build>/Testing/Temporary/LastTest.log)
and, when given, what ctest printed (for why an entry ended: "***Timeout", "***Exception: ...").

One line per failed case: "<entry>\t<case>\t<first failure>", where the entry is the ctest entry
(<binary>:<suite>), the case the GoogleTest case ("-" when the entry failed outside any case: a
crash, a time-out of ctest, a program that did not start) and the first failure its first
failure line (the place and the message of GoogleTest's first failure, the watchdog's time-out
line, or why ctest ended the entry and its last line of output). Used by scripts/stress-tests.sh;
by hand:

    python3 scripts/test-failures.py build/Testing/Temporary/LastTest.log [ctest-output.txt]
"""
import re
import sys

ENTRY = re.compile(r"^\d+/\d+ Test: (.+)$")
RUN = re.compile(r"^\[ RUN      \] (\S+)")
FAILED = re.compile(r"^\[  FAILED  \] ([^\s,]+)")
PLACE = re.compile(r"^(.+):(\d+): (Failure|error: .*)$")
TIMEOUT = re.compile(r"^\[  TIMEOUT \] (.+)$")
# ctest's line for an entry that ended: "12/819 Test #31: drv_bill_tests:BscpDriverTest ....***Failed  1.2 sec"
ENDED = re.compile(r"^\s*\d+/\d+ Test +#\d+: (\S+) \.*\s*(\*\*\*)?(.*?)\s+[0-9.]+ sec$")
MESSAGE_LINES = 4
WIDTH = 240


def shorten(text):
    text = " ".join(text.split())
    return text if len(text) <= WIDTH else text[: WIDTH - 3] + "..."


def first_failures(output):
    """{case: first failure} for the cases of one entry's output, in the order they failed."""
    found = {}
    case = "-"
    lines = output.splitlines()
    for i, line in enumerate(lines):
        m = RUN.match(line)
        if m:
            case = m.group(1)
            continue
        m = TIMEOUT.match(line)
        if m:
            found.setdefault(m.group(1).split(":")[0], "[  TIMEOUT ] " + m.group(1))
            continue
        m = PLACE.match(line)
        if m:
            place = m.group(1).rsplit("/", 1)[-1] + ":" + m.group(2)
            message = []
            if m.group(3) != "Failure":
                message.append(m.group(3))
            for follow in lines[i + 1 :]:
                if not follow.strip() or follow.startswith("[") or len(message) == MESSAGE_LINES:
                    break
                message.append(follow.strip())
            found.setdefault(case, shorten(place + ": " + " | ".join(message)))
            continue
        m = FAILED.match(line)
        if m and m.group(1) not in found and "." in m.group(1):
            found[m.group(1)] = "failed without a failure line"
    return found


def endings(console):
    """{entry: how ctest saw it end} from what ctest printed."""
    out = {}
    for line in console.splitlines():
        m = ENDED.match(line)
        if m:
            out[m.group(1)] = m.group(3).strip()
    return out


def failures(log, ended=None):
    """(entry, case, first failure) for every entry of the log that did not pass."""
    ended = ended or {}
    out = []
    entry = None
    output = []
    in_output = False
    for raw in log.splitlines():
        m = ENTRY.match(raw)
        if m:
            entry, output, in_output = m.group(1), [], False
            continue
        if entry is None:
            continue
        if raw == "Output:":
            in_output = True
            continue
        if raw == "<end of output>":
            in_output = False
            continue
        if in_output:
            output.append(raw)
            continue
        if raw.startswith("Test Passed") or raw.startswith("Test Skipped") or raw.startswith("Test Not Run"):
            entry = None
        elif raw.startswith("Test Failed"):
            text = "\n".join(line for line in output if not line.startswith("-----"))
            cases = first_failures(text)
            if not cases:
                last = [line for line in text.splitlines() if line.strip()]
                why = ended.get(entry, "Failed")
                cases = {"-": shorten(why + "; last output: " + (last[-1] if last else "none"))}
            for case, first in cases.items():
                out.append((entry, case, first))
            entry = None
    return out


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        log = f.read()
    ended = {}
    if len(sys.argv) == 3:
        with open(sys.argv[2], encoding="utf-8", errors="replace") as f:
            ended = endings(f.read())
    for entry, case, first in failures(log, ended):
        print(f"{entry}\t{case}\t{first}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
