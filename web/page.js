'use strict';

// The browser side of the page: draws what the program shows into the
// canvas, keeps the text mirror for screen readers, hands keys to the
// program, sounds the bell and offers a new start when the program ends.
// dalmoret.js (the program, compiled to WebAssembly) picks up `Module`.

var Module = (function () {
  const kRows = 25;
  // A lone row that loses its words (turns blank, or back into a rule) keeps
  // them this long in the mirror, so a blinking prompt is read out once
  // instead of at every blink. When the whole screen changes, every row
  // follows at once.
  const kBlankingDelayMs = 1200;
  const kShift = 1, kControl = 2, kAlt = 4, kMeta = 8, kAltGraph = 16;
  const kKeyFieldSize = 32;  // bytes for each of key and code, NUL included

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const mirror = document.getElementById('mirror');
  const status = document.getElementById('status');
  const endedPanel = document.getElementById('ended');
  const closing = document.getElementById('closing');
  const again = document.getElementById('again');
  const encoder = new TextEncoder();

  const mirrorRows = [];
  const pendingBlanking = [];
  for (let row = 0; row < kRows; ++row) {
    const line = document.createElement('div');
    mirror.appendChild(line);
    mirrorRows.push(line);
    pendingBlanking.push({ timer: null, text: '' });
  }

  let acceptingKeys = false;
  let audio = null;
  let wakeProgram = null;

  // Anything but blanks and box-drawing characters (the frame's rules).
  function hasWords(text) {
    return /[^\s\u2500-\u257f]/.test(text);
  }

  function updateMirror(rows) {
    const lines = rows.split('\n');
    const texts = mirrorRows.map((line, row) => lines[row] || '');
    const changed = texts.filter((text, row) => text !== mirrorRows[row].textContent).length;
    texts.forEach((text, row) => {
      const line = mirrorRows[row];
      const pending = pendingBlanking[row];
      if (changed === 1 && !hasWords(text) && hasWords(line.textContent)) {
        if (pending.timer === null) {
          pending.timer = setTimeout(() => {
            pending.timer = null;
            line.textContent = pending.text;
          }, kBlankingDelayMs);
        }
        pending.text = text;
        return;
      }
      if (pending.timer !== null) {
        clearTimeout(pending.timer);
        pending.timer = null;
      }
      if (line.textContent !== text) line.textContent = text;
    });
  }

  // One canvas pixel is one screen pixel: 320x200, or 640x200 for the
  // 80-column text screen.
  function show(rgba, widthPx, heightPx, rows) {
    if (canvas.width !== widthPx) canvas.width = widthPx;
    if (canvas.height !== heightPx) canvas.height = heightPx;
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context.putImageData(new ImageData(pixels, widthPx, heightPx), 0, 0);
    updateMirror(rows);
  }

  function beep() {
    if (audio === null) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = 800;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(audio.currentTime);
    oscillator.stop(audio.currentTime + 0.2);
  }

  // Browsers let a page make sound only after the user has done something.
  function wakeAudio() {
    if (audio === null && typeof AudioContext === 'function') audio = new AudioContext();
    if (audio !== null && audio.state === 'suspended') audio.resume();
  }

  function modifiersOf(event) {
    return (event.shiftKey ? kShift : 0) | (event.ctrlKey ? kControl : 0) |
           (event.altKey ? kAlt : 0) | (event.metaKey ? kMeta : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? kAltGraph : 0);
  }

  // The program decides which keys are its own; the others, such as the
  // browser's shortcuts, go on to the browser.
  window.addEventListener('keydown', (event) => {
    if (!acceptingKeys || event.isComposing) return;
    wakeAudio();
    const key = encoder.encode(event.key);
    const code = encoder.encode(event.code);
    if (key.length >= kKeyFieldSize || code.length >= kKeyFieldSize) return;
    const buffer = Module._dalmoretKeyBuffer();
    Module.HEAPU8.set(key, buffer);
    Module.HEAPU8[buffer + key.length] = 0;
    Module.HEAPU8.set(code, buffer + kKeyFieldSize);
    Module.HEAPU8[buffer + kKeyFieldSize + code.length] = 0;
    if (!Module._dalmoretKeyDown(modifiersOf(event))) return;
    event.preventDefault();
    if (wakeProgram !== null) wakeProgram();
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

  // Shows the closing lines as text; resolves when the user starts again.
  function ended(lines, exitStatus, report) {
    acceptingKeys = false;
    let text = lines.replace(/^\n+/, '').replace(/\s+$/, '');
    if (report !== '') text += (text === '' ? '' : '\n\n') + report;
    closing.textContent = text;
    endedPanel.hidden = false;
    again.focus();
    return new Promise((resolve) => {
      again.onclick = () => {
        again.onclick = null;
        endedPanel.hidden = true;
        acceptingKeys = true;
        resolve();
      };
    });
  }

  return {
    page: { show, beep, wait, ended },
    setStatus(text) {
      status.textContent = text === '' ? '' : 'Cargando el programa…';
    },
    onRuntimeInitialized() {
      status.textContent = '';
      acceptingKeys = true;
    },
    onAbort() {
      acceptingKeys = false;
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
