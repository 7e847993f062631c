#!/usr/bin/env python3
"""Board-by-board table of a taskRound_benchmark run (medians of the CPU time, microseconds).

    build/release/bin/taskRound_benchmark --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_out=rounds.json
    benchmarks/summarizeTaskRounds.py rounds.json

Columns: warm and cold rounds with the stand-ins' bookkeeping ("bk") and without it ("own"),
`operator new` calls per warm own round, and the warm own analog input round on the board's
most channels against one channel.
"""
import json
import sys


def main(path):
    medians = {}
    for run in json.load(open(path))["benchmarks"]:
        if run.get("aggregate_name") != "median":
            continue
        medians[run["run_name"]] = run

    boards = []
    for name in medians:
        parts = name.split("/")
        if parts[0] in ("warm", "cold") and parts[2] not in boards:
            boards.append(parts[2])

    def find(prefix, kind, board, mode):
        for name, run in medians.items():
            p = name.split("/")
            if p[0] == prefix and p[1] == kind and p[2] == board and p[4] == mode:
                return run, int(p[3][2:])
        return None, 0

    def us(run):
        return "-" if run is None else "%.1f" % run["cpu_time"]

    print("| board | AI ch | AI warm bk | AI warm own | AI new | AI cold own | max/1 ch own |"
          " AO warm bk | AO warm own | AO cold own | DIO static warm own | DIO clocked warm own |"
          " FREQOUT warm own |")
    print("|---" * 13 + "|")
    for board in boards:
        ai_bk, channels = find("warm", "AI", board, "bookkeeping")
        ai_own, _ = find("warm", "AI", board, "own")
        ai_cold, _ = find("cold", "AI", board, "own")
        one = medians.get("warmByChannels/AI/%s/ch1/own" % board)
        ratio = "-"
        if one is not None and ai_own is not None:
            ratio = "%.2f" % (ai_own["cpu_time"] / one["cpu_time"])
        ao_bk, _ = find("warm", "AO", board, "bookkeeping")
        ao_own, _ = find("warm", "AO", board, "own")
        ao_cold, _ = find("cold", "AO", board, "own")
        dio, _ = find("warm", "StaticDIO", board, "own")
        cdio, _ = find("warm", "ClockedDIO", board, "own")
        fo, _ = find("warm", "FreqOut", board, "own")
        news = "-" if ai_own is None else "%.0f" % ai_own["new"]
        print("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            board, channels, us(ai_bk), us(ai_own), news, us(ai_cold), ratio, us(ao_bk),
            us(ao_own), us(ao_cold), us(dio), us(cdio), us(fo)))


if __name__ == "__main__":
    main(sys.argv[1])
