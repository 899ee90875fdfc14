"""Reads committed_address_probe logs and prints, for each commit, the document
that committed (what its own script said at document start) and the candidates
that named another address.

    python3 summarize.py LOG...
"""
import collections
import re
import sys


def commits(text):
    found = []
    current = None
    for line in text.splitlines():
        candidate = re.match(r"\s*[\d.]+\s+ at commit: (\w+)=(.*)", line)
        if candidate:
            if current is None or candidate.group(1) in current["said"]:
                current = {"said": {}, "document": None}
                found.append(current)
            current["said"][candidate.group(1)] = candidate.group(2)
            continue
        # A document from the page cache does not start again; it is shown.
        report = re.match(r"\s*[\d.]+ document reports: (?:start of (.*)|pageshow of (.*) \(from the page cache\))",
                          line)
        if report:
            for commit in found:
                if commit["document"] is None:
                    commit["document"] = report.group(1) or report.group(2)
    return found


def short(address):
    return re.sub(r"http://([^:/]+):\d+", r"\1", address or "-")


def main(paths):
    tally = collections.Counter()
    for path in paths:
        with open(path) as f:
            for commit in commits(f.read()):
                wrong = [f"{name}={short(value)}" for name, value in commit["said"].items()
                         if value != commit["document"]]
                tally[f"commit of {short(commit['document'])}: " + ("; ".join(wrong) or "all right")] += 1
    for line, count in sorted(tally.items()):
        print(f"{count:4} {line}")


if __name__ == "__main__":
    main(sys.argv[1:])
