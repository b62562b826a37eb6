// The readings of a widely used pinyin library (pinyin-pro: scripts/fetch-pinyin-peer.sh fetches
// it, bench/readings/pinyin-peer-ATTRIBUTION.txt) on the same sentences as measure_readings,
// scored the same way, so that the program's figures have something to stand beside:
//   - the benchmark's dev split: the library's syllable for the marked character against the one
//     marked, strictly and with the library's neutral tone counted as the full tone marked (the
//     same leniency the program gets for its words' neutral tones); and what the engine says of
//     the library's syllables against the same with the marked one right;
//   - the everyday phrases: right when the engine says the library's syllables as the phrase's;
//   - each everyday part: a sentence right when the engine says the library's syllables as one of
//     the ways written for it, a character with several readings (the polyphone model's list)
//     right when the library's syllable is one of those written for it.
// The library reads the sentence whole (its own word split and 一/不 changes, as it does by
// default); its neutral tone 0 is written 5 as in the parts. It reads the dev sentences as they
// stand: it has no normaliser, so digits and Latin letters are left to the engine on both sides.
// Usage: node peer-readings.mjs PEER_FOLDER POLYPHONE-READINGS.txt DEV.tsv PHRASES.tsv [SENTENCES.tsv...]
// MEASURE_WRONG=1 lists the everyday sentences read wrong.

import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';

const [folder, polyphoneFile, devFile, phrasesFile, ...partFiles] = process.argv.slice(2);
if (!folder || !polyphoneFile || !devFile || !phrasesFile) {
    console.error('usage: peer-readings.mjs PEER_FOLDER POLYPHONE-READINGS.txt DEV.tsv PHRASES.tsv [SENTENCES.tsv...]');
    process.exit(2);
}
const require = createRequire(join(resolve(folder), 'package.json'));
const { pinyin } = require('pinyin-pro');
const version = JSON.parse(readFileSync(require.resolve('pinyin-pro/package.json'), 'utf8')).version;

// The same characters the program reads syllable by syllable (WordTable.h's isHan), by UTF-16 unit.
const isHan = (c) => (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0xf900 && c <= 0xfaff) || c === 0x3007;

function readTsv(path) {
    return readFileSync(path, 'utf8').split('\n').filter((l) => l !== '' && !l.startsWith('#')).map((l) => l.split('\t'));
}

// The characters with several readings, taken from the model's source as the model's maker takes
// them: three fields, one UTF-16 unit, two to eight readings.
const polyphones = new Set();
for (const line of readFileSync(polyphoneFile, 'utf8').split('\n')) {
    const f = line.split('\t');
    const readings = f.length === 3 ? f[1].split(' ') : [];
    if (!line.startsWith('#') && f.length === 3 && f[0].length === 1 && readings.length >= 2 && readings.length <= 8)
        polyphones.add(f[0]);
}

// The library's syllable for each Chinese character of the text, by its position; the whole text
// at once so that its words decide.
function peerSyllables(text) {
    const out = new Map();
    let at = 0;
    for (const item of pinyin(text, { toneType: 'num', type: 'all', v: true })) {
        const found = text.indexOf(item.origin, at);
        if (found < 0)
            continue;
        at = found + item.origin.length;
        if (item.origin.length === 1 && isHan(item.origin.charCodeAt(0)) && /^[a-z]+[0-5]$/.test(item.pinyin))
            out.set(found, item.pinyin.replace(/0$/, '5'));
    }
    return out;
}

const hanPositions = (text) => Array.from({ length: text.length }, (_, i) => i).filter((i) => isHan(text.charCodeAt(i)));

// The text with its Chinese characters replaced by syllables (the library's, or the pick-th of
// the accepted ones where `accepted` is given), written as measure_readings writes the wanted
// sentences: a space between the syllables of neighbouring characters.
function withSyllables(text, positions, syllableAt) {
    let out = '';
    let from = 0;
    positions.forEach((p, k) => {
        out += text.slice(from, p);
        if (k > 0 && positions[k - 1] === p - 1)
            out += ' ';
        out += syllableAt(k, p) ?? text[p];
        from = p + 1;
    });
    return out + text.slice(from);
}

