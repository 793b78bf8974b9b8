// End-to-end test of the page in Debian's chromium: serves build-web/site/
// with scripts/serve, types a whole calculation and compares the canvas with
// the headless host's PNG shots of the same screens, pixel for pixel; checks
// the text mirror, the closing lines and the new start.
//
//   DALMORET_PROGRAM=build/dalmoret DALMORET_SITE=build-web/site node --test tests/hosts/web/

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchChromium, repository, serveSite, waitForMirrorText as waitForText } from './browser.mjs';

const program = path.resolve(process.env.DALMORET_PROGRAM ?? path.join(repository, 'build', 'dalmoret'));
const site = path.resolve(process.env.DALMORET_SITE ?? path.join(repository, 'build-web', 'site'));

// How long a screen may take to appear: the title picture builds up.
const kScreenTimeoutMs = 20000;
// A blink phase lasts about half a second; both show within this time.
const kBlinkTimeoutMs = 8000;

// The headless host's shots of one run, with each waiting screen in both
// phases of its blinking key prompt (the rule first, then the prompt); the
// host adds end.png, the closing screen.
const kShotScript =
  '{shot title-rule}{idle 700}{shot title-prompt}x' +
  '220{Enter}12{Enter}1{Enter}{shot initial-rule}x' +
  '{shot calculated-rule}{idle 700}{shot calculated-prompt}x' +
  '{shot repeat}n';

let work;
let server;
let context;
let page;
const pageErrors = [];

// Decodes each PNG in the page and keeps its RGBA pixels there.
async function loadExpectedScreens(names) {
  for (const name of names) {
    const data = fs.readFileSync(path.join(work, 'shots', `${name}.png`)).toString('base64');
    await page.evaluate(async ([screenName, png]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const drawing = canvas.getContext('2d');
      drawing.drawImage(image, 0, 0);
      window.expectedScreens ??= {};
      window.expectedScreens[screenName] = drawing.getImageData(0, 0, image.width, image.height);
    }, [name, data]);
  }
}

// For each expected screen, how many pixels of #screen differ from it (the
// whole count when the sizes differ).
function differingPixels(names) {
  return page.evaluate((screenNames) => {
    const canvas = document.getElementById('screen');
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const counts = {};
    for (const name of screenNames) {
      const expected = window.expectedScreens[name];
      if (expected.width !== shown.width || expected.height !== shown.height) {
        counts[name] = expected.width * expected.height;
        continue;
      }
      let count = 0;
      for (let at = 0; at < shown.data.length; at += 4) {
        if (shown.data[at] !== expected.data[at] || shown.data[at + 1] !== expected.data[at + 1] ||
            shown.data[at + 2] !== expected.data[at + 2]) {
          ++count;
        }
      }
      counts[name] = count;
    }
    return counts;
  }, names);
}

// Waits until the canvas has matched every one of `names` exactly.
async function expectScreens(names, timeoutMs) {
  const seen = new Set();
  let counts = {};
  const deadline = Date.now() + timeoutMs;
  while (seen.size < names.length && Date.now() < deadline) {
    counts = await differingPixels(names);
    for (const name of names) if (counts[name] === 0) seen.add(name);
    await page.waitForTimeout(40);
  }
  const missing = names.filter((name) => !seen.has(name));
  assert.deepEqual(missing, [], `screens never shown exactly; differing pixels last seen: ${
    JSON.stringify(counts)}`);
}

function mirrorRows() {
  return page.locator('#mirror > div').allTextContents();
}

