// Both pages in headless Chromium: what the canvas shows against demo-assets
// render of the same scene, the keys and the controls, the pointer, a drag
// and a touch, visibility, the end, the options of the address, the layout,
// F12's download, a user's data set, and the site. Any page error, and any
// console error but the program's own expected lines, fails a case.
// Environment: DEMO_WEB (the site, build/site), DEMO_ASSETS (the native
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
function render(width, height, { frames = 1, mouse = [0, 0], hold = [], view = "picture" } = {}) {
  const out = path.join(scratch, `render-${++renders}.bmp`);
  const args = ["render", dataDir, out, "--size", `${width}x${height}`, "--frames", String(frames),
    "--mouse", mouse.join(","), "--view", view];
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
// The status follows the program within a quarter of a second.
const statusBecomes = (page, pattern) => page.waitForFunction((source) =>
  new RegExp(source).test(document.getElementById("status").textContent), pattern.source, { timeout: 5000 });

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

// A page of the site, with its errors kept: page errors and console errors
// (the program's standard error is one: a case names the lines it expects).
async function openPage(name, { query = "", viewport = { width: 1280, height: 800 }, hasTouch = false,
  wait = true } = {}) {
  const context = await browser.newContext({ viewport, hasTouch, acceptDownloads: true });
  const page = await context.newPage();
  page.errors = [];
  page.consoleErrors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") page.consoleErrors.push(message.text()); });
  await page.goto(`${server.url}/${name}.html${query}`);
  if (wait) await page.waitForFunction(() => window.demo && window.demo.demoPage.puts > 2, null, { timeout: 20000 });
  return page;
}

async function closePage(page, expectedErrors = []) {
  assert.deepEqual(page.errors, [], "errors on the page");
  assert.deepEqual(page.consoleErrors, expectedErrors, "errors on the console");
  await page.context().close();
}

async function waitForEnd(page) {
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("ended with status"),
    null, { timeout: 20000 });
  return statusText(page);
}

async function expectNoFrames(page, what) {
  await page.waitForTimeout(200);
  const from = await puts(page);
  await page.waitForTimeout(600);
  assert.equal(await puts(page), from, `frames went on ${what}`);
}

// The frames shown against the display's refreshes (the browser's animation
// frames), both counted on the page over the same two seconds.
const frameRate = (page) => page.evaluate(() => new Promise((resolve) => {
  const from = window.demo.demoPage.puts;
  let refreshes = 0;
  let start = null;
  const count = (now) => {
    if (start === null) start = now;
    else ++refreshes;
    if (now - start < 2000) requestAnimationFrame(count);
    else resolve({ shown: window.demo.demoPage.puts - from, refreshes });
  };
  requestAnimationFrame(count);
}));

const canvasBox = (page) => page.evaluate(() => {
  const box = document.getElementById("screen").getBoundingClientRect();
  return { left: box.left, top: box.top, width: box.width, height: box.height };
});

const pages = [
  { name: "demo-gdi", width: 480, height: 272 },
  { name: "demo-ddraw", width: 640, height: 480 },
];

