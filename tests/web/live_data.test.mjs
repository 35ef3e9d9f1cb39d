// A data set chosen while the page runs replaces the running one as the
// native programs' reload does: the same run goes on (its frame number and
// pointer kept) on the new set, and a set that cannot be loaded leaves the
// scene running and is named on the page.
// Environment: as pages.test.mjs (DEMO_WEB, DEMO_ASSETS, DEMO_WEB_DATA, CHROMIUM).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { readBmp8 } from "./bmp.mjs";
import { dataDir, scratch, serverUrl, startBrowser, stopBrowser, theBrowser, tool } from "./page_fixture.mjs";

before(startBrowser);
after(stopBrowser);

// The tool's frame of the set in data, as RGBA bytes.
function render(data, width, height, frames, mouse) {
  const out = path.join(scratch, `render-${frames}.bmp`);
  execFileSync(tool, ["render", data, out, "--size", `${width}x${height}`, "--frames", String(frames),
    "--mouse", mouse.join(",")], { stdio: "pipe" });
  return readBmp8(fs.readFileSync(out));
}

// The canvas and the number of the frame it shows, read in one task.
async function shownFrame(page) {
  const { frame, bytes } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { frame: window.demo._demo_frames_composed(), bytes: Array.from(data) };
  });
  return { frame, pixels: Buffer.from(bytes) };
}

const puts = (page) => page.evaluate(() => window.demo.demoPage.puts);
async function framesPass(page, count) {
  const start = await puts(page);
  await page.waitForFunction((n) => window.demo.demoPage.puts >= n, start + count, { timeout: 10000 });
}

const width = 480;
const height = 272;

test("demo-gdi: files chosen while it runs replace its set in the same run; a refused set leaves it running", async () => {
  // The default set with every colour of its palette inverted.
  const inverted = path.join(scratch, "inverted");
  fs.cpSync(dataDir, inverted, { recursive: true });
  const palette = fs.readFileSync(path.join(dataDir, "palette.bin")).map((byte) => 255 - byte);
  fs.writeFileSync(path.join(inverted, "palette.bin"), palette);

  const context = await theBrowser().newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const errors = [];
  const consoleErrors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(message.text()); });
  await page.goto(`${serverUrl()}/demo-gdi.html`);
  await page.waitForFunction(() => window.demo && window.demo.demoPage.puts > 2, null, { timeout: 20000 });

  const mouse = [300, 150];
  const box = await page.evaluate(() => {
    const b = document.getElementById("screen").getBoundingClientRect();
    return { left: b.left, top: b.top, scale: b.width / 480 };
  });
  await page.mouse.move(box.left + (mouse[0] + 0.5) * box.scale, box.top + (mouse[1] + 0.5) * box.scale);
  await framesPass(page, 120);
  const before = await shownFrame(page);
  await page.evaluate(() => { window.demo.seen = true; });

  await page.setInputFiles("#data-files", [path.join(inverted, "palette.bin")]);
  await framesPass(page, 60);
  const after = await shownFrame(page);
  assert.equal(await page.evaluate(() => window.demo.seen), true, "the choice started another run");
  assert.ok(after.frame >= before.frame + 60, `frame ${after.frame} after frame ${before.frame}`);
  assert.ok(after.pixels.equals(render(inverted, width, height, after.frame, mouse)),
    `frame ${after.frame} is not the tool's frame of the new set with the pointer kept`);
  assert.equal(await page.locator("#data-note").textContent(), "your files: palette.bin; the others from the default set");

  // A map cut short: refused by the reload, named on the page; the scene runs on.
  const broken = path.join(scratch, "map.bin");
  fs.writeFileSync(broken, fs.readFileSync(path.join(dataDir, "map.bin")).subarray(0, 100));
  await page.setInputFiles("#data-files", [broken]);
  await page.waitForFunction(() => /runs on/.test(document.getElementById("data-note").textContent),
    null, { timeout: 10000 });
  const line = consoleErrors.at(-1);
  assert.match(line, /^demo-gdi: cannot load "map\.bin": /);
  assert.equal(await page.locator("#data-note").textContent(),
    `${line}\nthe scene runs on with the set it had\nmap.bin is your file: choose a corrected one with "your data", or run with the default data.`);
  await framesPass(page, 30);
  const kept = await shownFrame(page);
  assert.equal(await page.evaluate(() => window.demo.seen), true, "the refused set started another run");
  assert.ok(kept.pixels.equals(render(inverted, width, height, kept.frame, mouse)),
    `frame ${kept.frame} is not the tool's frame of the set that ran before`);
  assert.equal(await page.locator("#status").textContent(), "running");

  assert.deepEqual(errors, [], "errors on the page");
  assert.deepEqual(consoleErrors, [line], "errors on the console");
  await context.close();
});
