#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/anim/MeshHolder.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/storage/Storage.h"
#include "engine/widgets/Cursor.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/TextureWidget.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using namespace engine::canvas;

struct Rgba {
  int r, g, b, a;
};

// Whether any video driver (the system's, offscreen or dummy) can be opened here.
bool videoAvailable() {
  static const bool available = [] {
    for (const char* driver : {static_cast<const char*>(nullptr), "offscreen", "dummy"}) {
      if (driver) SDL_setenv("SDL_VIDEODRIVER", driver, 1);
      if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Quit();
        if (driver) SDL_setenv("SDL_VIDEODRIVER", "", 1);
        return true;
      }
    }
    return false;
  }();
  return available;
}

// A 320x180 frame: world units are pixels through an orthographic camera centred on the frame.
class SdlRenderedFrame : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    if (!videoAvailable())
      GTEST_SKIP() << "No video driver at all can be opened (system, offscreen, dummy); nothing can be drawn";
    storage::Resources::setRoot(resources.path());
    auto& cam = world().create("Camera");
    cam.transform().setLocalPosition({0, 0, -10});
    auto& c = cam.addComponent<Camera>();
    c.isMain = true;
    c.orthographicSize = 90;
    canvasObject = &world().create("Canvas");
    canvasObject->addComponent<Canvas>().setReferenceResolution({320, 180});
  }
  void TearDown() override {
    storage::Resources::useDefaultRoot();
    if (surface) SDL_FreeSurface(surface);
  }

  SceneObject& element(const char* name, Rect r) {
    auto& o = world().create(name, canvasObject);
    o.addComponent<RectTransform>().place({0, 0}, {0, 0}, r.min, r.max, {0, 0});
    return o;
  }

  // Runs the world in a window until the frame after `after` seconds is written, and reads it.
  // The frame is the canvas's 320x180 times the pixel density.
  int render(const std::string& name, double after = 0.05, float density = 1) {
    sdl::WindowOptions options;
    options.referenceResolution = {320 * density, 180 * density};
    options.windowWidth = 640;  // letter-boxed: the frame fills 640x360 of the window
    options.windowHeight = 480;
    options.sound = false;
    options.screenshotFile = std::filesystem::path(VUM_SDL_SCREENSHOTS) / (name + ".png");
    options.screenshotAfter = after;
    std::filesystem::remove(*options.screenshotFile);
    const int rc = sdl::runWindowed(world(), options);
    if (rc == 0) {
      SDL_Surface* loaded = IMG_Load(options.screenshotFile->c_str());
      if (loaded) {
        surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
      }
    }
    return rc;
  }

  // x from the left, y from the top, as a person reads the PNG.
  Rgba at(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
                    static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  // A red button that turns green when clicked, clicked through the window at (x, y) after an
  // optional resize. True when Escape, sent with the click, reached the frame's input.
  bool clickButtonThroughTheWindow(const std::string& name, int resizeWidth, int resizeHeight, int x, int y);

  testing_support::TempFolder resources;
  SceneObject* canvasObject = nullptr;
  SDL_Surface* surface = nullptr;
};

::testing::AssertionResult near(Rgba got, Rgba want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << ") is not within "
                                       << tolerance << " of (" << want.r << "," << want.g << "," << want.b << ")";
}

// Puts the mouse at one place for every next frame.
class HoldMouse : public Component {
 public:
  Vec2 at;

 protected:
  void update() override { Input::queueMouseMove(at); }
};

// Acts as a person on the window: optionally resizes it on the second frame, then on frame
// clickFrame sends SDL a left click at a window point and an Escape key press.
class SyntheticPerson : public Component {
 public:
  int windowX = 0, windowY = 0;
  int resizeWidth = 0, resizeHeight = 0;
  int clickFrame = 2;

 protected:
  void update() override {
    ++frames_;
    if (frames_ == 2 && resizeWidth > 0) {
      for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_SetWindowSize(w, resizeWidth, resizeHeight);
    }
    if (frames_ != clickFrame) return;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = windowX;
    e.button.y = windowY;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
  }