function waitForMirrorText(text) {
  return waitForText(page, text, kScreenTimeoutMs);
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no page in ${site}: run scripts/build-web`);
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'dalmoret-page-'));
  execFileSync(program, ['--headless', '--keys', kShotScript, '--shots', path.join(work, 'shots')],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  let address;
  ({ server, address } = await serveSite(site));
  context = await launchChromium(path.join(work, 'profile'));
  page = context.pages()[0] ?? await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  // Counts the tones the bell starts.
  await page.addInitScript(() => {
    window.bellTones = 0;
    const create = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function createCountedOscillator() {
      window.bellTones += 1;
      return create.call(this);
    };
  });
  await page.goto(address);
  await loadExpectedScreens(['title-rule', 'title-prompt', 'initial-rule', 'calculated-rule',
                             'calculated-prompt', 'repeat', 'end']);
});

after(async () => {
  await context?.close();
  server?.kill();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('the canvas holds the screen pixel for pixel and is labelled', async () => {
  const canvas = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const box = screen.getBoundingClientRect();
    return { width: screen.width, height: screen.height, label: screen.getAttribute('aria-label'),
             rendering: getComputedStyle(screen).imageRendering,
             box: { width: box.width, height: box.height },
             room: { width: innerWidth, height: innerHeight } };
  });
  assert.equal(canvas.width, 320);
  assert.equal(canvas.height, 200);
  // The largest 4:3 rectangle that fits the window.
  const shownWidth = Math.min(canvas.room.width, (canvas.room.height * 4) / 3);
  assert.ok(Math.abs(canvas.box.width - shownWidth) < 1, JSON.stringify(canvas));
  assert.ok(Math.abs(canvas.box.height - (shownWidth * 3) / 4) < 1, JSON.stringify(canvas));
  assert.match(canvas.label, /Dalmoret/);
  assert.equal(canvas.rendering, 'pixelated');
});

test('the title screen blinks its key prompt; the mirror keeps it steady', async () => {
  await expectScreens(['title-rule', 'title-prompt'], kScreenTimeoutMs);
  await waitForMirrorText('Pulsa una tecla');
  // Over three blink phases the prompt's row never loses its words, so a
  // screen reader reads it once.
  const samples = await page.evaluate(() => new Promise((resolve) => {
    const row = document.querySelectorAll('#mirror > div')[22];
    const seen = [];
    const timer = setInterval(() => seen.push(row.textContent), 50);
    setTimeout(() => {
      clearInterval(timer);
      resolve(seen);
    }, 1600);
  }));
  assert.ok(samples.every((text) => text.includes('Pulsa una tecla')), samples.join('\n'));
});

test('a calculation typed in the page shows the same screens as the headless host', async () => {
  await page.keyboard.press('x');
  await waitForMirrorText('Tension primario:');
  await page.keyboard.type('220');
  await waitForMirrorText('220');
  const primaryRow = (await mirrorRows()).find((row) => row.includes('Tension primario:'));
  assert.match(primaryRow, /Tension primario:\s*220/);
  await page.keyboard.press('Enter');
  await waitForMirrorText('Tension Secundario:');
  await page.keyboard.type('12');
  await page.keyboard.press('Enter');
  await waitForMirrorText('Corriente Secundario en Amper:');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await waitForMirrorText('DATOS INICIALES');
  await expectScreens(['initial-rule'], kBlinkTimeoutMs);
  await page.keyboard.press('x');
  await waitForMirrorText('DATOS CALCULADOS');
  await expectScreens(['calculated-rule', 'calculated-prompt'], kBlinkTimeoutMs);
  const rows = await mirrorRows();
  assert.ok(rows.some((row) => row.includes('Espiras primario') && row.includes('2750')),
            `no row with "Espiras primario" and 2750 in the mirror:\n${rows.join('\n')}`);
});

test('the repeat question, the closing lines and a new start', async () => {
  await page.keyboard.press('x');
  await waitForMirrorText('Desea otro calculo (S/N)');
  await expectScreens(['repeat'], kScreenTimeoutMs);
  await page.keyboard.press('n');
  const again = page.getByRole('button', { name: 'Empezar de nuevo' });
  await again.waitFor({ timeout: kScreenTimeoutMs });
  assert.match(await page.locator('#closing').textContent(), /Gracias por usar este programa/);
  await expectScreens(['end'], kScreenTimeoutMs);  // the 80-column text screen, 640x200
  assert.ok(await again.evaluate((button) => button === document.activeElement));
  await again.click();
  await expectScreens(['title-rule', 'title-prompt'], kScreenTimeoutMs);
  assert.ok(await page.locator('#ended').isHidden());
});

test('a zero input ends in the error trap, which rings the bell', async () => {
  assert.equal(await page.evaluate(() => window.bellTones), 0);
  await page.keyboard.press('x');
  for (const prompt of ['Tension primario:', 'Tension Secundario:', 'Corriente Secundario en Amper:']) {
    await waitForMirrorText(prompt);
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
  }
  await waitForMirrorText('Detectada división por 0');
  await page.waitForFunction(() => window.bellTones === 1, null, { timeout: kScreenTimeoutMs });
  await page.keyboard.press('x');
  await expectScreens(['title-rule', 'title-prompt'], kScreenTimeoutMs);
  assert.deepEqual(pageErrors, []);
});
