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
// The page is Spanish, its notes too: the native program's in Spanish, with
// a decimal point, as the page writes them.
function nativeCalc(form, values) {
  const env = { ...process.env, LANGUAGE: 'es', LANG: 'C.UTF-8' };
  delete env.LC_ALL;
  delete env.LC_MESSAGES;
  delete env.LC_NUMERIC;
  try {
    return execFileSync(program, ['--calc', ...form, ...values], { encoding: 'utf8', env });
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
  // A long value is read whole, as the batch reads it.
  const designs = [['230', '12', '2'], ['220', '12', '0'], ['0117', '9', '3'],
                   ['230', `1.${'0'.repeat(40)}`, '2']];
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

  // Copying gives the batch's --all text, its notes in Spanish, and a link
  // to the design.
  await calculateInForm(page, ['230', '12', '2']);
  await page.click('#copy-results');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied, nativeCalc(['--all'], ['230', '12', '2']));
  assert.match(copied, /^Nota: la tabla de laminaciones no tiene fila/m);
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('copy-status').textContent === 'Enlace copiado.');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
               `${address}#primary=230&secondary=12:2`);

  // Values the program cannot take are named, not calculated, and no
  // results of the design before stay to be copied or printed as theirs;
  // a text too long for the program's buffer is refused, never cut.
  for (const values of [['230', 'doce', '2'], ['10000', '12', '2'], ['230', '12', '-2'],
                        ['230', `1.${'0'.repeat(5000)}`, '2']]) {
    await calculateInForm(page, ['230', '12', '2']);
    await calculateInForm(page, values);
    const shown = await formResults(page);
    assert.match(shown.formMessage, /Escriba la (tensión|corriente) del/, values.join(' '));
    assert.ok(!shown.shown && shown.calculated === '', values.join(' '));
    assert.equal(await page.locator('#sheet').innerHTML(), '', values.join(' '));
  }
  // The form reads a value as the batch reads it between semicolons: a
  // thousands group is refused with both readings, ",5" is a half.
  await calculateInForm(page, ['230', '12', '1.000']);
  assert.match((await formResults(page)).formMessage, /1 con punto decimal o 1000/);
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
  // A value is taken whole, never cut to a number the link did not mean:
  // leading zeros say nothing.
  const zeros = await openPage(context, `${address}#${'0'.repeat(40)}230/12/1`, []);
  await zeros.waitForSelector('#results:not([hidden])', { timeout: kScreenTimeoutMs });
  assert.match(await zeros.locator('#initial-data').textContent(), /Tension Primario\s+230 V/);
  await zeros.close();
  // A link's text only ever becomes the fields' text.
  const hostile = await openPage(context, `${address}#%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E/12/2`, []);
  await hostile.waitForFunction(() => document.getElementById('form-message').textContent !== '',
                                null, { timeout: kScreenTimeoutMs });
  assert.equal(await hostile.locator('img').count(), 0);
  assert.equal(await hostile.inputValue('#v1'), '<img src=x onerror=alert(1)>');
  await hostile.close();
});

// The native program's page of a design, parsed in `on`: the sheet's text.
async function nativeSheetText(on, designArguments) {
  const html = execFileSync(program, ['--design', ...designArguments, '--html'], { encoding: 'utf8' });
  return on.evaluate((text) => new DOMParser().parseFromString(text, 'text/html')
    .querySelector('.winding-sheet').textContent, html);
}

function sheetColumns(on) {
  return on.locator('#sheet .windings thead th').allTextContents();
}

