#!/usr/bin/env node
// The web build played in a real browser (Debian's chromium, headless, through the DevTools
// Protocol), as a phone would play it. Checks, in order:
//   first launch by touch   real touch events: the privacy link opens a new tab, sound starts
//                           with the first touch, accept the policy, answer consent, Play, pick
//                           forge, Start, close the ad: the smithy shows (its scene through the
//                           page's read-only hook, and a screenshot with many colours)
//   two thumbs              one finger on the stick walks while another on the look pad turns the
//                           camera, at the same time; either lifts and the other carries on
//   a hidden page           another tab in front: frames stop and the sound holds; back: both go on
//   back button, Escape     the browser's back is the game's back key (a history entry is kept for
//                           it), Escape too; quit brings the main menu back (nothing to quit to)
//   pixel ratio, turning    the canvas's drawing buffer follows the device pixel ratio and a turn to
//                           landscape without stretching; taps and mouse clicks land where the
//                           controls show
//   scripts in the page     the headless runner's scripts through the page's own frame: the first
//                           launch (?script= with the text), a level win and a quit (the page's
//                           hook), a failing and a bad script (their statuses), and two forge runs
//                           by the autopilot (?script= with a .efs address); vibrations reach the
//                           device's vibration call one for one
//   a reload keeps it all   the sword forged by the script is on the rack and the coins are kept
//   storage that cannot be opened, storage that is full
//                           the game plays on, the page says once that progress will not be kept,
//                           the console says why
//
//   node tests/web/play.js [--build DIR] [--shots DIR] [--only NAME]
//
// Screenshots go to --shots (default build/web/test-shots). Ends with "N passed, N failed";
// exits 0 when every check holds, 1 when one fails, 2 for bad options.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, evaluate, waitFor, readPng, countColours, watch, errorsIn, Checks, touch, tap, centre, sleep } =
  require("./browser.js");

const ROOT = path.join(__dirname, "..", "..");
const MIN_COLOURS = 500;
const RUNNING = "window.emberforge && emberforge.state !== 'loading' && emberforge.state";
const SCRIPT_DONE = "window.emberforge && emberforge.script && emberforge.script.state === 'done' && emberforge.script";
const SCRIPT_TIMEOUT_MS = 240000;  // two forge runs on a slow machine

function parse(argv) {
  const o = { build: path.join(ROOT, "build", "web"), shots: "", only: "" };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[i + 1];
    if (a === "--build" && v) o.build = argv[++i];
    else if (a === "--shots" && v) o.shots = argv[++i];
    else if (a === "--only" && v) o.only = argv[++i];
    else {
      console.error(`play: bad option ${a}\nusage: play.js [--build DIR] [--shots DIR] [--only NAME]`);
      process.exit(2);
    }
  }
  if (!o.shots) o.shots = path.join(o.build, "test-shots");
  return o;
}

const opts = parse(process.argv.slice(2));
const checks = new Checks();
fs.mkdirSync(opts.shots, { recursive: true });

async function open(client, url) {
  await client.Page.navigate({ url });
  const state = await waitFor(client, RUNNING, { timeoutMs: 30000 });
  if (state !== "running") throw new Error("the page shows a problem: " + (await evaluate(client, "emberforge.problem")));
}

async function shot(client, name) {
  const { data } = await client.Page.captureScreenshot({ format: "png" });
  const file = path.join(opts.shots, name + ".png");
  fs.writeFileSync(file, Buffer.from(data, "base64"));
  return { file, colours: countColours(readPng(fs.readFileSync(file))) };
}

// Waits until `expr` gives a rect whose centre stays put over a few frames (a popup may still be
// opening; a pulsing button keeps its centre); that centre.
async function settled(client, expr) {
  const until = Date.now() + 15000;
  let last = null;
  for (;;) {
    const rect = await evaluate(client, expr);
    const p = rect && centre(rect);
    if (p && last && Math.hypot(p.x - last.x, p.y - last.y) < 1.5) return p;
    if (Date.now() > until) throw new Error(`timed out waiting for ${expr} to settle (last ${JSON.stringify(rect)})`);
    last = p;
    await sleep(120);
  }
}

