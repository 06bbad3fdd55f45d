/*
 * Runs a world inside an SDL window, either to the end through runWindowed or one frame at a time
 * through WindowSession. Opening builds SDL, the window, its renderer, the fonts and the drawer,
 * then registers a Render-phase hook on the world. Each frame paces itself, turns queued SDL
 * events into engine input and steps the world; the drawing happens inside that step, when the
 * hook calls present(). Scripted input is pushed onto SDL's event queue and so takes effect at the
 * next frame. Errors are collected as exit codes in the session's state, where a code from opening
 * outranks one from running.
 */
#include "engine/backend/sdl/WindowedApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "engine/audio/Mixer.h"
#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/InputBridge.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/SystemServices.h"
#include "engine/backend/sdl/WindowCursor.h"
#include "engine/backend/sdl/WindowFrame.h"
#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"

namespace engine::sdl {

namespace {

void fail(const std::string& message) {
  Log::error(message);
  std::cerr << AppIdentity::current().name << ": " << message << "\n";
}

bool initVideo() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
  // Kept because the retries below overwrite SDL's error text, and the system driver's failure is
  // the one worth reporting.
  std::string first = SDL_GetError();
  for (const char* driver : {"offscreen", "dummy"}) {
    SDL_setenv("SDL_VIDEODRIVER", driver, 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
      Log::warning("No display (" + first + "); drawing with the " + driver + " video driver");
      return true;
    }
  }
  fail("No video driver could be opened: " + first);
  return false;
}

// SDL and its libraries for one run; shut down in reverse.
struct SdlSession {
  // Each flag is set as its step succeeds, so the destructor undoes just the steps that were
  // reached when opening stops halfway.
  bool video = false;
  bool ttf = false;
  bool image = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<WindowFrame> frame;
  ~SdlSession() {
    // SDL_DestroyRenderer also frees the renderer's textures, so the frame has to release its own
    // while the renderer still exists.
    frame.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (image) IMG_Quit();
    if (ttf) TTF_Quit();
    if (video) SDL_Quit();
  }
};

void screenshotFailed(const std::filesystem::path& file) {
  // Reads SDL's last error, so call it right after the failed write, before another SDL call can
  // replace the text.
  fail("Could not write the screenshot " + file.string() + ": " + SDL_GetError());
}

}  // namespace

// Everything one window session owns. It lives on the heap behind WindowSession, so the address
// captured by the render hook stays valid until close() removes the hook.
struct WindowSession::State {
  State(World& w, const WindowOptions& o) : world(w), options(o) {}

  World& world;
  WindowOptions options;
  // Declared before the members that use SDL: members are destroyed in reverse order, so the
  // drawer, fonts, sound device and cursor go while SDL is still running.
  SdlSession sdl;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<Renderer> renderer;
  std::shared_ptr<AudioDevice> audio;
  bool audioTried = false;
  int openResult = 0;
  int result = 0;
  bool done = false;
  bool screenshotTaken = false;
  // Set when minimizing paused the world, so that restoring the window does not end a pause the
  // game had asked for itself.
  bool pausedByWindow = false;
  int presented = 0;
  uint64_t shownLook = 0;
  SDL_Rect shownBox{};
  // The window system lost what the window showed (uncovered, restored, moved to a screen).
  bool exposed = false;
  int hook = 0;
  InputBridge input;
  std::unique_ptr<WindowCursor> cursor;
  // Two fits of the same frame: box in output pixels for drawing, inputBox in window coordinates
  // for the pointer. On a display with two pixels per coordinate, a 1280x720 window has a
  // 2560x1440 output, so the two differ by a factor of two.
  Letterbox box;
  Letterbox inputBox;
  RealClock clock;
  bool mouseHeld = false;
  Vec2 mouse;
  bool shift = false;

