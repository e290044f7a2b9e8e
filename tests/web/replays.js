#!/usr/bin/env node
// Recordings and the script language in a real browser (Debian's chromium, headless, through the
// DevTools Protocol). Checks, in order:
//   a visit replays            a visit is recorded as it plays (a script in the page ending in a
//                              failed check, which offers the recording); its recording, played
//                              by ?replay=, ends where the visit did, on a scratch folder: the
//                              progress the browser keeps is neither read nor written
//   the pause panel offers it  the level's pause panel shows the offer; its Save button
//                              downloads a file that plays back
//   a crash leaves it          after the module traps, what it recorded so far can still be saved
//                              and plays as far as it goes
//   refused replays            from another site, damaged, missing: status 2 and why
//   step tables in the page    every table of tests/scenarios/steps played by the page's script
//                              player, as test_scenarios plays them headless
//
//   node tests/web/replays.js [--build DIR] [--only NAME]
//
// Ends with "N passed, N failed"; exits 0 when every check holds, 1 when one fails, 2 for bad
// options.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, launch, evaluate, waitFor, watch, errorsIn, Checks, sleep } = require("./browser.js");

const ROOT = path.join(__dirname, "..", "..");
const RUNNING = "window.emberforge && emberforge.state !== 'loading' && emberforge.state";
const SCRIPT_DONE = "window.emberforge && emberforge.script && emberforge.script.state === 'done' && emberforge.script";
const REPLAY_DONE = "window.emberforge && emberforge.replay && emberforge.replay.state === 'done' && emberforge.replay";

function parse(argv) {
  const o = { build: path.join(ROOT, "build", "web"), only: "" };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[i + 1];
    if (a === "--build" && v) o.build = argv[++i];
    else if (a === "--only" && v) o.only = argv[++i];
    else {
      console.error(`replays: bad option ${a}\nusage: replays.js [--build DIR] [--only NAME]`);
      process.exit(2);
    }
  }
  return o;
}

const opts = parse(process.argv.slice(2));
const checks = new Checks();
const wanted = (name) => !opts.only || name.includes(opts.only);

async function open(client, url) {
  await client.Page.navigate({ url });
  const state = await waitFor(client, RUNNING, { timeoutMs: 30000 });
  if (state !== "running") throw new Error("the page shows a problem: " + (await evaluate(client, "emberforge.problem")));
}

async function playScript(client, source) {
  await evaluate(client, `emberforge.runScript(${JSON.stringify(source)}, { fast: true })`);
  return evaluate(client, "emberforge.script");
}

const recordingBytes = (client) =>
  evaluate(client, "(b => b ? b.arrayBuffer().then(a => Array.from(new Uint8Array(a))) : null)(emberforge.recording())");

async function replay(client, site, file) {
  await client.Page.navigate({ url: `${site.url}?pace=fast&replay=${encodeURIComponent(file)}` });
  return waitFor(client, REPLAY_DONE, { timeoutMs: 120000 });
}

async function clearStorage(client, site) {
  await client.Storage.clearDataForOrigin({ origin: site.url.replace(/\/$/, ""), storageTypes: "indexeddb" });
}

