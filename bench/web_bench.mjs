// The browser's figures, in headless Chromium through playwright-core: the
// benchmark page (demo-bench.html, the DemoFrame scene unpaced, medians of
// compose and present over its frames, and of the compose alone) and the frames a second that the
// demo-ddraw page holds, paced, with the arrows held and the scene moving.
//   node bench/web_bench.mjs WEBDIR [SECONDS]   (CHROMIUM names the browser)
import { chromium } from "playwright-core";
import { serve } from "../tests/web/serve.mjs";

const webDir = process.argv[2];
const seconds = Number(process.argv[3] || 3);
if (!webDir || !(seconds > 0)) {
  console.error("usage: node bench/web_bench.mjs WEBDIR [SECONDS]");
  process.exit(2);
}

const server = await serve(webDir);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
let status = 0;
try {
  // With the present between frames, as the programs run, and without it,
  // as the native DemoFrame benchmark composes: like for like.
  for (const query of ["", "?present=0"]) {
    const bench = await browser.newPage();
    await bench.goto(`${server.url}/demo-bench.html${query}`);
    await bench.waitForFunction(() => window.benchStatus !== undefined, null, { timeout: 120000 });
    const line = await bench.evaluate(() => document.getElementById("bench").textContent);
    console.log(line);
    if (await bench.evaluate(() => window.benchStatus) !== 0) status = 1;
    await bench.close();
  }

  // Held arrows turn back at the map's limits, so the view keeps moving.
  const page = await browser.newPage();
  await page.goto(`${server.url}/demo-ddraw.html`);
  await page.waitForFunction(() => window.demo && window.demo.demoPage.puts > 30, null, { timeout: 20000 });
  await page.keyboard.down("ArrowRight");
  await page.keyboard.down("ArrowDown");
  await page.waitForTimeout(500);
  const start = await page.evaluate(() => [window.demo.demoPage.puts, performance.now()]);
  await page.waitForTimeout(1000 * seconds);
  const end = await page.evaluate(() => [window.demo.demoPage.puts, performance.now()]);
  await page.keyboard.up("ArrowDown");
  await page.keyboard.up("ArrowRight");
  const rate = ((end[0] - start[0]) * 1000) / (end[1] - start[1]);
  console.log(`demo-ddraw 640x480, arrows held: ${rate.toFixed(1)} frames a second over ${seconds} s`);
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