async function tapSettled(client, expr) {
  const p = await settled(client, expr);
  await tap(client, p.x, p.y);
  return p;
}

// The button bound to op (and arg) that a tap reaches.
const tapButton = (client, op, arg) =>
  tapSettled(client, `emberforge.button(${JSON.stringify(op)}${arg === undefined ? "" : ", " + JSON.stringify(String(arg))})`);
const tapObject = (client, name) => tapSettled(client, `(o => o && o.rect)(emberforge.object(${JSON.stringify(name)}))`);

const frames = (client) => evaluate(client, "emberforge.frames()");
const object = (client, name) => evaluate(client, `emberforge.object(${JSON.stringify(name)})`);
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
const yawTurn = (a, b) => Math.abs(((b - a + 540) % 360) - 180);

async function playScript(client, source, fast = true) {
  await evaluate(client, `emberforge.runScript(${JSON.stringify(source)}, { fast: ${fast} })`);
  return evaluate(client, "emberforge.script");
}

function scriptProblems(name, r) {
  if (!r) return [`${name}: no outcome`];
  if (r.status !== 0) return [`${name}: status ${r.status}: ${r.err.trim()}`];
  if (/the game quit/.test(r.out)) return [`${name}: ${r.out.trim()}`];
  return [];
}

const wanted = (name) => !opts.only || name.includes(opts.only);

async function main() {
  if (!fs.existsSync(path.join(opts.build, "emberforge.wasm"))) {
    console.error(`play: no web build in ${opts.build} (cmake --preset web && cmake --build --preset web)`);
    process.exit(1);
  }
  // The test's own scripts, served beside the page for ?script=PATH.efs.
  const scenarioDir = path.join(opts.build, "test-scenarios");
  fs.rmSync(scenarioDir, { recursive: true, force: true });
  fs.mkdirSync(scenarioDir);
  for (const f of fs.readdirSync(path.join(__dirname, "scenarios"))) fs.copyFileSync(path.join(__dirname, "scenarios", f), path.join(scenarioDir, f));

  const site = await serve(opts.build);
  try {
    await phoneSession(site);
    await scriptSession(site);
    await storageSessions(site);
  } finally {
    await site.close();
    fs.rmSync(scenarioDir, { recursive: true, force: true });
  }
  process.exit(checks.summary());
}