async function main() {
  if (!fs.existsSync(path.join(opts.build, "emberforge.wasm"))) {
    console.error(`replays: no web build in ${opts.build} (cmake --preset web && cmake --build --preset web)`);
    process.exit(1);
  }
  const dir = path.join(opts.build, "test-replays");
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  const site = await serve(opts.build);
  const browser = await launch({ width: 360, height: 640 });
  const { client } = browser;
  const logs = [];
  try {
    await watch(client, logs);
    await visitReplays(client, site, dir, logs);
    await pauseOffer(client, site, dir);
    await crashLeavesIt(client, site, dir);
    await refused(client, site, dir);
    await stepTables(client, site);
  } finally {
    await browser.close();
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  process.exit(checks.summary());
}

async function visitReplays(client, site, dir, logs) {
  if (!wanted("a visit replays")) return;
  await checks.run("a visit replays", async (problems) => {
    await clearStorage(client, site);
    const script = ["set state Mode 2", "set pref Coins 77", "start Training", "stick 0 1 3", "wait 4.5",
      "expect popup 1 shown", "expect pref Coins 78"].join("\n");
    await client.Page.navigate({ url: `${site.url}?pace=fast&script=${encodeURIComponent(script)}` });
    const done = await waitFor(client, SCRIPT_DONE, { timeoutMs: 60000 });
    if (done.status !== 1 || !/line 7: expected Coins 78, got Coins 77/.test(done.err)) problems.push(`the script: ${JSON.stringify(done)}`);
    const offer = await waitFor(client, "document.getElementById('rec-offer').className === 'shown' && document.getElementById('rec-offer-text').textContent", { timeoutMs: 5000 });
    if (!/A check failed/.test(offer)) problems.push(`the offer after a failed check says ${JSON.stringify(offer)}`);
    const bytes = await recordingBytes(client);
    if (!bytes || bytes.length < 100) throw new Error(`no recording (${bytes && bytes.length} bytes)`);
    fs.writeFileSync(path.join(dir, "visit.efr"), Buffer.from(bytes));
    // What the browser keeps changes meanwhile (a visit of the page itself: one with a script in
    // its address plays apart from it); the replay must neither see nor touch it.
    await open(client, site.url);
    problems.push(...scriptProblems("a later visit", await playScript(client, "set pref Coins 5\nframes 2\n")));
    const r = await replay(client, site, "test-replays/visit.efr");
    if (r.status !== 0) problems.push(`the replay: ${JSON.stringify(r)}`);
    if (!(r.frames > 400)) problems.push(`the replay played ${r.frames} frames`);
    const during = await evaluate(client, "({ storage: emberforge.storage().state, coins: emberforge.pref('Coins'), scene: emberforge.scene() })");
    if (during.storage !== "scratch" || during.coins !== 77 || during.scene !== "Training") problems.push(`during the replay: ${JSON.stringify(during)}`);
    await open(client, site.url);
    const kept = await evaluate(client, "emberforge.pref('Coins')");
    if (kept !== 5) problems.push(`the browser's progress after the replay has Coins ${kept}, not 5`);
    problems.push(...errorsIn(logs).map((l) => "the page logged " + l));
  });
}

function scriptProblems(name, r) {
  if (!r) return [`${name}: no outcome`];
  if (r.status !== 0) return [`${name}: status ${r.status}: ${r.err.trim()}`];
  return [];
}

async function pauseOffer(client, site, dir) {
  if (!wanted("the pause panel offers it")) return;
  await checks.run("the pause panel offers it", async (problems) => {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "emberforge-downloads-"));
    await client.Browser.setDownloadBehavior({ behavior: "allow", downloadPath: downloads });
    await open(client, site.url);
    problems.push(...scriptProblems("into a paused course",
      await playScript(client, "set state Mode 2\nstart Training\nstick 0 1 1\nclick BtnPause\nexpect popup 0 shown\n")));
    const text = await waitFor(client, "document.getElementById('rec-offer').className === 'shown' && document.getElementById('rec-offer-text').textContent", { timeoutMs: 5000 });
    if (!/This session.s recording/.test(text)) problems.push(`the pause offer says ${JSON.stringify(text)}`);
    const { data } = await client.Page.captureScreenshot({ format: "png" });
    fs.writeFileSync(path.join(opts.build, "test-replays-pause.png"), Buffer.from(data, "base64"));
    // The player's own click on Save.
    const rect = await evaluate(client, "(r => [r.left, r.top, r.width, r.height])(document.getElementById('rec-offer-save').getBoundingClientRect())");
    const x = rect[0] + rect[2] / 2, y = rect[1] + rect[3] / 2;
    for (const type of ["mousePressed", "mouseReleased"])
      await client.Input.dispatchMouseEvent({ type, x, y, button: "left", clickCount: 1 });
    let file = null;
    for (let i = 0; i < 100 && !file; i++) {
      await sleep(100);
      file = fs.readdirSync(downloads).find((f) => /^emberforge-\d{8}-\d{6}\.efr$/.test(f));
    }
    if (!file) throw new Error(`no recording was downloaded (${fs.readdirSync(downloads).join(", ")})`);
    fs.copyFileSync(path.join(downloads, file), path.join(dir, "paused.efr"));
    fs.rmSync(downloads, { recursive: true, force: true });
    const resumed = await playScript(client, "click BtnResume\nexpect inactive Nothing\n");
    if (resumed.status !== 0) problems.push(`resuming: ${JSON.stringify(resumed)}`);
    if (await evaluate(client, "document.getElementById('rec-offer').className") === "shown") {
      await sleep(500);
      if (await evaluate(client, "document.getElementById('rec-offer').className") === "shown") problems.push("the offer stays after the pause");
    }
    const r = await replay(client, site, "test-replays/paused.efr");
    if (r.status !== 0) problems.push(`the downloaded recording's replay: ${JSON.stringify(r)}`);
    if ((await evaluate(client, "emberforge.scene()")) !== "Training") problems.push("the replay did not reach the course");
  });
}

