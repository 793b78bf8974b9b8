import { launchChromium, serveSite, waitForMirrorText } from './browser.mjs';
const { server, address } = await serveSite(process.argv[2]);
const context = await launchChromium('/tmp/webwork/cdp/profile3');
const page = context.pages()[0] ?? await context.newPage();
await page.goto(address);
await waitForMirrorText(page, 'Pulsa una tecla', 30000);
await page.waitForTimeout(2000);
const r = await page.evaluate(() => new Promise((resolve) => {
  const original = Module.page.wait; const show = Module.page.show;
  let busy = 0, wakes = 0, resumedAt = null, showMs = 0;
  Module.page.show = (...a) => { const t = performance.now(); show(...a); showMs += performance.now() - t; };
  Module.page.wait = (ms) => { if (resumedAt !== null) { busy += performance.now() - resumedAt; } return original(ms).then(() => { wakes++; resumedAt = performance.now(); }); };
  setTimeout(() => resolve({ busy, wakes, showMs }), 5000);
}));
console.log(JSON.stringify(r));
await context.close(); server.kill();
