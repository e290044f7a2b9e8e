// Shared pieces of the browser tests: the local server, Debian's chromium in headless mode
// driven through the DevTools Protocol (chrome-remote-interface, pinned in package-lock.json),
// and a small PNG reader for screenshots. Never downloads a browser.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const CDP = require("chrome-remote-interface");
const { start } = require("../../scripts/serve_web.js");

const CHROMIUM = process.env.EF_CHROMIUM || "/usr/bin/chromium";

// The build folder served on 127.0.0.1 at a free port: { url, close() }.
function serve(root) {
  return new Promise((resolve, reject) => {
    const server = start({ root, host: "127.0.0.1", port: 0 });
    server.on("error", reject);
    server.on("listening", () => {
      const { port } = server.address();
      const close = () => new Promise((r) => {
        server.close(r);
        server.closeAllConnections();  // keep-alive sockets too: the page must see it gone
      });
      resolve({ url: `http://127.0.0.1:${port}/`, close });
    });
  });
}

// Headless chromium with WebGL 2 through SwiftShader; resolves to { client, port, close() } with
// the page's protocol client (port: the DevTools port, for clients of other tabs). --no-sandbox
// only as root (chromium refuses to start otherwise). autoplay: false keeps the browser's usual
// rule that sound waits for the player's first gesture; pixelRatio is the device's pixels per
// CSS pixel (width and height are CSS pixels).
async function launch({ width = 540, height = 960, timeoutMs = 20000, extraArgs = [], autoplay = true, pixelRatio = 1 } = {}) {
  if (!fs.existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} missing: run scripts/setup_web.sh (package chromium)`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "emberforge-chromium-"));
  const args = [
    "--headless",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-default-browser-check",
    autoplay ? "--autoplay-policy=no-user-gesture-required" : "--autoplay-policy=document-user-activation-required",
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    "--remote-debugging-port=0", ...extraArgs, "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(CHROMIUM, args, { stdio: ["ignore", "ignore", "pipe"] });
  // A test that dies half-way leaves no browser behind.
  const reap = () => {
    if (child.exitCode === null) child.kill("SIGKILL");
  };
  process.once("exit", reap);
  let log = "";
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("chromium did not start:\n" + log)), timeoutMs);
    child.stderr.on("data", (d) => {
      log += d;
      const m = log.match(/DevTools listening on ws:\/\/[^:]+:(\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`chromium exited (${code}) before it listened:\n${log}`));
    });
  });
  const client = await CDP({ host: "127.0.0.1", port, target: (targets) => targets.find((t) => t.type === "page") });
  // Exactly this viewport (the window's own size loses some to the browser's frame), as a phone.
  await client.Emulation.setDeviceMetricsOverride({ width, height, deviceScaleFactor: pixelRatio, mobile: true });
  const close = async () => {
    const exited = new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once("exit", resolve)));
    try {
      await client.Browser.close();  // the orderly way: its helper processes go with it
    } catch {}
    try {
      await client.close();
    } catch {}
    const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
    await exited;
    clearTimeout(timer);
    process.removeListener("exit", reap);
    // A helper may still be writing into the profile for a moment.
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  return { client, port, close };
}

// Evaluates an expression in the page and returns its value (by value).
async function evaluate(client, expression) {
  const r = await client.Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.text} in ${expression}`);
  return r.result.value;
}

async function waitFor(client, expression, { timeoutMs = 15000, everyMs = 20 } = {}) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const v = await evaluate(client, expression);
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms waiting for ${expression}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG: { width, height, channels, pixels }.
function readPng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let pos = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      type = data[9];
      interlace = data[12];
    } else if (kind === "IDAT") idat.push(data);
    else if (kind === "IEND") break;
    pos += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[type];
  if (depth !== 8 || !channels || interlace) throw new Error(`PNG kind not read here (depth ${depth}, type ${type})`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const prev = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[x - channels] : 0;
      const b = prev ? prev[x] : 0;
      const c = prev && x >= channels ? prev[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = v & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// How many distinct RGB colours a picture has.
function countColours(png) {
  const seen = new Set();
  const { pixels, channels } = png;
  for (let i = 0; i + 2 < pixels.length; i += channels) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
  return seen.size;
}

// Collects the page's console lines and exceptions into `logs`.
async function watch(client, logs) {
  await Promise.all([client.Page.enable(), client.Runtime.enable()]);
  client.Runtime.consoleAPICalled(({ type, args }) =>
    logs.push(`console.${type}: ${args.map((a) => a.value ?? a.description ?? "").join(" ")}`));
  client.Runtime.exceptionThrown(({ exceptionDetails: d }) =>
    logs.push(`exception: ${d.exception ? d.exception.description : d.text}`));
}

// The module's standard error arrives as console.warn; the engine's error lines say "error".
const errorsIn = (logs) => logs.filter((l) => l.startsWith("exception") || l.startsWith("console.error") ||
  (l.startsWith("console.warn") && /error/i.test(l)));

// Named checks that print "ok   NAME" or "FAIL NAME: problem" and a summary at the end.
class Checks {
  constructor() {
    this.passed = 0;
    this.failed = [];
  }
  record(name, problems) {
    if (problems.length) {
      this.failed.push(name);
      for (const p of problems) console.error(`FAIL ${name}: ${p}`);
    } else {
      this.passed++;
      console.log(`ok   ${name}`);
    }
    return problems.length === 0;
  }
  // Runs fn(problems) and records it; an exception is one more problem.
  async run(name, fn) {
    const problems = [];
    try {
      await fn(problems);
    } catch (e) {
      problems.push(e && e.stack ? e.stack : String(e));
    }
    return this.record(name, problems);
  }
  summary() {
    console.log(`${this.passed} passed, ${this.failed.length} failed`);
    return this.failed.length ? 1 : 0;
  }
}

// Touches through the DevTools Protocol: real touch events, as a phone's screen sends them.
// points: [{ x, y, id }] in CSS pixels, every finger that is down after this event.
const touch = (client, type, points) => client.Input.dispatchTouchEvent({ type, touchPoints: points });
async function tap(client, x, y, id = 1) {
  await touch(client, "touchStart", [{ x, y, id }]);
  await touch(client, "touchEnd", []);
}
const centre = (rect) => ({ x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

module.exports = { serve, launch, evaluate, waitFor, readPng, countColours, watch, errorsIn, Checks, touch, tap, centre, sleep };
