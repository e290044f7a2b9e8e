#!/usr/bin/env node
// The web build's figures, measured here in headless chromium (SwiftShader: the processor draws
// everything), as a phone of 1080 x 1920 device pixels at a pixel ratio of 3 would have them:
//   download      what a phone fetches on its first visit (the page, the module, the manifest,
//                 the icons and the service worker, which caches the rest), each file and the
//                 total raw, gzip -9 and brotli -q 11; goal at most 650 KB gzip
//   start-up      from navigation to the first drawn frame over N fresh visits (a new profile
//                 each: nothing cached); goal at most 250 ms. One more visit counts what the
//                 page asked of WebGL before its first frame (status queries block until the
//                 driver has compiled: those are the ones that cost)
//   frames        the floor page (bench/web/floor.html: one lit, textured quad over the whole
//                 canvas, the least a 3D frame costs in this browser) and each scene, measured
//                 side by side: each round visits the floor, then the scene, in one browser, with
//                 animation frames unthrottled so each frame takes what it costs; the scene's
//                 ratio to the floor beside it (goal at most 1.3), the median of the rounds.
//                 Then, in a visit of its own (counting slows the calls), the draws and the WebGL
//                 calls a frame, the 3D scale the page settled on, and the wasm heap
//   native        (unless --skip-native) the release `emberforge` in a 1080 x 1920 window under
//                 xvfb-run on Mesa's software driver, the smithy's frame time as the driver counts
//                 it between buffer swaps (GALLIUM_HUD_DUMP_DIR; the HUD's own drawing is in it too)
//
//   node bench/web/figures.js [--build DIR] [--visits N] [--rounds R] [--seconds S]
//                             [--scenes a,b] [--only download,startup,frames] [--skip-native]
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { serve, launch, evaluate, waitFor, sleep } = require("../../tests/web/browser.js");

const ROOT = path.join(__dirname, "..", "..");
const RUNNING = "window.emberforge && emberforge.state !== 'loading' && emberforge.state";
// A phone: 360 x 640 CSS pixels at 3 device pixels each.
const PHONE = { width: 360, height: 640, pixelRatio: 3 };
const UNTHROTTLED = ["--disable-frame-rate-limit", "--disable-gpu-vsync"];

const ANSWERED = "set pref Policy 1\nset pref ConsentSet 1\n";
// Each scene as frame_bench has it: played by a script in the page (as fast as it draws), then
// left running. The main menu as a first launch shows it (the privacy popup over the menu).
const SCENES = [
  ["0_MainMenu", "start 0_MainMenu\nframes 180\n"],
  ["1_ModeSelection", ANSWERED + "start 1_ModeSelection\nframes 180\n"],
  ["2_LevelSelection", ANSWERED + "start 2_LevelSelection\nframes 180\n"],
  ["SwordMaking", ANSWERED + "set state Mode 1\nstart SwordMaking\nframes 40\ncall StartForge\nframes 540\n"],
  ["Training", ANSWERED + "set state Mode 2\nset pref M2levelConditions 1\nstart Training\nframes 60\n"],
];

function parse(argv) {
  const o = { build: path.join(ROOT, "build", "web"), visits: 10, rounds: 3, seconds: 4, native: true, scenes: null,
    only: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[i + 1];
    if (a === "--build" && v) o.build = argv[++i];
    else if (a === "--visits" && v) o.visits = Math.max(1, Number(argv[++i]) | 0);
    else if (a === "--rounds" && v) o.rounds = Math.max(1, Number(argv[++i]) | 0);
    else if (a === "--seconds" && v) o.seconds = Math.max(1, Number(argv[++i]));
    else if (a === "--scenes" && v) o.scenes = argv[++i].split(",");
    else if (a === "--only" && v) o.only = argv[++i].split(",");
    else if (a === "--skip-native") o.native = false;
    else {
      console.error("usage: figures.js [--build DIR] [--visits N] [--rounds R] [--seconds S] [--scenes a,b] " +
        "[--only download,startup,frames] [--skip-native]");
      process.exit(2);
    }
  }
  return o;
}

const kb = (n) => (n / 1024).toFixed(1).padStart(8) + " KB";
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// ---------------------------------------------------------------- download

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
  console.log(`  ${"total".padEnd(24)} ${kb(total.raw)}  ${kb(total.gz)}  ${kb(total.br)}   (goal: 650 KB gzip)`);
  return total;
}

// ---------------------------------------------------------------- counting WebGL calls

