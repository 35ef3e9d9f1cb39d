// Both pages in headless Chromium: what the canvas shows against demo-assets
// render of the same scene, the keys, the pointer, visibility, the end and a
// failed load. Environment: DEMO_WEB (build/web), DEMO_ASSETS (the native
// tool), DEMO_WEB_DATA (the data set packed with the pages), CHROMIUM.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";
import { readBmp8 } from "./bmp.mjs";

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const webDir = env("DEMO_WEB");
const tool = env("DEMO_ASSETS");
const dataDir = env("DEMO_WEB_DATA");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "demo-web-"));

let server;
let browser;
before(async () => {
  server = await serve(webDir);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
});
after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// The tool's frame as RGBA bytes, for a screen of width x height.
let renders = 0;
function render(width, height, { frames = 1, mouse = [0, 0], hold = [] } = {}) {
  const out = path.join(scratch, `render-${++renders}.bmp`);
  const args = ["render", dataDir, out, "--size", `${width}x${height}`, "--frames", String(frames),
    "--mouse", mouse.join(",")];
  for (const h of hold) args.push("--hold", h);
  execFileSync(tool, args, { stdio: "pipe" });
  return readBmp8(fs.readFileSync(out));
}

// Pixels that every one of the tool's frames agrees on: where nothing moves.
function steadyMask(width, height, mouse) {
  const frames = [1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987].map((f) => render(width, height, { frames: f, mouse }));
  const mask = new Uint8Array(width * height).fill(1);
  for (const frame of frames.slice(1)) {
    for (let i = 0; i < mask.length; ++i) {
      if (frame.readUInt32LE(4 * i) !== frames[0].readUInt32LE(4 * i)) mask[i] = 0;
    }
  }
  return { mask, reference: frames[0] };
}

// The fraction of masked pixels where a and b (RGBA) agree, b read shift
// pixels to the right of a.
function agreement(a, b, mask, width, height, shift = 0) {
  let kept = 0;
  let same = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = Math.max(0, -shift); x < Math.min(width, width - shift); ++x) {
      const i = y * width + x;
      if (!mask[i] || !mask[i + shift]) continue;
      ++kept;
      if (a.readUInt32LE(4 * i) === b.readUInt32LE(4 * (i + shift))) ++same;
    }
  }
  return { kept, fraction: kept ? same / kept : 0 };
}

// The shift (in pixels, of the picture's content to the left) that best
// explains after from before.
function bestShift(before, after, mask, width, height) {
  let best = { shift: 0, fraction: -1 };
  for (let shift = -12; shift <= 12; ++shift) {
    const { fraction } = agreement(after, before, mask, width, height, shift);
    if (fraction > best.fraction) best = { shift, fraction };
  }
  return best;
}

async function canvasPixels(page) {
  const bytes = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return Array.from(data);
  });
  return Buffer.from(bytes);
}

const puts = (page) => page.evaluate(() => window.demo.demoPage.puts);
const statusText = (page) => page.locator("#status").textContent();

async function framesPass(page, count) {
  const start = await puts(page);
  await page.waitForFunction((n) => window.demo.demoPage.puts >= n, start + count, { timeout: 10000 });
}

// The page point over frame pixel (x, y): through the canvas's CSS box and,
// in full screen, the letterbox inside it.
async function pagePoint(page, x, y) {
  return page.evaluate(([fx, fy]) => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    const s = Math.min(box.width / canvas.width, box.height / canvas.height);
    const left = box.left + (box.width - canvas.width * s) / 2;
    const top = box.top + (box.height - canvas.height * s) / 2;
    return [left + (fx + 0.5) * s, top + (fy + 0.5) * s];
  }, [x, y]);
}

async function movePointer(page, x, y) {
  const [px, py] = await pagePoint(page, x, y);
  await page.mouse.move(px, py);
  await framesPass(page, 30);
}

async function openPage(name) {
  const page = await browser.newPage();
  const errors = [];
  // exit unwinds the program's stack by throwing ExitStatus: the end, no error.
  page.on("pageerror", (error) => { if (error.name !== "ExitStatus" && String(error) !== "ExitStatus") errors.push(String(error)); });
  await page.goto(`${server.url}/${name}.html`);
  await page.waitForFunction(() => window.demo && window.demo.demoPage.puts > 2, null, { timeout: 20000 });
  page.errors = errors;
  return page;
}

const pages = [
  { name: "demo-gdi", width: 480, height: 272 },
  { name: "demo-ddraw", width: 640, height: 480 },
];

