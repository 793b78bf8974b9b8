// SPDX-License-Identifier: MIT
// Designs per processor second of the batch calculator, native against
// WebAssembly under node, on one core each: the same random designs through
// `--calc` (plain), `--calc --json` and `--calc --all`, the output to a file.
// Two figures for each: a run of DESIGNS designs with the start-up of each
// program (node compiling the module) taken off, timed on an empty input;
// and the rate at speed, from DESIGNS to three times as many, which also
// leaves out what node spends once on a run that has started (compiling the
// hot functions anew for speed, tens of milliseconds). The two programs run
// in turn, round after round; each figure is the median over the rounds,
// the ratios taken round by round, so that other work on the machine moves
// them little.
//
//   node bench/web_calc_bench.mjs NATIVE_PROGRAM WASM_CALC_JS [DESIGNS]

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [native, wasm, countText] = process.argv.slice(2);
if (!native || !wasm) {
  console.error('usage: node bench/web_calc_bench.mjs NATIVE_PROGRAM WASM_CALC_JS [DESIGNS]');
  process.exit(2);
}
const count = Number(countText ?? 200000);
const kRounds = 5;
const kLongerRun = 3;  // the longer run has this many times the designs

// Two sets of designs, each with a fixed seed so that runs compare: the
// spread of the comparison test (half uniform over 0-9999, half even over
// the orders of magnitude, so about one design in six divides by zero and
// stops with a run-time error), and designs as people type them (no zeros:
// 1-9999 V, 1-999 V, 1-99 A).
function designLines(designs, typical) {
  let state = 12345;
  const random = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  const spread = () => (random() < 0.5 ? Math.floor(random() * 10000)
                                       : Math.floor(Math.exp(random() * Math.log(10001))) - 1);
  const upTo = (largest) => 1 + Math.floor(random() * largest);
  const lines = [];
  for (let i = 0; i < designs; ++i) {
    lines.push(typical ? `${upTo(9999)} ${upTo(999)} ${upTo(99)}` : `${spread()} ${spread()} ${spread()}`);
  }
  return lines.join('\n') + '\n';
}

// Processor seconds (user and system, as bash's `time` counts them) of one
// run; the output goes to a file, as a user would send it.
function seconds(command, args, inputFile, outputFile) {
  const result = spawnSync('bash', ['-c', 'out=$1; shift; TIMEFORMAT="%U %S"; time "$@" <"$0" >"$out" 2>/dev/null; [ $? -le 1 ]',
                                    inputFile, outputFile, command, ...args], { encoding: 'utf8' });
  const times = result.stderr.trim().split('\n').at(-1).split(' ').map(Number);
  if (result.status !== 0 || times.length !== 2 || times.some(Number.isNaN)) {
    throw new Error(`${command} ${args.join(' ')} failed: ${result.stderr}`);
  }
  return times[0] + times[1];
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dalmoret-calc-bench-'));
try {
  const empty = path.join(work, 'empty');
  fs.writeFileSync(empty, '');
  const programs = {
    native: (form) => [native, ['--calc', '--jobs', '1', ...form]],
    wasm: (form) => [process.execPath, [wasm, '--calc', ...form]],
  };
  console.log(`${count} designs a set (and ${kLongerRun * count} at speed), processor time, ` +
              `medians of ${kRounds} rounds`);
  const rateText = (rate) => `${(rate / 1e6).toFixed(3)} M/s`;
  for (const [set, typical] of [['spread', false], ['typical', true]]) {
    const longer = designLines(kLongerRun * count, typical);
    const designs = path.join(work, `designs.${set}`);
    const moreDesigns = path.join(work, `more-designs.${set}`);
    fs.writeFileSync(designs, longer.split('\n').slice(0, count).join('\n') + '\n');
    fs.writeFileSync(moreDesigns, longer);
    for (const [name, form] of [['plain', []], ['json', ['--json']], ['all', ['--all']]]) {
      const rates = { native: [], wasm: [] };
      const speeds = { native: [], wasm: [] };
      const ratios = [];
      const speedRatios = [];
      for (let round = 0; round < kRounds; ++round) {
        const rate = {};
        const speed = {};
        for (const [which, commandOf] of Object.entries(programs)) {
          const [command, args] = commandOf(form);
          const startup = seconds(command, args, empty, path.join(work, 'out'));
          const total = seconds(command, args, designs, path.join(work, `${which}.${name}`));
          const longerTotal = seconds(command, args, moreDesigns, path.join(work, 'out'));
          rate[which] = count / Math.max(total - startup, 1e-6);
          speed[which] = (kLongerRun - 1) * count / Math.max(longerTotal - total, 1e-6);
          rates[which].push(rate[which]);
          speeds[which].push(speed[which]);
        }
        ratios.push(rate.native / rate.wasm);
        speedRatios.push(speed.native / speed.wasm);
      }
      const same = fs.readFileSync(path.join(work, `native.${name}`))
          .equals(fs.readFileSync(path.join(work, `wasm.${name}`)));
      console.log(`${set.padEnd(8)} ${name.padEnd(6)} ` +
                  `native ${rateText(median(rates.native))}  wasm ${rateText(median(rates.wasm))}  ` +
                  `native/wasm ${median(ratios).toFixed(2)}x  |  at speed: ` +
                  `native ${rateText(median(speeds.native))}  wasm ${rateText(median(speeds.wasm))}  ` +
                  `native/wasm ${median(speedRatios).toFixed(2)}x  |  output ${same ? 'identical' : 'DIFFERS'}`);
    }
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