for (const { name, width, height } of pages) {
  test(`${name}: the page, its canvas and the scene as the tool renders it; one tap, one step`, async () => {
    const page = await openPage(name);
    assert.equal(await page.title(), "pALISTO");
    assert.deepEqual(await page.evaluate(() => [document.getElementById("screen").width,
      document.getElementById("screen").height]), [width, height]);
    assert.equal(await statusText(page), "running");
    const pace = await frameRate(page);
    assert.ok(Math.abs(pace.shown / pace.refreshes - 1) <= 0.05,
      `${pace.shown} frames shown in ${pace.refreshes} refreshes`);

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
    await closePage(page);
  });

  test(`${name}: the block of animations follows the pointer, and a touch carries it`, async () => {
    const page = await openPage(name, { hasTouch: true });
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
    // A touch that moves a little (no mouse events come of it) and lifts: the
    // block stays where it lifted, and the map has not moved.
    const client = await page.context().newCDPSession(page);
    const [sx, sy] = await pagePoint(page, ...at[0]);
    const [ex, ey] = await pagePoint(page, at[0][0] + 3, at[0][1] + 2);
    await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: sx, y: sy }] });
    await client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: ex, y: ey }] });
    await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await framesPass(page, 10);
    const touched = await shownFrame(page);
    assertShows(touched, render(width, height, { frames: touched.frame, mouse: [at[0][0] + 3, at[0][1] + 2] }),
      width, "after a touch");
    await closePage(page);
  });

  test(`${name}: dragging on the picture scrolls the map as the held arrow does`, async () => {
    const page = await openPage(name);
    const mouse = [Math.round(width / 2), Math.round(height / 2)];
    await movePointer(page, ...mouse);
    // The frames composed when the page heard the arrow go down and up: the
    // frames after the first up to the second held it.
    await page.evaluate(() => {
      window.arrowFrames = [];
      for (const type of ["keydown", "keyup"]) {
        window.addEventListener(type, (event) => {
          if (event.code === "ArrowRight") window.arrowFrames.push(window.demo._demo_frames_composed());
        });
      }
    });
    const [x, y] = await pagePoint(page, ...mouse);
    await page.mouse.down();
    await page.mouse.move(x + 40, y, { steps: 4 });
    await framesPass(page, 8);
    await page.mouse.move(x, y, { steps: 4 });
    await page.mouse.up();
    await framesPass(page, 6);
    const [down, up] = await page.evaluate(() => window.arrowFrames);
    assert.ok(up - down >= 2, `the arrow was held for ${up - down} frames`);
    // The pointer came back to where it was: only the map moved.
    const shown = await shownFrame(page);
    assertShows(shown, render(width, height, { frames: shown.frame, mouse, hold: [`right@1-${up - down}`] }),
      width, `after a drag held the right arrow for ${up - down} frames`);
    await closePage(page);
  });

  test(`${name}: F2 and the views control show the spans view; P and pause stop the frames, ESC still ends`, async () => {
    const page = await openPage(name);
    for (const press of [() => tap(page, "F2"), () => page.click("#views")]) {
      await press();
      await framesPass(page, 6);
      const shown = await shownFrame(page);
      assertShows(shown, render(width, height, { frames: shown.frame, view: "spans" }), width, "the first view");
      // Back to the picture through priority, writes and ring, a frame
      // between presses: the key state holds one press until a frame reads it.
      for (let i = 0; i < 4; ++i) {
        await tap(page, "F2");
        await framesPass(page, 2);
      }
      await framesPass(page, 6);
      const back = await shownFrame(page);
      assertShows(back, render(width, height, { frames: back.frame }), width, "the picture again");
    }
    for (const pause of [() => tap(page, "KeyP"), () => page.click("#pause")]) {
      await pause();
      await expectNoFrames(page, "while paused");
      assert.match(await statusText(page), /^paused: P or "pause" goes on$/);
      await pause();
      await framesPass(page, 10);
      await statusBecomes(page, /^running$/);
    }
    await tap(page, "KeyP");
    await expectNoFrames(page, "while paused");
    await tap(page, "Escape");
    assert.equal(await waitForEnd(page), "ended with status 0");
    await closePage(page);
  });

  test(`${name}: focus elsewhere on the page runs on; hidden it waits and says so; ended, it runs again`, async () => {
    const page = await openPage(name);
    // A click beside the picture takes the focus from the canvas.
    await page.click("#status");
    await framesPass(page, 10);
    assert.equal(await statusText(page), "running");

    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await expectNoFrames(page, "while the page was hidden");
    assert.equal(await statusText(page), "waiting while the page is hidden");
    await setHidden(false);
    await framesPass(page, 10);

    await page.keyboard.press("Escape");
    assert.equal(await waitForEnd(page), "ended with status 0");
    assert.equal(await page.isVisible("#run-again"), true);
    await page.click("#run-again");
    await page.waitForFunction(() => window.demo.demoPage.puts > 10, null, { timeout: 20000 });
    assert.equal(await statusText(page), "running");
    await closePage(page);
  });

  test(`${name}: F12 and the screenshot control download the frame shown as pALISTO-0001.png, ...`, async () => {
    const page = await openPage(name);
    await tap(page, "KeyP");
    await expectNoFrames(page, "while paused");
    const shown = await shownFrame(page);
    const names = [];
    for (const save of [() => tap(page, "F12"), () => page.click("#screenshot")]) {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), save()]);
      names.push(download.suggestedFilename());
      const bytes = fs.readFileSync(await download.path());
      // The browser's own decoder reads the PNG.
      const pixels = await page.evaluate(async (base64) => {
        const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([data], { type: "image/png" }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        return [bitmap.width, bitmap.height, Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data)];
      }, bytes.toString("base64"));
      assert.deepEqual(pixels.slice(0, 2), [width, height]);
      assertShows({ frame: shown.frame, pixels: Buffer.from(pixels[2]) }, shown.pixels, width, `the download ${names.at(-1)}`);
    }
    assert.deepEqual(names, ["pALISTO-0001.png", "pALISTO-0002.png"]);
    await closePage(page);
  });

  test(`${name}: a user's files over the default set; a refused one is named in the page's words`, async () => {
    const page = await openPage(name);
    // The default palette as the user's: the scene is the same.
    await page.setInputFiles("#data-files", [path.join(dataDir, "palette.bin")]);
    await page.waitForFunction(() => window.demo.demoPage.puts > 10 && document.getElementById("data-note").textContent !== "",
      null, { timeout: 20000 });
    assert.equal(await page.locator("#data-note").textContent(), "your files: palette.bin; the others from the default set");
    const mouse = [10, 10];
    await movePointer(page, ...mouse);
    const shown = await shownFrame(page);
    assertShows(shown, render(width, height, { frames: shown.frame, mouse }), width, "on the user's palette");

    // A drop that holds no file changes nothing.
    await page.evaluate(() => { window.demo.seen = true; });
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.setData("text/plain", "words");
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await framesPass(page, 10);
    assert.equal(await page.evaluate(() => window.demo.seen), true, "a drop without files started another run");

    // A map cut short: the program's line names the file, the page says what to do.
    const broken = path.join(scratch, "map.bin");
    fs.writeFileSync(broken, fs.readFileSync(path.join(dataDir, "map.bin")).subarray(0, 100));
    await page.setInputFiles("#data-files", [broken]);
    // Refused by the running program's reload, it leaves the scene running;
    // a run started on it ends.
    await page.waitForFunction(() => /runs on/.test(document.getElementById("data-note").textContent),
      null, { timeout: 10000 });
    await tap(page, "Escape");
    await waitForEnd(page);
    await page.click("#run-again");
    const status = await waitForEnd(page);
    const line = page.consoleErrors.at(-1);
    assert.match(line, new RegExp(`^${name}: cannot load "map\\.bin": `));
    assert.equal(status, `${line}\nended with status 1\nmap.bin is your file: choose a corrected one with "your data", or run with the default data.`);
    assert.doesNotMatch(await page.locator("body").innerText(), /\/user|demo-assets/);
    await page.click("#default-data");
    await page.waitForFunction(() => window.demo.demoPage.puts > 10, null, { timeout: 20000 });
    assert.equal(await statusText(page), "running");
    await closePage(page, [line, line]);
  });

  test(`${name}: the picture at a whole factor, pixelated, covered by nothing; at 320 wide it still fits`, async () => {
    for (const viewport of [{ width: 1400, height: 1200 }, { width: 320, height: 640 }]) {
      const page = await openPage(name, { viewport });
      const box = await canvasBox(page);
      const panel = await page.evaluate(() => document.getElementById("panel").offsetHeight);
      const largest = Math.floor(Math.min(viewport.width / width, (viewport.height - panel) / height));
      if (viewport.width >= width) {
        // demo-ddraw fills what it can; demo-gdi keeps its scale of 1.
        const factor = name === "demo-ddraw" ? largest : 1;
        assert.deepEqual([box.width, box.height], [width * factor, height * factor]);
      } else {
        assert.ok(box.left >= 0 && box.left + box.width <= viewport.width, `the picture spans ${box.left} to ${box.left + box.width}`);
        assert.ok(Math.abs(box.width / box.height - width / height) < 0.02, "the aspect is kept");
      }
      const facts = await page.evaluate((b) => {
        const canvas = document.getElementById("screen");
        const points = [[0.02, 0.02], [0.98, 0.02], [0.5, 0.5], [0.02, 0.98], [0.98, 0.98]];
        return {
          covered: points.filter(([fx, fy]) => document.elementFromPoint(b.left + fx * b.width, b.top + fy * b.height) !== canvas),
          rendering: getComputedStyle(canvas).imageRendering,
          scrolls: document.documentElement.scrollWidth > window.innerWidth,
        };
      }, box);
      assert.deepEqual(facts, { covered: [], rendering: "pixelated", scrolls: false });
      await closePage(page);
    }
  });
}