async function crashLeavesIt(client, site, dir) {
  if (!wanted("a crash leaves it")) return;
  await checks.run("a crash leaves it", async (problems) => {
    await open(client, site.url);
    problems.push(...scriptProblems("a little play", await playScript(client, "click BtnAccept\nframes 130\n")));
    // A trap of the WebAssembly inside one of the module's callbacks (an access far out of its
    // memory), as a fault of the game's own would be: the page shows the problem and the save
    // button.
    await evaluate(client, "setTimeout(() => Module._ef_web_pref(0x7ffffff0), 0), true");
    await waitFor(client, "document.body.className === 'problem'", { timeoutMs: 5000 });
    const shown = await evaluate(client, "document.body.className === 'problem' && document.getElementById('problem-save').className");
    if (shown !== "shown") problems.push(`after the stop the save button is ${JSON.stringify(shown)}`);
    const bytes = await recordingBytes(client);
    if (!bytes) throw new Error("nothing recorded to save");
    fs.writeFileSync(path.join(dir, "crashed.efr"), Buffer.from(bytes));
    const r = await replay(client, site, "test-replays/crashed.efr");
    if (r.status !== 0 || !/has no end/.test(r.err) || !(r.frames >= 120)) problems.push(`the crashed visit's replay: ${JSON.stringify(r)}`);
  });
}

async function refused(client, site, dir) {
  if (!wanted("refused replays")) return;
  await checks.run("refused replays", async (problems) => {
    const good = fs.readFileSync(path.join(dir, fs.existsSync(path.join(dir, "visit.efr")) ? "visit.efr" : "crashed.efr"));
    const damaged = Buffer.from(good);
    damaged[damaged.length - 30] ^= 0x55;
    fs.writeFileSync(path.join(dir, "damaged.efr"), damaged);
    const cases = [
      ["https://example.org/x.efr", /replays come from this site only/],
      ["test-replays/damaged.efr", /is refused: it is damaged at byte/],
      ["test-replays/missing.efr", /HTTP 404/],
    ];
    for (const [address, says] of cases) {
      const r = await replay(client, site, address);
      if (r.status !== 2 || !says.test(r.err)) problems.push(`${address}: ${JSON.stringify(r)}`);
    }
  });
}

// The same tables test_scenarios plays (tests/scenarios/step_cases_test.cpp reads the format).
function readTable(file) {
  const t = { before: "", cases: [] };
  fs.readFileSync(file, "utf8").split("\n").forEach((raw, i) => {
    const line = raw.trim();
    if (!line || line.startsWith("#")) return;
    if (line.startsWith("before:")) {
      t.before += line.slice(7).trim() + "\n";
      return;
    }
    const sp = line.indexOf(" ");
    let steps = sp < 0 ? "" : line.slice(sp + 1);
    let text = "";
    const arrow = steps.indexOf(" => ");
    if (arrow >= 0) {
      text = steps.slice(arrow + 4).trim();
      steps = steps.slice(0, arrow);
    }
    t.cases.push({ line: i + 1, status: Number(line.slice(0, sp)), script: steps.trim().split(" ; ").map((s) => s.trim()).join("\n") + "\n", text });
  });
  return t;
}

async function stepTables(client, site) {
  if (!wanted("step tables in the page")) return;
  const folder = path.join(ROOT, "tests", "scenarios", "steps");
  for (const name of fs.readdirSync(folder).filter((f) => f.endsWith(".cases")).sort()) {
    await checks.run(`step tables in the page: ${name}`, async (problems) => {
      const t = readTable(path.join(folder, name));
      await clearStorage(client, site);
      await open(client, site.url);
      problems.push(...scriptProblems("before", await playScript(client, t.before)));
      for (const c of t.cases) {
        const r = await playScript(client, c.script);
        const said = (r.out || "") + (r.err || "");
        if (r.status !== c.status || !said.includes(c.text))
          problems.push(`${name}:${c.line}: status ${r.status} (want ${c.status}), said ${JSON.stringify(said)}${c.text ? `, want ${JSON.stringify(c.text)}` : ""}`);
      }
    });
  }
}

main().catch((e) => {
  console.error("replays: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
