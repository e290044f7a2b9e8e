#!/usr/bin/env node
// The web build's figures, measured here:
//   download      what a phone fetches on its first visit (the page, the module, the manifest,
//                 the icons and the service worker, which caches the rest), each file and the
//                 total raw, gzip -9 and brotli -q 11; goal at most 1.2 MB compressed
//   first frame   from navigation to the first drawn frame, the first one that takes a touch,
//                 over N fresh visits (a new profile each: nothing cached) of headless chromium;
//                 goal at most 1 s
//   frame time    the smithy (SwordMaking) at 1080 x 1920: in the browser (SwiftShader), its
//                 frames a second and the game's own work a frame (bench/web/frame_time.js), and
//                 the release `emberforge` in a 1080 x 1920 window under xvfb-run on Mesa's
//                 software driver, its frame time as the driver counts it between buffer swaps
//                 (GALLIUM_HUD_DUMP_DIR; the HUD's own drawing is in it too)
//
//   node bench/web/figures.js [--build DIR] [--visits N] [--seconds S] [--skip-native]
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { serve, launch, evaluate, waitFor, sleep } = require("../../tests/web/browser.js");

const ROOT = path.join(__dirname, "..", "..");
const RUNNING = "window.emberforge && emberforge.state !== 'loading' && emberforge.state";

function parse(argv) {
  const o = { build: path.join(ROOT, "build", "web"), visits: 10, seconds: 8, native: true };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[i + 1];
    if (a === "--build" && v) o.build = argv[++i];
    else if (a === "--visits" && v) o.visits = Math.max(1, Number(argv[++i]) | 0);
    else if (a === "--seconds" && v) o.seconds = Math.max(2, Number(argv[++i]));
    else if (a === "--skip-native") o.native = false;
    else {
      console.error("usage: figures.js [--build DIR] [--visits N] [--seconds S] [--skip-native]");
      process.exit(2);
    }
  }
  return o;
}

const kb = (n) => (n / 1024).toFixed(1).padStart(8) + " KB";
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// The files the service worker caches are what a first visit fetches, plus the worker itself.
function firstVisitFiles(build) {
  const sw = fs.readFileSync(path.join(build, "sw.js"), "utf8");
  const list = sw.match(/const FILES = \[([\s\S]*?)\]/);
  if (!list) throw new Error("sw.js has no FILES list");
  const files = [...list[1].matchAll(/"([^"]+)"/g)].map((m) => m[1]).filter((f) => f !== "./");
  return [...files, "sw.js"];
}

function download(build) {
  console.log("download (first visit)          raw         gzip -9     brotli -q 11");
  const total = { raw: 0, gz: 0, br: 0 };
  for (const f of firstVisitFiles(build)) {
    const bytes = fs.readFileSync(path.join(build, f));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    const br = zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    total.raw += bytes.length;
    total.gz += gz;
    total.br += br;
    console.log(`  ${f.padEnd(24)} ${kb(bytes.length)}  ${kb(gz)}  ${kb(br)}`);
  }
  console.log(`  ${"total".padEnd(24)} ${kb(total.raw)}  ${kb(total.gz)}  ${kb(total.br)}   (goal: 1.2 MB compressed)`);
  return total;
}

async function firstFrames(site, visits) {
  const times = [], ready = [];
  for (let i = 0; i < visits; i++) {
    const b = await launch({ width: 540, height: 960 });
    try {
      await b.client.Page.enable();
      await b.client.Page.navigate({ url: site.url });
      if ((await waitFor(b.client, RUNNING, { timeoutMs: 30000 })) !== "running") throw new Error("the page did not start");
      times.push(await evaluate(b.client, "emberforge.firstFrameMs"));
      ready.push(await evaluate(b.client, "emberforge.runtimeMs"));
    } finally {
      await b.close();
    }
  }
  const s = [...times].sort((a, b) => a - b);
  console.log(`first frame after navigation, ${visits} fresh visits: median ${median(times).toFixed(0)} ms, ` +
    `best ${s[0].toFixed(0)} ms, worst ${s[s.length - 1].toFixed(0)} ms (module ready: median ${median(ready).toFixed(0)} ms; goal: 1 s)`);
}