 private:
  int frames_ = 0;
};

void writePicture(const std::filesystem::path& file, int w, int h,
                  const std::vector<std::pair<SDL_Rect, SDL_Color>>& fills) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (auto& [r, c] : fills) SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
  SDL_FreeSurface(s);
}

TEST_F(SdlRenderedFrame, SceneContentIsDrawnWhereItBelongs) {
  // Canvas: a red image, half covered by a half-transparent blue one.
  element("Red", {{10, 10}, {60, 60}}).addComponent<Image>().color = {1, 0, 0, 1};
  element("Veil", {{35, 10}, {60, 60}}).addComponent<Image>().color = {0, 0, 1, 0.5f};

  // A quad mesh from blue (left) to green (right) at world x 40..80, y -80..-40.
  auto mesh = std::make_shared<Mesh>("quad");
  mesh->setPositions({{40, -80, 0}, {80, -80, 0}, {80, -40, 0}, {40, -40, 0}});
  mesh->setColors({{0, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
  mesh->setUv({{0, 0}, {1.5f, 0}, {1, 1}, {0, -0.5f}});  // outside 0..1 is clamped, not refused
  mesh->setTriangles({0, 1, 2, 0, 2, 3});
  world().create("Plane").addComponent<MeshHolder>(mesh);

  // A sprite of a packaged atlas page: "B" is the cyan right half of an 8x4 picture.
  writePicture(resources / "Atlases/Shapes.png", 8, 4,
               {{{0, 0, 4, 4}, {255, 0, 255, 255}}, {{4, 0, 4, 4}, {0, 255, 255, 255}}});
  auto atlas = std::make_shared<Atlas>("Shapes", 8, 4);
  atlas->addSprite("A", 4, 4, 0, 0);
  atlas->addSprite("B", 4, 4, 4, 0);
  atlas->setTexture(std::make_shared<engine::Texture>(engine::Texture{"Shapes", 8, 4, "Atlases/Shapes.png"}));
  auto& figure = world().create("Figure");
  figure.transform().setLocalPosition({100, 40, 0});
  auto& sprite = figure.addComponent<SpriteWidget>();
  sprite.setAtlas(atlas);
  sprite.setSpriteName("B");
  sprite.setSize(30, 30);

  // A texture widget showing the packaged orange picture "Textures/Photo" at world (-40, 60).
  writePicture(resources / "Textures/Photo.png", 2, 2, {{{0, 0, 2, 2}, {255, 128, 0, 255}}});
  auto& photo = world().create("Photo");
  photo.transform().setLocalPosition({-40, 60, 0});
  auto& photoWidget = photo.addComponent<TextureWidget>();
  photoWidget.setTexture(std::make_shared<engine::Texture>(engine::Texture{"Photo", 2, 2, "Textures/Photo"}));
  photoWidget.setSize(20, 20);

  // One still yellow particle at world (-100, 40), 10 units wide.
  auto& sparks = world().create("Sparks");
  sparks.transform().setLocalPosition({-100, 40, 0});
  auto& emitter = sparks.addComponent<ParticleEmitter>();
  emitter.setEmissionEnabled(false);
  emitter.setStartSpeed(0);
  emitter.setLifetime(100);
  emitter.setStartSize(10);
  emitter.setStartColor({1, 1, 0, 1});
  emitter.emit(1);

  // An open dropdown: its list hangs below it, the selected row tinted.
  auto& choice = element("Choice", {{100, 100}, {180, 120}});
  choice.addComponent<Image>().color = {0.5f, 0.5f, 0.5f, 1};
  auto& dropdown = choice.addComponent<Dropdown>();
  dropdown.setOptions({"one", "two"});
  dropdown.expand();

  // A scrollbar at the top with half the track as handle, and a toggle that is on.
  auto& bar = element("Bar", {{300, 80}, {310, 160}});
  bar.addComponent<Image>().color = {0.2f, 0.2f, 0.2f, 1};
  auto& scrollbar = bar.addComponent<Scrollbar>();
  scrollbar.setSize(0.5f);
  scrollbar.setValue(1);
  auto& check = element("Check", {{130, 10}, {160, 40}});
  check.addComponent<Image>();
  check.addComponent<Toggle>().setIsOn(true);

  ASSERT_EQ(render("scene"), 0);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 320);
  ASSERT_EQ(surface->h, 180);

  EXPECT_TRUE(near(at(20, 145), {255, 0, 0, 255}, 3)) << "red image";
  EXPECT_TRUE(near(at(50, 145), {128, 0, 127, 255}, 3)) << "blue at half alpha over red";
  EXPECT_TRUE(near(at(5, 145), {0, 0, 0, 255}, 3)) << "background left of the images";

  EXPECT_TRUE(near(at(220, 150), {0, 128, 128, 255}, 8)) << "mesh centre blends its vertex colours";
  Rgba left = at(202, 150), right = at(237, 150);
  EXPECT_GT(left.b, 200);
  EXPECT_LT(left.g, 60);
  EXPECT_GT(right.g, 200);
  EXPECT_LT(right.b, 60);
  EXPECT_TRUE(near(at(195, 150), {0, 0, 0, 255}, 3)) << "nothing left of the mesh";

  EXPECT_TRUE(near(at(260, 50), {0, 255, 255, 255}, 3)) << "atlas sprite B";
  EXPECT_TRUE(near(at(250, 60), {0, 255, 255, 255}, 3));
  EXPECT_TRUE(near(at(280, 50), {0, 0, 0, 255}, 3)) << "outside the 30x30 sprite";

  EXPECT_TRUE(near(at(120, 30), {255, 128, 0, 255}, 3)) << "texture widget";
  EXPECT_TRUE(near(at(133, 30), {0, 0, 0, 255}, 3)) << "outside the texture widget";
  EXPECT_TRUE(near(at(60, 50), {255, 255, 0, 255}, 3)) << "particle";
  EXPECT_TRUE(near(at(70, 50), {0, 0, 0, 255}, 3)) << "outside the particle";

  EXPECT_TRUE(near(at(305, 30), {89, 89, 102, 255}, 3)) << "scrollbar handle at the top";
  EXPECT_TRUE(near(at(305, 90), {51, 51, 51, 255}, 3)) << "scrollbar track below the handle";
  EXPECT_TRUE(near(at(145, 155), {51, 153, 64, 255}, 3)) << "toggle mark";
  EXPECT_TRUE(near(at(132, 142), {255, 255, 255, 255}, 3)) << "toggle box around the mark";

  EXPECT_TRUE(near(at(175, 70), {128, 128, 128, 255}, 3)) << "dropdown control";
  EXPECT_TRUE(near(at(175, 90), {199, 224, 255, 255}, 3)) << "selected row of the open list";
  EXPECT_TRUE(near(at(175, 110), {255, 255, 255, 255}, 3)) << "second row of the open list";
}

TEST_F(SdlRenderedFrame, TextRunsKeepTheirMarkupColours) {
  auto& label = element("Label", {{10, 100}, {310, 175}});
  auto& text = label.addComponent<Text>();
  text.fontSize = 32;
  text.color = {1, 1, 1, 1};
  text.text = "<color=#00FF00>GGG</color>WWW";

  ASSERT_EQ(render("text"), 0);
  ASSERT_NE(surface, nullptr);
  int greenMin = 1000, greenMax = -1, whiteMin = 1000, inkOutside = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) {
      Rgba p = at(x, y);
      const bool inBox = x >= 10 && x < 310 && y >= 5 && y < 80;
      if (!inBox) {
        inkOutside += (p.r + p.g + p.b) > 30;
        continue;
      }
      if (p.g > 200 && p.r < 60 && p.b < 60) greenMin = std::min(greenMin, x), greenMax = std::max(greenMax, x);
      if (p.r > 200 && p.g > 200 && p.b > 200) whiteMin = std::min(whiteMin, x);
    }
  EXPECT_EQ(inkOutside, 0) << "text drawn outside its rectangle";
  ASSERT_GE(greenMax, 0) << "no green text";
  ASSERT_LT(whiteMin, 1000) << "no white text";
  EXPECT_LT(greenMin, 25) << "the text starts at the left edge of its rectangle";
  EXPECT_LT(greenMax, whiteMin) << "the green run comes before the white one";
}

TEST_F(SdlRenderedFrame, FocusedPasswordFieldShowsMaskAndCaret) {
  auto& es = world().create("EventSystem");
  auto& dispatcher = es.addComponent<EventDispatcher>();
  auto& box = element("Password", {{10, 100}, {200, 140}});
  box.addComponent<Image>().color = {0, 0, 0, 1};
  auto& field = box.addComponent<InputField>();
  field.contentType = InputContentType::Password;
  auto& label = world().create("Text", &box);
  label.addComponent<RectTransform>().place({0, 0}, {1, 1}, {}, {});
  auto& text = label.addComponent<Text>();
  text.fontSize = 30;
  text.alignment = TextAlignment::MiddleLeft;
  field.textComponent = &text;
  field.setText("abc");
  dispatcher.setFocus(&box);
  ASSERT_EQ(text.text, "***");

  ASSERT_EQ(render("password"), 0);
  ASSERT_NE(surface, nullptr);
  // The frame rectangle of the field is x 10..200, y 40..80 from the top. Asterisks sit in the
  // upper part of the line; the caret is a bar over the whole line, right of them.
  int inkRight = -1, caret = -1;
  for (int x = 10; x < 200; ++x) {
    int bright = 0;
    for (int y = 40; y < 80; ++y) bright += at(x, y).r > 128;
    if (bright > 0 && bright < 20) inkRight = x;
    if (bright >= 25 && caret < 0) caret = x;
  }
  ASSERT_GT(inkRight, 10) << "no mask characters drawn";
  ASSERT_GT(caret, 0) << "no caret drawn";
  EXPECT_GT(caret, inkRight - 4) << "the caret stands after the text";
}

TEST_F(SdlRenderedFrame, SoftwareCursorIsDrawnAtTheMouse) {
  writePicture(resources / "Textures/Hand.png", 8, 8, {{{0, 0, 8, 8}, {255, 0, 255, 255}}});
  Cursor::setCursor(std::make_shared<engine::Texture>(engine::Texture{"Hand", 8, 8, ""}), {4, 4},
                    CursorMode::ForceSoftware);
  // Under a display the real pointer moves the mouse too: hold it at frame pixel (100, 100)
  // from the top every frame.
  world().create("Hand").addComponent<HoldMouse>().at = {100, 80};

  ASSERT_EQ(render("cursor"), 0);
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(near(at(98, 98), {255, 0, 255, 255}, 3)) << "cursor picture around its hotspot";
  EXPECT_TRUE(near(at(103, 103), {255, 0, 255, 255}, 3));
  EXPECT_TRUE(near(at(106, 100), {0, 0, 0, 255}, 3)) << "beyond the 8x8 picture";
}

bool SdlRenderedFrame::clickButtonThroughTheWindow(const std::string& name, int resizeWidth, int resizeHeight, int x,
                                                   int y) {
  world().create("EventSystem").addComponent<EventDispatcher>();
  auto& o = element("Button", {{10, 10}, {60, 60}});
  auto& image = o.addComponent<Image>();
  image.color = {1, 0, 0, 1};
  o.addComponent<Button>().onClick.subscribe([&] { image.color = {0, 1, 0, 1}; });
  auto& person = world().create("Person").addComponent<SyntheticPerson>();
  person.windowX = x;
  person.windowY = y;
  person.resizeWidth = resizeWidth;
  person.resizeHeight = resizeHeight;
  person.clickFrame = 10;
  bool escape = false;
  world().addFrameHook(FramePhase::Input, [&] { escape |= Input::getKeyDown(Key::Escape); });
  EXPECT_EQ(render(name, 0.4), 0);
  EXPECT_NE(surface, nullptr);
  return escape && surface;
}

TEST_F(SdlRenderedFrame, WindowEventsReachTheCanvasAndInput) {
  // The button's centre is frame pixel (35, 145) from the top; in the 640x480 window the frame
  // is doubled with 60 pixels of bar above it.
  ASSERT_TRUE(clickButtonThroughTheWindow("clicked", 0, 0, 70, 350));
  EXPECT_TRUE(near(at(35, 145), {0, 255, 0, 255}, 3)) << "the click turned the button green";
}

TEST_F(SdlRenderedFrame, ClicksFollowTheLetterboxOfAResizedWindow) {
  // Resized to 1000x360, the frame is doubled with 180 pixels of bar on its left.
  ASSERT_TRUE(clickButtonThroughTheWindow("clicked-resized", 1000, 360, 250, 290));
  EXPECT_TRUE(near(at(35, 145), {0, 255, 0, 255}, 3)) << "the click turned the button green";
}

TEST_F(SdlRenderedFrame, MissingPackagedPictureStopsNamingIt) {
  element("Broken", {{10, 10}, {60, 60}}).addComponent<Image>().sprite = "NoSuchSprite";
  EXPECT_EQ(render("missing"), 2);
  EXPECT_TRUE(log().contains(LogLevel::Error, "Sprites/NoSuchSprite"));
  EXPECT_TRUE(world().hasQuit());
}

TEST_F(SdlRenderedFrame, MissingCursorPictureStopsNamingIt) {
  Cursor::setCursor(std::make_shared<engine::Texture>(engine::Texture{"NoHand", 8, 8, ""}), {0, 0}, CursorMode::Auto);
  EXPECT_EQ(render("missing-cursor"), 2);
  EXPECT_TRUE(log().contains(LogLevel::Error, "Textures/NoHand"));
}

// A 24x24 frame sprite (its 2x picture 48x48) with 8-pixel borders: each corner its own colour,
// the edges grey, the centre white.
void writeFrameSprite(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "Sprites");
  for (int scale : {1, 2}) {
    const int n = 24 * scale, b = 8 * scale;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    auto fill = [&](int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 bl) {
      SDL_Rect rect{x, y, w, h};
      SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, bl, 255));
    };
    fill(0, 0, n, n, 128, 128, 128);
    fill(b, b, n - 2 * b, n - 2 * b, 255, 255, 255);
    fill(0, 0, b, b, 255, 0, 0);
    fill(n - b, 0, b, b, 0, 255, 0);
    fill(0, n - b, b, b, 0, 0, 255);
    fill(n - b, n - b, b, b, 255, 255, 0);
    const auto file = folder / "Sprites" / (scale == 1 ? "Frame.png" : "Frame@2x.png");
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
  }
  std::ofstream(folder / "Sprites" / "Borders.txt") << "Frame 8 8 8 8\n";
}

