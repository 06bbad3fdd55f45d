// Runs before the app: mounts the page's IndexedDB at /data and reads it into memory before main
// starts. Every rename or removal under /data (each file is written whole to a temporary file,
// then renamed into place) queues a write-back to IndexedDB; writes that come while one is
// running are carried by the next.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("vum-data");
  FS.syncfs(true, function (error) {
    if (error) console.error("vumplay: the saved data could not be read: " + error);
    removeRunDependency("vum-data");
  });
  var running = false;
  var again = false;
  function persist() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.error("vumplay: the data could not be saved: " + error);
      if (again) {
        again = false;
        persist();
      }
    });
  }
  Module.vumDataSaved = function () { return !running && !again; };
  ["rename", "unlink", "rmdir"].forEach(function (name) {
    var original = FS[name];
    FS[name] = function (path) {
      var result = original.apply(FS, arguments);
      if (String(path).startsWith("/data/")) persist();
      return result;
    };
  });
});

// A script run in the page (?script=NAME) steps the world in a loop of its own, as the headless
// runner does, and waits for the browser's next animation frame at the end of every frame. With
// WebAssembly's promise integration that wait suspends the whole call stack: main is entered as
// a promising export, and the frame wait is a suspending import.
if (typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function") {
  Module.instantiateWasm = function (imports, receiveInstance) {
    imports.env.vum_wait_frame = new WebAssembly.Suspending(function () {
      return new Promise(function (resolve) { requestAnimationFrame(function () { resolve(); }); });
    });
    WebAssembly.instantiateStreaming(fetch(wasmBinaryFile, { credentials: "same-origin" }), imports).then(
      function (result) {
        var exports = Object.assign({}, result.instance.exports);
        exports.main = WebAssembly.promising(result.instance.exports.main);
        receiveInstance({ exports: exports }, result.module);
      },
      function (error) { console.error("vumplay: the program could not be loaded: " + error); });
    return {};
  };
}