function wantedVariant(e, pick) {
    return withSyllables(e.sentence, e.positions, (k) => {
        const a = e.accepted[k];
        let choice = 0;
        if (a.length > 1) {
            choice = pick % a.length;
            pick = Math.floor(pick / a.length);
        }
        return a[choice];
    });
}

const variantCount = (e) => Math.min(256, e.accepted.reduce((n, a) => n * Math.max(1, a.length), 1));

function readEveryday(path) {
    const out = [];
    for (const row of readTsv(path)) {
        if (row.length < 2)
            continue;
        const sentence = row[0];
        const positions = hanPositions(sentence);
        const syllables = row[1].split(' ').filter((y) => y !== '');
        if (syllables.length !== positions.length) {
            console.error(`${path}: ${sentence} has ${positions.length} characters and ${syllables.length} syllables`);
            continue;
        }
        out.push({ sentence, positions, accepted: syllables.map((y) => y.split('/')) });
    }
    return out;
}

// The engine's phonemes of each text, as measure_readings hears them: a marker line after each
// text so that a text said in several clauses stays one, several engines at a time.
const scratch = mkdtempSync(join(tmpdir(), 'peer-readings-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));
const espeakArgs = ['-v', 'cmn-latn-pinyin', '-x', '-q'];
const marker = spawnSync('espeak-ng', [...espeakArgs, '龘。'], { encoding: 'utf8' }).stdout.trim();
let files = 0;

async function phonemeLines(texts) {
    const engines = 12;
    const per = Math.max(1, Math.ceil(texts.length / engines));
    const runs = [];
    for (let from = 0; from < texts.length; from += per) {
        const input = join(scratch, `in${files++}.txt`);
        writeFileSync(input, texts.slice(from, from + per).map((t) => `${t}。\n龘。\n`).join(''));
        runs.push(new Promise((resolve, reject) => {
            const espeak = spawn('espeak-ng', [...espeakArgs, '-f', input], { stdio: ['ignore', 'pipe', 'inherit'] });
            const chunks = [];
            espeak.stdout.on('data', (c) => chunks.push(c));
            espeak.on('error', reject);
            espeak.on('close', () => resolve(Buffer.concat(chunks).toString('utf8')));
        }));
    }
    const result = [];
    for (const output of await Promise.all(runs)) {
        let current = '';
        for (const line of output.split('\n').filter((l) => l !== '')) {
            if (line.trim() === marker) {
                result.push(current);
                current = '';
            } else {
                current += line.trim() + ' ';
            }
        }
    }
    return result;
}

const percent = (n, all) => (100 * n / Math.max(1, all)).toFixed(1);

// The dev split.
const gold = (p) => p.replaceAll('u:', 'v');
const dev = [];
for (const row of readTsv(devFile)) {
    if (row.length < 3)
        continue;
    const at = hanPositions(row[0])[Number.parseInt(row[1], 10)];
    if (at !== undefined)
        dev.push({ sentence: row[0], at, pinyin: gold(row[2]) });
}
let devRight = 0, devNeutral = 0;
const heard = [], wanted = [], softWanted = [], softIndex = [];
for (const m of dev) {
    const syllables = peerSyllables(m.sentence);
    const decided = syllables.get(m.at) ?? '';
    const neutral = decided.endsWith('5') && !m.pinyin.endsWith('5');
    if (decided === m.pinyin)
        ++devRight;
    else if (neutral && decided.slice(0, -1) === m.pinyin.slice(0, -1))
        ++devNeutral;
    const positions = hanPositions(m.sentence);
    const given = withSyllables(m.sentence, positions, (_, p) => syllables.get(p));
    const goal = withSyllables(m.sentence, positions, (_, p) => (p === m.at ? m.pinyin : syllables.get(p)));
    if (given !== goal) {
        heard.push(given);
        wanted.push(goal);
        if (neutral) {
            softIndex.push(heard.length - 1);
            softWanted.push(withSyllables(m.sentence, positions, (_, p) => (p === m.at ? m.pinyin.slice(0, -1) + '5' : syllables.get(p))));
        }
    }
}
const [a, b] = await Promise.all([phonemeLines(heard), phonemeLines(wanted)]);
const wrongAt = heard.map((_, i) => i >= a.length || i >= b.length || a[i] !== b[i]);
const engineWrong = wrongAt.filter(Boolean).length;
const [c, d] = await Promise.all([phonemeLines(softIndex.map((i) => heard[i])), phonemeLines(softWanted)]);
const engineNeutral = softIndex.filter((i, k) => wrongAt[i] && k < c.length && k < d.length && c[k] === d[k]).length;

// The everyday phrases.
const phrases = readTsv(phrasesFile);
const phraseGiven = phrases.map((p) => {
    const text = p[0] ?? '';
    const syllables = peerSyllables(text);
    return withSyllables(text, hanPositions(text), (_, q) => syllables.get(q));
});
const [phraseSounds, phraseWanted] = await Promise.all([phonemeLines(phraseGiven), phonemeLines(phrases.map((p) => p[1] ?? ''))]);
const phraseWrong = [];
phrases.forEach((p, i) => {
    if (i >= phraseSounds.length || i >= phraseWanted.length || phraseSounds[i] !== phraseWanted[i])
        phraseWrong.push(`${p[0]}=${phraseGiven[i]}`);
});

const name = `pinyin-pro ${version}`;
const all = dev.length;
const pc = (n) => `${(100 * n / Math.max(1, all)).toFixed(2)}%`.padStart(10);
console.log(`${name} beside the program: ${all} dev sentences, ${phrases.length} everyday phrases `
    + '(its own word split and 一/不 changes, its neutral tone 0 as 5)');
console.log(`${''.padEnd(34)} ${'strict'.padStart(21)} ${''.padEnd(26)} a word's neutral tone as full`);
console.log(`${'library'.padEnd(34)} ${'pinyin'.padStart(10)} ${'engine'.padStart(10)} ${'   phrases'.padEnd(26)} `
    + `${'pinyin'.padStart(10)} ${'engine'.padStart(10)}`);
console.log(`${name.padEnd(34)} ${pc(devRight)} ${pc(all - engineWrong)} `
    + `${`${String(phrases.length - phraseWrong.length).padStart(4)}/${phrases.length}`.padEnd(28)}`
    + `${pc(devRight + devNeutral)} ${pc(all - engineWrong + engineNeutral)}`);
if (phraseWrong.length > 0)
    console.log(`    wrong: ${phraseWrong.join('  ')}`);

// The everyday parts.
for (const file of partFiles) {
    const sentences = readEveryday(file);
    const wantedTexts = [], counts = [];
    for (const e of sentences) {
        counts.push(variantCount(e));
        for (let v = 0; v < counts.at(-1); ++v)
            wantedTexts.push(wantedVariant(e, v));
    }
    const decided = sentences.map((e) => peerSyllables(e.sentence));
    const given = sentences.map((e, i) => withSyllables(e.sentence, e.positions, (_, p) => decided[i].get(p)));
    const [wantedSounds, givenSounds] = await Promise.all([phonemeLines(wantedTexts), phonemeLines(given)]);
    let right = 0, poly = 0, polyRight = 0, from = 0;
    const wrong = [];
    sentences.forEach((e, i) => {
        const accepted = wantedSounds.slice(from, from + counts[i]);
        from += counts[i];
        const ok = i < givenSounds.length && accepted.includes(givenSounds[i]);
        right += ok;
        const misread = [];
        e.positions.forEach((p, k) => {
            if (!polyphones.has(e.sentence[p]))
                return;
            ++poly;
            const y = decided[i].get(p) ?? '';
            if (e.accepted[k].includes(y))
                ++polyRight;
            else
                misread.push(`${e.sentence[p]}:${y}`);
        });
        if (!ok || misread.length > 0)
            wrong.push(given[i] + (misread.length > 0 ? `[${misread.join(',')}]` : ''));
    });
    const part = basename(file).replace(/\.[^.]*$/, '');
    console.log(`    everyday ${part.padEnd(9)} sentences all right ${String(right).padStart(3)}/${sentences.length} (${percent(right, sentences.length)}%), `
        + `characters with several readings ${polyRight}/${poly} (${percent(polyRight, poly)}%)`);
    if (wrong.length > 0 && process.env.MEASURE_WRONG)
        console.log(`      wrong: ${wrong.join('  ')}`);
}
