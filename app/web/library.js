// The page's frame wait. pre.js replaces it with a suspending import when the browser has
// WebAssembly's promise integration; without it a script cannot run in the page.
mergeInto(LibraryManager.library, {
  vum_wait_frame: function () {
    throw new Error("this browser cannot suspend WebAssembly (no WebAssembly.Suspending): scripts need it");
  },
});