// Put in front of every document of a counting visit: each WebGL 2 call counted by name; what
// was asked before the first frame is kept apart (the page marks its body "running" then).
const COUNTER = `(() => {
  const counts = Object.create(null);
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== "function" || name === "constructor") continue;
    const f = d.value;
    proto[name] = function () { counts[name] = (counts[name] || 0) + 1; return f.apply(this, arguments); };
  }
  const gl = window.__glCounts = { counts, beforeFirstFrame: null };
  const snap = () => Object.assign({}, counts);
  new MutationObserver(() => {
    if (!gl.beforeFirstFrame && document.body && document.body.className === "running") gl.beforeFirstFrame = snap();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ["class"] });
  gl.now = snap;
})();`;

const DRAWS = ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced", "drawRangeElements"];
const sum = (c, names) => (names || Object.keys(c)).reduce((a, n) => a + (c[n] || 0), 0);
const minus = (a, b) => Object.fromEntries(Object.keys(a).map((k) => [k, a[k] - (b[k] || 0)]));

// ---------------------------------------------------------------- start-up

async function startup(site, visits) {
  const times = [], ready = [];
  for (let i = 0; i < visits; i++) {
    const b = await launch(PHONE);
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
    `best ${s[0].toFixed(0)} ms, worst ${s[s.length - 1].toFixed(0)} ms (module ready: median ` +
    `${median(ready).toFixed(0)} ms; goal: 250 ms)`);

  const b = await launch(PHONE);
  try {
    await b.client.Page.enable();
    await b.client.Page.addScriptToEvaluateOnNewDocument({ source: COUNTER });
    await b.client.Page.navigate({ url: site.url });
    if ((await waitFor(b.client, RUNNING, { timeoutMs: 30000 })) !== "running") throw new Error("the page did not start");
    const c = await waitFor(b.client, "window.__glCounts && __glCounts.beforeFirstFrame");
    console.log(`  WebGL before the first frame: ${sum(c)} calls, ${sum(c, DRAWS)} draws; ` +
      `${c.getShaderParameter || 0} shader and ${c.getProgramParameter || 0} program status queries, ` +
      `${c.getError || 0} getError, ${c.compileShader || 0} compiles, ${c.linkProgram || 0} links`);
  } finally {
    await b.close();
  }
}

// ---------------------------------------------------------------- frames

// Frames a second the page drew over `seconds`, read with `framesExpr`.
async function rate(client, framesExpr, seconds) {
  const f0 = await evaluate(client, framesExpr), t0 = Date.now();
  await sleep(seconds * 1000);
  const f1 = await evaluate(client, framesExpr), dt = (Date.now() - t0) / 1000;
  return { ms: (1000 * dt) / Math.max(1, f1 - f0), frames: f1 - f0 };
}

async function openScene(client, site, script) {
  await client.Page.navigate({ url: `${site.url}?pace=fast&script=${encodeURIComponent(script)}` });
  const done = "window.emberforge && (emberforge.state === 'problem' || (emberforge.script && emberforge.script.state === 'done'))";
  await waitFor(client, done, { timeoutMs: 60000 });
  const s = await evaluate(client, "emberforge.state === 'problem' ? {status: -1, err: emberforge.problem} : emberforge.script");
  if (s.status !== 0) throw new Error(`the scene's script failed (${s.status}): ${s.err || s.out}`);
}

const pageFigure = (name) => `(typeof emberforge.${name} === 'function' ? emberforge.${name}() : null)`;

