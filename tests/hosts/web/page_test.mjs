// SPDX-License-Identifier: MIT
// End-to-end test of the page in Debian's chromium: serves build-web/site/
// with scripts/serve, types a whole calculation and compares the canvas with
// the headless host's PNG shots of the same screens, pixel for pixel; checks
// the text mirror, the closing screen and the new start. Then the quick form
// against the batch calculator, links, copying, printing, the page without
// its server, and a phone run on the keypad.
//
//   DALMORET_PROGRAM=build/dalmoret DALMORET_SITE=build-web/site node --test tests/hosts/web/

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser, repository, serveSite, waitForMirrorText as waitForText } from './browser.mjs';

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
// The phone run's design, 230 V, 12 V, 2 A.
const kPhoneShotScript = 'x230{Enter}12{Enter}2{Enter}{shot phone-initial-rule}x{shot phone-calculated-rule}xn';

let work;
let server;
let address;
let browser;
let context;
let page;
const pageErrors = [];

// Decodes each PNG in the page and keeps its RGBA pixels there.
async function loadExpectedScreens(names, into = page) {
  for (const name of names) {
    const data = fs.readFileSync(path.join(work, 'shots', `${name}.png`)).toString('base64');
    await into.evaluate(async ([screenName, png]) => {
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

// For each expected screen, how many pixels of what #screen shows differ
// from it (the whole count when the sizes differ). The pixels are read back
// from the canvas element itself, which the page may draw from elsewhere.
function differingPixels(names, on) {
  return on.evaluate(async (screenNames) => {
    const bitmap = await createImageBitmap(document.getElementById('screen'));
    const copy = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    copy.drawImage(bitmap, 0, 0);
    const shown = copy.getImageData(0, 0, bitmap.width, bitmap.height);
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
async function expectScreens(names, timeoutMs, on = page) {
  const seen = new Set();
  let counts = {};
  const deadline = Date.now() + timeoutMs;
  while (seen.size < names.length && Date.now() < deadline) {
    counts = await differingPixels(names, on);
    for (const name of names) if (counts[name] === 0) seen.add(name);
    await on.waitForTimeout(40);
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

// A page of its own in `on`, with the expected screens and the bell's
// tone counter, at `url`.
async function openPage(on, url, screens) {
  const opened = await on.newPage();
  opened.on('pageerror', (error) => pageErrors.push(error.message));
  // Counts the tones the bell starts.
  await opened.addInitScript(() => {
    window.bellTones = 0;
    const create = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function createCountedOscillator() {
      window.bellTones += 1;
      return create.call(this);
    };
  });
  await opened.goto(url);
  await loadExpectedScreens(screens, opened);
  return opened;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no page in ${site}: run scripts/build-web`);
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'dalmoret-page-'));
  for (const script of [kShotScript, kPhoneShotScript]) {
    execFileSync(program, ['--headless', '--keys', script, '--shots', path.join(work, 'shots')],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
  }
  ({ server, address } = await serveSite(site));
  browser = await launchBrowser();
  context = await browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: address });
  page = await openPage(context, address, ['title-rule', 'title-prompt', 'initial-rule',
                                           'calculated-rule', 'calculated-prompt', 'repeat', 'end']);
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('the canvas holds the screen pixel for pixel and is labelled', async () => {
  // A desktop shows no keypad until asked for one.
  assert.ok(await page.locator('#keypad').isHidden());
  assert.ok(await page.locator('#type-field').isHidden());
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
  // Chromium draws it through an OffscreenCanvas, so a blink leaves the page
  // around it alone: the element itself gives no drawing context.
  assert.equal(await page.evaluate(() => {
    try {
      document.getElementById('screen').getContext('2d');
      return 'a drawing context';
    } catch (error) {
      return error.name;
    }
  }), 'InvalidStateError');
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

test('a browser without OffscreenCanvas draws into the canvas itself, pixel for pixel', async () => {
  const plain = await browser.newContext();
  try {
    await plain.addInitScript(() => {
      delete HTMLCanvasElement.prototype.transferControlToOffscreen;
    });
    const opened = await openPage(plain, address, ['title-rule', 'title-prompt']);
    await expectScreens(['title-rule', 'title-prompt'], kScreenTimeoutMs, opened);
    // Drawn from the page itself, the canvas has a drawing context of its own.
    assert.ok(await opened.evaluate(() => document.getElementById('screen').getContext('2d') !== null));
  } finally {
    await plain.close();
  }
  assert.deepEqual(pageErrors, []);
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
  await expectScreens(['end'], kScreenTimeoutMs);  // the 80-column text screen, 640x200
  // The closing lines are on the canvas and in the mirror, not again in the panel.
  await waitForMirrorText('Gracias por usar este programa');
  assert.ok(await page.locator('#closing').isHidden());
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

// The native batch calculator's answer for one design.
function nativeCalc(form, values) {
  try {
    return execFileSync(program, ['--calc', ...form, ...values], { encoding: 'utf8' });
  } catch (failure) {
    if (failure.status === 1) return failure.stdout;  // a design stopped by a run-time error
    throw failure;
  }
}

async function calculateInForm(on, values) {
  for (const [index, id] of ['#v1', '#v2', '#i'].entries()) await on.fill(id, values[index]);
  await on.click('#quick-form button[type=submit]');
}

function formResults(on) {
  return on.evaluate(() => ({
    initial: document.getElementById('initial-data').textContent,
    calculated: document.getElementById('calculated-data').textContent,
    error: document.getElementById('design-error').textContent,
    formMessage: document.getElementById('form-message').textContent,
    shown: !document.getElementById('results').hidden,
  }));
}

test('the quick form gives the batch calculator\'s values', async () => {
  // Decimals where the batch takes them, typed with a comma half the time.
  const decimals = (() => {
    try {
      execFileSync(program, ['--calc', '12', '1', '0.5'], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  })();
  let state = 7;
  const random = (below) => {
    state = (state * 48271) % 2147483647;
    return state % below;
  };
  const designs = [['230', '12', '2'], ['220', '12', '0'], ['0117', '9', '3']];
  while (designs.length < 20) {
    const value = (largest) => (decimals && random(2) === 0
      ? `${random(largest)}.${random(100)}` : `${random(largest) + 1}`);
    designs.push([value(9999), value(60), value(20)]);
  }
  for (const [index, values] of designs.entries()) {
    const typed = index % 2 === 1 ? values.map((value) => value.replace('.', ',')) : values;
    await calculateInForm(page, typed);
    const expected = JSON.parse(nativeCalc(['--json'], values));
    const shown = await formResults(page);
    const what = `${values.join(' ')}: ${JSON.stringify(shown)}`;
    assert.ok(shown.shown, what);
    assert.equal(shown.initial, (expected.initialData ?? []).join('\n'), what);
    assert.equal(shown.calculated, (expected.calculatedData ?? []).join('\n'), what);
    if (expected.error !== 0) assert.match(shown.error, new RegExp(expected.message), what);
  }

  // Copying gives the batch's --all text and a link to the design.
  await calculateInForm(page, ['230', '12', '2']);
  await page.click('#copy-results');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
               nativeCalc(['--all'], ['230', '12', '2']));
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent === 'Enlace copiado.');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${address}#230/12/2`);

  // Values the program cannot take are named, not calculated.
  for (const values of [['230', 'doce', '2'], ['10000', '12', '2'], ['230', '12', '-2']]) {
    await calculateInForm(page, values);
    const shown = await formResults(page);
    assert.match(shown.formMessage, /Escriba la (tensión|corriente) del/, values.join(' '));
  }
  // The form reads a value as the batch reads it between semicolons: a
  // thousands group is refused with both readings, ",5" is a half.
  await calculateInForm(page, ['230', '12', '1.000']);
  assert.match((await formResults(page)).formMessage, /1 with a decimal point or 1000/);
  await calculateInForm(page, ['230', '12', ',5']);
  const half = await formResults(page);
  assert.equal(half.initial, JSON.parse(nativeCalc(['--json'], ['230;12;,5'])).initialData.join('\n'));
  assert.match(half.initial, /Corriente Secundario   \.5 A/);
  assert.deepEqual(pageErrors, []);
});

test('a link opens the page with its design calculated, and types it into the program', async () => {
  for (const link of ['#230/12/2', '?v1=230&v2=12&i=2']) {
    const linked = await openPage(context, `${address}${link}`, []);
    await linked.waitForSelector('#results:not([hidden])', { timeout: kScreenTimeoutMs });
    assert.equal(await linked.inputValue('#v1'), '230', link);
    assert.match(await linked.locator('#calculated-data').textContent(), /Espiras primario\s+1833/);
    if (link.startsWith('#')) {
      await waitForText(linked, 'Pulsa una tecla', kScreenTimeoutMs);
      await linked.click('#replay');
      await waitForText(linked, 'DATOS INICIALES', kScreenTimeoutMs);
      const rows = await linked.locator('#mirror > div').allTextContents();
      assert.ok(rows.some((row) => /Tension Primario\s+230 V/.test(row)), rows.join('\n'));
    }
    await linked.close();
  }
  // A link's text only ever becomes the fields' text.
  const hostile = await openPage(context, `${address}#%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E/12/2`, []);
  await hostile.waitForFunction(() => document.getElementById('form-message').textContent !== '',
                                null, { timeout: kScreenTimeoutMs });
  assert.equal(await hostile.locator('img').count(), 0);
  assert.equal(await hostile.inputValue('#v1'), '<img src=x onerror=alert(1)>');
  await hostile.close();
});

test('the results and the winding sheet print on one A4 page', async () => {
  await calculateInForm(page, ['230', '12', '2']);
  assert.equal(await page.locator('#sheet .winding-sheet').count(), 1);
  assert.ok(await page.locator('#sheet svg').count() > 0);
  await page.emulateMedia({ media: 'print' });
  const hidden = await page.evaluate(() => ['program', 'keypad', 'quick-form'].map(
    (id) => getComputedStyle(document.getElementById(id)).display));
  await page.emulateMedia({ media: null });
  assert.deepEqual(hidden, ['none', 'none', 'none']);
  const pdf = (await page.pdf({ format: 'A4' })).toString('latin1');
  const pages = pdf.match(/\/Type\s*\/Page(?!s)/g) ?? [];
  assert.equal(pages.length, 1);
});

test('once visited, the page works without its server', async () => {
  const own = await serveSite(site);
  const offline = await openPage(context, own.address, []);
  await offline.waitForFunction(async () => {
    await navigator.serviceWorker.ready;
    return navigator.serviceWorker.controller !== null;
  }, null, { timeout: kScreenTimeoutMs });
  own.server.kill();
  await new Promise((resolve) => own.server.once('exit', resolve));
  await offline.reload();
  await waitForText(offline, 'Pulsa una tecla', kScreenTimeoutMs);
  await calculateInForm(offline, ['230', '12', '2']);
  assert.match(await offline.locator('#calculated-data').textContent(), /Espiras primario\s+1833/);
  await offline.close();
});

test('on a phone, taps and the keypad take the program through a whole calculation', async () => {
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true,
                                           hasTouch: true, deviceScaleFactor: 2 });
  const onPhone = await openPage(phone, address, ['title-rule', 'title-prompt', 'phone-initial-rule',
                                                  'phone-calculated-rule', 'repeat', 'end']);
  try {
    assert.ok(await onPhone.locator('#keypad').isVisible());
    assert.equal(await onPhone.getAttribute('#type-field', 'inputmode'), 'numeric');
    const box = await onPhone.locator('#screen').boundingBox();
    assert.ok(box.width <= 390 && box.width > 380, JSON.stringify(box));
    const key = (name) => onPhone.tap(`#keypad button[data-key="${name}"]`);
    await expectScreens(['title-rule', 'title-prompt'], kScreenTimeoutMs, onPhone);
    await onPhone.tap('#screen');
    // The first digit from the keypad, the others from the phone's own
    // keyboard, which inserts text without key events.
    await waitForText(onPhone, 'Tension primario:', kScreenTimeoutMs);
    await key('2');
    assert.ok(await onPhone.locator('#type-field').isVisible());
    await onPhone.focus('#type-field');
    await onPhone.keyboard.insertText('30');
    assert.equal(await onPhone.inputValue('#type-field'), '');
    await key('Enter');
    for (const [prompt, value] of [['Tension Secundario:', '12'], ['Corriente Secundario en Amper:', '2']]) {
      await waitForText(onPhone, prompt, kScreenTimeoutMs);
      for (const digit of value) await key(digit);
      await key('Enter');
    }
    await waitForText(onPhone, 'DATOS INICIALES', kScreenTimeoutMs);
    await expectScreens(['phone-initial-rule'], kBlinkTimeoutMs, onPhone);
    await onPhone.tap('#screen');
    await waitForText(onPhone, 'DATOS CALCULADOS', kScreenTimeoutMs);
    await expectScreens(['phone-calculated-rule'], kBlinkTimeoutMs, onPhone);
    await onPhone.tap('#screen');
    await waitForText(onPhone, 'Desea otro calculo (S/N)', kScreenTimeoutMs);
    await expectScreens(['repeat'], kScreenTimeoutMs, onPhone);
    await key('n');
    await expectScreens(['end'], kScreenTimeoutMs, onPhone);
    await onPhone.getByRole('button', { name: 'Empezar de nuevo' }).waitFor({ timeout: kScreenTimeoutMs });
  } finally {
    await phone.close();
  }
  assert.deepEqual(pageErrors, []);
});
