// The browser's case of each row of the table of behaviours, keyed by the
// case's name. A case gets the program ({ name, width, height }) and open,
// which opens a page as page_fixture's openPage does; the runner fails the
// case on any page error or unexpected console error of a page it opened.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { runFrames } from "./frame_search.mjs";
import {
  assertPixels, canvasBox, dataDir, expectNoFrames, framesPass, fromBase64, movePointer, pause, puts,
  render, scratch, shownFrame, statusBecomes, statusText, tap, waitForEnd,
} from "./page_fixture.mjs";

// Where the pointer rests in a case that does not say: the block of
// animations lies whole on the frame there.
const pointerOf = ({ width, height }) => [Math.round(width / 4), Math.round(height / 3)];

// The shown picture's frame number, and every pixel of it against the
// tool's own BMP of that frame (the search compares digests).
function expectFrameOfRun(program, shown, input, what) {
  const frame = runFrames(program.width, program.height, input).find(shown.pixels);
  assertPixels(shown.pixels, render(program.width, program.height, { ...input, frames: frame }),
    program.width, `${what} (frame ${frame})`);
  return frame;
}

// The frames a page shows over two seconds of its animation frames (the
// display's refreshes): the canvas is read at the first refresh and at the
// last, so that each picture's frame number can be found among the tool's,
// and at every refresh between, to count the new pictures the page saw.
const twoSecondsOfCanvas = (page) => page.evaluate(() => new Promise((resolve) => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  let refreshes = 0;
  let changes = 0;
  let start = null;
  let first = null;
  let previous = null;
  const count = (now) => {
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const words = new Uint32Array(data.buffer);
    if (start === null) {
      start = now;
      first = window.demoTest.base64(data);
    } else {
      ++refreshes;
      if (words.some((word, i) => word !== previous[i])) ++changes;
    }
    previous = words;
    if (now - start < 2000) requestAnimationFrame(count);
    else resolve({ first, last: window.demoTest.base64(data), refreshes, changes });
  };
  requestAnimationFrame(count);
}));

// The arrows, the tool's name of each, and the way each moves the view.
const arrows = [
  { code: "ArrowRight", key: "right", along: [1, 0] },
  { code: "ArrowLeft", key: "left", along: [-1, 0] },
  { code: "ArrowDown", key: "down", along: [0, 1] },
  { code: "ArrowUp", key: "up", along: [0, -1] },
];

// The share of the pixels of after that are before's k pixels further along
// (dx, dy): the view moved by k that way, the map's pixels came k back.
function shareMoved(after, before, { width, height }, [dx, dy], k) {
  let same = 0;
  let compared = 0;
  for (let y = Math.max(0, -dy * k); y < Math.min(height, height - dy * k); ++y) {
    for (let x = Math.max(0, -dx * k); x < Math.min(width, width - dx * k); ++x) {
      ++compared;
      if (after.readUInt32LE(4 * (y * width + x)) === before.readUInt32LE(4 * ((y + dy * k) * width + x + dx * k))) ++same;
    }
  }
  return same / compared;
}