async function browserFrames(site, seconds) {
  const b = await launch({ width: 1080, height: 1920 });
  try {
    const { client } = b;
    await client.Page.enable();
    await client.Page.navigate({ url: `${site.url}?scene=SwordMaking` });
    if ((await waitFor(client, RUNNING, { timeoutMs: 30000 })) !== "running") throw new Error("the page did not start");
    await sleep(2000);  // past the first frames' shader and texture work
    const f0 = await evaluate(client, "emberforge.frames()"), t0 = Date.now();
    await sleep(seconds * 1000);
    const f1 = await evaluate(client, "emberforge.frames()"), dt = (Date.now() - t0) / 1000;
    const fps = (f1 - f0) / dt;
    const work = await evaluate(client, "emberforge.frameMs()");
    console.log(`  browser (SwiftShader)   ${fps.toFixed(1).padStart(5)} frames/s  ${(1000 / fps).toFixed(1).padStart(6)} ms a frame` +
      `   (the game's own work ${work.toFixed(2)} ms a frame; the rest is drawing)`);
  } finally {
    await b.close();
  }
}

// The shipped program in a window, its frame times as Mesa counts them, for `seconds` after a
// two-second settle.
async function nativeFrames(seconds) {
  const program = path.join(ROOT, "build", "release", "app", "emberforge");
  if (!fs.existsSync(program)) {
    console.log("  native: build/release/app/emberforge missing (cmake --preset release && cmake --build --preset release)");
    return;
  }
  const dump = fs.mkdtempSync(path.join(os.tmpdir(), "emberforge-hud-"));
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "emberforge-data-"));
  // A screen a little larger than the window: on a screen of exactly 1080 x 1920 the window is
  // shrunk to leave room for the desktop's edges.
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1280x2160x24", program, "--scene", "SwordMaking", "--size", "1080x1920",
    "--data", data, "--verbose"], {
    env: { ...process.env, GALLIUM_HUD: "frametime", GALLIUM_HUD_DUMP_DIR: dump, ALSOFT_DRIVERS: "null" },
    stdio: ["ignore", "ignore", "pipe"], detached: true,
  });
  let log = "";
  child.stderr.on("data", (d) => (log += d));
  const exited = new Promise((r) => child.once("exit", r));
  await sleep((seconds + 2) * 1000);
  try {
    process.kill(-child.pid, "SIGTERM");  // the group we started: xvfb-run, its server, the game
  } catch {}
  await exited;
  const file = fs.readdirSync(dump).find((f) => f.startsWith("frametime"));
  const ms = file ? fs.readFileSync(path.join(dump, file), "utf8").trim().split("\n").map(Number).filter((x) => x > 0) : [];
  fs.rmSync(dump, { recursive: true, force: true });
  fs.rmSync(data, { recursive: true, force: true });
  // The HUD writes one value a sampling period (its average); the first two seconds settle.
  const kept = ms.slice(Math.floor(ms.length * 2 / (seconds + 2)));
  if (!kept.length) {
    console.log("  native: no frame times recorded (xvfb-run and Mesa's software driver needed)");
    return;
  }
  const mean = kept.reduce((a, b) => a + b, 0) / kept.length;
  const shrunk = log.match(/shrunk to (\d+x\d+)/);
  console.log(`  native window (llvmpipe) ${(1000 / mean).toFixed(1).padStart(5)} frames/s  ${mean.toFixed(1).padStart(6)} ms a frame` +
    `   (median ${median(kept).toFixed(1)} ms; window ${shrunk ? shrunk[1] + ", shrunk to fit" : "1080x1920"})`);
}

async function main() {
  const o = parse(process.argv.slice(2));
  if (!fs.existsSync(path.join(o.build, "emberforge.wasm"))) {
    console.error(`figures: no web build in ${o.build}`);
    process.exit(1);
  }
  download(o.build);
  const site = await serve(o.build);
  try {
    await firstFrames(site, o.visits);
    console.log(`frame time, the smithy at 1080x1920, ${o.seconds} s:`);
    await browserFrames(site, o.seconds);
  } finally {
    await site.close();
  }
  if (o.native) await nativeFrames(o.seconds);
}

main().catch((e) => {
  console.error("figures: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
