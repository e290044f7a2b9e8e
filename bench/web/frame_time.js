#!/usr/bin/env node
// Frame time of the web build in headless chromium (SwiftShader, so the CPU draws everything):
// opens build/web/?scene=NAME at WxH, lets it settle, then reports for SECONDS
//   the browser's frame rate (animation frames the page got; 60 at most), and
//   the mean time of the game's own work in a frame (world.frame + the renderer's GL calls;
//   the GPU process's drawing is not in it, but shows in the frame rate).
//
//   node bench/web/frame_time.js [--scene SwordMaking] [--size 1080x1920] [--seconds 5] [--shot FILE]
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, evaluate, waitFor } = require("../../tests/web/browser.js");

async function main() {
  const o = { scene: "SwordMaking", width: 1080, height: 1920, seconds: 5, shot: "",
    build: path.join(__dirname, "..", "..", "build", "web") };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[i + 1];
    if (a === "--scene" && v) o.scene = argv[++i];
    else if (a === "--size" && /^\d+x\d+$/.test(v || "")) [o.width, o.height] = argv[++i].split("x").map(Number);
    else if (a === "--seconds" && v) o.seconds = Number(argv[++i]);
    else if (a === "--shot" && v) o.shot = argv[++i];
    else if (a === "--build" && v) o.build = argv[++i];
    else {
      console.error("usage: frame_time.js [--scene NAME] [--size WxH] [--seconds S] [--shot FILE] [--build DIR]");
      process.exit(2);
    }
  }
  const site = await serve(o.build);
  const browser = await launch({ width: o.width, height: o.height });
  try {
    const { client } = browser;
    await client.Page.enable();
    await client.Page.navigate({ url: `${site.url}?scene=${encodeURIComponent(o.scene)}` });
    const state = await waitFor(client, "window.emberforge && emberforge.state !== 'loading' && emberforge.state", { timeoutMs: 30000 });
    if (state !== "running") throw new Error("the page did not start: " + (await evaluate(client, "emberforge.problem")));
    await new Promise((r) => setTimeout(r, 2000));  // past the first frames' shader and texture work
    const f0 = await evaluate(client, "emberforge.frames()");
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, o.seconds * 1000));
    const f1 = await evaluate(client, "emberforge.frames()");
    const dt = (Date.now() - t0) / 1000;
    const work = await evaluate(client, "emberforge.frameMs()");
    const scene = await evaluate(client, "emberforge.scene()");
    const fps = (f1 - f0) / dt;
    console.log(`${scene} at ${o.width}x${o.height}: ${fps.toFixed(1)} frames/s (${(1000 / fps).toFixed(1)} ms a frame), ` +
      `game work ${work.toFixed(2)} ms a frame`);
    if (o.shot) {
      const { data } = await client.Page.captureScreenshot({ format: "png" });
      fs.writeFileSync(o.shot, Buffer.from(data, "base64"));
    }
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error("frame_time: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