test('the form\'s rows of secondaries design what the command line designs', async () => {
  await page.fill('#v1', '230');
  // Back to one row, then the valve amplifier's two windings.
  while (await page.locator('#secondary-rows > li').count() > 1) {
    await page.locator('#secondary-rows > li:last-child .remove-secondary').click();
  }
  assert.ok(await page.locator('#secondary-rows .remove-secondary').first().isHidden());
  await page.fill('#v2', '250');
  await page.fill('#i', '0,1');
  await page.selectOption('#load-1', 'bridge');
  await page.click('#add-secondary');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'v2-2');
  await page.fill('#v2-2', '6.3');
  await page.fill('#i-2', '3');
  await page.click('#quick-form button[type=submit]');
  await page.waitForSelector('#sheet .winding-sheet');
  const shown = await formResults(page);
  assert.equal(shown.formMessage, '');
  // The screens show one secondary: not this design.
  assert.ok(await page.locator('#results .screens').isHidden());
  assert.ok(await page.locator('#replay').isHidden());
  assert.deepEqual(await sheetColumns(page), ['Primario', 'Secundario 1', 'Secundario 2']);
  const valve = ['--primary', '230', '--secondary', '250:0.1:bridge', '--secondary', '6.3:3'];
  assert.equal(await page.locator('#sheet .winding-sheet').textContent(),
               await nativeSheetText(page, valve));
  assert.equal(await page.evaluate(() => location.hash),
               '#primary=230&secondary=250:0.1:bridge&secondary=6.3:3');

  // Two diodes need the centre tap: choosing them ticks it; a tap taken
  // away again is refused by the design, which names the field.
  await page.selectOption('#load-2', 'fullWave');
  assert.ok(await page.isChecked('#centre-tap-2'));
  await page.uncheck('#centre-tap-2');
  await page.click('#quick-form button[type=submit]');
  assert.match((await formResults(page)).formMessage, /^El diseño no admite estos valores: .*load/);
  assert.ok((await formResults(page)).shown === false);
  await page.locator('#secondary-rows > li:last-child .remove-secondary').click();
  assert.equal(await page.locator('#secondary-rows > li').count(), 1);

  // Eight rows at most.
  for (let rows = 1; rows < 8; ++rows) await page.click('#add-secondary');
  assert.ok(await page.isDisabled('#add-secondary'));
  while (await page.locator('#secondary-rows > li').count() > 1) {
    await page.locator('#secondary-rows > li:last-child .remove-secondary').click();
  }
  assert.ok(await page.isEnabled('#add-secondary'));
  assert.deepEqual(pageErrors, []);
});

test('a link carries the whole request: primary, secondaries and choices', async () => {
  const link = '#primary=230&dual-primary=1&hz=60&secondary=2x15:1.5:dualRail&secondary=12:1' +
               '&insulation=margins&class=B&lamination=EI-76';
  const linked = await openPage(context, `${address}${link}`, []);
  try {
    await linked.waitForSelector('#sheet .winding-sheet', { timeout: kScreenTimeoutMs });
    assert.ok(await linked.isChecked('#dual-primary'));
    assert.equal(await linked.inputValue('#hz'), '60');
    assert.equal(await linked.inputValue('#v2'), '15');
    assert.ok(await linked.isChecked('#centre-tap-1'));
    assert.equal(await linked.inputValue('#load-1'), 'dualRail');
    assert.equal(await linked.inputValue('#v2-2'), '12');
    assert.equal(await linked.inputValue('#insulation'), 'margins');
    assert.equal(await linked.inputValue('#thermal-class'), 'B');
    assert.equal(await linked.inputValue('#lamination'), 'EI-76');
    assert.ok(await linked.locator('#choices').evaluate((box) => box.open));
    assert.deepEqual(await sheetColumns(linked),
                     ['Primario doble', 'Secundario 1', 'Secundario 2']);
    assert.equal(await linked.locator('#sheet .winding-sheet').textContent(),
                 await nativeSheetText(linked, [
                   '--primary', '230', '--dual-primary', '--hz', '60', '--secondary', '2x15:1.5:dualRail',
                   '--secondary', '12:1', '--insulation', 'margins', '--class', 'B',
                   '--lamination', 'EI-76']));
    assert.equal(await linked.evaluate(() => location.hash), link);
  } finally {
    await linked.close();
  }
  // A choice or load no field offers is named, so are more secondaries than
  // the form has rows, and nothing is calculated in their stead.
  for (const [odd, named] of [['hz=55', /«55» en «Frecuencia de la red»/],
                              ['lamination=EI-999', /«EI-999» en «Chapa»/],
                              ['secondary=12:1:halfWave', /«halfWave» en «Carga del secundario 2»/],
                              ['secondary=6:1&'.repeat(8), /pide 9 secundarios/]]) {
    const oddLink = await openPage(context, `${address}#primary=230&secondary=12:2&${odd}`, []);
    try {
      await oddLink.waitForFunction(() => document.getElementById('form-message').textContent !== '',
                                    null, { timeout: kScreenTimeoutMs });
      assert.match((await formResults(oddLink)).formMessage, named);
      assert.equal((await formResults(oddLink)).shown, false);
    } finally {
      await oddLink.close();
    }
  }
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

// The sheet's text, drawn or not, as the rectangles of its text nodes; the
// pairs that overlap by more than a sliver, the first few.
function sheetOverlaps(on) {
  return on.evaluate(() => {
    const boxes = [];
    const walker = document.createTreeWalker(document.getElementById('sheet'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.data.trim() === '' || node.parentElement.closest('svg')) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) {
        if (rect.width > 0 && rect.height > 0) boxes.push({ text: node.data.trim(), rect });
      }
    }
    const overlaps = [];
    for (let a = 0; a < boxes.length && overlaps.length < 5; ++a) {
      for (let b = a + 1; b < boxes.length && overlaps.length < 5; ++b) {
        const one = boxes[a].rect;
        const other = boxes[b].rect;
        const width = Math.min(one.right, other.right) - Math.max(one.left, other.left);
        const height = Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top);
        if (width > 1 && height > 1) overlaps.push(`${boxes[a].text} | ${boxes[b].text}`);
      }
    }
    return { count: boxes.length, overlaps };
  });
}