// The options of the address, through the programs' own parser.
const optionCases = [
  { what: "?scale=2 doubles the window", name: "demo-gdi", query: "?scale=2", size: [960, 544] },
  { what: "?scale=auto takes the largest that fits", name: "demo-gdi", query: "?scale=auto", size: [1440, 816],
    viewport: { width: 1600, height: 1000 } },
  { what: "a scale larger than the page is as large as fits", name: "demo-gdi", query: "?scale=8", size: [960, 544] },
  { what: "?window shows demo-ddraw's frame at its scale", name: "demo-ddraw", query: "?window", size: [640, 480],
    viewport: { width: 1400, height: 1200 } },
  { what: "?window&scale=auto", name: "demo-ddraw", query: "?window&scale=auto", size: [1280, 960],
    viewport: { width: 1400, height: 1200 } },
  { what: "?no-vsync runs faster than the display", name: "demo-gdi", query: "?no-vsync", size: [480, 272],
    unpaced: true },
  { what: "?timedemo=30 shows its line", name: "demo-ddraw", query: "?timedemo=30", ends: 0,
    output: /^demo-ddraw: 30 frames in [0-9.]+ s, [0-9.]+ frames per second/m },
  { what: "?help shows the usage", name: "demo-gdi", query: "?help", ends: 0, output: /^usage: demo-gdi \[options\]$/m },
  { what: "an unknown option shows its line and the usage", name: "demo-gdi", query: "?fast", ends: 2,
    line: 'demo-gdi: unknown option "--fast"', output: /^usage: demo-gdi/m },
  { what: "?window is demo-ddraw's alone", name: "demo-gdi", query: "?window", ends: 2,
    line: 'demo-gdi: unknown option "--window"' },
  { what: "a bad scale", name: "demo-gdi", query: "?scale=9", ends: 2,
    line: 'demo-gdi: --scale takes 1 to 8 or auto, not "9"' },
];