  int open();
  bool frame();
  void close();
  void openAudio();
  void present();
  void push(SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    // Only a negative result is an error; SDL returns 0 when an event filter dropped the event.
    if (SDL_PushEvent(&e) < 0) Log::warning(std::string("An input event could not be queued: ") + SDL_GetError());
  }
  // A screen point of the frame in window coordinates, where SDL reports the pointer.
  SDL_Point windowPoint(Vec2 screen) const {
    // The frame's y runs up from the bottom and SDL's runs down, hence the 1 - y. With a 1280x720
    // frame shown at 640x360 from the corner, (320, 180) becomes x = 160 and y = 0.75 * 360 = 270.
    const SDL_Rect& d = inputBox.destination;
    return {d.x + int(std::lround(screen.x / inputBox.frameSize.x * d.w)),
            d.y + int(std::lround((1 - screen.y / inputBox.frameSize.y) * d.h))};
  }
};

void WindowSession::State::openAudio() {
  // The sound device opens once the first frame is on the screen (probing the system's audio
  // drivers can take a tenth of a second), still before that frame's audio phase, so no block
  // of mixed sound is lost.
  audioTried = true;
  if (!options.sound) return;
  // The device becomes the mixer's sink only if it opens; otherwise it is dropped, the sink stays
  // as it was, and the game runs on without sound.
  audio = std::make_shared<AudioDevice>();
  if (audio->open(Mixer::kOutputRate))
    Mixer::of(world).setSink(audio);
  else
    audio.reset();
}

void WindowSession::State::present() {
  // The small tolerance lets a sum of frame times that falls just short still count: 0.9999999999
  // s satisfies a screenshotAfter of 1.
  const bool screenshotDue =
      options.screenshotFile && !screenshotTaken && world.time().time() + 1e-9 >= options.screenshotAfter;
  // An idle screen would otherwise keep the processors (and the X server) busy drawing and
  // copying the same picture every frame; the window keeps what it last showed.
  const uint64_t look = renderer->fingerprint(world);
  const SDL_Rect& d = box.destination;
  const bool sameBox = d.x == shownBox.x && d.y == shownBox.y && d.w == shownBox.w && d.h == shownBox.h;
  // The first pass draws whatever the fingerprint is, since shownLook starts at 0 and could match
  // by chance. After that, a changed picture, a moved or resized box, a due screenshot or lost
  // window contents each force a redraw.
  if (!presented || look != shownLook || !sameBox || screenshotDue || exposed) {
    if (screenshotDue) {
      // Set before the write, so a failed write is reported once and not tried again; the run ends
      // either way, with result 1 on failure.
      screenshotTaken = true;
      if (!sdl.frame->writeFrame(*renderer, world, *options.screenshotFile)) {
        screenshotFailed(*options.screenshotFile);
        result = 1;
      }
      done = true;
    }
    // Comes after writeFrame, which draws into the frame texture and hands the window back as the
    // target; the back buffer is then filled just before it is presented.
    sdl.frame->draw(*renderer, world, box);
    SDL_RenderPresent(sdl.renderer);
    shownLook = look;
    shownBox = d;
    exposed = false;
  }
  // Counts passes of the hook, including those where the picture was unchanged and nothing was
  // drawn.
  ++presented;
  if (options.onFramePresented) options.onFramePresented(presented);
  // A run that ends with its first frame, such as a screenshot at time 0, skips opening the sound
  // device.
  if (!audioTried && !done) openAudio();
}