function inView(box, viewport) {
  return box !== null && box.x >= -1 && box.y >= -1 && box.x + box.width <= viewport.width + 1 &&
         box.y + box.height <= viewport.height + 1;
}

test('on phones of three sizes, upright and sideways: the sheet reads, the results and the keypad are in view', async () => {
  const sizes = [[360, 740], [390, 844], [430, 932]];
  for (const [width, height] of sizes) {
    for (const viewport of [{ width, height }, { width: height, height: width }]) {
      const what = `${viewport.width}x${viewport.height}`;
      const phone = await browser.newContext({ viewport, isMobile: true, hasTouch: true });
      try {
        const onPhone = await openPage(phone, `${address}#230/12/2`, []);
        await onPhone.waitForSelector('#results:not([hidden])', { timeout: kScreenTimeoutMs });
        // The link brought the results into view.
        await onPhone.waitForFunction(() => {
          const box = document.getElementById('results').getBoundingClientRect();
          return box.top >= -1 && box.top < innerHeight / 2;
        }, null, { timeout: 5000 }).catch(() => {});
        const results = await onPhone.locator('#results-title').boundingBox();
        assert.ok(inView(results, viewport), `${what}: the results are out of view: ${JSON.stringify(results)}`);
        const { count, overlaps } = await sheetOverlaps(onPhone);
        assert.ok(count > 50, `${what}: only ${count} text boxes in the sheet`);
        assert.deepEqual(overlaps, [], `${what}: text of the sheet overlaps`);
        // "Calcular" brings them into view too.
        await onPhone.evaluate(() => window.scrollTo(0, 0));
        await onPhone.fill('#i', '1');
        await onPhone.tap('#quick-form button[type=submit]');
        await onPhone.waitForFunction(() => {
          const box = document.getElementById('results').getBoundingClientRect();
          return box.top >= -1 && box.top < innerHeight / 2;
        }, null, { timeout: 5000 }).catch(() => {});
        assert.ok(inView(await onPhone.locator('#results-title').boundingBox(), viewport),
                  `${what}: after Calcular the results are out of view`);
        // Back at the program, the keypad is in view while an entry field waits.
        await onPhone.evaluate(() => window.scrollTo(0, 0));
        await waitForText(onPhone, 'Pulsa una tecla', kScreenTimeoutMs);
        await onPhone.tap('#screen');
        await waitForText(onPhone, 'Tension primario:', kScreenTimeoutMs);
        const keypad = await onPhone.locator('#keypad').boundingBox();
        const screen = await onPhone.locator('#screen').boundingBox();
        assert.ok(inView(keypad, viewport), `${what}: the keypad is out of view: ${JSON.stringify(keypad)}`);
        assert.ok(inView(screen, viewport), `${what}: the screen is out of view: ${JSON.stringify(screen)}`);
      } finally {
        await phone.close();
      }
    }
  }
  assert.deepEqual(pageErrors, []);
});

test('the page runs under a policy that admits only its own script, style and program', async () => {
  const violations = [];
  const checked = await context.newPage();
  checked.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
  });
  const response = await checked.goto(`${address}#230/12/2`);
  const header = response.headers()['content-security-policy'] ?? '';
  assert.match(header, /script-src 'self' 'wasm-unsafe-eval'/);
  assert.match(header, /frame-ancestors 'none'/);
  const meta = await checked.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  assert.equal(`${meta}; frame-ancestors 'none'`, header);
  await checked.waitForSelector('#results:not([hidden])', { timeout: kScreenTimeoutMs });
  // The sheet came in as plain nodes, its rules as the document's own.
  assert.equal(await checked.locator('#sheet style, #sheet script').count(), 0);
  assert.ok(await checked.locator('#sheet table').count() > 0);
  assert.equal(await checked.evaluate(
    () => getComputedStyle(document.querySelector('#sheet caption')).fontWeight), '700');
  await waitForText(checked, 'Pulsa una tecla', kScreenTimeoutMs);
  assert.deepEqual(violations, []);
  await checked.close();
});
