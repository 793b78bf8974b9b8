// SPDX-License-Identifier: MIT
// What the page's test and the idle benchmark share: the site served by
// scripts/serve on a free port, and Debian's chromium driven by playwright.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

export const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

// The flags that keep chromium from reaching out to the network at start.
const kQuietFlags = ['--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync'];

export function chromiumOnPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    for (const directory of (process.env.PATH ?? '').split(path.delimiter)) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not in this directory
      }
    }
  }
  throw new Error('chromium is not on PATH (scripts/setup installs it)');
}

// Starts scripts/serve for `site` on a free port of 127.0.0.1. Resolves with
// the server process and the page's address; stop it with server.kill().
export function serveSite(site) {
  const server = spawn('python3', [path.join(repository, 'scripts', 'serve'), '--port', '0',
                                   '--directory', site], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let output = '';
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const address = output.match(/^(http:\S+)\n/);
      if (address) resolve({ server, address: address[1] });
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`scripts/serve ended with status ${code}`)));
  });
}

// A headless chromium with a fresh profile in `profileDir`; resolves with
// the browser context.
export function launchChromium(profileDir) {
  return chromium.launchPersistentContext(profileDir, {
    executablePath: chromiumOnPath(),
    headless: true,
    args: kQuietFlags,
  });
}

// A headless chromium for contexts of the test's own making (a desktop, a
// phone); resolves with the browser.
export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumOnPath(), headless: true, args: kQuietFlags });
}

// Waits until the page's text mirror holds `text`.
export function waitForMirrorText(page, text, timeoutMs) {
  return page.waitForFunction(
      (wanted) => document.getElementById('mirror').textContent.includes(wanted), text,
      { timeout: timeoutMs });
}
