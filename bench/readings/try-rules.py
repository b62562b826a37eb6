#!/usr/bin/env python3
"""Tries rules between the word table and the polyphone model on the marked characters where the
two read otherwise (the disagreements.tsv that measure_readings writes with MEASURE_DUMP=PREFIX).

Only those characters change with the rule, so each rule is scored by how many of them it reads
as the benchmark does, against the program's rule (the model where it leads by 6 in a sentence of
25 characters or more; a word's neutral tone always stays). Rules with learned parameters are
learned on one half of the lines (even or odd line numbers) and scored on the other.

Usage: bench/readings/try-rules.py PREFIXdisagreements.tsv [DEV_SENTENCES]
"""

import collections
import itertools
import sys


def load(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            i, ch, gold, word_reading, model, lead, plead, length, word, freq, neutral = line.rstrip("\n").split("\t")
            rows.append(dict(line=int(i), ch=ch, gold=gold, word=word_reading, model=model, lead=float(lead),
                             plead=float(plead), length=int(length), key=word, freq=float(freq),
                             neutral=neutral == "1"))
    return rows


def right(rule, rows):
    n = 0
    for x in rows:
        keeps_neutral = x["neutral"] and x["word"][:-1] == x["model"][:-1]
        pick = x["model"] if not keeps_neutral and rule(x) else x["word"]
        n += pick == x["gold"]
    return n


def by_lead(margin, length=25):
    return lambda x: x["length"] >= length and x["lead"] >= margin


MARGINS = [0, 2, 4, 6, 8, 10, 12, 16, 24, float("inf")]


def learn_per_character(train, least, default=6):
    groups = collections.defaultdict(list)
    for x in train:
        groups[x["ch"]].append(x)
    margins = {}
    for ch, xs in groups.items():
        if len(xs) >= least:
            margins[ch] = max(MARGINS, key=lambda m: (right(by_lead(m), xs), -abs(m - default)))
    return lambda x: x["length"] >= 25 and x["lead"] >= margins.get(x["ch"], default)


def learn_global(train):
    best = max(itertools.product([0, 15, 25, 40], [2, 4, 6, 8, 10, 12]), key=lambda p: right(by_lead(p[1], p[0]), train))
    return by_lead(best[1], best[0]), best


def main():
    rows = load(sys.argv[1])
    sentences = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    program = by_lead(6)
    base = right(program, rows)

    def show(name, n, of=None):
        of = of if of is not None else rows
        delta = n - right(program, of)
        share = " (%+.2f points of the dev split)" % (100.0 * delta / sentences) if sentences else ""
        print("%-58s %4d of %4d, %+3d against the program's rule%s" % (name, n, len(of), delta, share))

    print("%d disagreements: the word right in %d, the model in %d; the program's rule reads %d right"
          % (len(rows), sum(x["word"] == x["gold"] for x in rows), sum(x["model"] == x["gold"] for x in rows), base))
    show("the word always", right(lambda x: False, rows))
    show("the model always (but a word's neutral tone)", right(lambda x: True, rows))
    for length in (0, 15, 25, 40):
        for margin in (2, 4, 6, 8, 12, 16):
            show("model leads by %d logits, %d+ characters" % (margin, length), right(by_lead(margin, length), rows))
    for length in (0, 25):
        for p in (0.5, 0.9, 0.99, 0.999):
            show("model's probability leads by %g, %d+ characters" % (p, length),
                 right(lambda x: x["length"] >= length and x["plead"] >= p, rows))
    for f in (1e-6, 1e-5, 1e-4):
        show("leads by 6 in words rarer than %g, by 12 in others" % f,
             right(lambda x: x["length"] >= 25 and x["lead"] >= (6 if x["freq"] < f else 12), rows))
    for half in (0, 1):
        train = [x for x in rows if x["line"] % 2 == half]
        test = [x for x in rows if x["line"] % 2 != half]
        name = "odd" if half == 0 else "even"
        rule, chosen = learn_global(train)
        show("margin and length learned on the other half %s, %s lines" % (chosen, name), right(rule, test), test)
        for least in (2, 3, 5):
            rule = learn_per_character(train, least)
            show("per-character margins (%d+ cases) learned on the other half, %s lines" % (least, name),
                 right(rule, test), test)


if __name__ == "__main__":
    main()
