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

// The canvas and the number of the frame it shows, read in one go: the
// program composes only while it waits for the browser, never while the
// page's script runs, so the two belong together.
async function shownFrame(page) {
  const { frame, bytes } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { frame: window.demo._demo_frames_composed(), bytes: Array.from(data) };
  });
  return { frame, pixels: Buffer.from(bytes) };
}

// Every pixel of the canvas is the tool's. Frame N of the page is the tool's
// --frames N, no offset: both count the scene's run steps from 1, and the
// program counts a step before it presents it (the tool's N-1 and N+1 differ).
function assertShows(shown, expected, width, what) {
  if (shown.pixels.equals(expected)) return;
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.length / 4; ++i) {
    if (shown.pixels.readUInt32LE(4 * i) === expected.readUInt32LE(4 * i)) continue;
    if (count++ === 0) first = i;
  }
  assert.fail(`${what}: at frame ${shown.frame}, ${count} pixels differ from the tool's, the first at (${first % width}, ${Math.floor(first / width)})`);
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

// A key's press and release in one task of the page: the program pumps both
// before one frame, so the key counts once (page.keyboard.press sends the two
// apart, and a frame composed between them counts the key again).
async function tap(page, code) {
  await page.evaluate((c) => {
    for (const type of ["keydown", "keyup"]) {
      document.getElementById("screen").dispatchEvent(new KeyboardEvent(type, { code: c, key: c, bubbles: true }));
    }
  }, code);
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
    const scene = await shownFrame(page);
    assertShows(scene, render(width, height, { frames: scene.frame, mouse }), width, "the scene");

    // One tap of an arrow is one step: the view moves by the run step's
    // offset, whenever the step came, and the tool's view with one step held
    // differs from the one without.
    await tap(page, "ArrowRight");
    await framesPass(page, 6);
    const tapped = await shownFrame(page);
    const still = render(width, height, { frames: tapped.frame, mouse });
    const stepped = render(width, height, { frames: tapped.frame, mouse, hold: ["right@1-1"] });
    assert.ok(!still.equals(stepped), "the tool's one step leaves the frame as it was");
    assertShows(tapped, stepped, width, "after one tap of the right arrow");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test(`${name}: the block of animations follows the pointer`, async () => {
    const page = await openPage(name);
    const at = [[width / 4, height / 3], [(3 * width) / 4, (2 * height) / 3]].map((p) => p.map(Math.round));
    for (const [k, mouse] of at.entries()) {
      await movePointer(page, ...mouse);
      const shown = await shownFrame(page);
      const expected = render(width, height, { frames: shown.frame, mouse });
      // The block elsewhere would be another frame: the pointer is seen.
      assert.ok(!expected.equals(render(width, height, { frames: shown.frame, mouse: at[1 - k] })),
        "the tool's block stays put when its pointer moves");
      assertShows(shown, expected, width, `with the pointer at ${mouse}`);
    }
    assert.deepEqual(page.errors, []);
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

  test(`${name}: P pauses and resumes the scene; ESC ends it while paused`, async () => {
    const page = await openPage(name);
    const expectPaused = async () => {
      await page.waitForTimeout(200);
      const pausedAt = await puts(page);
      await page.waitForTimeout(600);
      assert.equal(await puts(page), pausedAt, "frames went on while paused");
    };
    await tap(page, "KeyP");
    await expectPaused();
    await tap(page, "KeyP");
    await framesPass(page, 10);
    await tap(page, "KeyP");
    await expectPaused();
    await tap(page, "Escape");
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