class SdlSlicedImage : public SdlRenderedFrame, public ::testing::WithParamInterface<float> {};

TEST_P(SdlSlicedImage, KeepsItsCornersAtEverySizeWithoutSeams) {
  const float density = GetParam();
  writeFrameSprite(resources.path());
  // Canvas units: a small frame, a large one, and one barely larger than its corners.
  const Rect rects[] = {{{10, 10}, {70, 50}}, {{80, 10}, {280, 130}}, {{10, 60}, {43, 85}}};
  for (const Rect& r : rects) {
    auto& image = element("Frame", r).addComponent<Image>();
    image.sprite = "Frame";
    image.type = ImageType::Sliced;
  }
  ASSERT_EQ(render("sliced-" + std::to_string(int(density * 10)), 0.05, density), 0);
  ASSERT_TRUE(surface);
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
  const Rgba grey{128, 128, 128, 255}, white{255, 255, 255, 255};
  for (const Rect& r : rects) {
    SCOPED_TRACE(std::to_string(int(r.width())) + "x" + std::to_string(int(r.height())));
    // Frame pixels, from the PNG's top-left.
    const int left = int(r.min.x * density), right = int(r.max.x * density) - 1;
    const int top = int((180 - r.max.y) * density), bottom = int((180 - r.min.y) * density) - 1;
    const int corner = int(8 * density);
    // The corners at their own size: a pixel in from each and one just inside its far edge.
    for (int in : {1, corner - 2}) {
      EXPECT_TRUE(near(at(left + in, top + in), red, 10)) << in;
      EXPECT_TRUE(near(at(right - in, top + in), green, 10)) << in;
      EXPECT_TRUE(near(at(left + in, bottom - in), blue, 10)) << in;
      EXPECT_TRUE(near(at(right - in, bottom - in), yellow, 10)) << in;
    }
    // The edges stretched between the corners, the centre filled, no line between the pieces.
    for (int x = left + corner + 1; x <= right - corner - 1; ++x) {
      ASSERT_TRUE(near(at(x, top + 2), grey, 10)) << "top edge at " << x;
      ASSERT_TRUE(near(at(x, (top + bottom) / 2), white, 10)) << "centre at " << x;
    }
    for (int y = top + corner + 1; y <= bottom - corner - 1; ++y) {
      ASSERT_TRUE(near(at(left + 2, y), grey, 10)) << "left edge at " << y;
      ASSERT_TRUE(near(at((left + right) / 2, y), white, 10)) << "centre at " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PixelDensities, SdlSlicedImage, ::testing::Values(1.0f, 1.5f, 2.0f));

}  // namespace

// The window leaves the screen alone while the fingerprint stays; every change a person would
// see must change it, and nothing else may.
TEST_F(SdlRenderedFrame, FingerprintChangesWithWhatIsDrawnAndOnlyWithIt) {
  auto& square = element("Square", {{10, 10}, {60, 60}});
  auto& image = square.addComponent<Image>();
  image.color = {1, 0, 0, 1};
  auto& label = element("Label", {{80, 10}, {200, 60}});
  auto& text = label.addComponent<Text>();
  text.text = "la";
  text.fontSize = 20;

  SDL_Window* window = SDL_CreateWindow("fingerprint", 0, 0, 320, 180, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  ASSERT_NE(sdlRenderer, nullptr) << SDL_GetError();
  Camera::setScreenSize({320, 180});
  {
    sdl::FontLibrary fonts;
    sdl::Renderer renderer(sdlRenderer, fonts);
    world().step(1.0 / 60);
    const uint64_t still = renderer.fingerprint(world());
    world().step(1.0 / 60);
    EXPECT_EQ(renderer.fingerprint(world()), still) << "nothing changed, yet the frame would be drawn again";
    renderer.drawFrame(world());
    EXPECT_EQ(renderer.fingerprint(world()), still) << "drawing changed what the next frame would draw";

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a colour",
         [&] {
           image.color = {0, 1, 0, 1};
         }},
        {"a place",
         [&] {
           square.getComponent<RectTransform>()->place({0, 0}, {0, 0}, {20, 10}, {70, 60}, {0, 0});
         }},
        {"a text", [&] { text.text = "lo"; }},
        {"an element hidden", [&] { square.setActive(false); }},
    };
    uint64_t last = still;
    for (const auto& [what, change] : changes) {
      change();
      world().step(1.0 / 60);
      const uint64_t now = renderer.fingerprint(world());
      EXPECT_NE(now, last) << what << " changed, yet the frame would not be drawn again";
      last = now;
    }
  }
  SDL_DestroyRenderer(sdlRenderer);
  SDL_DestroyWindow(window);
}