for (const { name, width, height } of pages) {
  test(`${name}: the page, its canvas and the scene as the tool renders it`, async () => {
    const page = await openPage(name);
    assert.equal(await page.title(), "pALISTO");
    assert.deepEqual(await page.evaluate(() => [screen.width > 0, document.getElementById("screen").width,
      document.getElementById("screen").height]), [true, width, height]);
    assert.equal(await statusText(page), "running");

    const mouse = [width - 1, height - 1];
    await movePointer(page, ...mouse);
    const { mask, reference } = steadyMask(width, height, mouse);
    const shown = await canvasPixels(page);
    const { kept, fraction } = agreement(shown, reference, mask, width, height);
    assert.ok(kept > (width * height) / 4, `only ${kept} steady pixels to compare`);
    assert.ok(fraction > 0.995, `${(100 * (1 - fraction)).toFixed(2)}% of the steady pixels differ`);

    // One tap of an arrow moves the view as the tool's held key does.
    const still = render(width, height, { frames: 3, mouse });
    const moved = render(width, height, { frames: 3, mouse, hold: ["right@2-2"] });
    const expected = bestShift(still, moved, mask, width, height);
    assert.equal(Math.abs(expected.shift), 3, "the tool's step is not 3 pixels");
    const before = await canvasPixels(page);
    await page.keyboard.press("ArrowRight");
    await framesPass(page, 6);
    const after = await canvasPixels(page);
    const seen = bestShift(before, after, mask, width, height);
    assert.equal(seen.shift, expected.shift, "an arrow tap moved the map another way");
    // Sprites fixed to the screen stay where they were: most, not all, agree.
    assert.ok(seen.fraction > 0.75, `after the tap only ${(100 * seen.fraction).toFixed(1)}% agree`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test(`${name}: the block of animations follows the pointer`, async () => {
    const page = await openPage(name);
    const at = [[width / 4, height / 3], [(3 * width) / 4, (2 * height) / 3]].map((p) => p.map(Math.round));
    const ref = at.map((mouse) => steadyMask(width, height, mouse));
    // Where the tool's two frames differ but neither one moves: the two blocks.
    const block = new Uint8Array(width * height);
    let blockPixels = 0;
    for (let i = 0; i < block.length; ++i) {
      if (ref[0].reference.readUInt32LE(4 * i) !== ref[1].reference.readUInt32LE(4 * i)) {
        block[i] = 1;
        ++blockPixels;
      }
    }
    assert.ok(blockPixels > 1000, "the tool's blocks hardly differ");
    const shown = [];
    for (const mouse of at) {
      await movePointer(page, ...mouse);
      shown.push(await canvasPixels(page));
    }
    for (const k of [0, 1]) {
      const { fraction } = agreement(shown[k], ref[k].reference, ref[k].mask, width, height);
      // Sprites of periods longer than the tool's sampled frames leave a little
    // residue; a block out of place would differ over a third of the frame.
    assert.ok(fraction > 0.98, `with the pointer at ${at[k]}, ${(100 * (1 - fraction)).toFixed(2)}% of the steady pixels differ`);
    }
    await page.close();
  });

  test(`${name}: hidden, the page shows no frames; shown again, it goes on; ESC ends it`, async () => {
    const page = await openPage(name);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await page.waitForTimeout(200);
    const hiddenFrom = await puts(page);
    await page.waitForTimeout(600);
    assert.equal(await puts(page), hiddenFrom, "frames went on while the page was hidden");
    await setHidden(false);
    await framesPass(page, 10);

    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("ended"), null, { timeout: 10000 });
    assert.equal(await statusText(page), "ended with status 0");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test(`${name}: a data set without map.bin gives the program's one line and status 1`, async () => {
    const page = await openPage(name);
    const files = fs.readdirSync(dataDir).filter((f) => f.endsWith(".bin") || f.endsWith(".bmp"))
      .filter((f) => f !== "map.bin").map((f) => path.join(dataDir, f));
    assert.equal(files.length, 5);
    const lines = [];
    page.on("console", (message) => { if (message.type() === "error") lines.push(message.text()); });
    await page.setInputFiles("#data-files", files);
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("status 1"), null, { timeout: 20000 });
    const expectedLine = `${name}: cannot load "map.bin": no such file in /user (make one with: demo-assets make DIR)`;
    assert.equal(await statusText(page), `${expectedLine}\nended with status 1`);
    assert.deepEqual(lines, [expectedLine]);
    await page.close();
  });
}

// The benchmark page keeps working: a few frames, composed and presented,
// and its line of figures (not asserted: no timed tests).
test("demo-bench: a short run ends with status 0 and its line of medians", async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}/demo-bench.html?frames=5`);
  await page.waitForFunction(() => window.benchStatus !== undefined, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.benchStatus), 0);
  assert.match(await page.evaluate(() => document.getElementById("bench").textContent),
    /^DemoFrame 640x480, 5 frames: compose [0-9.]+ us, present [0-9.]+ us \(medians\)$/);
  const drawn = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const bytes = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return [canvas.width, canvas.height, bytes.some((value, i) => i % 4 !== 3 && value !== 0)];
  });
  assert.deepEqual(drawn, [640, 480, true]);
  await page.close();
});
