// SPDX-License-Identifier: MIT
'use strict';

// The browser side of the page: draws what the program shows into the
// canvas, keeps the text mirror for screen readers, hands keys to the
// program (from the keyboard, the on-screen keypad, the phone's keyboard and
// taps on the screen), sounds the bell and offers a new start when the
// program ends. Beside the program, the quick form calculates a design
// through the same C++ as the batch calculator, fills itself from a link
// (#230/12/2 or ?v1=230&v2=12&i=2), copies and prints. dalmoret.js (the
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
  const kTextBufferSize = 1024;  // bytes of the program's text buffer, NUL included
  // The largest value an input of the program takes, and the most
  // characters of a value the calculator is handed.
  const kLargestValue = 9999;
  const kLongestValue = 32;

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
  const fields = ['v1', 'v2', 'i'].map((id) => document.getElementById(id));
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

  // Hands a text to the next call of the program's (the calls below run
  // beside the waiting program, never through it).
  function writeText(text) {
    const bytes = encoder.encode(text);
    const buffer = Module._dalmoretTextBuffer();
    Module.HEAPU8.set(bytes.subarray(0, kTextBufferSize - 1), buffer);
    Module.HEAPU8[buffer + Math.min(bytes.length, kTextBufferSize - 1)] = 0;
  }

  // `dalmoret --calc` with these arguments, in the page's WebAssembly.
  function calculate(argumentList) {
    writeText(argumentList.join('\n'));
    const exitStatus = Module._dalmoretCalculate();
    return { exitStatus,
             output: Module.UTF8ToString(Module._dalmoretCalculatedText()),
             messages: Module.UTF8ToString(Module._dalmoretCalculationMessages()) };
  }

  const kFieldNames = ['la tensión del primario', 'la tensión del secundario',
                       'la corriente del secundario'];

  // Why the calculator refuses a field's text, empty when it takes it: the
  // batch's own reader for a value in a cell of its own, so the page reads
  // every value as the batch and `dalmoret --calc` do.
  function refusalOf(text) {
    writeText(text);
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
      return;
    }
    const values = fields.map((field) => field.value.trim());
    const refusals = values.map(refusalOf);
    const wrong = refusals.findIndex((refusal) => refusal !== '');
    if (wrong >= 0) {
      formMessage.textContent =
        `Escriba ${kFieldNames[wrong]} como un número de 0 a ${kLargestValue}, ` +
        `con punto o coma para los decimales (${refusals[wrong]}).`;
      forgetResults();
      fields[wrong].focus();
      return;
    }
    const json = calculate(['--json', values.join(';')]);
    if (json.exitStatus === 2 || json.output === '') {
      // Refused by the calculator itself: its own words.
      formMessage.textContent = `El cálculo no admite estos valores: ${json.messages.trim()}`;
      forgetResults();
      return;
    }
    formMessage.textContent = '';
    const design = JSON.parse(json.output);
    calculated = { values, all: calculate(['--all', values.join(';')]).output };
    designError.hidden = design.error === 0;
    designError.textContent = design.error === 0 ? ''
      : `El cálculo se detiene con el error ${design.error}: ${design.message}`;
    initialData.textContent = (design.initialData ?? []).join('\n');
    calculatedData.textContent = (design.calculatedData ?? []).join('\n');
    allValues.textContent = calculated.all;
    writeText(values.join(';'));
    showSheet(Module.UTF8ToString(Module._dalmoretSheetHtml()));
    replayButton.hidden = !values.every((value) => /^\d+$/.test(value));
    results.hidden = false;
    const hash = `#${values.map(encodeURIComponent).join('/')}`;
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

  // A link's values, from #V1/V2/I or ?v1=V1&v2=V2&i=I; null when it has
  // none. They only ever become the fields' text.
  function linkValues() {
    const decoded = (text) => {
      try {
        return decodeURIComponent(text);
      } catch {
        return text;  // a broken escape: the form then says what is wrong
      }
    };
    const hash = location.hash.replace(/^#/, '').split('/').map(decoded);
    if (hash.length === 3) return hash;
    const query = new URLSearchParams(location.search);
    const fromQuery = ['v1', 'v2', 'i'].map((name) => query.get(name));
    return fromQuery.every((value) => value !== null) ? fromQuery : null;
  }

  function openLink() {
    const values = linkValues();
    if (values === null) return;
    // Whole: a value the form refuses is shown as it came, with the reason.
    values.forEach((value, index) => {
      fields[index].value = value;
    });
    if (submitForm()) showResults();
  }
  window.addEventListener('hashchange', openLink);

  function linkAddress() {
    return `${location.origin}${location.pathname}#${
      calculated.values.map(encodeURIComponent).join('/')}`;
  }

  // The clipboard is given only to secure pages; elsewhere the text is
  // selected for the user to copy.
  async function copyText(text, done) {
    try {
      await navigator.clipboard.writeText(text);
      copyStatus.textContent = done;
    } catch {
      allValuesBox.open = true;
      const range = document.createRange();
      range.selectNodeContents(allValues);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      copyStatus.textContent = 'No se pudo copiar: copie el texto seleccionado con Ctrl+C.';
    }
  }

  document.getElementById('copy-link').addEventListener('click', () => {
    if (calculated) copyText(linkAddress(), 'Enlace copiado.');
  });
  document.getElementById('copy-results').addEventListener('click', () => {
    if (calculated) copyText(calculated.all, 'Resultados copiados.');
  });
  document.getElementById('print').addEventListener('click', () => window.print());

  // Types the design into the program: a key for its title screen, then the
  // three values, each with Enter. The program starts again first if it
  // had ended.
  replayButton.addEventListener('click', () => {
    if (!calculated) return;
    startAgain?.();
    const keys = [[' ', 'Space']];
    for (const value of calculated.values) {
      for (const digit of value) keys.push([digit, codeOf(digit)]);
      keys.push(['Enter', 'Enter']);
    }
    for (const [key, code] of keys) typeKey(key, code, 0);
    canvas.scrollIntoView({ block: 'nearest' });
  });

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
