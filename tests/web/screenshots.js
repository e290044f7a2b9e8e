#!/usr/bin/env node
// Screenshots of the browser build for docs/, taken in headless chromium at 540 x 960 (the size
// of the other pictures there):
//   web_privacy.png         the first visit: the privacy policy over the main menu
//   web_smithy.png          the smithy with the on-screen stick and look pad
//   web_sword_kept.png      after two forge runs and a reload, the kept sword's card on the rack
//   web_landscape.png       a phone turned sideways: the portrait column, nothing stretched
//   web_storage_notice.png  a browser that will not store anything: the page says so once
//   web_no_webgl.png        a browser without WebGL 2
//
//   node tests/web/screenshots.js [--build DIR] [--out DIR]
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, evaluate, waitFor, sleep } = require("./browser.js");

const ROOT = path.join(__dirname, "..", "..");
const RUNNING = "window.emberforge && emberforge.state !== 'loading' && emberforge.state";
const DONE = "window.emberforge && emberforge.script && emberforge.script.state === 'done' && emberforge.script";

const o = { build: path.join(ROOT, "build", "web"), out: path.join(ROOT, "docs") };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i], v = process.argv[i + 1];
  if (a === "--build" && v) o.build = process.argv[++i];
  else if (a === "--out" && v) o.out = process.argv[++i];
  else {
    console.error("usage: screenshots.js [--build DIR] [--out DIR]");
    process.exit(2);
  }
}

async function shot(client, name) {
  const { data } = await client.Page.captureScreenshot({ format: "png" });
  const file = path.join(o.out, name);
  fs.writeFileSync(file, Buffer.from(data, "base64"));
  console.log(file);
}

async function settle(client, n = 40) {
  const f = await evaluate(client, "emberforge.frames()");
  await waitFor(client, `emberforge.frames() >= ${f + n}`, { timeoutMs: 20000 });
}

async function play(client, text) {
  await evaluate(client, `emberforge.runScript(${JSON.stringify(text)}, { fast: true })`);
  const r = await evaluate(client, "emberforge.script");
  if (r.status !== 0) throw new Error(`script failed: ${r.err}`);
}

async function withBrowser(opts, fn) {
  const b = await launch({ width: 540, height: 960, ...opts });
  try {
    await b.client.Page.enable();
    await fn(b.client);
  } finally {
    await b.close();
  }
}

async function main() {
  const site = await serve(o.build);
  const forgeKeep = fs.readFileSync(path.join(__dirname, "scenarios", "forge_keep.efs"), "utf8");
  try {
    await withBrowser({}, async (client) => {
      // The harness's own way in: the scripts and the scene in the addresses below play on the
      // stored data (a link alone plays them on a scratch folder), so the kept sword is there.
      await client.Page.addScriptToEvaluateOnNewDocument({ source: "window.emberforgeHarness = { storedData: true };" });
      await client.Page.navigate({ url: site.url });
      await waitFor(client, RUNNING);
      await waitFor(client, "emberforge.button('BtnAccept')");
      await settle(client);
      await shot(client, "web_privacy.png");

      await client.Page.navigate({ url: `${site.url}?pace=fast&script=${encodeURIComponent(forgeKeep)}` });
      await waitFor(client, DONE, { timeoutMs: 240000 });
      await client.Page.navigate({ url: `${site.url}?scene=SwordMaking` });
      await waitFor(client, RUNNING);
      await settle(client, 60);
      await shot(client, "web_smithy.png");
      await play(client, "frames 1\nclick RackSword2\nframes 30\nexpect active SwordDescriptionPopup\n");
      await shot(client, "web_sword_kept.png");

      await client.Emulation.setDeviceMetricsOverride({
        width: 960, height: 540, deviceScaleFactor: 1, mobile: true, screenOrientation: { type: "landscapePrimary", angle: 90 },
      });
      await client.Page.navigate({ url: site.url });
      await waitFor(client, RUNNING);
      await waitFor(client, "emberforge.button('BtnPlay') || emberforge.button('BtnAccept') || emberforge.object('AdClose')");
      await settle(client);
      await shot(client, "web_landscape.png");
    });
    await withBrowser({}, async (client) => {
      await client.Page.addScriptToEvaluateOnNewDocument({
        source: "IDBFactory.prototype.open = function () { throw new DOMException('denied', 'SecurityError'); };",
      });
      await client.Page.navigate({ url: site.url });
      await waitFor(client, RUNNING);
      await settle(client);
      await shot(client, "web_storage_notice.png");
    });
    await withBrowser({ extraArgs: ["--disable-webgl2"] }, async (client) => {
      await client.Page.navigate({ url: site.url });
      await waitFor(client, RUNNING);
      await sleep(200);
      await shot(client, "web_no_webgl.png");
    });
  } finally {
    await site.close();
  }
}

main().catch((e) => {
  console.error("screenshots: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
