#!/usr/bin/env python3
"""Rebuilds resources/polyphones/, the small trained model that picks the reading of a character
with several readings from the sentence around it.

Source (pinned by checksum): the trained weights of g2pM (Kyubyong Park and Seanie Lee, 2020,
Apache License 2.0) as plain float32 tensors with their vocabulary, classes and dictionary, in the
folder given as the first argument.
espeak-ng (the engine the program speaks with) tells how it reads each character on its own, so
that the program gives pinyin only where the model's reading differs from the engine's.

Written into resources/polyphones/:
  polyphone-weights.f32   the network's tensors, float32 little-endian, as published
  polyphone-weights.json  their names, shapes and offsets, as published
  polyphone-vocab.txt     index<TAB>character: the input tokens that are one character of the basic
                          plane (index 1 stands for any other, 2 and 3 begin and end a sentence)
  polyphone-readings.txt  character<TAB>class:pinyin ...<TAB>the engine's pinyin or -: the characters
                          with two or more readings the engine can say ("u:" written "v")
  LICENSE, ATTRIBUTION.txt

With --reference SENTENCE...: prints the published network's readings of every character with
several readings in each sentence (plain Python, no framework), for the tests.

Usage: scripts/build-polyphone-model.py SOURCE_DIR [--reference SENTENCE...]  (needs espeak-ng)
"""

import array
import hashlib
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "polyphones")
VOICE = "cmn-latn-pinyin"
PINNED = {
    "weights.f32": "e460f9e1d342406a57557766690d54c5b40c7a0bc55c7c211b6dae89f5c4db0c",
    "weights.json": "0585686644496ca5c26ab12b6022bfcbed669b6de3fa207fb77651b5918eeea4",
    "chars.tsv": "23511bb40c4ad0ef5371d0328f5451ae80e7a88b4667421c777c4f8550f8204d",
    "classes.tsv": "fb3da8a4f8ab9f8560e28e714eef7bbfbdd961624442b1323f3b63531a8b37f1",
    "readings.tsv": "59974ad2626bdccf6e177b725cb5fe8671ee337429cceee442eb2fd43a87133c",
    "LICENSE": "c71d239df91726fc519c6eb72d318ec65820627232b2f796219e87dcf35d0ab4",
}
SYLLABLE = re.compile(r"^[a-z]+[1-5]$")
NOT_SPOKEN = {"r5", "m2", "m4", "n2", "n4", "ng2", "ng4", "hm5", "hng5", "xx5"}
# Their tone changes are the program's own: the model is not asked.
LEFT_ALONE = {"一", "不"}


def is_han(ch):
    c = ord(ch)
    return 0x4E00 <= c <= 0x9FFF or 0x3400 <= c <= 0x4DBF or 0xF900 <= c <= 0xFAFF or c == 0x3007


def check_source(src):
    for name, digest in PINNED.items():
        with open(os.path.join(src, name), "rb") as f:
            actual = hashlib.sha256(f.read()).hexdigest()
        if actual != digest:
            sys.exit("%s does not match its pinned checksum" % name)


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]


def vocabulary(src):
    vocab = {}
    for row in read_tsv(os.path.join(src, "chars.tsv")):
        points = row[1].split("+")
        if len(points) == 1 and int(points[0], 16) <= 0xFFFF:
            vocab[chr(int(points[0], 16))] = int(row[0])
    return vocab


def classes(src):
    return {row[1]: int(row[0]) for row in read_tsv(os.path.join(src, "classes.tsv"))}


def spoken(pinyin):
    p = pinyin.replace("u:", "v")
    return p if SYLLABLE.match(p) and p not in NOT_SPOKEN else None


def polyphones(src, class_index):
    result = {}
    for row in read_tsv(os.path.join(src, "readings.tsv")):
        ch, readings = row[0], row[1].split()
        if len(ch) != 1 or not is_han(ch) or ch in LEFT_ALONE:
            continue
        own = [(class_index[r], spoken(r)) for r in readings if r in class_index and spoken(r)]
        if len(own) >= 2:
            result[ch] = own
    return result


def engine_phonemes(lines):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "lines.txt")
        with open(path, "w", encoding="utf-8") as f:
            for line in lines:
                f.write(line + "。\n")
        out = subprocess.run(["espeak-ng", "-v", VOICE, "-x", "-q", "-f", path], check=True,
                             capture_output=True, text=True).stdout
    result = [l.strip().replace("'", "").replace(",", "") for l in out.splitlines() if l.strip()]
    if len(result) != len(lines):
        sys.exit("espeak-ng gave %d lines for %d" % (len(result), len(lines)))
    return result


def engine_readings(poly):
    chars = sorted(poly)
    said = engine_phonemes(chars)
    options = [p for ch in chars for _, p in poly[ch]]
    wanted = dict(zip(options, engine_phonemes(options)))
    result = {}
    for ch, s in zip(chars, said):
        match = [p for _, p in poly[ch] if wanted[p] == s]
        result[ch] = match[0] if match else None
    return result


