// ?integer in headless Chromium: demo-ddraw's page on a 1400 x 1200 viewport
// shows its 640 x 480 frame at the largest whole factor, 1280 x 960, centred
// with black beside it, and what reaches the screen (the page's own
// screenshot) is the canvas's frame with every pixel a crisp 2 x 2 block.
// Environment: as pages.test.mjs (DEMO_WEB, DEMO_ASSETS, DEMO_WEB_DATA, CHROMIUM).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import zlib from "node:zlib";
import { serverUrl, startBrowser, stopBrowser, theBrowser } from "./page_fixture.mjs";

before(startBrowser);
after(stopBrowser);

// A PNG as Chromium writes its screenshots (8 bits, RGB or RGBA, not
// interlaced) as RGBA bytes, top row first.
function readPng(file) {
  let offset = 8;
  let header = null;
  const data = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString("latin1", offset + 4, offset + 8);
    const body = file.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
        colour: body[9], interlace: body[12] };
    }
    if (type === "IDAT") data.push(body);
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[header.colour];
  if (header.depth !== 8 || !channels || header.interlace !== 0) throw new Error("not an 8-bit RGB(A) PNG");
  const raw = zlib.inflateSync(Buffer.concat(data));
  const { width, height } = header;
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      rows[y * stride + i] = (line[i] + predicted) & 0xFF;
    }
  }
  const out = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    out[4 * i] = rows[channels * i];
    out[4 * i + 1] = rows[channels * i + 1];
    out[4 * i + 2] = rows[channels * i + 2];
    out[4 * i + 3] = 255;
  }
  return { width, height, pixels: out };
}

test("demo-ddraw ?integer: the frame at twice its size, centred in black, each pixel a 2 x 2 block", async () => {
  const viewport = { width: 1400, height: 1200 };
  const context = await theBrowser().newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  await page.goto(`${serverUrl()}/demo-ddraw.html?integer`);
  await page.waitForFunction(() => window.demo && window.demo.demoPage.puts > 2, null, { timeout: 20000 });

  const box = await page.evaluate(() => {
    const b = document.getElementById("screen").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  assert.deepEqual([box.left, box.width, box.height], [(viewport.width - 1280) / 2, 1280, 960]);

  // Paused, so that the screenshot and the canvas hold one frame.
  await page.click("#pause");
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("paused"), null, { timeout: 5000 });
  await page.waitForTimeout(200);
  const frame = Buffer.from(await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return Array.from(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data);
  }));
  const shot = readPng(await page.screenshot({ clip: { x: 0, y: box.top, width: viewport.width, height: 960 } }));
  assert.deepEqual([shot.width, shot.height], [viewport.width, 960]);

  const at = (x, y) => shot.pixels.readUInt32LE(4 * (y * shot.width + x));
  for (let y = 0; y < shot.height; ++y) {
    for (const x of [0, box.left - 1, box.left + 1280, shot.width - 1]) {
      assert.equal(at(x, y), 0xFF000000, `the page beside the picture at (${x}, ${y}) is not black`);
    }
  }
  let wrong = 0;
  let first = "";
  for (let y = 0; y < 960; ++y) {
    for (let x = 0; x < 1280; ++x) {
      const expected = frame.readUInt32LE(4 * ((y >> 1) * 640 + (x >> 1))) | 0xFF000000;
      if ((at(box.left + x, y) >>> 0) !== (expected >>> 0) && wrong++ === 0) first = `(${x}, ${y})`;
    }
  }
  assert.equal(wrong, 0, `${wrong} screen pixels are not their frame pixel's, the first at ${first}`);
  assert.deepEqual(errors, [], "errors on the page or its console");
  await context.close();
});
