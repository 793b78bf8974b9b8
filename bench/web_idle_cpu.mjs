// SPDX-License-Identifier: MIT
// Processor time of chromium showing the page while the program waits for
// the user: at the blinking key prompt of the title screen and at the entry
// field of the primary voltage, beside an empty page for comparison. Counts
// every process chromium runs (browser, renderer, helpers) and prints each
// wait as a percentage of one core; also the length of a blink phase of the
// title screen's key prompt. Run through bench/web_idle_cpu.sh.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchChromium, repository, serveSite, waitForMirrorText } from '../tests/hosts/web/browser.mjs';

const site = path.resolve(process.argv[2] ?? path.join(repository, 'build-web', 'site'));
const seconds = Number(process.argv[3] ?? 10);
// Chromium keeps busy for a few seconds after it starts and after a page
// loads; the measurements begin after this.
const kSettleMs = 5000;
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());

function parentOf(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

// The processes below this one, but for those under `except`.
function descendants(except) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), parentOf(entry));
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

// Processor time of a process in nanoseconds: from schedstat when the kernel
// keeps it, else user + system time in clock ticks.
function cpuNs(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ')[0]);
  } catch {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return ((Number(fields[11]) + Number(fields[12])) * 1e9) / ticksPerSecond;
    } catch {
      return 0;  // ended meanwhile
    }
  }
}

async function measure(what, serverPid, page) {
  const pids = descendants(serverPid);
  const before = new Map(pids.map((pid) => [pid, cpuNs(pid)]));
  await page.waitForTimeout(seconds * 1000);
  let ns = 0;
  for (const pid of pids) ns += Math.max(0, cpuNs(pid) - before.get(pid));
  const percent = (100 * ns) / 1e9 / seconds;
  console.log(`${what.padEnd(36)} ${percent.toFixed(2).padStart(5)} % of one core ` +
              `(${(ns / 1e6).toFixed(1)} ms in ${seconds} s, ${pids.length} chromium processes)`);
}

// The mean length of the key prompt's blink phases over `seconds`: the
// canvas band of row 23, where the prompt and the rule take turns, is
// sampled every 10 ms inside the page.
function blinkPhaseMs(page, blinkSeconds) {
  return page.evaluate((sampleMs) => new Promise((resolve) => {
    const screen = document.getElementById('screen');
    const band = () => Array.from(screen.getContext('2d').getImageData(0, 176, 320, 8).data).join();
    let last = band();
    const changes = [];
    const timer = setInterval(() => {
      const now = band();
      if (now !== last) changes.push(performance.now());
      last = now;
    }, 10);
    setTimeout(() => {
      clearInterval(timer);
      resolve(changes.length < 2 ? NaN : (changes.at(-1) - changes[0]) / (changes.length - 1));
    }, sampleMs);
  }), blinkSeconds * 1000);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dalmoret-bench-'));
const { server, address } = await serveSite(site);
const context = await launchChromium(path.join(work, 'profile'));
try {
  const page = context.pages()[0] ?? await context.newPage();
  await page.goto('about:blank');
  await page.waitForTimeout(kSettleMs);
  await measure('an empty page, for comparison:', server.pid, page);
  await page.goto(address);
  await waitForMirrorText(page, 'Pulsa una tecla', 30000);
  await page.waitForTimeout(kSettleMs);
  await measure('title screen, blinking key prompt:', server.pid, page);
  console.log(`${'title screen, blink phase:'.padEnd(36)} ${
    (await blinkPhaseMs(page, 5)).toFixed(0).padStart(5)} ms (mean over 5 s)`);
  await page.keyboard.press('x');
  await waitForMirrorText(page, 'Tension primario:', 30000);
  await measure('primary voltage entry field:', server.pid, page);
} finally {
  await context.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