def build(src):
    check_source(src)
    os.makedirs(OUT, exist_ok=True)
    vocab = vocabulary(src)
    class_index = classes(src)
    poly = polyphones(src, class_index)
    engine = engine_readings(poly)
    shutil.copyfile(os.path.join(src, "weights.f32"), os.path.join(OUT, "polyphone-weights.f32"))
    shutil.copyfile(os.path.join(src, "weights.json"), os.path.join(OUT, "polyphone-weights.json"))
    shutil.copyfile(os.path.join(src, "LICENSE"), os.path.join(OUT, "LICENSE"))
    with open(os.path.join(OUT, "polyphone-vocab.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# The model's input tokens (scripts/build-polyphone-model.py): index<TAB>character\n")
        for ch, i in sorted(vocab.items(), key=lambda kv: kv[1]):
            if ch not in "\t\n\r":
                f.write("%d\t%s\n" % (i, ch))
    with open(os.path.join(OUT, "polyphone-readings.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# Characters with several readings (scripts/build-polyphone-model.py):\n")
        f.write("# character<TAB>class:pinyin ...<TAB>what the engine says for it alone (- when none of them)\n")
        for ch in sorted(poly):
            f.write("%s\t%s\t%s\n" % (ch, " ".join("%d:%s" % r for r in poly[ch]), engine[ch] or "-"))
    print("%d tokens, %d characters with several readings -> %s" % (len(vocab), len(poly), OUT))


# The published network in plain Python, for a few sentences.
class Network:
    def __init__(self, src):
        with open(os.path.join(src, "weights.json")) as f:
            meta = json.load(f)
        data = array.array("f")
        with open(os.path.join(src, "weights.f32"), "rb") as f:
            data.frombytes(f.read())
        if sys.byteorder != "little":
            data.byteswap()
        self.t = {}
        for t in meta["tensors"]:
            n = 1
            for d in t["shape"]:
                n *= d
            flat = data[t["offset_floats"]:t["offset_floats"] + n]
            cols = t["shape"][1] if len(t["shape"]) == 2 else n
            self.t[t["name"]] = [list(flat[r * cols:(r + 1) * cols]) for r in range(n // cols)] \
                if len(t["shape"]) == 2 else list(flat)

    @staticmethod
    def matvec(m, v):
        return [sum(a * b for a, b in zip(row, v)) for row in m]

    def run(self, tokens, suffix):
        wih, whh = self.t["lstm.weight_ih_l0" + suffix], self.t["lstm.weight_hh_l0" + suffix]
        bias = [a + b for a, b in zip(self.t["lstm.bias_ih_l0" + suffix], self.t["lstm.bias_hh_l0" + suffix])]
        h, c, out = [0.0] * 32, [0.0] * 32, []
        sig = lambda x: 1 / (1 + math.exp(-x))
        for tok in tokens:
            x = self.t["embedding.weight"][tok]
            g = [a + b + d for a, b, d in zip(self.matvec(wih, x), self.matvec(whh, h), bias)]
            i, f, gg, o = g[0:32], g[32:64], g[64:96], g[96:128]
            c = [sig(f[k]) * c[k] + sig(i[k]) * math.tanh(gg[k]) for k in range(32)]
            h = [sig(o[k]) * math.tanh(c[k]) for k in range(32)]
            out.append(h)
        return out

    def logits(self, tokens):
        fwd = self.run(tokens, "")
        bwd = list(reversed(self.run(list(reversed(tokens)), "_reverse")))
        result = []
        for hf, hb in zip(fwd, bwd):
            hidden = [max(0.0, a + b) for a, b in zip(self.matvec(self.t["logit_layer.0.weight"], hf + hb),
                                                      self.t["logit_layer.0.bias"])]
            result.append([a + b for a, b in zip(self.matvec(self.t["logit_layer.2.weight"], hidden),
                                                 self.t["logit_layer.2.bias"])])
        return result


def reference(src, sentences):
    vocab = vocabulary(src)
    poly = polyphones(src, classes(src))
    net = Network(src)
    for sentence in sentences:
        tokens = [2] + [vocab.get(ch, 1) for ch in sentence] + [3]
        logits = net.logits(tokens)[1:-1]
        picks = []
        for ch, row in zip(sentence, logits):
            if ch in poly:
                picks.append("%s:%s" % (ch, max(poly[ch], key=lambda r: row[r[0]])[1]))
        print("%s\t%s" % (sentence, " ".join(picks)))


def main():
    args = sys.argv[1:]
    if not args or args[0] == "--reference":
        sys.exit(__doc__)
    src = args.pop(0)
    if args and args[0] == "--reference":
        reference(src, args[1:])
    else:
        build(src)


if __name__ == "__main__":
    main()