// Builds the session step by step and returns 0, or the exit code of the step that failed. The
// opener, text input and world hook are set up after the last step that can return an error, so a
// failed open needs no close().
int WindowSession::State::open() {
  const Vec2 frameSize = options.referenceResolution;
  // Written as a negated test so that NaN, which fails every comparison, is refused too.
  if (!(frameSize.x >= 1 && frameSize.y >= 1)) {
    fail("The reference resolution must be at least one pixel each way");
    return 1;
  }
  if (!(sdl.video = initVideo())) return 1;
  if (!(sdl.ttf = TTF_Init() == 0)) {
    fail(std::string("The font library did not start: ") + TTF_GetError());
    return 1;
  }
  sdl.image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!sdl.image) {
    fail(std::string("The picture library did not start: ") + IMG_GetError());
    return 1;
  }

  // SDL reads this hint when a texture is created, so it has to be set before the frame texture is
  // made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.windowWidth), std::max(1, options.windowHeight),
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl.window) {
    fail(std::string("Could not open the window: ") + SDL_GetError());
    return 1;
  }
  // Presenting with the display's refresh where it has one; the frame clock paces the rest.
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
  // Falls back first to acceleration without vertical sync, then to software. Each attempt asks
  // for render targets because WindowFrame draws into a texture.
  if (!sdl.renderer)
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!sdl.renderer)
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  // The frame texture and the camera below use the same whole-pixel size, the fraction cut off.
  if (sdl.renderer) sdl.frame = std::make_unique<WindowFrame>(sdl.renderer, int(frameSize.x), int(frameSize.y));
  // The frame exists only if a renderer was made, so the order of the two tests matters.
  if (!sdl.renderer || !sdl.frame->ready()) {
    fail(std::string("Could not make a renderer: ") + SDL_GetError());
    return 1;
  }
  Camera::setScreenSize({float(int(frameSize.x)), float(int(frameSize.y))});

  try {
    fonts = std::make_unique<FontLibrary>();
    renderer = std::make_unique<Renderer>(sdl.renderer, *fonts);
  } catch (const MissingAsset& e) {
    fail(e.what());
    return 2;
  }
  renderer->clearColor = options.clearColor;

  applyPreferredLocale();
  if (options.openAddresses) {
    device::Device::setSystemOpener(openAddressWithSdl);
    device::Device::setOpenMode(device::OpenMode::System);
  }
  SDL_StartTextInput();
  cursor = std::make_unique<WindowCursor>();
  // A first fit from the requested size, so that input sent before the first frame can already be
  // mapped; frame() refits both boxes from the actual sizes.
  box = Letterbox::fit(frameSize, options.windowWidth, options.windowHeight);
  inputBox = box;
  hook = world.addFrameHook(FramePhase::Render, [this] { present(); });
  // Restarts the measurement here, so the time spent opening does not count towards the first
  // step.
  clock.tick();
  return 0;
}

// Runs one turn: pace, refit the boxes, drain the events, step the world. A missing asset thrown
// while stepping, drawing included, ends the run with result 2.
bool WindowSession::State::frame() {
  if (done || world.hasQuit()) return false;
  const Vec2 frameSize = options.referenceResolution;
  try {
    const int fps = world.time().targetFrameRate() > 0 ? world.time().targetFrameRate() : options.frameRate;
    clock.pace(fps);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh);
    box = Letterbox::fit(frameSize, ow, oh);
    // Mouse and finger positions come in window coordinates, which differ from the output's
    // pixels on high-density screens.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl.window, &ww, &wh);
    inputBox = Letterbox::fit(frameSize, ww, wh);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      const bool windowEvent = event.type == SDL_WINDOWEVENT;
      // Noted without consuming the event: an exposure still goes on to the input bridge below.
      if (windowEvent && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
      if (event.type == SDL_QUIT) {
        done = true;
      } else if (windowEvent && event.window.event == SDL_WINDOWEVENT_MINIMIZED && !world.isPaused()) {
        world.pause(true);
        pausedByWindow = true;
      } else if (windowEvent && event.window.event == SDL_WINDOWEVENT_RESTORED && pausedByWindow) {
        // Only a pause of the window's own is undone here.
        pausedByWindow = false;
        // The game may have resumed by itself while minimized, so the state is checked again.
        if (world.isPaused()) world.pause(false);
      } else {
        input.handle(event, inputBox, world);
      }
    }
    // A close request ends the run before another step, once the queue has been drained.
    if (done) return false;
    cursor->update();
    // A stall of 2 s advances the game by 0.25 s, so it slows down rather than jumping ahead.
    const double dt = std::clamp(clock.tick(), 0.0, 0.25);
    // When the clock shows no progress, one nominal frame is used, 1/60 s at 60 frames per second;
    // the max keeps a rate of 0 from dividing by zero.
    world.step(dt > 0 ? dt : 1.0 / std::max(1, fps));
  } catch (const MissingAsset& e) {
    fail(e.what());
    result = 2;
    done = true;
  }
  return !done && !world.hasQuit();
}