for (const c of optionCases) {
  test(`the address: ${c.what}`, async () => {
    const page = await openPage(c.name, { query: c.query, viewport: c.viewport, wait: c.ends === undefined });
    if (c.ends === undefined) {
      const box = await canvasBox(page);
      assert.deepEqual([box.width, box.height], c.size);
      await framesPass(page, 10);
      assert.equal(await statusText(page), "running");
      if (c.unpaced) {
        const pace = await frameRate(page);
        assert.ok(pace.shown > 1.5 * pace.refreshes, `${pace.shown} frames shown in ${pace.refreshes} refreshes`);
      }
      await closePage(page);
      return;
    }
    const status = await waitForEnd(page);
    assert.equal(status, (c.line ? c.line + "\n" : "") + `ended with status ${c.ends}`);
    const shown = await page.locator("#output").textContent();
    if (c.output) assert.match(shown, c.output);
    if (/usage/.test(c.what)) assert.match(shown, /^On this page an option goes in the address: /m);
    if (c.line) assert.equal(shown.split("\n")[0], c.line);
    const consoleErrors = page.consoleErrors.slice();
    if (c.line) assert.equal(consoleErrors[0], c.line);
    await closePage(page, c.line ? consoleErrors : []);
  });
}

test("the site: an index that shows the scene and links both programs, and no build files", async () => {
  const listed = fs.readdirSync(webDir);
  for (const file of listed) assert.match(file, /^(index|demo-(gdi|ddraw|bench))\.(html|js|wasm|data)$/, `${file} in the site`);
  const missing = await fetch(`${server.url}/CMakeCache.txt`);
  assert.equal(missing.status, 404);
  const page = await openPage("index", { wait: false });
  const links = await page.evaluate(() => [...document.querySelectorAll("a")].map((a) => a.getAttribute("href")));
  assert.ok(links.includes("demo-gdi.html") && links.includes("demo-ddraw.html"), `links: ${links}`);
  const frame = page.frameLocator("#scene");
  await page.waitForFunction(() => {
    const inner = document.getElementById("scene").contentWindow;
    return inner.demo && inner.demo.demoPage.puts > 2;
  }, null, { timeout: 20000 });
  assert.equal(await frame.locator("#status").textContent(), "running");
  await closePage(page);
});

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
