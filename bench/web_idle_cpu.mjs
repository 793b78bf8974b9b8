// SPDX-License-Identifier: MIT
// Processor time of chromium showing the page while the program waits for
// the user: at the blinking key prompt of the title screen and at the entry
// field of the primary voltage, beside an empty page in the same browser for
// comparison. Counts every thread of every process chromium runs (browser,
// renderer, GPU and helpers: the compositors and the display work in threads
// of their own) and prints each wait as a percentage of one core, the median
// of several windows (chromium has bursts of work of its own, such as one
// about half a minute after it starts, that a single window may catch), with
// the share of each kind of process; also the length of a blink phase of the
// title screen's key prompt. Run through bench/web_idle_cpu.sh.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchChromium, repository, serveSite, waitForMirrorText } from '../tests/hosts/web/browser.mjs';

const site = path.resolve(process.argv[2] ?? path.join(repository, 'build-web', 'site'));
const windowSeconds = Number(process.argv[3] ?? 6);
const windowCount = Number(process.argv[4] ?? 5);
// Chromium keeps busy for a few seconds after it starts and after a page
// loads; the measurements begin after this.
const kSettleMs = 5000;
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());

function statFields(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

// The processes below this one, but for those under `except`.
function descendants(except) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), Number(statFields(entry)[1]));
    } catch {
      // ended meanwhile
    }
  }
  const found = new Set([process.pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!found.has(pid) && found.has(parent) && pid !== except) {
        found.add(pid);
        grew = true;
      }
    }
  }
  found.delete(process.pid);
  return [...found];
}

// What chromium runs in the process: its --type, or the browser itself.
function kindOf(pid) {
  try {
    const type = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
    return type ? type[1] : 'browser';
  } catch {
    return 'ended';
  }
}

// Processor time of one thread in nanoseconds: from schedstat when the
// kernel keeps it, else user + system time in clock ticks.
function threadCpuNs(taskDir) {
  try {
    return Number(fs.readFileSync(`${taskDir}/schedstat`, 'utf8').split(' ')[0]);
  } catch {
    try {
      const stat = fs.readFileSync(`${taskDir}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return ((Number(fields[11]) + Number(fields[12])) * 1e9) / ticksPerSecond;
    } catch {
      return 0;  // ended meanwhile
    }
  }
}

// Processor time of all threads of a process in nanoseconds. (The
// process's own schedstat counts its first thread only.)
function cpuNs(pid) {
  let total = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      total += threadCpuNs(`/proc/${pid}/task/${task}`);
    }
  } catch {
    // ended meanwhile
  }
  return total;
}

// One window of `windowSeconds`: the share of one core of all chromium's
// processes, and of each kind of process.
async function measureWindow(serverPid, page) {
  const pids = descendants(serverPid);
  const before = new Map(pids.map((pid) => [pid, cpuNs(pid)]));
  await page.waitForTimeout(windowSeconds * 1000);
  const byKind = new Map();
  let totalNs = 0;
  for (const pid of pids) {
    const ns = Math.max(0, cpuNs(pid) - before.get(pid));
    totalNs += ns;
    const kind = kindOf(pid);
    byKind.set(kind, (byKind.get(kind) ?? 0) + ns);
  }
  const percent = (ns) => (100 * ns) / 1e9 / windowSeconds;
  return { percent: percent(totalNs), processes: pids.length,
           byKind: new Map([...byKind].map(([kind, ns]) => [kind, percent(ns)])) };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Prints the median of `windowCount` windows and returns it.
async function measure(what, serverPid, page, reference) {
  const windows = [];
  for (let count = 0; count < windowCount; ++count) {
    windows.push(await measureWindow(serverPid, page));
  }
  const percents = windows.map((window) => window.percent);
  const result = median(percents);
  const kinds = [...new Set(windows.flatMap((window) => [...window.byKind.keys()]))]
    .filter((kind) => kind !== 'ended' && kind !== 'zygote')
    .map((kind) => `${kind} ${median(windows.map((window) => window.byKind.get(kind) ?? 0)).toFixed(2)}`);
  const over = reference === undefined ? '' : `, ${(result - reference).toFixed(2)} over the empty page`;
  console.log(`${what.padEnd(36)} ${result.toFixed(2).padStart(5)} % of one core${over}\n` +
              `${''.padEnd(36)} (median of ${windowCount} windows of ${windowSeconds} s, ` +
              `${Math.min(...percents).toFixed(2)} to ${Math.max(...percents).toFixed(2)}; ` +
              `${kinds.join(', ')}; ${windows[0].processes} processes)`);
  return result;
}

// The mean length of the key prompt's blink phases over `seconds`: the
// canvas band of row 23, where the prompt and the rule take turns, read
// back from what the canvas shows every 10 ms inside the page.
function blinkPhaseMs(page, blinkSeconds) {
  return page.evaluate((sampleMs) => new Promise((resolve) => {
    const screen = document.getElementById('screen');
    const scratch = new OffscreenCanvas(320, 8).getContext('2d');
    const band = async () => {
      scratch.drawImage(await createImageBitmap(screen, 0, 176, 320, 8), 0, 0);
      return scratch.getImageData(0, 0, 320, 8).data.join();
    };
    const changes = [];
    const end = performance.now() + sampleMs;
    const sample = async (last) => {
      const now = await band();
      if (last !== null && now !== last) changes.push(performance.now());
      if (performance.now() < end) {
        setTimeout(() => sample(now), 10);
      } else {
        resolve(changes.length < 2 ? NaN : (changes.at(-1) - changes[0]) / (changes.length - 1));
      }
    };
    sample(null);
  }), blinkSeconds * 1000);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dalmoret-bench-'));
const { server, address } = await serveSite(site);
const context = await launchChromium(path.join(work, 'profile'));
try {
  const page = context.pages()[0] ?? await context.newPage();
  await page.goto('about:blank');
  await page.waitForTimeout(kSettleMs);
  const empty = await measure('an empty page, for comparison:', server.pid, page);
  await page.goto(address);
  await waitForMirrorText(page, 'Pulsa una tecla', 30000);
  await page.waitForTimeout(kSettleMs);
  await measure('title screen, blinking key prompt:', server.pid, page, empty);
  console.log(`${'title screen, blink phase:'.padEnd(36)} ${
    (await blinkPhaseMs(page, 5)).toFixed(0).padStart(5)} ms (mean over 5 s)`);
  await page.keyboard.press('x');
  await waitForMirrorText(page, 'Tension primario:', 30000);
  await page.waitForTimeout(kSettleMs);
  await measure('primary voltage entry field:', server.pid, page, empty);
} finally {
  await context.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