export const behaviours = {
  async scene(program, open) {
    const { name, width, height } = program;
    const page = await open(name);
    assert.equal(await page.title(), "pALISTO");
    assert.deepEqual(await page.evaluate(() => [document.getElementById("screen").width,
      document.getElementById("screen").height]), [width, height]);
    assert.equal(await statusText(page), "running");
    // Paused, the canvas holds one frame. Its number is found from the
    // picture: the tool renders the run with the same pointer, frame by
    // frame, and the one frame equal to the canvas (by digest) is it; the
    // tool's own image of that frame is then compared on every pixel. Two
    // places of the pointer, each paused on, so the block is seen to follow.
    const at = [pointerOf(program), [Math.round((3 * width) / 4), Math.round((2 * height) / 3)]];
    const frames = [];
    for (const mouse of at) {
      await movePointer(page, ...mouse);
      await pause(page);
      frames.push(expectFrameOfRun(program, await shownFrame(page), { mouse }, `the scene, the pointer at ${mouse}`));
      await tap(page, "KeyP");
      await statusBecomes(page, /^running$/);
    }
    assert.ok(!render(width, height, { frames: frames[1], mouse: at[0] })
      .equals(render(width, height, { frames: frames[1], mouse: at[1] })), "the tool's block stays put when its pointer moves");
  },

  // Each arrow in turn, tapped once and then held. A tap is one step: the
  // view moves by the run step's offset, whenever the step came, so the
  // tool's frame with the keys so far, each held in frames of its own, is the
  // page's; against the same frame without the tap, the map has moved 3
  // pixels along the key (the sprites stay where they were). Held, the key
  // steps once in every frame composed while it was down, as the page counts
  // them from its down to its up, and the tool's frame with the key held as
  // long is the page's. Paused while the tool searches, so that the frames
  // shown stay among the first it renders.
  async tap(program, open) {
    const { width, height } = program;
    const page = await open(program.name);
    const mouse = pointerOf(program);
    await movePointer(page, ...mouse);
    const hold = [];
    let heldFrames = 0;
    const keep = (key, frames) => {
      hold.push(`${key}@${heldFrames + 1}-${heldFrames + frames}`);
      heldFrames += frames;
    };
    const pausedFrame = async (what) => {
      await framesPass(page, 6);
      await pause(page);
      const shown = await shownFrame(page);
      return { shown, frame: expectFrameOfRun(program, shown, { mouse, hold: [...hold] }, what) };
    };
    const resume = async () => {
      await tap(page, "KeyP");
      await statusBecomes(page, /^running$/);
    };
    const press = (type, code) => page.evaluate(([t, c]) => {
      document.getElementById("screen").dispatchEvent(new KeyboardEvent(t, { code: c, key: c, bubbles: true }));
      return window.demo._demo_frames_composed();
    }, [type, code]);
    for (const { code, key, along } of arrows) {
      const untapped = [...hold];
      await tap(page, code);
      keep(key, 1);
      const { shown, frame } = await pausedFrame(`after one tap of ${code}`);
      const still = render(width, height, { frames: frame, mouse, hold: untapped });
      const shares = [0, 1, 2, 3, 4, 5, 6].map((k) => shareMoved(shown.pixels, still, program, along, k));
      assert.equal(shares.indexOf(Math.max(...shares)), 3,
        `after ${code}, the picture matches the untapped one moved by 0 to 6 pixels: ${shares.map((f) => f.toFixed(2))}`);
      await resume();

      const down = await press("keydown", code);
      await framesPass(page, 8);
      const steps = (await press("keyup", code)) - down;
      assert.ok(steps >= 2, `${code} was held for ${steps} frames`);
      keep(key, steps);
      await pausedFrame(`after ${code} held for ${steps} frames`);
      await resume();
    }
  },

  async pause(program, open) {
    const page = await open(program.name);
    await tap(page, "KeyP");
    await expectNoFrames(page, "while paused");
    assert.equal(await statusText(page), 'paused: P or "pause" goes on');
    await tap(page, "KeyP");
    await framesPass(page, 10);
    await statusBecomes(page, /^running$/);
    await tap(page, "KeyP");
    await expectNoFrames(page, "while paused again");
    await tap(page, "Escape");
    assert.equal(await waitForEnd(page), "ended with status 0");
  },

  // F2's first view, then back to the picture through priority, writes and
  // ring, a frame between presses: the key state holds one press until a
  // frame reads it.
  async view(program, open) {
    const page = await open(program.name);
    const mouse = pointerOf(program);
    await movePointer(page, ...mouse);
    await tap(page, "F2");
    await framesPass(page, 6);
    expectFrameOfRun(program, await shownFrame(page), { mouse, view: "spans" }, "the first view");
    for (let i = 0; i < 4; ++i) {
      await tap(page, "F2");
      await framesPass(page, 2);
    }
    await framesPass(page, 6);
    expectFrameOfRun(program, await shownFrame(page), { mouse }, "the picture again");
  },

  async screenshot(program, open) {
    const page = await open(program.name);
    await pause(page);
    const shown = await shownFrame(page);
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), tap(page, "F12")]);
    assert.equal(download.suggestedFilename(), "pALISTO-0001.png");
    const png = fs.readFileSync(await download.path()).toString("base64");
    const [width, height, pixels] = await page.evaluate((bytes) => window.demoTest.png(bytes), png);
    assert.deepEqual([width, height], [program.width, program.height]);
    assertPixels(fromBase64(pixels), shown.pixels, width, "the downloaded PNG against the canvas");
  },

  // Each frame pixel as a 2 x 2 block of the page's own pixels, in a page
  // where filling it would take a factor of 3. demo-ddraw scales in a window.
  async scale(program, open) {
    const { name, width, height } = program;
    const page = await open(name, { query: name === "demo-ddraw" ? "?window&scale=2" : "?scale=2",
      viewport: { width: 2000, height: 1600 } });
    const box = await canvasBox(page);
    assert.deepEqual([box.width, box.height], [2 * width, 2 * height]);
    await pause(page);
    const shown = await shownFrame(page);
    const screenshot = await page.screenshot({ clip: { x: box.left, y: box.top, width: box.width, height: box.height } });
    const [shotWidth, shotHeight, bytes] = await page.evaluate((png) => window.demoTest.png(png), screenshot.toString("base64"));
    assert.deepEqual([shotWidth, shotHeight], [2 * width, 2 * height]);
    const doubled = Buffer.alloc(shotWidth * shotHeight * 4);
    for (let y = 0; y < shotHeight; ++y) {
      for (let x = 0; x < shotWidth; ++x) {
        shown.pixels.copy(doubled, 4 * (y * shotWidth + x), 4 * ((y >> 1) * width + (x >> 1)), 4 * ((y >> 1) * width + (x >> 1)) + 4);
      }
    }
    assertPixels(fromBase64(bytes), doubled, shotWidth, "the page's pixels against the frame doubled");
  },

  // A map.bin cut short as the user's file: the default set fills in the
  // others, so the one line is the map's. Given while a run goes on, the set
  // is a reload the program refuses and the scene runs on; the run started
  // on it after ESC is the case.
  async "missing-map"(program, open) {
    const { name } = program;
    const page = await open(name);
    const broken = path.join(scratch, "map.bin");
    fs.writeFileSync(broken, fs.readFileSync(path.join(dataDir, "map.bin")).subarray(0, 100));
    await page.setInputFiles("#data-files", [broken]);
    await page.waitForFunction(() => /runs on/.test(document.getElementById("data-note").textContent),
      null, { timeout: 10000 });
    await tap(page, "Escape");
    await waitForEnd(page);
    const refusedReload = page.consoleErrors.splice(0);
    await page.click("#run-again");
    const status = await waitForEnd(page);
    assert.equal(page.consoleErrors.length, 1, `lines on standard error: ${page.consoleErrors.join(" / ")}`);
    const line = page.consoleErrors[0];
    assert.deepEqual(refusedReload, [line], "the refused reload's line");
    assert.match(line, new RegExp(`^${name}: cannot load "map\\.bin": file ends after 100 of \\d+ bytes$`));
    assert.deepEqual(status.split("\n").slice(0, 2), [line, "ended with status 1"]);
    assert.equal(await page.locator("#output").textContent(), `${line}\n`);
    page.expectedErrors.push(line);
  },

  async help(program, open) {
    const page = await open(program.name, { query: "?help", wait: false });
    assert.equal(await waitForEnd(page), "ended with status 0");
    const shown = await page.locator("#output").textContent();
    assert.match(shown, new RegExp(`^usage: ${program.name} \\[options\\]$`, "m"));
    assert.match(shown, /^On this page an option goes in the address: /m);
    assert.deepEqual(await page.evaluate(() => [window.demo.demoPage.puts, document.getElementById("screen").hidden]),
      [0, true], "a frame shown or the canvas left on the page");
  },

  // The frames shown against the display's refreshes over the same two
  // seconds, as the page's animation frames count them: both the frames the
  // run went through and the new pictures the page saw keep the pace.
  async pace(program, open) {
    const page = await open(program.name);
    const mouse = pointerOf(program);
    await movePointer(page, ...mouse);
    const { first, last, refreshes, changes } = await twoSecondsOfCanvas(page);
    const run = runFrames(program.width, program.height, { mouse });
    const from = run.find(fromBase64(first));
    const to = run.find(fromBase64(last), from);
    const within = (count) => Math.abs(count / refreshes - 1) <= 0.05;
    assert.ok(within(to - from) && within(changes),
      `frames ${from} to ${to} shown in ${refreshes} refreshes, ${changes} of them a new picture`);
  },

  async escape(program, open) {
    const page = await open(program.name);
    await page.keyboard.press("Escape");
    assert.equal(await waitForEnd(page), "ended with status 0");
    assert.deepEqual(await page.evaluate(() => [document.getElementById("run-again").hidden,
      document.getElementById("output").textContent]), [false, ""], "no offer to run again, or output");
    const ended = await puts(page);
    await page.waitForTimeout(300);
    assert.equal(await puts(page), ended, "frames after the end");
  },
};
