#!/usr/bin/env python3
"""Writes a synthetic leaderboard of N accounts as the CSV that `ranking-server import` reads.

    make-board.py N > board.csv

Addresses are player<i>@bench.example; scores are spread over 0..10,000,000 with many ties; every
row carries the same made-up argon2id string (the benchmark only fetches, so no password is ever
checked against it). Rows come in board order, as an export writes them.
"""
import random
import sys

def main() -> None:
    count = int(sys.argv[1])
    rng = random.Random(19)
    scores = sorted((rng.randrange(10_000_000) for _ in range(count)), reverse=True)
    digest = '"$argon2id$v=19$m=65536,t=2,p=1$YmVuY2hzYWx0$YmVuY2hoYXNoYmVuY2hoYXNoYmVuY2g"'
    out = sys.stdout
    out.write("email,nick,score,hero,hero_level,pet,pet_level,platform,reached,hash\r\n")
    lines = []
    for i, score in enumerate(scores):
        lines.append(f"player{i}@bench.example,Runner{i % 100000},{score},{i % 4},{i % 5},0,0,android,"
                     f"2026-12-24T23:11:13Z,{digest}\r\n")
        if len(lines) == 100_000:
            out.write("".join(lines))
            lines.clear()
    out.write("".join(lines))

if __name__ == "__main__":
    main()
