// Emberforge's page services, placed at the top of emberforge.js (--pre-js); the C++ front end
// (app/web/web_main.cpp) reaches them as Module["efPage"].
//
// The build minifies emberforge.js (closure): every name the page (web/index.html) or a test
// reads, and every name the module's own runtime sets or reads on Module, is written quoted here
// (Module["efPage"], storage["state"]): a quoted name is kept as it is, a dotted one may be
// renamed. So is every name of what goes into the browser's storage ({"data", "mtime"}): a
// renamed one would not be found by the next build.
//
//   storage      the data folder (/emberforge) kept in IndexedDB: read back into the module's
//                file system before the game starts, and written after every durable change
//                (storageChanged) as one transaction holding the whole folder as it is, so the
//                browser's copy is always a state the folder really had, never half of one.
//                Storage that cannot be opened or written (private mode, no room) lets the game
//                play on: the page says once that progress will not be kept (Module.
//                onStorageProblem) and the console says why.
//                One tab owns the storage (the Web Locks API, lock "emberforge-data", held for
//                the page's life): another tab reads the progress but never writes it, and says
//                so (Module.onStorageElsewhere). A page whose address carries ?script= or
//                ?scene= plays on an empty folder in memory and never opens the storage at all
//                (Module.onScratch): a link cannot read or change a player's progress. The test
//                harness may let such a page use the storage by setting
//                window.emberforgeHarness = { storedData: true } before the page loads (the
//                DevTools driver can; a link cannot).
//   sound        browsers hold sound until the player touches, clicks or types: each such
//                gesture resumes the sound device's audio context while it is not running.
//   back         after the first gesture a history entry is kept above the page; the browser's
//                back button or gesture lands on the page again and is the game's back key.
//   vibrate(ms), openTab(address)   navigator.vibrate; a new tab, http and https only
//   softwareGl()    whether the browser draws WebGL on the processor (no multisampling there)
//   the address's script: ?script=TEXT or ?script=PATH.efs (this site only), &pace=fast
//   recordings   every visit is recorded (app/replay): the closed blocks are kept here as they
//                come, so the file survives a crash of the module; recordingBlob() is the file
//                so far (with its end as of now while the module runs), downloadRecording()
//                saves it. ?replay=ADDRESS (this site only) plays one back on a scratch folder:
//                the browser's storage is not opened at all for such a visit.
(function () {
  "use strict";
  var DATA = "/emberforge";  // web_main.cpp's data folder
  var DB_NAME = "emberforge";
  var STORE = "files";
  var OPEN_TIMEOUT_MS = 5000;  // a browser that never answers the open still gets a game
  var MAX_SCRIPT_BYTES = 1 << 20;
  var MAX_REPLAY_BYTES = 64 << 20;  // app/replay/replay_file.hpp's kMaxFileBytes

  var page = Module["efPage"] = {};
  var params = new URLSearchParams(location.search);

  // ------------------------------------------------------------------ storage
  var storage = page["storage"] = {
    "state": "opening",  // opening | kept | not-kept | elsewhere (another tab owns it) | scratch
    "why": "",
    "writes": 0,         // transactions committed this visit
    db: null,
    held: {},          // relative path -> the bytes the browser's copy holds
    busy: false,
    next: null,        // a newer snapshot waiting for the write in flight
    told: false,
    lastLogged: ""
  };

  function describe(e) {
    if (!e) return "unknown error";
    if (typeof e === "string") return e;
    var name = e.name || "", message = e.message || "";
    if (!message || message === name) return name || String(e);
    return name ? name + ": " + message : message;
  }

  // Progress cannot be kept: the console hears every new reason, the page is told once.
  function notKept(why) {
    storage["state"] = "not-kept";
    storage["why"] = why;
    if (why !== storage.lastLogged) {
      storage.lastLogged = why;
      console.warn("emberforge: progress will not be kept: " + why);
    }
    if (!storage.told) {
      storage.told = true;
      if (Module["onStorageProblem"]) Module["onStorageProblem"](why);
    }
  }

  function safeKey(key) {
    return typeof key === "string" && key !== "" && key.split("/").every(function (p) {
      return p !== "" && p !== "." && p !== "..";
    });
  }

  // Every file under the data folder, read now: relative path -> { data, mtime }.
  function snapshot() {
    var files = {};
    (function walk(dir, prefix) {
      FS.readdir(dir).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = dir + "/" + name;
        var st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path, prefix + name + "/");
        else if (FS.isFile(st.mode)) files[prefix + name] = { "data": FS.readFile(path), "mtime": st.mtime.getTime() };
      });
    })(DATA, "");
    return files;
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function write(files) {
    storage.busy = true;
    var tx;
    try {
      tx = storage.db.transaction(STORE, "readwrite");
    } catch (e) {
      return written(files, e);
    }
    var store = tx.objectStore(STORE);
    Object.keys(files).forEach(function (key) {
      if (!sameBytes(storage.held[key], files[key]["data"])) store.put(files[key], key);
    });
    Object.keys(storage.held).forEach(function (key) {
      if (!(key in files)) store.delete(key);
    });
    tx.oncomplete = function () { written(files, null); };
    tx.onabort = function () { written(files, tx.error || "the browser abandoned the write"); };
    // Nothing more comes in this transaction: commit now rather than when the page is idle, so
    // a tab closed right after a save has the least time to lose it.
    if (typeof tx["commit"] === "function") tx["commit"]();
  }

  function written(files, err) {
    storage.busy = false;
    if (err) {
      notKept("cannot write to the browser's storage (" + describe(err) + ")");
    } else {
      var held = {};
      Object.keys(files).forEach(function (key) { held[key] = files[key]["data"]; });
      storage.held = held;
      storage["writes"]++;
      if (storage["state"] !== "kept") {
        if (storage["state"] === "not-kept") console.warn("emberforge: the browser's storage takes progress again");
        storage["state"] = "kept";
        storage["why"] = "";
        storage.lastLogged = "";
      }
    }
    var next = storage.next;
    storage.next = null;
    if (next) write(next);
  }

  // After each durable change in the data folder (the game's write is complete by then).
  page.storageChanged = function () {
    if (!storage.db) return;
    var files = snapshot();
    if (storage.busy) storage.next = files;  // only the newest state needs to follow
    else write(files);
  };

  function restore(keys, values) {
    var held = {};
    for (var i = 0; i < keys.length; i++) {
      var key = keys[i], v = values[i];
      if (!safeKey(key) || !v || !(v["data"] instanceof Uint8Array)) {
        console.warn("emberforge: storage: skipped an entry that is not one of ours: " + String(key));
        continue;
      }
      var path = DATA + "/" + key;
      var slash = path.lastIndexOf("/");
      FS.mkdirTree(path.substring(0, slash));
      FS.writeFile(path, v["data"]);
      if (typeof v["mtime"] === "number") FS.utime(path, v["mtime"], v["mtime"]);
      held[key] = v["data"];
    }
    storage.held = held;
  }

  // The address plays a scene or a script: on a scratch folder, unless the harness says otherwise.
  function fromAddress() {
    if (!params.has("script") && !params.has("scene")) return false;
    var h = window["emberforgeHarness"];
    return !(h && h["storedData"] === true);
  }

  // Web Locks: fn(true) once this page owns the storage, fn(false) when another tab does; the
  // lock is never given back while the page lives. Without the API (plain http from another
  // address) the page cannot tell, and owns it as before.
  function claimOwnership(fn) {
    var locks = null;
    try {
      locks = navigator["locks"];
    } catch (e) {}
    if (!locks || typeof locks["request"] !== "function") {
      console.warn("emberforge: this browser cannot tell whether the game is open in another tab");
      return fn(true);
    }
    locks["request"]("emberforge-data", { "ifAvailable": true }, function (lock) {
      fn(!!lock);
      if (lock) return new Promise(function () {});  // held until the page goes
    }).catch(function (e) {
      console.warn("emberforge: cannot take the storage lock (" + describe(e) + ")");
      fn(true);
    });
  }

  function openStorage() {
    FS.mkdirTree(DATA);
    // A replay brings its own data folder: the player's stored one is neither read nor written.
    if (params.has("replay")) {
      storage["state"] = "scratch";
      storage["why"] = "a replay plays on a scratch folder";
      return;
    }
    if (fromAddress()) {
      storage["state"] = "scratch";
      storage["why"] = "the page's address plays a scene or a script";
      console.info("emberforge: the address plays a scene or a script: on a scratch folder in memory, apart from the stored progress");
      if (Module["onScratch"]) Module["onScratch"]();
      return;
    }
    addRunDependency("ef-owner");
    claimOwnership(function (owner) {
      storage.owner = owner;
      openDatabase();
      removeRunDependency("ef-owner");
    });
  }

  function openDatabase() {
    var idb = null;
    try {
      idb = window.indexedDB;
    } catch (e) {
      return notKept("the browser's storage is not available (" + describe(e) + ")");
    }
    if (!idb) return notKept("this browser has no IndexedDB storage");
    addRunDependency("ef-storage");
    var settled = false;
    function settle() {
      if (settled) return false;
      settled = true;
      clearTimeout(timer);
      removeRunDependency("ef-storage");
      return true;
    }
    // Without it: said before settling, as settling starts the game.
    function without(why) {
      if (settled) return;
      notKept(why);
      settle();
    }
    var timer = setTimeout(function () {
      without("the browser's storage did not open within " + OPEN_TIMEOUT_MS / 1000 + " s");
    }, OPEN_TIMEOUT_MS);
    var req;
    try {
      req = idb.open(DB_NAME, 1);
    } catch (e) {
      return without("the browser's storage cannot be opened (" + describe(e) + ")");
    }
    req.onupgradeneeded = function () {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
    req.onerror = function (ev) {
      if (ev && ev.preventDefault) ev.preventDefault();
      without("the browser's storage cannot be opened (" + describe(req.error) + ")");
    };
    req.onsuccess = function () {
      var db = req.result;
      if (settled) return db.close();  // too late: the game already plays without it
      // Another tab upgrading the database someday: let it, this page stops writing.
      db.onversionchange = function () { db.close(); storage.db = null; notKept("another page took the storage over"); };
      var keys, values, tx;
      try {
        tx = db.transaction(STORE, "readonly");
        var store = tx.objectStore(STORE);
        store["getAllKeys"]().onsuccess = function (e) { keys = e.target.result; };
        store.getAll().onsuccess = function (e) { values = e.target.result; };
      } catch (e) {
        db.close();
        return without("the browser's storage cannot be read (" + describe(e) + ")");
      }
      tx.oncomplete = function () {
        if (settled) return db.close();
        // The files first: settling lets the game start, at once, inside this call.
        try {
          restore(keys || [], values || []);
          if (storage.owner) {
            storage.db = db;
            storage["state"] = "kept";
          } else {
            // Another tab owns the storage: its progress is read, never written over.
            db.close();
            storage["state"] = "elsewhere";
            storage["why"] = "the game is open in another tab";
            console.warn("emberforge: the game is open in another tab: progress here is not kept");
            if (Module["onStorageElsewhere"]) Module["onStorageElsewhere"]();
          }
        } catch (e) {
          db.close();
          notKept("the saved progress cannot be read back (" + describe(e) + ")");
        }
        settle();
      };
      tx.onabort = function () {
        db.close();
        without("the browser's storage cannot be read (" + describe(tx.error) + ")");
      };
    };
  }

  Module["preRun"] = [].concat(Module["preRun"] || [], [openStorage]);

  // ------------------------------------------------------------------ sound
  function audioContexts() {
    var out = [];
    if (typeof AL !== "undefined" && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx) out.push(c.audioCtx);
      }
    }
    return out;
  }
  page["audioState"] = function () {
    var ctxs = audioContexts();
    return ctxs.length ? ctxs[0].state : "none";
  };

  // ------------------------------------------------------------------ back
  var guarded = false;
  function keepBackEntry() {
    if (guarded) return;
    guarded = true;
    history.pushState({ "emberforge": "back" }, "");
  }
  window.addEventListener("popstate", function () {
    if (!guarded) return;
    // Back to the page itself: the game's back key. A new entry follows with the next gesture,
    // so a page that gets no attention still lets the player leave.
    guarded = false;
    if (Module["_ef_web_back"]) Module["_ef_web_back"]();
  });

  // Touch end, click and key are what browsers count as the player's own gesture.
  function onGesture() {
    audioContexts().forEach(function (ctx) {
      if (ctx.state !== "running" && ctx.state !== "closed") ctx.resume().catch(function () {});
    });
    keepBackEntry();
  }
  ["touchend", "pointerup", "mousedown", "keydown", "click"].forEach(function (type) {
    window.addEventListener(type, onGesture, true);
  });

  // ------------------------------------------------------------------ drawing
  // GL's own renderer string is masked in a browser ("WebKit WebGL"); the debug-renderer
  // extension names the driver where the browser offers it. Without it: a GPU, as a phone has.
  page.softwareGl = function () {
    if (typeof Module["softwareGl"] === "boolean") return Module["softwareGl"];  // the page probed already
    var gl = null;
    try {
      gl = document.createElement("canvas").getContext("webgl2");
    } catch (e) {}
    var ext = gl && gl.getExtension("WEBGL_debug_renderer_info");
    var name = ext ? String(gl.getParameter(ext["UNMASKED_RENDERER_WEBGL"])) : "";
    var lose = gl && gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();  // the probe's context goes at once, not when collected
    return /swiftshader|llvmpipe|softpipe|swrast|software|basic render/i.test(name);
  };

  // ------------------------------------------------------------------ vibration, new tabs
  page.vibrate = function (ms) {
    // Before the first touch the browser refuses (and complains); the journal has it anyway.
    if (typeof navigator.vibrate !== "function") return;
    if (navigator["userActivation"] && !navigator["userActivation"]["hasBeenActive"]) return;
    try {
      navigator.vibrate(ms);
    } catch (e) {}
  };

  page["openTab"] = function (address) {
    var url;
    try {
      url = new URL(address);
    } catch (e) {
      return false;
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") {
      console.warn("emberforge: refused to open " + address + ": not an http or https address");
      return false;
    }
    window.open(url.href, "_blank", "noopener,noreferrer");
    return true;
  };

  // ------------------------------------------------------------------ the address's script

  page.scriptText = "";
  page.hasAddressScript = function () { return params.has("script"); };
  page.addressPaceFast = function () { return params.get("pace") === "fast"; };
  // A value without blanks that ends in .efs is a file on this site; anything else is the text.
  page.loadAddressScript = function () {
    var value = params.get("script") || "";
    var fail = function (why) {
      page.scriptText = why;
      return 0;
    };
    if (!/\s/.test(value) && /\.efs$/i.test(value)) {
      var url = sameSite(value, "script", fail);
      if (!url) return Promise.resolve(0);
      return fetch(url.href, { "cache": "no-cache" }).then(function (r) {
        if (!r.ok) return fail("cannot read the script " + url.pathname + ": HTTP " + r.status);
        return r.text().then(function (text) {
          if (text.length > MAX_SCRIPT_BYTES) return fail("the script is longer than " + MAX_SCRIPT_BYTES + " bytes");
          page.scriptText = text;
          return 1;
        });
      }, function (e) {
        return fail("cannot read the script " + url.pathname + ": " + describe(e));
      });
    }
    page.scriptText = value;
    return Promise.resolve(1);
  };

  // A path on this site, as a URL; null (with why) for anything else.
  function sameSite(value, what, fail) {
    var url;
    try {
      url = new URL(value, location.href);
    } catch (e) {
      fail("bad " + what + " address " + value);
      return null;
    }
    if (url.origin !== location.origin) {
      fail(what + "s come from this site only, not " + url.origin);
      return null;
    }
    return url;
  }

  // ------------------------------------------------------------------ recordings
  var recording = page["recording"] = { "parts": [], bytes: 0, tail: null };
  page.recordingAdd = function (ptr, size) {
    recording["parts"].push(HEAPU8.slice(ptr, ptr + size));
    recording.bytes += size;
  };
  page.recordingTail = function (ptr, size) { recording.tail = size > 0 ? HEAPU8.slice(ptr, ptr + size) : null; };
  page["crashed"] = false;
  page["recordingBlob"] = function () {
    recording.tail = null;
    if (!page["crashed"] && Module["_ef_web_recording_snapshot"]) {
      try {
        Module["_ef_web_recording_snapshot"]();
      } catch (e) {
        page["crashed"] = true;  // the module is gone: what it handed out so far is the file
      }
    }
    if (!recording["parts"].length) return null;
    var parts = recording.tail ? recording["parts"].concat([recording.tail]) : recording["parts"];
    return new Blob(parts, { "type": "application/octet-stream" });
  };
  page.recordingName = function () {
    var d = new Date(), two = function (n) { return (n < 10 ? "0" : "") + n; };
    return "emberforge-" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" + two(d.getHours()) +
      two(d.getMinutes()) + two(d.getSeconds()) + ".efr";
  };
  page["downloadRecording"] = function () {
    var blob = page["recordingBlob"]();
    if (!blob) return false;
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = page.recordingName();
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    return true;
  };

  // ------------------------------------------------------------------ the address's replay
  page.replayBytes = null;
  page.replayText = "";
  page.hasAddressReplay = function () { return params.has("replay"); };
  // Resolves to the recording's size, or -1 with the reason in replayText.
  page.loadAddressReplay = function () {
    var value = params.get("replay") || "";
    var fail = function (why) {
      page.replayText = why;
      return -1;
    };
    var url = sameSite(value, "replay", fail);
    if (!url) return Promise.resolve(-1);
    return fetch(url.href, { "cache": "no-cache" }).then(function (r) {
      if (!r.ok) return fail("cannot read the replay " + url.pathname + ": HTTP " + r.status);
      if (Number(r.headers.get("Content-Length")) > MAX_REPLAY_BYTES) return fail("the replay is larger than " + MAX_REPLAY_BYTES + " bytes");
      return r.arrayBuffer().then(function (buf) {
        if (buf.byteLength > MAX_REPLAY_BYTES) return fail("the replay is larger than " + MAX_REPLAY_BYTES + " bytes");
        page.replayBytes = new Uint8Array(buf);
        return buf.byteLength;
      });
    }, function (e) {
      return fail("cannot read the replay " + url.pathname + ": " + describe(e));
    });
  };
  page.replayCopy = function (ptr) {
    HEAPU8.set(page.replayBytes, ptr);
    page.replayBytes = null;
  };
})();