// ---- one phone, by touch: first launch, two thumbs, a hidden page, back, pixel ratio ----
async function phoneSession(site) {
  const names = ["first launch by touch", "two thumbs", "a hidden page", "back button and Escape", "pixel ratio and turning"];
  if (!names.some(wanted)) return;
  const browser = await launch({ width: 540, height: 960, autoplay: false });
  const { client } = browser;
  const logs = [];
  try {
    await watch(client, logs);
    const pageTarget = (await client.Target.getTargets()).targetInfos.find((t) => t.type === "page");

    await checks.run("first launch by touch", async (problems) => {
      await open(client, site.url);
      // The sound device opens just after the first frame.
      await waitFor(client, "emberforge.audio() !== 'none'", { timeoutMs: 5000 }).catch(() => {});
      const held = await evaluate(client, "emberforge.audio()");
      if (held !== "suspended") problems.push(`before any touch the sound is "${held}", expected suspended (held by the browser)`);
      // The privacy policy's link: a new tab at the policy's address.
      await tapButton(client, "BtnSiteLink");
      await waitFor(client, "emberforge.journal().openUrl.length === 1", { timeoutMs: 5000 });
      const j = await evaluate(client, "emberforge.journal().openUrl[0]");
      const privacy = (t) => t.type === "page" && t.targetId !== pageTarget.targetId && /^https:\/\/emberforge\.example\/privacy/.test(t.url);
      let tab = null;
      for (let i = 0; i < 50 && !tab; i++, await sleep(100)) tab = (await client.Target.getTargets()).targetInfos.find(privacy);
      if (!j.launched || !tab) problems.push(`the privacy link opened no tab (${JSON.stringify(j)})`);
      for (const t of (await client.Target.getTargets()).targetInfos)
        if (t.type === "page" && t.targetId !== pageTarget.targetId) await client.Target.closeTarget({ targetId: t.targetId });
      // The new tab came to the front: the game is the one in front again.
      await client.Target.activateTarget({ targetId: pageTarget.targetId });
      await waitFor(client, "document.visibilityState === 'visible'", { timeoutMs: 5000 });
      const refused = await evaluate(client, "Module.efPage.openTab('javascript:alert(1)') || Module.efPage.openTab('file:///etc/passwd')");
      if (refused) problems.push("the page opened an address that is not http or https");
      const sound = await waitFor(client, "emberforge.audio() === 'running' && 'running'", { timeoutMs: 5000 }).catch(() => "");
      if (!sound) problems.push(`after the first touch the sound is "${await evaluate(client, "emberforge.audio()")}", expected running`);
      await tapButton(client, "BtnAccept");
      await tapButton(client, "BtnNothanks");
      await tapButton(client, "BtnPlay");
      await waitFor(client, "emberforge.scene() === '1_ModeSelection'", { timeoutMs: 10000 });
      await tapButton(client, "BtnMode", 1);
      await tapButton(client, "BtnForge");
      await tapObject(client, "AdClose");  // the interstitial on the way waits for its close control
      await waitFor(client, "emberforge.scene() === 'SwordMaking'", { timeoutMs: 15000 });
      const f0 = await frames(client);
      await waitFor(client, `emberforge.frames() >= ${f0 + 30}`, { timeoutMs: 10000 });
      const s = await shot(client, "smithy");
      console.log(`     screenshot ${s.file}: ${s.colours} colours`);
      if (s.colours < MIN_COLOURS) problems.push(`the smithy's screenshot has ${s.colours} colours, expected at least ${MIN_COLOURS}`);
      console.log("     storage " + JSON.stringify(await evaluate(client, "emberforge.storage()")));
      for (const [key, want] of [["Policy", 1], ["ConsentSet", 1]]) {
        const got = await evaluate(client, `emberforge.pref(${JSON.stringify(key)})`);
        if (got !== want) problems.push(`pref ${key} is ${got}, expected ${want}`);
      }
    });

    await checks.run("two thumbs", async (problems) => {
      await waitFor(client, "emberforge.scene() === 'SwordMaking'", { timeoutMs: 1000 });
      const stick = centre((await object(client, "Stick")).rect);
      const look = centre((await object(client, "LookPad")).rect);
      const walk = { x: stick.x, y: stick.y - 70, id: 1 };  // up the stick: forward
      const before = { player: (await object(client, "Player")).position, yaw: (await object(client, "Camera")).euler[1] };
      await touch(client, "touchStart", [walk]);
      await touch(client, "touchStart", [walk, { ...look, id: 2 }]);
      for (let i = 1; i <= 20; i++) {
        await touch(client, "touchMove", [walk, { x: look.x - 60 + i * 6, y: look.y, id: 2 }]);
        await sleep(25);
      }
      const both = { player: (await object(client, "Player")).position, yaw: (await object(client, "Camera")).euler[1] };
      const moved = distance(before.player, both.player), turned = yawTurn(before.yaw, both.yaw);
      console.log(`     both thumbs: walked ${moved.toFixed(2)} m, turned ${turned.toFixed(1)} degrees`);
      if (moved < 0.5) problems.push(`the player walked ${moved.toFixed(2)} m while the stick was held, expected at least 0.5`);
      if (turned < 5) problems.push(`the camera turned ${turned.toFixed(1)} degrees while the look pad was dragged, expected at least 5`);
      // The walking thumb lifts (a touch end names the fingers that lift): the look pad still
      // follows its finger, the player stops.
      let x = look.x + 60;
      await touch(client, "touchEnd", [walk]);
      await sleep(300);
      const still = (await object(client, "Player")).position, yaw1 = (await object(client, "Camera")).euler[1];
      for (let i = 0; i < 10; i++) {
        x -= 8;
        await touch(client, "touchMove", [{ x, y: look.y, id: 2 }]);
        await sleep(25);
      }
      const after = { player: (await object(client, "Player")).position, yaw: (await object(client, "Camera")).euler[1] };
      if (distance(still, after.player) > 0.05) problems.push("the player kept walking after the stick's thumb lifted");
      if (yawTurn(yaw1, after.yaw) < 2) problems.push("the look pad stopped following its finger when the other thumb lifted");
      await touch(client, "touchEnd", []);
    });

    await checks.run("a hidden page", async (problems) => {
      const other = await client.Target.createTarget({ url: "about:blank" });
      await waitFor(client, "document.visibilityState === 'hidden'", { timeoutMs: 5000 });
      await sleep(100);
      const f0 = await frames(client);
      await sleep(500);
      const f1 = await frames(client);
      const hidden = await evaluate(client, "emberforge.journal().soundHeld");
      if (f1 !== f0) problems.push(`${f1 - f0} frames ran while the page was hidden`);
      if (!hidden) problems.push("the sound device was not held while the page was hidden");
      await client.Target.closeTarget({ targetId: other.targetId });
      await client.Target.activateTarget({ targetId: pageTarget.targetId });
      await waitFor(client, "document.visibilityState === 'visible'", { timeoutMs: 5000 });
      await waitFor(client, `emberforge.frames() > ${f1 + 10}`, { timeoutMs: 5000 }).catch(() => problems.push("frames did not resume"));
      if (await evaluate(client, "emberforge.journal().soundHeld")) problems.push("the sound device stayed held after the page came back");
    });

    await checks.run("back button and Escape", async (problems) => {
      await open(client, site.url);  // the main menu, the policy and consent answered before
      const url = await evaluate(client, "location.href");
      // With the policy accepted, an app-open ad may greet the player first.
      const first = await waitFor(client, "emberforge.button('BtnPlay') ? 'menu' : (emberforge.object('AdClose') ? 'ad' : '')",
        { timeoutMs: 10000 });
      if (first === "ad") await tapObject(client, "AdClose");
      await waitFor(client, "emberforge.button('BtnPlay')", { timeoutMs: 10000 });
      await tap(client, 270, 80);  // nothing there: the first gesture, which keeps a history entry
      await waitFor(client, "history.state && history.state.emberforge === 'back'", { timeoutMs: 3000 })
        .catch(() => problems.push("no history entry was kept for the back button"));
      await evaluate(client, "history.back()");
      await waitFor(client, "emberforge.object('Dailog') !== null", { timeoutMs: 5000 })
        .catch(() => problems.push("the browser's back did not open the leave dialog"));
      if ((await evaluate(client, "location.href")) !== url || (await evaluate(client, "emberforge.state")) !== "running")
        problems.push("the browser's back left the game");
      await tapButton(client, "BtnNo");
      await waitFor(client, "emberforge.object('Dailog') === null", { timeoutMs: 5000 });
      await client.Input.dispatchKeyEvent({ type: "rawKeyDown", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
      await sleep(50);
      await client.Input.dispatchKeyEvent({ type: "keyUp", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
      await waitFor(client, "emberforge.object('Dailog') !== null", { timeoutMs: 5000 })
        .catch(() => problems.push("Escape did not open the leave dialog"));
      await tapButton(client, "BtnYes");
      await waitFor(client, "emberforge.journal().quit === 1", { timeoutMs: 5000 });
      await sleep(300);
      if ((await evaluate(client, "emberforge.scene()")) !== "0_MainMenu" || (await evaluate(client, "emberforge.object('Dailog')")))
        problems.push("quitting did not bring back the main menu");
      if ((await evaluate(client, "emberforge.state")) !== "running") problems.push("quitting stopped the page");
    });

    await checks.run("pixel ratio and turning", async (problems) => {
      for (const [w, h, dpr] of [[540, 960, 2], [412, 915, 2.625], [960, 540, 2]]) {
        await client.Emulation.setDeviceMetricsOverride({
          width: w, height: h, deviceScaleFactor: dpr, mobile: true,
          screenOrientation: w > h ? { type: "landscapePrimary", angle: 90 } : { type: "portraitPrimary", angle: 0 },
        });
        const f0 = await frames(client);
        await waitFor(client, `emberforge.frames() > ${f0 + 3}`, { timeoutMs: 5000 });
        const c = await evaluate(client, `(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
          return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio }; })()`);
        const label = `${w}x${h} at ${dpr}`;
        if (Math.abs(c.w - c.cssW * c.dpr) > 1 || Math.abs(c.h - c.cssH * c.dpr) > 1)
          problems.push(`${label}: drawing buffer ${c.w}x${c.h} for a ${c.cssW}x${c.cssH} CSS box`);
        if (Math.abs(c.w / c.h - c.cssW / c.cssH) > 0.01) problems.push(`${label}: the picture is stretched`);
        if (w > h && Math.abs(c.cssW / c.cssH - 9 / 16) > 0.01) problems.push(`${label}: landscape does not keep a portrait column`);
        if (w > h) console.log(`     landscape ${label}: canvas ${c.w}x${c.h} in a ${c.cssW.toFixed(0)}x${c.cssH} box`);
      }
      // Sideways, the picture is a column in the middle: a tap still lands where it shows.
      await tapButton(client, "BtnSetting");
      await waitFor(client, "emberforge.object('settingPopup') !== null", { timeoutMs: 5000 })
        .catch(() => problems.push("in landscape a tap on the settings button missed it"));
      await tapButton(client, "BtnCross");
      await waitFor(client, "emberforge.object('settingPopup') === null", { timeoutMs: 5000 })
        .catch(() => problems.push("in landscape the settings did not close"));
      // A desktop browser's mouse is the pointer as well.
      const click = async (op) => {
        const p = await settled(client, `emberforge.button(${JSON.stringify(op)})`);
        await client.Input.dispatchMouseEvent({ type: "mouseMoved", x: p.x, y: p.y });
        await client.Input.dispatchMouseEvent({ type: "mousePressed", x: p.x, y: p.y, button: "left", clickCount: 1 });
        await client.Input.dispatchMouseEvent({ type: "mouseReleased", x: p.x, y: p.y, button: "left", clickCount: 1 });
      };
      await click("BtnSetting");
      await waitFor(client, "emberforge.object('settingPopup') !== null", { timeoutMs: 5000 })
        .catch(() => problems.push("a mouse click on the settings button did nothing"));
      await click("BtnCross");
      await waitFor(client, "emberforge.object('settingPopup') === null", { timeoutMs: 5000 })
        .catch(() => problems.push("a mouse click did not close the settings"));
      const s = await shot(client, "landscape");
      if (s.colours < MIN_COLOURS) problems.push(`the landscape screenshot has ${s.colours} colours`);
      await client.Emulation.setDeviceMetricsOverride({ width: 540, height: 960, deviceScaleFactor: 1, mobile: true });
      problems.push(...errorsIn(logs).map((l) => "the page logged " + l));
    });
  } finally {
    await browser.close();
  }
}

// ---- scenario scripts inside the page, then a reload ----
async function scriptSession(site) {
  if (!["scripts in the page", "a reload keeps it all"].some(wanted)) return;
  // Small: SwiftShader draws every frame on the processor, and two forge runs are many frames.
  const browser = await launch({ width: 360, height: 640 });
  const { client } = browser;
  const logs = [];
  let coins = 0;
  try {
    await watch(client, logs);
    // The device's vibration call, counted (headless chromium has no motor to feel). The
    // harness's own way in: scripts in the address play on the stored data here (a link alone
    // plays them on a scratch folder: tests/web/saves.js).
    await client.Page.addScriptToEvaluateOnNewDocument({
      source: "window.__vibrations = []; navigator.vibrate = (ms) => { window.__vibrations.push(ms); return true; };" +
        "window.emberforgeHarness = { storedData: true };",
    });

    await checks.run("scripts in the page", async (problems) => {
      const firstLaunch = fs.readFileSync(path.join(ROOT, "examples", "first_launch.efs"), "utf8");
      await client.Page.navigate({ url: `${site.url}?pace=fast&script=${encodeURIComponent(firstLaunch)}` });
      problems.push(...scriptProblems("first_launch.efs", await waitFor(client, SCRIPT_DONE, { timeoutMs: 60000 })));
      const win = fs.readFileSync(path.join(ROOT, "tests", "scenarios", "win_unlocks.efs"), "utf8");
      problems.push(...scriptProblems("win_unlocks.efs", await playScript(client, win)));
      problems.push(...scriptProblems("quit_to_menu.efs",
        await playScript(client, fs.readFileSync(path.join(__dirname, "scenarios", "quit_to_menu.efs"), "utf8"))));
      // Failures are told as the headless runner tells them.
      const failed = await playScript(client, "frames 1\nexpect scene Training\n");
      if (failed.status !== 1 || !/line 2: expected scene Training, got scene /.test(failed.err))
        problems.push(`a failing check: status ${failed.status}, ${JSON.stringify(failed.err)}`);
      // The training autopilot through the page's frame driver, the first course to its end.
      const course = await playScript(client, "set pref M2levelConditions 1\nset state Mode 2\nstart Training\n" +
        "autopilot training\nexpect scene Training\n");
      problems.push(...scriptProblems("the training autopilot", course));
      const bad = await playScript(client, "frames 1\nfly away\n");
      if (bad.status !== 2 || !/line 2: unknown step 'fly'/.test(bad.err)) problems.push(`a bad script: status ${bad.status}, ${JSON.stringify(bad.err)}`);
      const elsewhere = await (async () => {
        await client.Page.navigate({ url: `${site.url}?script=${encodeURIComponent("https://example.org/x.efs")}` });
        return waitFor(client, SCRIPT_DONE, { timeoutMs: 30000 });
      })();
      if (elsewhere.status !== 2 || !/this site only/.test(elsewhere.err)) problems.push(`a script from another site: ${JSON.stringify(elsewhere)}`);

      // Two forge runs by the autopilot, from a .efs address; a touch first, so the page may
      // vibrate (browsers refuse it before the player has touched the page).
      await client.Page.navigate({ url: `${site.url}?pace=fast&script=test-scenarios/forge_keep.efs` });
      await waitFor(client, RUNNING, { timeoutMs: 30000 });
      await tap(client, 180, 40);
      const began = Date.now();
      const forged = await waitFor(client, SCRIPT_DONE, { timeoutMs: SCRIPT_TIMEOUT_MS });
      console.log(`     forge_keep.efs: ${((Date.now() - began) / 1000).toFixed(1)} s, ${await frames(client)} frames`);
      for (const line of forged.out.trim().split("\n")) if (line) console.log("     " + line);
      problems.push(...scriptProblems("forge_keep.efs", forged));
      coins = await evaluate(client, "emberforge.pref('Coins')");
      if (!(coins > 0)) problems.push(`no coins after a sale (${coins})`);
      const vib = await evaluate(client, "({ device: window.__vibrations, journal: emberforge.journal().vibrations })");
      if (!vib.journal.length || JSON.stringify(vib.device) !== JSON.stringify(vib.journal))
        problems.push(`vibrations: the device got ${JSON.stringify(vib.device)}, the journal has ${JSON.stringify(vib.journal)}`);
      const st = await evaluate(client, "emberforge.storage()");
      if (st.state !== "kept" || !(st.writes > 0)) problems.push(`storage: ${JSON.stringify(st)}`);
      // What the browser keeps is read by later builds too: each file a { data, mtime } record
      // under those very names, whatever the minifier did to the page's code.
      const kept = await evaluate(client, `new Promise((resolve) => {
        const req = indexedDB.open("emberforge");
        req.onsuccess = () => {
          const all = req.result.transaction("files").objectStore("files").getAll();
          all.onsuccess = () => resolve(all.result.map((r) => Object.keys(r).sort().join(",") + ":" +
            (r.data instanceof Uint8Array) + ":" + typeof r.mtime));
        };
        req.onerror = () => resolve(["cannot open"]);
      })`);
      if (!kept.length || kept.some((k) => k !== "data,mtime:true:number"))
        problems.push(`the stored records are ${JSON.stringify([...new Set(kept)])}, expected data and mtime`);
      problems.push(...errorsIn(logs).map((l) => "the page logged " + l));
    });

    await checks.run("a reload keeps it all", async (problems) => {
      if (!(coins > 0)) throw new Error("nothing to keep: the scripts before failed");
      // At once: whatever was written must already be in the browser's storage. (The page
      // again, without the script in its address.)
      await client.Page.navigate({ url: site.url });
      await waitFor(client, RUNNING, { timeoutMs: 30000 });
      const check = ["start SwordMaking", "frames 30", "expect pref Swords 2", `expect pref Coins ${coins}`, "expect pref Policy 1",
        "expect active RackSword2", "expect inactive RackSword1", "expect file sword.dat2 exists"].join("\n");
      problems.push(...scriptProblems("after the reload", await playScript(client, check)));
      const s = await shot(client, "rack_after_reload");
      if (s.colours < MIN_COLOURS) problems.push(`the rack's screenshot has ${s.colours} colours`);
    });
  } finally {
    await browser.close();
  }
}

// ---- storage the browser will not give ----
async function storageSessions(site) {
  const cases = [
    {
      name: "storage that cannot be opened",
      reason: /SecurityError/,
      // As some private modes answer: the open itself throws.
      setup: (client) => client.Page.addScriptToEvaluateOnNewDocument({
        source: "IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };",
      }),
    },
    {
      name: "storage that is full",
      reason: /QuotaExceededError/,
      setup: (client) => client.Storage.overrideQuotaForOrigin({ origin: site.url.replace(/\/$/, ""), quotaSize: 1 }),
    },
  ];
  for (const c of cases) {
    if (!wanted(c.name)) continue;
    const browser = await launch({ width: 360, height: 640 });
    const { client } = browser;
    const logs = [];
    try {
      await watch(client, logs);
      await checks.run(c.name, async (problems) => {
        await c.setup(client);
        await open(client, site.url);
        // The first launch writes several settings: each write tries, none is kept.
        const firstLaunch = fs.readFileSync(path.join(ROOT, "examples", "first_launch.efs"), "utf8");
        problems.push(...scriptProblems("first_launch.efs", await playScript(client, firstLaunch)));
        const notice = await evaluate(client, "document.getElementById('notice').className === 'shown' && document.getElementById('notice-text').textContent");
        if (!notice || !/Progress will not be kept/.test(notice)) problems.push(`the page says nothing about progress (${JSON.stringify(notice)})`);
        const told = logs.filter((l) => /progress will not be kept/.test(l));
        if (told.length !== 1) problems.push(`the console said it ${told.length} times: ${told.join(" | ")}`);
        else if (!c.reason.test(told[0])) problems.push(`the console does not say why: ${told[0]}`);
        const st = await evaluate(client, "emberforge.storage()");
        if (st.state !== "not-kept") problems.push(`storage state ${st.state}`);
        if ((await evaluate(client, "emberforge.pref('Policy')")) !== 1) problems.push("the game did not keep the policy in memory");
        console.log(`     said: ${notice}`);
      });
    } finally {
      await browser.close();
    }
  }
}

main().catch((e) => {
  console.error("play: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
