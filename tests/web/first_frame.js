#!/usr/bin/env node
// The web build in a real browser: serves build/web on 127.0.0.1 and opens it in headless
// chromium (a fresh profile each visit, nothing cached). Checks:
//   first frame   the page reaches its first drawn frame; the scene it reports is the main menu
//                 and a screenshot has many colours (not a blank or one-colour canvas); no errors
//                 logged. Prints the time from navigation to the first frame (--runs N: N visits).
//   offline       after that first visit the service worker holds the files: with the server
//                 stopped, a reload still reaches the first frame.
//   no WebGL 2    a browser without WebGL 2 (chromium --disable-webgl2) gets the message page,
//                 not a blank canvas.
//
//   node tests/web/first_frame.js [--build DIR] [--out FILE.png] [--size WxH] [--runs N]
//
// Ends with "N passed, N failed"; exits 0 when every check holds, 1 when one fails, 2 for bad
// options.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, evaluate, waitFor, readPng, countColours } = require("./browser.js");

const MIN_COLOURS = 500;  // the menu's gradients, glyph edges and lit 3D backdrop give thousands
const STARTED = "window.emberforge && emberforge.state !== 'loading' && emberforge.state";

function parse(argv) {
  const o = { build: path.join(__dirname, "..", "..", "build", "web"), out: "", width: 540, height: 960, runs: 1 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[i + 1];
    if (a === "--build" && v) o.build = argv[++i];
    else if (a === "--out" && v) o.out = argv[++i];
    else if (a === "--runs" && v) o.runs = Math.max(1, Number(argv[++i]) | 0);
    else if (a === "--size" && /^\d+x\d+$/.test(v || "")) [o.width, o.height] = argv[++i].split("x").map(Number);
    else {
      console.error(`first_frame: bad option ${a}\nusage: first_frame.js [--build DIR] [--out FILE.png] [--size WxH] [--runs N]`);
      process.exit(2);
    }
  }
  if (!o.out) o.out = path.join(o.build, "first_frame.png");
  return o;
}

async function watch(client, logs) {
  await Promise.all([client.Page.enable(), client.Runtime.enable()]);
  client.Runtime.consoleAPICalled(({ type, args }) =>
    logs.push(`console.${type}: ${args.map((a) => a.value ?? a.description ?? "").join(" ")}`));
  client.Runtime.exceptionThrown(({ exceptionDetails: d }) =>
    logs.push(`exception: ${d.exception ? d.exception.description : d.text}`));
}

// Navigates and waits until the page runs or shows its problem page.
async function open(client, url) {
  const began = Date.now();
  await client.Page.navigate({ url });
  const state = await waitFor(client, STARTED, { timeoutMs: 30000 });
  return {
    state,
    wallMs: Date.now() - began,
    firstFrameMs: await evaluate(client, "emberforge.firstFrameMs"),
    runtimeMs: await evaluate(client, "emberforge.runtimeMs"),
    problem: await evaluate(client, "emberforge.problem"),
  };
}

// The module's standard error arrives as console.warn; the engine's error lines say "error".
const errorsIn = (logs) => logs.filter((l) => l.startsWith("exception") || l.startsWith("console.error") ||
  (l.startsWith("console.warn") && /error/i.test(l)));

