// Both pages in headless Chromium, beyond the table of behaviours
// (behaviours.test.mjs): a touch and a drag, the row of controls, focus and
// visibility, running again, a user's data set, the layout, the options of
// the address the table does not hold, and the site. Any page error, and any
// console error but the program's own expected lines, fails a case.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  assertPixels, canvasBox, closePage, dataDir, expectNoFrames, framesPass, fromBase64, movePointer, openPage,
  pagePoint, programs, render, scratch, serverUrl, shownFrame, startBrowser, statusBecomes, statusText, stopBrowser,
  tap, theBrowser, webDir, waitForEnd,
} from "./page_fixture.mjs";

before(startBrowser);
after(stopBrowser);

// Every pixel of the canvas is the tool's frame of the number the program
// gives. Frame N of the page is the tool's --frames N, no offset: both count
// the scene's run steps from 1, and the program counts a step before it
// presents it (the tool's N-1 and N+1 differ).
function assertShows(shown, expected, width, what) {
  assertPixels(shown.pixels, expected, width, `${what}, at frame ${shown.frame}`);
}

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

for (const { name, width, height } of programs) {
  test(`${name}: a touch carries the block of animations`, async () => {
    const page = await openPage(name, { hasTouch: true });
    const at = [[width / 4, height / 3], [(3 * width) / 4, (2 * height) / 3]].map((p) => p.map(Math.round));
    await movePointer(page, ...at[1]);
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
    const expected = render(width, height, { frames: touched.frame, mouse: [at[0][0] + 3, at[0][1] + 2] });
    assert.ok(!expected.equals(render(width, height, { frames: touched.frame, mouse: at[1] })),
      "the tool's block is where the mouse left it");
    assertShows(touched, expected, width, "after a touch");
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
    await waitForEnd(page);
    await page.click("#run-again");
    await page.waitForFunction(() => window.demo.demoPage.puts > 10, null, { timeout: 20000 });
    assert.equal(await statusText(page), "running");
    await closePage(page);
  });

  // The controls press the programs' own keys; the screenshots go on
  // numbering.
  test(`${name}: the row of controls: views, pause and screenshot do what F2, P and F12 do`, async () => {
    const page = await openPage(name);
    await page.click("#views");
    await framesPass(page, 6);
    const view = await shownFrame(page);
    assertShows(view, render(width, height, { frames: view.frame, view: "spans" }), width, "the first view");
    for (let i = 0; i < 4; ++i) {
      await page.click("#views");
      await framesPass(page, 2);
    }
    await framesPass(page, 6);
    const back = await shownFrame(page);
    assertShows(back, render(width, height, { frames: back.frame }), width, "the picture again");

    await page.click("#pause");
    await expectNoFrames(page, "while paused");
    assert.equal(await statusText(page), 'paused: P or "pause" goes on');
    const shown = await shownFrame(page);
    const names = [];
    for (let i = 0; i < 2; ++i) {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), page.click("#screenshot")]);
      names.push(download.suggestedFilename());
      const png = fs.readFileSync(await download.path()).toString("base64");
      const [shotWidth, shotHeight, pixels] = await page.evaluate((bytes) => window.demoTest.png(bytes), png);
      assert.deepEqual([shotWidth, shotHeight], [width, height]);
      assertPixels(fromBase64(pixels), shown.pixels, width, `the download ${names.at(-1)}`);
    }
    assert.deepEqual(names, ["pALISTO-0001.png", "pALISTO-0002.png"]);
    await page.click("#pause");
    await framesPass(page, 10);
    await statusBecomes(page, /^running$/);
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

    // Tiles cut short: the program's line names the file, the page says what to do.
    const broken = path.join(scratch, "tile.bin");
    fs.writeFileSync(broken, fs.readFileSync(path.join(dataDir, "tile.bin")).subarray(0, 100));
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
    assert.match(line, new RegExp(`^${name}: cannot load "tile\\.bin": `));
    assert.equal(status, `${line}\nended with status 1\ntile.bin is your file: choose a corrected one with "your data", or run with the default data.`);
    // Once from the refused reload, once from the run started on the file.
    page.expectedErrors.push(line, line);
    assert.doesNotMatch(await page.locator("body").innerText(), /\/user|demo-assets/);
    await page.click("#default-data");
    await page.waitForFunction(() => window.demo.demoPage.puts > 10, null, { timeout: 20000 });
    assert.equal(await statusText(page), "running");
    await closePage(page);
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

// The options of the address, through the programs' own parser. A case that
// ends gives its status (ends), its line on standard error (line), what the
// output holds (output), and usage when the usage shown carries the page's
// note on how options go in the address.
const optionCases = [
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
  { what: "an unknown option shows its line and the usage", name: "demo-gdi", query: "?fast", ends: 2,
    line: 'demo-gdi: unknown option "--fast"', output: /^usage: demo-gdi/m, usage: true },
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
    if (c.usage) assert.match(shown, /^On this page an option goes in the address: /m);
    if (c.line) assert.equal(shown.split("\n")[0], c.line);
    if (c.line) {
      assert.equal(page.consoleErrors[0], c.line);
      page.expectedErrors.push(...page.consoleErrors);
    }
    await closePage(page);
  });
}

test("the site: an index that shows the scene and links both programs, and no build files", async () => {
  const listed = fs.readdirSync(webDir);
  for (const file of listed) assert.match(file, /^(index|demo-(gdi|ddraw|bench))\.(html|js|wasm|data)$/, `${file} in the site`);
  const missing = await fetch(`${serverUrl()}/CMakeCache.txt`);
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
  const page = await theBrowser().newPage();
  await page.goto(`${serverUrl()}/demo-bench.html?frames=5`);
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
