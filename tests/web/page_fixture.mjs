// What the browser suites share: one server of the site and one browser for
// a whole file, pages opened with their errors kept, the canvas read, keys
// and the pointer, the program's status, and the tool's frames to compare.
// Environment: DEMO_WEB (the site, build/site), DEMO_ASSETS (the native
// tool), DEMO_WEB_DATA (the data set packed with the pages), CHROMIUM.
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
export const webDir = env("DEMO_WEB");
export const tool = env("DEMO_ASSETS");
export const dataDir = env("DEMO_WEB_DATA");
export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "demo-web-"));

export const programs = [
  { name: "demo-gdi", width: 480, height: 272 },
  { name: "demo-ddraw", width: 640, height: 480 },
];

let server;
let browser;
export const serverUrl = () => server.url;
export const theBrowser = () => browser;

// For node:test's before and after of a file.
export async function startBrowser() {
  server = await serve(webDir);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
}
export async function stopBrowser() {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}

// Bytes cross from the page as base64: an array of numbers costs seconds.
const pageHelpers = () => {
  window.demoTest = {
    base64(bytes) {
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
    canvas() {
      const canvas = document.getElementById("screen");
      return this.base64(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data);
    },
    // A PNG as the browser's own decoder reads it: width, height, RGBA.
    async png(base64) {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([data], { type: "image/png" }));
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return [bitmap.width, bitmap.height,
        this.base64(context.getImageData(0, 0, bitmap.width, bitmap.height).data)];
    },
  };
};
export const fromBase64 = (text) => Buffer.from(text, "base64");

// A page of the site, with its errors kept: page errors and console errors
// (the program's standard error is one: a case lists the lines it expects in
// page.expectedErrors).
export async function openPage(name, { query = "", viewport = { width: 1280, height: 800 }, hasTouch = false,
  wait = true } = {}) {
  const context = await browser.newContext({ viewport, hasTouch, acceptDownloads: true });
  await context.addInitScript(pageHelpers);
  const page = await context.newPage();
  page.errors = [];
  page.consoleErrors = [];
  page.expectedErrors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") page.consoleErrors.push(message.text()); });
  await page.goto(`${server.url}/${name}.html${query}`);
  if (wait) await page.waitForFunction(() => window.demo && window.demo.demoPage.puts > 2, null, { timeout: 20000 });
  return page;
}

// No page error, and no console error but the expected ones, up to a
// quarter of a second after the case: what the end throws comes after the
// status says so. The page's answer after that wait follows every event
// it sent before.
export async function closePage(page) {
  try {
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 250)));
    assert.deepEqual(page.errors, [], "errors on the page");
    assert.deepEqual(page.consoleErrors, page.expectedErrors, "errors on the console");
  } finally {
    await page.context().close();
  }
}

// The canvas as RGBA bytes, and the program's own count of the frames it has
// composed (for messages and waits; the frame a picture is, is found from
// the picture: frame_search.mjs).
export async function shownFrame(page) {
  const { frame, bytes } = await page.evaluate(() =>
    ({ frame: window.demo._demo_frames_composed(), bytes: window.demoTest.canvas() }));
  return { frame, pixels: fromBase64(bytes) };
}

// The tool's frame as RGBA bytes, for a screen of width x height, of the set
// in data (the set packed with the pages unless told).
let renders = 0;
export function render(width, height, { frames = 1, mouse = [0, 0], hold = [], view = "picture", data = dataDir } = {}) {
  const out = path.join(scratch, `render-${++renders}.bmp`);
  const args = ["render", data, out, "--size", `${width}x${height}`, "--frames", String(frames),
    "--mouse", mouse.join(","), "--view", view];
  for (const h of hold) args.push("--hold", h);
  execFileSync(tool, args, { stdio: "pipe" });
  return readBmp8(fs.readFileSync(out));
}

// Every pixel of pixels is expected's (both RGBA, width wide).
export function assertPixels(pixels, expected, width, what) {
  assert.equal(pixels.length, expected.length, `${what}: ${pixels.length / 4} pixels, not ${expected.length / 4}`);
  if (pixels.equals(expected)) return;
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.length / 4; ++i) {
    if (pixels.readUInt32LE(4 * i) === expected.readUInt32LE(4 * i)) continue;
    if (count++ === 0) first = i;
  }
  assert.fail(`${what}: ${count} pixels differ, the first at (${first % width}, ${Math.floor(first / width)})`);
}

export const puts = (page) => page.evaluate(() => window.demo.demoPage.puts);
export const statusText = (page) => page.locator("#status").textContent();
// The status follows the program within a quarter of a second.
export const statusBecomes = (page, pattern) => page.waitForFunction((source) =>
  new RegExp(source).test(document.getElementById("status").textContent), pattern.source, { timeout: 5000 });

export async function framesPass(page, count) {
  const start = await puts(page);
  await page.waitForFunction((n) => window.demo.demoPage.puts >= n, start + count, { timeout: 10000 });
}

// The page point over frame pixel (x, y): through the canvas's CSS box and,
// in full screen, the letterbox inside it.
export async function pagePoint(page, x, y) {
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
export async function tap(page, code) {
  await page.evaluate((c) => {
    for (const type of ["keydown", "keyup"]) {
      document.getElementById("screen").dispatchEvent(new KeyboardEvent(type, { code: c, key: c, bubbles: true }));
    }
  }, code);
}

export async function movePointer(page, x, y) {
  const [px, py] = await pagePoint(page, x, y);
  await page.mouse.move(px, py);
  await framesPass(page, 30);
}

export async function waitForEnd(page) {
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("ended with status"),
    null, { timeout: 20000 });
  return statusText(page);
}

export async function expectNoFrames(page, what) {
  await page.waitForTimeout(200);
  const from = await puts(page);
  await page.waitForTimeout(600);
  assert.equal(await puts(page), from, `frames went on ${what}`);
}

// P, and the frames stop: the canvas then holds one frame for as long as the
// case reads it.
export async function pause(page) {
  await tap(page, "KeyP");
  await statusBecomes(page, /^paused/);
}

export const canvasBox = (page) => page.evaluate(() => {
  const box = document.getElementById("screen").getBoundingClientRect();
  return { left: box.left, top: box.top, width: box.width, height: box.height };
});