async function frames(site, floorSite, o) {
  const scenes = SCENES.filter(([name]) => !o.scenes || o.scenes.includes(name));
  const rows = scenes.map(([name]) => ({ name, scene: [], floor: [], ratio: [] }));
  // Past the first frames' shader and texture work, and long enough for the page's 3D scale to
  // settle where it holds.
  const settle = 3;
  for (let r = 0; r < o.rounds; r++) {
    for (let i = 0; i < scenes.length; i++) {
      const b = await launch({ ...PHONE, extraArgs: UNTHROTTLED });
      try {
        const { client } = b;
        await client.Page.enable();
        await client.Page.navigate({ url: `${floorSite.url}floor.html` });
        await waitFor(client, "window.floor && floor.frames > 5");
        await sleep(1000);
        const floor = await rate(client, "floor.frames", o.seconds);
        await openScene(client, site, scenes[i][1]);
        await sleep(settle * 1000);
        const scene = await rate(client, "emberforge.frames()", o.seconds);
        rows[i].floor.push(floor.ms);
        rows[i].scene.push(scene.ms);
        rows[i].ratio.push(scene.ms / floor.ms);
      } finally {
        await b.close();
      }
    }
  }
  // Counted apart: wrapping every call slows the page.
  for (let i = 0; i < scenes.length; i++) {
    const b = await launch({ ...PHONE, extraArgs: UNTHROTTLED });
    try {
      const { client } = b;
      await client.Page.enable();
      await client.Page.addScriptToEvaluateOnNewDocument({ source: COUNTER });
      await openScene(client, site, scenes[i][1]);
      await sleep(settle * 1000);
      const c0 = await evaluate(client, "__glCounts.now()"), f0 = await evaluate(client, "emberforge.frames()");
      await sleep(2000);
      const c1 = await evaluate(client, "__glCounts.now()"), f1 = await evaluate(client, "emberforge.frames()");
      const d = minus(c1, c0), n = Math.max(1, f1 - f0);
      rows[i].draws = sum(d, DRAWS) / n;
      rows[i].calls = sum(d) / n;
      rows[i].top = Object.entries(d).sort((a, b) => b[1] - a[1]).slice(0, 4)
        .map(([k, v]) => `${k} ${(v / n).toFixed(0)}`).join(", ");
      rows[i].scale = await evaluate(client, pageFigure("renderScale"));
      rows[i].heap = await evaluate(client, pageFigure("heapBytes"));
    } finally {
      await b.close();
    }
  }
  console.log(`frames at ${PHONE.width * PHONE.pixelRatio}x${PHONE.height * PHONE.pixelRatio} (dpr ${PHONE.pixelRatio}), ` +
    `${o.rounds} rounds of ${o.seconds} s, frames unthrottled:`);
  console.log(`  ${"scene".padEnd(18)} ${"ms".padStart(7)} ${"floor ms".padStart(9)} ${"÷floor".padStart(7)}   ` +
    `${"draws".padStart(6)} ${"calls".padStart(6)}  3D scale  heap MB   busiest calls a frame`);
  for (const row of rows) {
    const heap = row.heap ? (row.heap / 1048576).toFixed(0) : "-";
    console.log(`  ${row.name.padEnd(18)} ${median(row.scene).toFixed(2).padStart(7)} ${median(row.floor).toFixed(2).padStart(9)} ` +
      `${median(row.ratio).toFixed(2).padStart(7)}   ${row.draws.toFixed(0).padStart(6)} ${row.calls.toFixed(0).padStart(6)}  ` +
      `${(row.scale === null ? "-" : row.scale.toFixed(2)).padStart(8)}  ${heap.padStart(7)}   ${row.top}`);
  }
  console.log("  (goal: every scene at most 1.3 x its floor)");
}

async function heapAtStart(site) {
  const b = await launch(PHONE);
  try {
    await b.client.Page.enable();
    await b.client.Page.navigate({ url: site.url });
    if ((await waitFor(b.client, RUNNING, { timeoutMs: 30000 })) !== "running") throw new Error("the page did not start");
    const heap = await evaluate(b.client, pageFigure("heapBytes"));
    if (heap) console.log(`wasm heap at the first frame: ${(heap / 1048576).toFixed(1)} MB`);
  } finally {
    await b.close();
  }
}

// ---------------------------------------------------------------- native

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
  const cache = fs.mkdtempSync(path.join(os.tmpdir(), "emberforge-cache-"));  // never the player's
  // A screen a little larger than the window: on a screen of exactly 1080 x 1920 the window is
  // shrunk to leave room for the desktop's edges.
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1280x2160x24", program, "--scene", "SwordMaking", "--size", "1080x1920",
    "--data", data, "--verbose"], {
    env: { ...process.env, GALLIUM_HUD: "frametime", GALLIUM_HUD_DUMP_DIR: dump, ALSOFT_DRIVERS: "null", XDG_CACHE_HOME: cache },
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
  fs.rmSync(cache, { recursive: true, force: true });
  // The HUD writes one value a sampling period (its average); the first two seconds settle.
  const kept = ms.slice(Math.floor(ms.length * 2 / (seconds + 2)));
  if (!kept.length) {
    console.log("  native: no frame times recorded (xvfb-run and Mesa's software driver needed)");
    return;
  }
  const mean = kept.reduce((a, b) => a + b, 0) / kept.length;
  const shrunk = log.match(/shrunk to (\d+x\d+)/);
  console.log(`native window (llvmpipe), the smithy: ${(1000 / mean).toFixed(1)} frames/s, ${mean.toFixed(1)} ms a frame` +
    ` (median ${median(kept).toFixed(1)} ms; window ${shrunk ? shrunk[1] + ", shrunk to fit" : "1080x1920"})`);
}

async function main() {
  const o = parse(process.argv.slice(2));
  const want = (part) => !o.only || o.only.includes(part);
  if (!fs.existsSync(path.join(o.build, "emberforge.wasm"))) {
    console.error(`figures: no web build in ${o.build}`);
    process.exit(1);
  }
  if (want("download")) download(o.build);
  const site = await serve(o.build);
  const floorSite = await serve(__dirname);
  try {
    if (want("startup")) {
      await startup(site, o.visits);
      await heapAtStart(site);
    }
    if (want("frames")) await frames(site, floorSite, o);
  } finally {
    await site.close();
    await floorSite.close();
  }
  if (o.native && want("native")) await nativeFrames(o.seconds);
}

main().catch((e) => {
  console.error("figures: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
