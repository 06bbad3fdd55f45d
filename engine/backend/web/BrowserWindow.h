#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace engine::web {

struct BrowserOptions {
  // The frame the engine sees; the page's canvas has this size and the page scales it.
  Vec2 referenceResolution{1280, 720};
  Color clearColor{0, 0, 0, 1};
  // Called after each frame is drawn, with the count of frames drawn so far.
  std::function<void(int)> onFramePresented;
  // Prints, every 300 frames, how long drawing a frame took (the renderer's calls until the
  // browser's GL has executed them), and a line for each frame over its 8 ms or that had to decode
  // a picture: for measuring, since waiting for the GL costs time.
  bool reportDrawTimes = false;
  // Packaged pictures, as the renderer's texture library names them ("Atlases/Shapes.png",
  // "Sprites/<name>"), decoded and uploaded before the first frame: decoding an atlas takes longer
  // than a whole frame may, so no scene's first frame should wait for its pictures.
  std::vector<std::string> pictures;
};

// Runs the world in the page's canvas, one frame per animation frame of the browser, for as long
// as the page lives. The browser's loop calls back into the app, so the world must outlive this
// call: the caller keeps it on the heap. Each frame: SDL's events (mouse, touch, keys, text) become
// engine input, the world steps by the real time since the previous frame (at most 0.25 s), draws
// and queues its mixed sound. The sound device is opened after the first frame; the browser keeps
// its audio suspended until the first touch, click or key of the page (SDL resumes it then).
// Addresses open in a new tab. Returns false when no canvas or renderer could be made.
bool runInBrowser(World& world, BrowserOptions options);

// For a caller that steps the world itself in a loop of its own (the headless runner's script in
// the page): sets up the canvas, the drawing and the sound as runInBrowser does, and ends every
// drawn frame by handing control to the browser until its next animation frame, so the page shows
// each frame and the network's replies come in. The page's own input is discarded: the script
// gives the input. The caller must have been entered through WebAssembly's promise integration
// (pre.js wraps main so), which lets a frame suspend the whole call stack. False when no canvas
// or renderer could be made.
bool driveFromLoop(World& world, BrowserOptions options);

}  // namespace engine::web
