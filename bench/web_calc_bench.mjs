// SPDX-License-Identifier: MIT
// Designs per processor second of the batch calculator, native against
// WebAssembly under node, on one core each: the same random designs through
// `--calc` (plain), `--calc --json` and `--calc --all`. The start-up of each
// program (node compiling the module) is timed on an empty input and taken
// off, so the figures compare the calculation itself.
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
const kRuns = 5;  // the best of these counts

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

// Processor seconds (user and system, as bash's `time` counts them) of the
// best of kRuns runs, so that other work on the machine counts less; the
// output goes to a file, as a user would send it.
function bestSeconds(command, args, inputFile, outputFile) {
  let best = Infinity;
  for (let run = 0; run < kRuns; ++run) {
    const result = spawnSync('bash', ['-c', 'out=$1; shift; TIMEFORMAT="%U %S"; time "$@" <"$0" >"$out" 2>/dev/null; [ $? -le 1 ]',
                                      inputFile, outputFile, command, ...args], { encoding: 'utf8' });
    const times = result.stderr.trim().split('\n').at(-1).split(' ').map(Number);
    if (result.status !== 0 || times.length !== 2 || times.some(Number.isNaN)) {
      throw new Error(`${command} ${args.join(' ')} failed: ${result.stderr}`);
    }
    best = Math.min(best, times[0] + times[1]);
  }
  return best;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dalmoret-calc-bench-'));
try {
  const empty = path.join(work, 'empty');
  fs.writeFileSync(empty, '');
  const programs = {
    native: (form) => [native, ['--calc', '--jobs', '1', ...form]],
    wasm: (form) => [process.execPath, [wasm, '--calc', ...form]],
  };
  console.log(`${count} designs a set, processor time, best of ${kRuns} runs, start-up taken off`);
  for (const [set, typical] of [['spread', false], ['typical', true]]) {
    const designs = path.join(work, `designs.${set}`);
    fs.writeFileSync(designs, designLines(count, typical));
    for (const [name, form] of [['plain', []], ['json', ['--json']], ['all', ['--all']]]) {
      const rates = {};
      for (const [which, commandOf] of Object.entries(programs)) {
        const [command, args] = commandOf(form);
        const startup = bestSeconds(command, args, empty, path.join(work, 'out'));
        const total = bestSeconds(command, args, designs, path.join(work, `${which}.${name}`));
        rates[which] = count / Math.max(total - startup, 1e-6);
      }
      const same = fs.readFileSync(path.join(work, `native.${name}`))
          .equals(fs.readFileSync(path.join(work, `wasm.${name}`)));
      console.log(`${set.padEnd(8)} ${name.padEnd(6)} native ${(rates.native / 1e6).toFixed(3)} M/s  ` +
                  `wasm ${(rates.wasm / 1e6).toFixed(3)} M/s  ` +
                  `native/wasm ${(rates.native / rates.wasm).toFixed(2)}x  ` +
                  `output ${same ? 'identical' : 'DIFFERS'}`);
    }
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