void WindowSession::State::close() {
  // Removed first, so that nothing which follows can call present() on a session being torn down.
  if (hook) world.removeFrameHook(hook);
  hook = 0;
  SDL_StopTextInput();
  if (options.openAddresses) device::Device::setSystemOpener({});
  if (!world.hasQuit()) world.quit();
  // Gives the mixer a different sink, so it no longer feeds the device this session is about to
  // release.
  if (audio) Mixer::of(world).setSink(std::make_shared<HeadlessSink>());
}

WindowSession::WindowSession(World& world, const WindowOptions& options)
    : state_(std::make_unique<State>(world, options)) {
  state_->openResult = state_->open();
  if (state_->openResult != 0) state_->done = true;
}

WindowSession::~WindowSession() {
  // After a failed open there is nothing for close() to undo; destroying the state releases what
  // SDL had started.
  if (state_->openResult == 0) state_->close();
}

int WindowSession::openResult() const { return state_->openResult; }
bool WindowSession::frame() { return state_->openResult == 0 && state_->frame(); }
// An opening error takes precedence, since no frame ran to give a result of its own.
int WindowSession::result() const { return state_->openResult != 0 ? state_->openResult : state_->result; }

void WindowSession::moveMouse(Vec2 screen) {
  State& s = *state_;
  // Remembered because mouseButton() takes no position and clicks where the pointer was last put.
  s.mouse = screen;
  const SDL_Point p = s.windowPoint(screen);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(s.sdl.window);
  e.motion.x = p.x;
  e.motion.y = p.y;
  // With the button held, the motion is reported as a drag.
  e.motion.state = s.mouseHeld ? SDL_BUTTON_LMASK : 0;
  s.push(e);
}

void WindowSession::mouseButton(bool down) {
  State& s = *state_;
  s.mouseHeld = down;
  const SDL_Point p = s.windowPoint(s.mouse);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(s.sdl.window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = p.x;
  e.button.y = p.y;
  s.push(e);
}

void WindowSession::key(Key key, bool down) {
  State& s = *state_;
  // Shift is tracked across calls so that keys pressed while it is down carry the modifier, as a
  // real keyboard reports them.
  if (key == Key::Shift) s.shift = down;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(s.sdl.window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = InputBridge::sdlKeyOf(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = s.shift ? KMOD_LSHIFT : KMOD_NONE;
  s.push(e);
}

void WindowSession::text(const std::string& utf8) {
  // SDL carries at most 31 bytes an event; a character is never split.
  for (size_t i = 0; i < utf8.size();) {
    size_t end = i;
    while (end < utf8.size()) {
      size_t next = end + 1;
      while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
      // Stops before the character that would pass 31 bytes, leaving room for the terminator.
      // Eleven three-byte characters make 33 bytes: ten go out as 30 bytes and the last follows in
      // a second event.
      if (next - i > SDL_TEXTINPUTEVENT_TEXT_SIZE - 1) break;
      end = next;
    }
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(state_->sdl.window);
    SDL_strlcpy(e.text.text, utf8.substr(i, end - i).c_str(), sizeof e.text.text);
    state_->push(e);
    i = end;
  }
}

bool WindowSession::screenshot(const std::filesystem::path& file) {
  State& s = *state_;
  // The first test also guards the second half of the function: after a failed open the frame and
  // renderer may be null.
  if (s.openResult != 0 || !s.presented) {
    fail("No frame has been drawn yet to write " + file.string());
    return false;
  }
  if (s.sdl.frame->writeFrame(*s.renderer, s.world, file)) return true;
  screenshotFailed(file);
  return false;
}

bool WindowSession::windowScreenshot(const std::filesystem::path& file) {
  State& s = *state_;
  if (s.openResult != 0 || !s.presented) {
    fail("No frame has been drawn yet to write " + file.string());
    return false;
  }
  // The back buffer is undefined once presented, so the window's picture is drawn again as
  // present() does and read before the next present.
  if (s.sdl.frame->writeWindow(*s.renderer, s.world, s.box, file)) return true;
  screenshotFailed(file);
  return false;
}

int runWindowed(World& world, const WindowOptions& options) {
  WindowSession session(world, options);
  if (session.openResult() != 0) return session.openResult();
  while (session.frame()) {
  }
  // The result is read before the session's destructor closes the window and quits the world.
  return session.result();
}

}  // namespace engine::sdl
