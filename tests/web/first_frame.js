#!/usr/bin/env node
// The web build's first frame in a real browser: serves build/web on 127.0.0.1, opens it in
// headless chromium, waits for the first drawn frame, takes a screenshot and checks that the
// main menu is there (the scene the page reports, and a picture with many colours, not a blank
// or single-colour canvas). Prints the time from navigation to the first frame.
//
//   node tests/web/first_frame.js [--build DIR] [--out FILE.png] [--size WxH] [--runs N]
//
// Exits 0 when every check holds, 1 when one fails, 2 for bad options.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, evaluate, waitFor, readPng, countColours } = require("./browser.js");

const MIN_COLOURS = 500;  // the menu's gradients, glyph edges and lit 3D backdrop give thousands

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

// One visit with a fresh profile (nothing cached): { firstFrameMs, wallMs, scene, problem, logs }.
async function visit(site, opts, shot) {
  const browser = await launch({ width: opts.width, height: opts.height });
  const { client } = browser;
  const logs = [];
  try {
    await Promise.all([client.Page.enable(), client.Runtime.enable()]);
    client.Runtime.consoleAPICalled(({ type, args }) =>
      logs.push(`console.${type}: ${args.map((a) => a.value ?? a.description ?? "").join(" ")}`));
    client.Runtime.exceptionThrown(({ exceptionDetails: d }) =>
      logs.push(`exception: ${d.exception ? d.exception.description : d.text}`));
    const began = Date.now();
    await client.Page.navigate({ url: site.url });
    const state = await waitFor(client, "window.emberforge && emberforge.state !== 'loading' && emberforge.state", { timeoutMs: 30000 });
    const wallMs = Date.now() - began;
    const r = { wallMs, state, logs };
    r.firstFrameMs = await evaluate(client, "emberforge.firstFrameMs");
    r.problem = await evaluate(client, "emberforge.problem");
    if (state !== "running") return r;
    // A few frames on, so the menu's opening tweens have drawn something to look at.
    await waitFor(client, "emberforge.frames() >= 30", { timeoutMs: 15000 });
    r.scene = await evaluate(client, "emberforge.scene()");
    if (shot) {
      const { data } = await client.Page.captureScreenshot({ format: "png" });
      fs.writeFileSync(shot, Buffer.from(data, "base64"));
    }
    return r;
  } finally {
    await browser.close();
  }
}

async function main() {
  const opts = parse(process.argv.slice(2));
  if (!fs.existsSync(path.join(opts.build, "emberforge.wasm"))) {
    console.error(`first_frame: no web build in ${opts.build} (cmake --preset web && cmake --build --preset web)`);
    process.exit(1);
  }
  const site = await serve(opts.build);
  const failures = [];
  const times = [];
  try {
    for (let run = 0; run < opts.runs; run++) {
      const r = await visit(site, opts, run === 0 ? opts.out : "");
      if (r.state !== "running") {
        failures.push(`the page shows a problem instead of the game: ${r.problem}`);
        for (const l of r.logs) console.error("  " + l);
        break;
      }
      times.push(r.firstFrameMs);
      console.log(`run ${run + 1}: first frame ${r.firstFrameMs.toFixed(0)} ms after navigation (${r.wallMs} ms as the test saw it)`);
      if (run === 0) {
        if (r.scene !== "0_MainMenu") failures.push(`scene is "${r.scene}", expected 0_MainMenu`);
        const colours = countColours(readPng(fs.readFileSync(opts.out)));
        console.log(`screenshot ${opts.out}: ${colours} colours, scene ${r.scene}`);
        if (colours < MIN_COLOURS) failures.push(`the screenshot has ${colours} colours, expected at least ${MIN_COLOURS}`);
        const errors = r.logs.filter((l) => l.startsWith("exception") || l.startsWith("console.error"));
        if (errors.length) failures.push("the page logged errors:\n  " + errors.join("\n  "));
      }
    }
  } finally {
    await site.close();
  }
  if (times.length > 1) {
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`first frame over ${times.length} runs: median ${sorted[sorted.length >> 1].toFixed(0)} ms, ` +
      `best ${sorted[0].toFixed(0)} ms, worst ${sorted[sorted.length - 1].toFixed(0)} ms`);
  }
  for (const f of failures) console.error("FAIL: " + f);
  console.log(failures.length ? "first_frame: FAILED" : "first_frame: passed");
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => {
  console.error("first_frame: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
