import fs from 'node:fs';
import { launchChromium, serveSite, waitForMirrorText } from './browser.mjs';
const site = process.argv[2];
function kids() {
  const all = fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e));
  const parent = new Map();
  for (const p of all) { try { const st = fs.readFileSync(`/proc/${p}/stat`, 'utf8'); parent.set(+p, +st.slice(st.lastIndexOf(')') + 2).split(' ')[1]); } catch {} }
  const found = new Set([process.pid]); let grew = true;
  while (grew) { grew = false; for (const [p, q] of parent) if (!found.has(p) && found.has(q)) { found.add(p); grew = true; } }
  found.delete(process.pid); return [...found];
}
const ns = (p) => { try { let t = 0; for (const task of fs.readdirSync(`/proc/${p}/task`)) t += Number(fs.readFileSync(`/proc/${p}/task/${task}/schedstat`, 'utf8').split(' ')[0]); return t; } catch { return 0; } };
const kind = (p) => { try { const c = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8'); const m = c.match(/--type=([a-z-]+)/); return m ? m[1] : c.split('\0')[0].split('/').pop(); } catch { return '?'; } };
async function measure(label, page) {
  const ps = kids(); const before = new Map(ps.map((p) => [p, ns(p)]));
  await page.waitForTimeout(10000);
  const rows = ps.map((p) => [kind(p), (ns(p) - before.get(p)) / 1e6]).filter(([, ms]) => ms > 0.5);
  console.log(label, rows.map(([k, ms]) => `${k}:${ms.toFixed(1)}ms`).join(' '));
}
const { server, address } = await serveSite(site);
const context = await launchChromium('/tmp/webwork/cdp/profile2');
const page = context.pages()[0] ?? await context.newPage();
await page.goto('about:blank'); await page.waitForTimeout(4000);
await measure('blank', page);
await page.goto(address);
await waitForMirrorText(page, 'Pulsa una tecla', 30000);
await page.waitForTimeout(4000);
await measure('title', page);
await page.keyboard.press('x');
await waitForMirrorText(page, 'Tension primario:', 30000);
await page.waitForTimeout(2000);
await measure('entry', page);
await context.close(); server.kill();