async function main() {
  const opts = parse(process.argv.slice(2));
  if (!fs.existsSync(path.join(opts.build, "emberforge.wasm"))) {
    console.error(`first_frame: no web build in ${opts.build} (cmake --preset web && cmake --build --preset web)`);
    process.exit(1);
  }
  let passed = 0;
  const failures = [];
  const check = (name, problems) => {
    if (problems.length) {
      failures.push(name);
      for (const p of problems) console.error(`FAIL ${name}: ${p}`);
    } else {
      passed++;
      console.log(`ok   ${name}`);
    }
  };

  let site = await serve(opts.build);
  try {
    // ---- first frame, N fresh visits; the last one goes on to the offline check ----
    const times = [];
    let browser = null;
    for (let run = 0; run < opts.runs; run++) {
      if (browser) await browser.close();
      browser = await launch({ width: opts.width, height: opts.height });
      const logs = [];
      await watch(browser.client, logs);
      const r = await open(browser.client, site.url);
      const problems = [];
      if (r.state !== "running") {
        problems.push(`the page shows a problem instead of the game: ${r.problem}`, ...logs);
      } else {
        times.push(r.firstFrameMs);
        console.log(`     run ${run + 1}: first frame ${r.firstFrameMs.toFixed(0)} ms after navigation ` +
          `(module ready at ${r.runtimeMs.toFixed(0)} ms; ${r.wallMs} ms as the test saw it)`);
        if (run === 0) {
          // A few frames on, so the menu's opening tweens have drawn something to look at.
          await waitFor(browser.client, "emberforge.frames() >= 30", { timeoutMs: 15000 });
          const scene = await evaluate(browser.client, "emberforge.scene()");
          const { data } = await browser.client.Page.captureScreenshot({ format: "png" });
          fs.writeFileSync(opts.out, Buffer.from(data, "base64"));
          const colours = countColours(readPng(fs.readFileSync(opts.out)));
          console.log(`     screenshot ${opts.out}: ${colours} colours, scene ${scene}`);
          if (scene !== "0_MainMenu") problems.push(`scene is "${scene}", expected 0_MainMenu`);
          if (colours < MIN_COLOURS) problems.push(`the screenshot has ${colours} colours, expected at least ${MIN_COLOURS}`);
        }
        problems.push(...errorsIn(logs).map((l) => "the page logged " + l));
      }
      check(`first frame (visit ${run + 1})`, problems);
      if (problems.length) break;
    }
    if (times.length > 1) {
      const sorted = [...times].sort((a, b) => a - b);
      console.log(`     first frame over ${times.length} visits: median ${sorted[sorted.length >> 1].toFixed(0)} ms, ` +
        `best ${sorted[0].toFixed(0)} ms, worst ${sorted[sorted.length - 1].toFixed(0)} ms`);
    }

    // ---- offline: the same browser, the server gone ----
    if (browser && times.length === opts.runs) {
      const problems = [];
      const cached = await waitFor(browser.client, `navigator.serviceWorker.ready.then(async () => {
          const names = (await caches.keys()).filter((n) => n.startsWith("emberforge-"));
          if (names.length !== 1) return false;
          const keys = await (await caches.open(names[0])).keys();
          return keys.length >= 7 && navigator.serviceWorker.controller ? names[0] + " (" + keys.length + " files)" : false;
        })`, { timeoutMs: 20000 }).catch((e) => problems.push("the service worker never held the files: " + e.message));
      if (!problems.length) {
        console.log(`     cache ${cached}`);
        const url = site.url;
        await site.close();
        site = null;
        const down = await fetch(url).then(() => false, () => true);
        if (!down) problems.push("the server still answers");
        const r = await open(browser.client, url + "?offline=1");
        if (r.state !== "running") problems.push(`offline reload shows a problem: ${r.problem}`);
        else console.log(`     offline: first frame ${r.firstFrameMs.toFixed(0)} ms after navigation`);
      }
      check("offline start after the first visit", problems);
    }
    if (browser) await browser.close();

    // ---- no WebGL 2: the message page ----
    if (!site) site = await serve(opts.build);
    {
      const b = await launch({ width: opts.width, height: opts.height, extraArgs: ["--disable-webgl2"] });
      const problems = [];
      try {
        const r = await open(b.client, site.url);
        if (r.state !== "problem") problems.push(`state is ${r.state}, expected the problem page`);
        const shown = await evaluate(b.client,
          "getComputedStyle(document.getElementById('problem')).display !== 'none' && document.getElementById('problem').innerText");
        if (!shown || !/WebGL 2/.test(shown)) problems.push(`no message about WebGL 2 on screen (${JSON.stringify(shown)})`);
      } finally {
        await b.close();
      }
      check("a browser without WebGL 2 gets the message page", problems);
    }
  } finally {
    if (site) await site.close();
  }
  console.log(`${passed} passed, ${failures.length} failed`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => {
  console.error("first_frame: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
