// SPDX-License-Identifier: MIT
'use strict';

// The browser side of the page: draws what the program shows into the
// canvas, keeps the text mirror for screen readers, hands keys to the
// program (from the keyboard, the on-screen keypad, the phone's keyboard and
// taps on the screen), sounds the bell and offers a new start when the
// program ends. Beside the program, the quick form designs the transformer
// (a primary, rows of secondaries, the design's choices) through the same
// C++ as the command line, with the screens' values where they can show it;
// it fills itself from a link that carries the whole request
// (#primary=230&secondary=12:2, or the older #230/12/2 and ?v1=230&v2=12&i=2),
// copies and prints. dalmoret.js (the
// program, compiled to WebAssembly) picks up `Module`.

var Module = (function () {
  const kRows = 25;
  // A lone row that loses its words (turns blank, or back into a rule) keeps
  // them this long in the mirror, so a blinking prompt is read out once
  // instead of at every blink. When the whole screen changes, every row
  // follows at once.
  const kBlankingDelayMs = 1200;
  const kShift = 1, kControl = 2, kAlt = 4, kMeta = 8, kAltGraph = 16;
  const kKeyFieldSize = 32;  // bytes for each of key and code, NUL included
  const kTextBufferSize = 4096;  // bytes of the program's text buffer, NUL included
  // The largest value an input of the program takes.
  const kLargestValue = 9999;

  const canvas = document.getElementById('screen');
  // The canvas is drawn through an OffscreenCanvas where the browser has
  // one: its frames go to the browser's compositor directly, so a blink
  // costs no update of the page around it. The canvas element then shows
  // what is drawn (createImageBitmap and toDataURL read it) but has no
  // drawing context of its own.
  const drawing = typeof canvas.transferControlToOffscreen === 'function'
    ? canvas.transferControlToOffscreen() : canvas;
  const context = drawing.getContext('2d', { alpha: false });
  const mirror = document.getElementById('mirror');
  const status = document.getElementById('status');
  const endedPanel = document.getElementById('ended');
  const closing = document.getElementById('closing');
  const again = document.getElementById('again');
  const keypad = document.getElementById('keypad');
  const keypadToggle = document.getElementById('keypad-toggle');
  const typeField = document.getElementById('type-field');
  const phoneTyping = document.getElementById('phone-typing');
  const form = document.getElementById('quick-form');
  const formMessage = document.getElementById('form-message');
  const results = document.getElementById('results');
  const designError = document.getElementById('design-error');
  const initialData = document.getElementById('initial-data');
  const calculatedData = document.getElementById('calculated-data');
  const allValuesBox = document.getElementById('all-values-box');
  const allValues = document.getElementById('all-values');
  const sheet = document.getElementById('sheet');
  const copyStatus = document.getElementById('copy-status');
  const replayButton = document.getElementById('replay');
  const encoder = new TextEncoder();

  // The mirror's rows: each its element, the text it holds (kept here, so
  // that a blink compares strings and reads nothing back from the page) and
  // the words it keeps a little longer (see kBlankingDelayMs).
  const mirrorRows = [];
  for (let row = 0; row < kRows; ++row) {
    const line = document.createElement('div');
    mirror.appendChild(line);
    mirrorRows.push({ line, text: '', timer: null, pendingText: '' });
  }

  let ready = false;
  let acceptingKeys = false;
  let audio = null;
  let wakeProgram = null;
  let startAgain = null;
  // The values of the last calculation, as the batch took them, and its
  // results as `--calc --all` prints them.
  let calculated = null;

  // Anything but blanks and box-drawing characters (the frame's rules).
  function hasWords(text) {
    return /[^\s\u2500-\u257f]/.test(text);
  }

  function setRowText(row, text) {
    row.text = text;
    row.line.textContent = text;
  }

  function updateMirror(rows) {
    const lines = rows.split('\n');
    const texts = mirrorRows.map((row, index) => lines[index] || '');
    const changed = texts.filter((text, index) => text !== mirrorRows[index].text).length;
    texts.forEach((text, index) => {
      const row = mirrorRows[index];
      if (changed === 1 && !hasWords(text) && hasWords(row.text)) {
        if (row.timer === null) {
          row.timer = setTimeout(() => {
            row.timer = null;
            setRowText(row, row.pendingText);
          }, kBlankingDelayMs);
        }
        row.pendingText = text;
        return;
      }
      if (row.timer !== null) {
        clearTimeout(row.timer);
        row.timer = null;
      }
      if (row.text !== text) setRowText(row, text);
    });
  }

  // One canvas pixel is one screen pixel: 320x200, or 640x200 for the
  // 80-column text screen. Only the pixel rows from firstRowPx to endRowPx
  // changed; a canvas whose size changes is drawn whole.
  function show(rgba, widthPx, heightPx, firstRowPx, endRowPx, rows) {
    if (drawing.width !== widthPx || drawing.height !== heightPx) {
      drawing.width = widthPx;
      drawing.height = heightPx;
      firstRowPx = 0;
      endRowPx = heightPx;
    }
    if (endRowPx > firstRowPx) {
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, widthPx, heightPx), 0, 0, 0, firstRowPx, widthPx,
                           endRowPx - firstRowPx);
    }
    updateMirror(rows);
  }

  // A short tone. The audio device runs only while it sounds: a running
  // AudioContext keeps the machine busy even in silence.
  function beep() {
    if (audio === null) return;
    audio.resume().then(() => {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = 800;
      gain.gain.value = 0.08;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.onended = () => audio.suspend();
      oscillator.start(audio.currentTime);
      oscillator.stop(audio.currentTime + 0.2);
    });
  }

  // Browsers let a page make sound only after the user has done something,
  // so the bell is made ready at the first key.
  function wakeAudio() {
    if (audio !== null || typeof AudioContext !== 'function') return;
    audio = new AudioContext();
    audio.suspend();
  }

  function modifiersOf(event) {
    return (event.shiftKey ? kShift : 0) | (event.ctrlKey ? kControl : 0) |
           (event.altKey ? kAlt : 0) | (event.metaKey ? kMeta : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? kAltGraph : 0);
  }

  // Hands a key (a keyboard event's key value and code) to the program, as
  // the keyboard would. Returns whether the program took it as its own.
  function typeKey(keyValue, codeValue, modifiers) {
    if (!acceptingKeys) return false;
    wakeAudio();
    const key = encoder.encode(keyValue);
    const code = encoder.encode(codeValue);
    if (key.length >= kKeyFieldSize || code.length >= kKeyFieldSize) return false;
    const buffer = Module._dalmoretKeyBuffer();
    Module.HEAPU8.set(key, buffer);
    Module.HEAPU8[buffer + key.length] = 0;
    Module.HEAPU8.set(code, buffer + kKeyFieldSize);
    Module.HEAPU8[buffer + kKeyFieldSize + code.length] = 0;
    if (!Module._dalmoretKeyDown(modifiers)) return false;
    if (wakeProgram !== null) wakeProgram();
    return true;
  }

  // The physical key of a character, as a US keyboard reports it.
  function codeOf(character) {
    if (/^[0-9]$/.test(character)) return `Digit${character}`;
    if (/^[a-z]$/i.test(character)) return `Key${character.toUpperCase()}`;
    if (character === ' ') return 'Space';
    if (character === '.') return 'Period';
    if (character === ',') return 'Comma';
    return '';
  }

  // The program decides which keys are its own; the others, such as the
  // browser's shortcuts, go on to the browser. Keys pressed on the page's
  // own fields and buttons stay there.
  window.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    const target = event.target;
    const ownControl = target instanceof Element && !target.closest('#keypad') &&
                       target !== typeField &&
                       target.matches('button, input, select, textarea, summary, a[href]');
    if (ownControl) return;
    if (typeKey(event.key, event.code, modifiersOf(event))) event.preventDefault();
  });

  // A tap or click on the screen is a key no entry field or question takes,
  // so it passes exactly the screens that wait for any key.
  canvas.addEventListener('click', () => typeKey(' ', 'Space', 0));

  keypad.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) typeKey(button.dataset.key, button.dataset.code, 0);
  });

  function showKeypad(shown) {
    keypad.hidden = !shown;
    phoneTyping.hidden = !shown;
    keypadToggle.setAttribute('aria-expanded', String(shown));
    keypadToggle.textContent = shown ? 'Ocultar el teclado en pantalla' : 'Teclado en pantalla';
  }
  keypadToggle.addEventListener('click', () => showKeypad(keypad.hidden));
  showKeypad(window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0);

  // A phone's own keyboard sends no usable key events, only what it would
  // insert: each character goes to the program as its key, and the field
  // stays empty.
  typeField.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    if (event.inputType === 'deleteContentBackward') {
      typeKey('Backspace', 'Backspace', 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      typeKey('Enter', 'Enter', 0);
    } else if (event.data) {
      for (const character of event.data) typeKey(character, codeOf(character), 0);
    }
  });
  typeField.addEventListener('input', () => {
    typeField.value = '';
  });

  // The program's pause between polls: over after `milliseconds`, or as soon
  // as it has a key to read.
  function wait(milliseconds) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        wakeProgram = null;
        resolve();
      }, milliseconds);
      wakeProgram = () => {
        clearTimeout(timer);
        wakeProgram = null;
        resolve();
      };
    });
  }

  // The canvas already shows the closing lines; the panel offers a new
  // start and any notice of what went wrong. Resolves when the user starts
  // again.
  function ended(exitStatus, report) {
    acceptingKeys = false;
    closing.textContent = report;
    closing.hidden = report === '';
    endedPanel.hidden = false;
    again.focus();
    return new Promise((resolve) => {
      startAgain = () => {
        startAgain = null;
        endedPanel.hidden = true;
        acceptingKeys = true;
        resolve();
      };
    });
  }
  again.addEventListener('click', () => startAgain?.());

  // The quick form: the primary, one to kMaxSecondaries secondaries, each a
  // row of its own, and the design's choices. A value is a number, its
  // decimals after a point or a comma; it goes to the program with a point.
  const kMaxSecondaries = 8;
  const rowsList = document.getElementById('secondary-rows');
  const rowTemplate = document.getElementById('secondary-row');
  const addSecondaryButton = document.getElementById('add-secondary');
  const primaryField = document.getElementById('v1');
  const hzField = document.getElementById('hz');
  const dualField = document.getElementById('dual-primary');
  const choicesBox = document.getElementById('choices');
  const screens = document.querySelector('#results .screens');
  // The choices: each field, the request's name and the link's (the
  // command line's option), and whether it holds a number.
  const kChoices = [
    { id: 'flux', field: 'flux', option: 'flux', number: true },
    { id: 'current-density', field: 'currentDensity', option: 'current-density', number: true },
    { id: 'ambient', field: 'ambient', option: 'ambient', number: true },
    { id: 'insulation', field: 'insulation', option: 'insulation' },
    { id: 'material-group', field: 'materialGroup', option: 'material-group' },
    { id: 'thermal-class', field: 'thermalClass', option: 'class' },
    { id: 'lamination', field: 'lamination', option: 'lamination' },
  ].map((choice) => ({ ...choice, element: document.getElementById(choice.id) }));
  const kLoads = ['ac', 'bridge', 'fullWave', 'dualRail'];
  const kRectifiedOnTap = ['fullWave', 'dualRail'];

  // The number a text holds, as JSON writes it (an optional sign, digits,
  // decimals after a point or a comma), or null. Nothing is cut: only
  // leading zeros go, which say nothing.
  function jsonNumber(text) {
    const typed = /^([-+]?)(\d*)(?:[.,](\d*))?$/.exec(text.trim());
    if (typed === null) return null;
    const [, sign, whole, decimals = ''] = typed;
    if (whole === '' && decimals === '') return null;
    const integer = whole.replace(/^0+(?=\d)/, '') || '0';
    return `${sign === '-' ? '-' : ''}${integer}${decimals === '' ? '' : `.${decimals}`}`;
  }

  function rowParts(row) {
    return { volts: row.querySelector('.volts'), amps: row.querySelector('.amps'),
             load: row.querySelector('.load'), centreTap: row.querySelector('.centre-tap'),
             remove: row.querySelector('.remove-secondary') };
  }

  function secondaryRows() {
    return [...rowsList.children];
  }

  // Each row's fields get ids and labels by its place: the first row's are
  // v2 and i (the classic form's), the others' v2-2, i-2 and so on.
  function numberRows() {
    const rows = secondaryRows();
    rows.forEach((row, index) => {
      const suffix = index === 0 ? '' : `-${index + 1}`;
      const parts = rowParts(row);
      const ids = { volts: `v2${suffix}`, amps: `i${suffix}`, load: `load${suffix || '-1'}`,
                    centreTap: `centre-tap${suffix || '-1'}` };
      for (const [name, id] of Object.entries(ids)) parts[name].id = id;
      const labels = row.querySelectorAll('label');
      labels[0].htmlFor = ids.volts;
      labels[1].htmlFor = ids.amps;
      labels[2].htmlFor = ids.load;
      row.setAttribute('aria-label', `Secundario ${index + 1}`);
      parts.remove.hidden = rows.length === 1;
      parts.remove.setAttribute('aria-label', `Quitar el secundario ${index + 1}`);
    });
    addSecondaryButton.disabled = rows.length >= kMaxSecondaries;
  }

  function addSecondary(values = {}) {
    if (secondaryRows().length >= kMaxSecondaries) return null;
    const row = rowTemplate.content.firstElementChild.cloneNode(true);
    const parts = rowParts(row);
    parts.volts.value = values.volts ?? '';
    parts.amps.value = values.amps ?? '';
    parts.centreTap.checked = values.centreTap ?? false;
    parts.load.value = kLoads.includes(values.load) ? values.load : 'ac';
    // Two diodes, or two rails, need the tap between the halves.
    parts.load.addEventListener('change', () => {
      if (kRectifiedOnTap.includes(parts.load.value)) parts.centreTap.checked = true;
    });
    parts.remove.addEventListener('click', () => {
      const rows = secondaryRows();
      const place = rows.indexOf(row);
      row.remove();
      numberRows();
      const next = secondaryRows()[Math.min(place, rows.length - 2)];
      (next ? rowParts(next).volts : addSecondaryButton).focus();
    });
    rowsList.appendChild(row);
    numberRows();
    return row;
  }
  addSecondaryButton.addEventListener('click', () => {
    const row = addSecondary();
    if (row) rowParts(row).volts.focus();
  });

  // The form as the fields stand: the request, its numbers as JSON writes
  // them, and the screens' three values (the primary, the first secondary's
  // volts and amps) as typed; or the field that is wrong. Those three are
  // read by the calculator's own reader; the other numbers need only be
  // numbers here, as the program names any field of the request it refuses.
  function readForm() {
    const classicValue = (field, what) => {
      const text = field.value.trim();
      const refusal = refusalOf(text);
      const number = refusal === '' ? jsonNumber(text) : null;
      if (number !== null) return { text, number };
      return { wrong: { field, message:
        `Escriba ${what} como un número de 0 a ${kLargestValue}, ` +
        `con punto o coma para los decimales${refusal === '' ? '' : ` (${refusal})`}.` } };
    };
    const otherNumber = (field, what) => {
      const number = jsonNumber(field.value);
      if (number !== null) return { number };
      return { wrong: { field, message:
        `Escriba ${what} como un número, con punto o coma para los decimales.` } };
    };
    const primary = classicValue(primaryField, 'la tensión del primario');
    if (primary.wrong) return primary.wrong;
    const values = [primary.text];
    const secondaries = [];
    const rows = secondaryRows();
    for (const [index, row] of rows.entries()) {
      const parts = rowParts(row);
      const which = rows.length === 1 ? 'del secundario' : `del secundario ${index + 1}`;
      const read = index === 0 ? classicValue : otherNumber;
      const volts = read(parts.volts, `la tensión ${which}`);
      if (volts.wrong) return volts.wrong;
      const amps = read(parts.amps, `la corriente ${which}`);
      if (amps.wrong) return amps.wrong;
      if (index === 0) values.push(volts.text, amps.text);
      secondaries.push({ volts: volts.number, amps: amps.number, centreTap: parts.centreTap.checked,
                         load: parts.load.value });
    }
    const choices = {};
    for (const choice of kChoices) {
      const text = choice.element.value.trim();
      if (text === '' || (!choice.number && choice.element.selectedIndex === 0)) continue;
      if (choice.number) {
        const number = otherNumber(choice.element, choice.element.labels[0].textContent.toLowerCase());
        if (number.wrong) return number.wrong;
        choices[choice.field] = number.number;
      } else {
        choices[choice.field] = text;
      }
    }
    return { values, request: { primary: primary.number, dualPrimary: dualField.checked,
                                hz: hzField.value, secondaries, choices } };
  }

  // The request as the program reads it: a JSON object, its numbers as
  // typed (a typed 0.1 stays the decimal 0.1).
  function requestJson(request) {
    const members = [`"primary":${request.primary}`];
    if (request.dualPrimary) members.push('"dualPrimary":true');
    members.push(`"hz":${request.hz}`);
    const secondaries = request.secondaries.map((secondary) =>
      `{"volts":${secondary.volts},"amps":${secondary.amps}` +
      (secondary.centreTap ? ',"centreTap":true' : '') +
      (secondary.load !== 'ac' ? `,"load":${JSON.stringify(secondary.load)}` : '') + '}');
    members.push(`"secondaries":[${secondaries.join(',')}]`);
    for (const choice of kChoices) {
      const value = request.choices[choice.field];
      if (value === undefined) continue;
      members.push(`"${choice.field}":${choice.number ? value : JSON.stringify(value)}`);
    }
    return `{${members.join(',')}}`;
  }

  // A secondary as the command line writes it: V:I[:LOAD], V as 2x15 for a
  // centre tap.
  function secondaryText(secondary) {
    const volts = secondary.centreTap ? `2x${secondary.volts}` : secondary.volts;
    return `${volts}:${secondary.amps}${secondary.load === 'ac' ? '' : `:${secondary.load}`}`;
  }

  // A secondary of a link; a load it names that no row offers stays as
  // written, for the form to say so.
  function parseSecondaryText(text) {
    const [voltsText = '', amps = '', ...loadParts] = text.split(':');
    const load = loadParts.length === 0 ? 'ac' : loadParts.join(':');
    const tap = /^2x(.*)$/i.exec(voltsText) ?? /^([^-]*)-0-\1$/.exec(voltsText);
    return { volts: tap ? tap[1] : voltsText, amps, centreTap: tap !== null, load };
  }

  // The link of a request: its fields with the command line's names,
  // #primary=230&secondary=250:0.1:bridge&secondary=6.3:3&hz=50...
  function linkHash(request) {
    const link = new URLSearchParams();
    link.append('primary', request.primary);
    if (request.dualPrimary) link.append('dual-primary', '1');
    if (request.hz !== '50') link.append('hz', request.hz);
    for (const secondary of request.secondaries) link.append('secondary', secondaryText(secondary));
    for (const choice of kChoices) {
      const value = request.choices[choice.field];
      if (value !== undefined) link.append(choice.option, value);
    }
    return `#${link.toString().replace(/%3A/gi, ':')}`;
  }

  // Whether the program's own screens can show the request: one primary,
  // one secondary without a tap, for an ac load.
  function screensShow(request) {
    const [only] = request.secondaries;
    return !request.dualPrimary && request.secondaries.length === 1 && !only.centreTap &&
           only.load === 'ac';
  }

  // Hands a text to the next call of the program's (the calls below run
  // beside the waiting program, never through it). A text the buffer cannot
  // hold whole is not handed over cut: returns false.
  function writeText(text) {
    const bytes = encoder.encode(text);
    if (bytes.length >= kTextBufferSize) return false;
    const buffer = Module._dalmoretTextBuffer();
    Module.HEAPU8.set(bytes, buffer);
    Module.HEAPU8[buffer + bytes.length] = 0;
    return true;
  }

  const kTooLong = 'el texto es demasiado largo';

  // `dalmoret --calc` with these arguments, in the page's WebAssembly.
  function calculate(argumentList) {
    if (!writeText(argumentList.join('\n'))) return { exitStatus: 2, output: '', messages: kTooLong };
    const exitStatus = Module._dalmoretCalculate();
    return { exitStatus,
             output: Module.UTF8ToString(Module._dalmoretCalculatedText()),
             messages: Module.UTF8ToString(Module._dalmoretCalculationMessages()) };
  }

  // The winding design of a request: its sheet, or why there is none.
  function designSheet(json) {
    if (!writeText(json)) return { designed: false, sheet: '', refusal: kTooLong };
    const designed = Module._dalmoretDesign() === 1;
    return { designed, sheet: Module.UTF8ToString(Module._dalmoretDesignSheet()),
             refusal: Module.UTF8ToString(Module._dalmoretDesignRefusal()) };
  }

  // Why the calculator refuses a field's text, empty when it takes it: the
  // batch's own reader for a value in a cell of its own, so the page reads
  // every value as the batch and `dalmoret --calc` do.
  function refusalOf(text) {
    if (!writeText(text)) return kTooLong;
    return Module.UTF8ToString(Module._dalmoretValueRefusal());
  }

  // The quick form. A value is a number from 0 to 9999, its decimals after a
  // point or a comma; the three go to the calculator as it reads them, between
  // semicolons.
  function submitForm() {
    copyStatus.textContent = '';
    if (!ready) {
      formMessage.textContent = 'El programa aún se está cargando; vuelva a intentarlo enseguida.';
      forgetResults();
      return false;
    }
    const read = readForm();
    if (read.message) {
      formMessage.textContent = read.message;
      forgetResults();
      read.field.focus();
      return false;
    }
    const { request, values } = read;
    const classic = screensShow(request);
    let json = null;
    if (classic) {
      json = calculate(['--json', values.join(';')]);
      if (json.exitStatus === 2 || json.output === '') {
        // Refused by the calculator itself: its own words.
        formMessage.textContent = `El cálculo no admite estos valores: ${json.messages.trim()}`;
        forgetResults();
        return false;
      }
    }
    const design = designSheet(requestJson(request));
    if (!classic && !design.designed) {
      formMessage.textContent = `El diseño no admite estos valores: ${design.refusal}`;
      forgetResults();
      return false;
    }
    formMessage.textContent = '';
    calculated = { request, values: classic ? values : null,
                   all: classic ? calculate(['--all', values.join(';')]).output : '' };
    screens.hidden = !classic;
    allValuesBox.hidden = !classic;
    replayButton.hidden = !classic || !values.every((value) => /^\d+$/.test(value));
    const stopped = classic ? JSON.parse(json.output) : { error: 0 };
    const messages = [];
    if (stopped.error !== 0) {
      messages.push(`El cálculo se detiene con el error ${stopped.error}: ${stopped.message}`);
    }
    if (!design.designed) messages.push(`Sin hoja de bobinado: ${design.refusal}`);
    designError.hidden = messages.length === 0;
    designError.textContent = messages.join(' ');
    initialData.textContent = classic ? (stopped.initialData ?? []).join('\n') : '';
    calculatedData.textContent = classic ? (stopped.calculatedData ?? []).join('\n') : '';
    allValues.textContent = calculated.all;
    showSheet(design.sheet);
    results.hidden = false;
    const hash = linkHash(request);
    if (location.hash !== hash) history.replaceState(null, '', hash);
    return true;
  }

  // A refused input leaves no results of an earlier design on the page,
  // where they would be copied or printed as if they were the new one's.
  function forgetResults() {
    results.hidden = true;
    calculated = null;
    initialData.textContent = '';
    calculatedData.textContent = '';
    allValues.textContent = '';
    showSheet('');
  }

  // The sheet's own elements and attributes. Its markup comes from the
  // program's HTML writer, made from the design's numbers; all the same it
  // enters the page only as nodes built afresh from this list, so nothing
  // in it could ever run: no script, no handler, no link.
  const kSheetElements = new Set([
    'section', 'div', 'span', 'h1', 'h2', 'h3', 'h4', 'p', 'ul', 'ol', 'li', 'strong', 'em',
    'small', 'br', 'sub', 'sup', 'figure', 'figcaption', 'table', 'caption', 'thead', 'tbody',
    'tfoot', 'tr', 'th', 'td', 'svg', 'g', 'defs', 'clipPath', 'marker', 'line', 'rect', 'circle',
    'ellipse', 'path', 'polyline', 'polygon', 'text', 'tspan', 'title', 'desc']);
  const kRefusedAttributes = /^(on|href$|xlink:href$|src|style$|action$|formaction$|xmlns)/i;
  let sheetStyle = null;

  function copyOfSheetNode(node) {
    if (node.nodeType === Node.TEXT_NODE) return document.createTextNode(node.data);
    if (node.nodeType !== Node.ELEMENT_NODE || !kSheetElements.has(node.localName)) return null;
    const copy = document.createElementNS(node.namespaceURI, node.localName);
    for (const attribute of node.attributes) {
      if (kRefusedAttributes.test(attribute.name)) continue;
      copy.setAttributeNS(attribute.namespaceURI, attribute.name, attribute.value);
    }
    for (const child of node.childNodes) {
      const childCopy = copyOfSheetNode(child);
      if (childCopy) copy.appendChild(childCopy);
    }
    return copy;
  }

  // The page's policy admits no style element, not even in a document
  // parsed aside, so the sheet's rules (a style element before its markup)
  // are taken off first and come in as a style sheet of the document's own.
  function showSheet(html) {
    const styled = /^<style>([^<]*)<\/style>/.exec(html);
    const rules = styled ? styled[1] : '';
    const markup = styled ? html.slice(styled[0].length) : html;
    const parsed = new DOMParser().parseFromString(`<!doctype html><body>${markup}`, 'text/html');
    if (typeof CSSStyleSheet === 'function' && 'adoptedStyleSheets' in document) {
      sheetStyle ??= new CSSStyleSheet();
      if (!document.adoptedStyleSheets.includes(sheetStyle)) {
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheetStyle];
      }
      sheetStyle.replaceSync(rules);
    }
    const nodes = [...parsed.body.childNodes].map(copyOfSheetNode).filter((node) => node);
    sheet.replaceChildren(...nodes);
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (submitForm()) showResults();
  });

  // The results of a calculation asked for, in view: on a phone they lie
  // far below the program's screen.
  function showResults() {
    results.scrollIntoView({ block: 'start' });
  }

  // The form filled from a request; what the request leaves out, its
  // default. Returns what the form cannot hold (the first choice or load
  // that no field offers, more secondaries than its rows) as the message to
  // show, or null: such a request is not calculated, as it would not be the
  // one asked for.
  function fillForm(request) {
    let unknown = null;
    const choose = (select, value) => {
      if ([...select.options].some((option) => option.value === value)) {
        select.value = value;
      } else {
        select.selectedIndex = 0;
        unknown ??= { label: select.labels[0].textContent, value };
      }
    };
    primaryField.value = request.primary;
    dualField.checked = request.dualPrimary;
    choose(hzField, request.hz);
    rowsList.replaceChildren();
    for (const [index, secondary] of request.secondaries.slice(0, kMaxSecondaries).entries()) {
      addSecondary(secondary);
      if (!kLoads.includes(secondary.load)) {
        unknown ??= { label: `Carga del secundario ${index + 1}`, value: secondary.load };
      }
    }
    if (secondaryRows().length === 0) addSecondary();
    let anyChoice = false;
    for (const choice of kChoices) {
      const value = request.choices[choice.field];
      if (choice.number) {
        choice.element.value = value ?? '';
      } else if (value === undefined) {
        choice.element.selectedIndex = 0;
      } else {
        choose(choice.element, value);
      }
      anyChoice = anyChoice || value !== undefined;
    }
    if (anyChoice) choicesBox.open = true;
    if (request.secondaries.length > kMaxSecondaries) {
      return `El enlace pide ${request.secondaries.length} secundarios; ` +
             `el formulario admite ${kMaxSecondaries} como mucho.`;
    }
    return unknown === null ? null
      : `El enlace pide «${unknown.value}» en «${unknown.label}», que no es una de sus opciones.`;
  }

  // A link's request: #primary=...&secondary=...&..., or the classic
  // #V1/V2/I and ?v1=V1&v2=V2&i=I; null when it has none. Its values only
  // ever become the fields' text.
  function linkRequest() {
    const decoded = (text) => {
      try {
        return decodeURIComponent(text);
      } catch {
        return text;  // a broken escape: the form then says what is wrong
      }
    };
    const classic = (primary, volts, amps) => ({
      primary, dualPrimary: false, hz: '50', choices: {},
      secondaries: [{ volts, amps, centreTap: false, load: 'ac' }] });
    const hash = location.hash.replace(/^#/, '');
    if (hash.includes('=')) {
      let link;
      try {
        link = new URLSearchParams(hash);
      } catch {
        return null;
      }
      if (!link.has('primary')) return null;
      const choices = {};
      for (const choice of kChoices) {
        if (link.has(choice.option)) choices[choice.field] = link.get(choice.option);
      }
      return { primary: link.get('primary'), dualPrimary: link.has('dual-primary'),
               hz: link.get('hz') ?? '50', choices,
               secondaries: link.getAll('secondary').map(parseSecondaryText) };
    }
    const parts = hash.split('/').map(decoded);
    if (parts.length === 3) return classic(...parts);
    const query = new URLSearchParams(location.search);
    const fromQuery = ['v1', 'v2', 'i'].map((name) => query.get(name));
    return fromQuery.every((value) => value !== null) ? classic(...fromQuery) : null;
  }

  function openLink() {
    const request = linkRequest();
    if (request === null) return;
    // Whole: a value the form refuses is shown as it came, with the reason.
    const unknown = fillForm(request);
    if (unknown === null) {
      if (submitForm()) showResults();
      return;
    }
    formMessage.textContent = unknown;
    forgetResults();
  }
  window.addEventListener('hashchange', openLink);

  function linkAddress() {
    return `${location.origin}${location.pathname}${linkHash(calculated.request)}`;
  }

  // The clipboard is given only to secure pages; elsewhere the text is
  // selected for the user to copy.
  async function copyText(text, done, shown) {
    try {
      await navigator.clipboard.writeText(text);
      copyStatus.textContent = done;
    } catch {
      if (shown === allValues) allValuesBox.open = true;
      const range = document.createRange();
      range.selectNodeContents(shown);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      copyStatus.textContent = 'No se pudo copiar: copie el texto seleccionado con Ctrl+C.';
    }
  }

  document.getElementById('copy-link').addEventListener('click', () => {
    if (calculated) copyText(linkAddress(), 'Enlace copiado.', allValues);
  });
  // The screens' values where the screens show the design, else the sheet's text.
  document.getElementById('copy-results').addEventListener('click', () => {
    if (!calculated) return;
    if (calculated.values) {
      copyText(calculated.all, 'Resultados copiados.', allValues);
    } else {
      copyText(sheet.innerText, 'Resultados copiados.', sheet);
    }
  });
  document.getElementById('print').addEventListener('click', () => window.print());

  // Types the design into the program: a key for its title screen, then the
  // three values, each with Enter. The program starts again first if it
  // had ended.
  replayButton.addEventListener('click', () => {
    if (!calculated?.values) return;
    startAgain?.();
    const keys = [[' ', 'Space']];
    for (const value of calculated.values) {
      for (const digit of value) keys.push([digit, codeOf(digit)]);
      keys.push(['Enter', 'Enter']);
    }
    for (const [key, code] of keys) typeKey(key, code, 0);
    canvas.scrollIntoView({ block: 'nearest' });
  });

  addSecondary();

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {
      // Without it the page still works; it just needs the network.
    });
  }

  return {
    page: { show, beep, wait, ended },
    setStatus(text) {
      status.textContent = text === '' ? '' : 'Cargando el programa…';
    },
    onRuntimeInitialized() {
      status.textContent = '';
      ready = true;
      acceptingKeys = true;
      openLink();
    },
    onAbort() {
      acceptingKeys = false;
      ready = false;
      status.textContent = 'El programa se ha detenido por un fallo. Vuelva a cargar la página.';
    },
    print(text) {
      console.log(text);
    },
    printErr(text) {
      console.error(text);
    },
  };
})();
