/*
 * Draws the world in layers, back to front: clear colour, meshes, widgets, particles, canvases
 * with their open dropdown lists, then the software cursor. Everything goes through calls_, so the
 * same drawAll() serves both to draw a frame and to compute its fingerprint. drawAll() first
 * stores the time and screen height that the other methods read. Engine positions count y upwards
 * and SDL's downwards, so each path flips y with screenHeight_. Rendered strings are kept as
 * textures in texts_ and dropped after a spell of drawn frames without use.
 */
#include "engine/backend/sdl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/MeshHolder.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/widgets/Cursor.h"
#include "engine/widgets/LabelWidget.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/TextureWidget.h"
#include "engine/widgets/WidgetEventCamera.h"

namespace engine::sdl {

namespace {

// Clamping comes before the rounding, so a colour beyond 1 stays at 255 and cannot wrap round in
// the Uint8. A value of 0.5 gives 127.5, which rounds to 128.
Uint8 channel(float v) { return Uint8(std::lround(clamp01(v) * 255.0f)); }
SDL_Color sdlColor(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }
Color times(Color c, float rgb, float a) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * a}; }

Camera* mainCamera(const World& world) {
  if (auto* c = Camera::main(world)) return c;
  return world.findObjectOfType<Camera>();
}

// The first enabled event camera that has a camera wins; without one, widgets are seen through the
// same camera as the meshes.
Camera* widgetCamera(const World& world) {
  for (auto* ec : world.findObjectsOfType<WidgetEventCamera>())
    if (ec->isActiveAndEnabled())
      if (auto* c = ec->camera()) return c;
  return mainCamera(world);
}

std::string picturePath(const Texture& t) { return t.path.empty() ? "Textures/" + t.name : t.path; }

// Font sizes are held between 1 and 400 pixels, so a tiny or zero scale still asks for a usable
// font and a huge one cannot ask for an enormous texture.
int pixelSize(float units) { return std::clamp(int(std::lround(units)), 1, 400); }

// Splits a run into words that keep their trailing spaces, and line breaks of their own.
std::vector<std::string> words(const std::string& text) {
  // The text "a  b\nc" becomes "a  ", "b", a line break and "c". A word is closed at the last
  // space of a group, so joining the pieces gives back the same text. Going byte by byte is sound
  // for UTF-8, where no byte of a longer character equals a space or a line break.
  std::vector<std::string> out;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\n') {
      if (!current.empty()) out.push_back(current);
      out.push_back("\n");
      current.clear();
    } else {
      current += ch;
      if (ch == ' ' && (i + 1 == text.size() || text[i + 1] != ' ')) {
        out.push_back(current);
        current.clear();
      }
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), calls_(renderer), fonts_(fonts), textures_(renderer) {}

Renderer::~Renderer() {
  // SDL textures belong to their SDL_Renderer, so this object must be destroyed before that
  // renderer is.
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
}

void Renderer::drawFrame(const World& world) {
  // Counted before drawing, so the strings used in this frame are stamped with its number and
  // survive dropUnusedTexts() below.
  ++frame_;
  calls_.beginDrawing();
  drawAll(world);
  // Pieces still waiting in batches reach SDL here; without this call the last part of the frame
  // would be missing.
  calls_.flush();
  dropUnusedTexts();
}

uint64_t Renderer::fingerprint(const World& world) {
  calls_.beginFingerprint();
  drawAll(world);
  // Ends the fingerprinting mode, so that later calls draw again. The hash itself is kept and read
  // on the next line.
  calls_.beginDrawing();
  // The calls identify a texture by address alone, so the value of uploads() is mixed in to make
  // the result differ when that value does. It is read after drawAll(), which may itself ask
  // textures_ for pictures.
  return calls_.fingerprint() ^ (textures_.uploads() * 0x9E3779B97F4A7C15ull);
}

void Renderer::drawAll(const World& world) {
  time_ = world.time().time();
  screenHeight_ = Camera::screenSize().y;
  calls_.blendMode(SDL_BLENDMODE_BLEND);
  calls_.clip(nullptr);
  const SDL_Color clear = sdlColor(clearColor);
  calls_.drawColor(clear.r, clear.g, clear.b, clear.a);
  calls_.clear();
  // Without a camera the layers that need one are left out, but the canvases and the cursor are
  // still drawn.
  if (auto* camera = mainCamera(world)) drawMeshes(world, *camera);
  if (auto* camera = widgetCamera(world)) drawWidgets(world, *camera);
  if (auto* camera = mainCamera(world)) drawParticles(world, *camera);
  drawCanvases(world);
  // The last canvas element may have left its clip set, which would cut off the cursor.
  calls_.clip(nullptr);
  drawSoftwareCursor();
}

SDL_FRect Renderer::toSdl(const canvas::Rect& r) const {
  // The upper edge in engine space becomes SDL's y. On a screen 1080 high, a rectangle from y 100
  // to 300 starts at 780 and is 200 high.
  return {r.min.x, screenHeight_ - r.max.y, r.width(), r.height()};
}

void Renderer::setClip(const std::optional<canvas::Rect>& clip) {
  if (!clip) {
    calls_.clip(nullptr);
    return;
  }
  SDL_FRect f = toSdl(*clip);
  SDL_Rect r{int(std::floor(f.x)), int(std::floor(f.y)), int(std::ceil(f.w)), int(std::ceil(f.h))};
  // An empty clip is passed on as a rectangle of no size, not as null: null would lift the
  // clipping and show what should be hidden.
  if (r.w <= 0 || r.h <= 0) r = {0, 0, 0, 0};
  calls_.clip(&r);
}

void Renderer::fillRect(const canvas::Rect& r, Color c) {
  SDL_Color s = sdlColor(c);
  calls_.drawColor(s.r, s.g, s.b, s.a);
  SDL_FRect f = toSdl(r);
  calls_.fillRect(f);
}

void Renderer::copy(SDL_Texture* texture, const SDL_Rect* source, const canvas::Rect& r, Color tint) {
  SDL_Color s = sdlColor(tint);
  // The tint must be set before the copy, which writes it into its vertices at once. One texture
  // can therefore be copied with several tints in the same frame.
  calls_.textureMods(texture, s);
  SDL_FRect f = toSdl(r);
  calls_.copy(texture, source, f);
}

// meshes, widgets, particles ----------------------------------------------------------------------

void Renderer::drawMeshes(const World& world, const Camera& camera) {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (auto* holder : world.findObjectsOfType<MeshHolder>()) {
    if (!holder->isActiveAndEnabled() || !holder->sharedMesh()) continue;
    const Mesh& mesh = *holder->sharedMesh();
    const auto& positions = mesh.positions();
    const auto& colors = mesh.colors();
    const auto& uv = mesh.uv();
    const Transform& t = holder->transform();
    vertices.resize(positions.size());
    std::vector<bool> inFront(positions.size(), true);
    for (size_t i = 0; i < positions.size(); ++i) {
      const Vec3 s = camera.worldToScreenPoint(t.transformPoint(positions[i]));
      // A point behind a perspective camera has no sensible screen position. A triangle with such
      // a corner is dropped whole below, not cut at the camera; the vertex stays in the list so
      // that the mesh's indices keep their meaning.
      inFront[i] = camera.orthographic || s.z > 0;
      vertices[i].position = {s.x, screenHeight_ - s.y};
      vertices[i].color = sdlColor(i < colors.size() ? colors[i] : Color{});
      vertices[i].tex_coord = i < uv.size() ? SDL_FPoint{clamp01(uv[i].x), clamp01(uv[i].y)} : SDL_FPoint{0, 0};
    }
    indices.clear();
    const auto& tris = mesh.triangles();
    // Corners left over at the end that do not make up a triangle are ignored.
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      if (inFront[tris[i]] && inFront[tris[i + 1]] && inFront[tris[i + 2]])
        indices.insert(indices.end(), {tris[i], tris[i + 1], tris[i + 2]});
    if (!indices.empty())
      calls_.geometry(nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
  }
}

void Renderer::drawWidgets(const World& world, const Camera& camera) {
  std::vector<Widget*> widgets;
  for (auto* w : world.findObjectsOfType<Widget>())
    if (w->isActiveAndEnabled()) widgets.push_back(w);
  // Lower depths are drawn first and so lie underneath. The stable sort keeps widgets of equal
  // depth in the order they were found, so they do not swap places because of the sort.
  std::stable_sort(widgets.begin(), widgets.end(),
                   [](const Widget* a, const Widget* b) { return a->depth < b->depth; });

  for (Widget* w : widgets) {
    const Transform& t = w->transform();
    const float hw = w->width() * 0.5f, hh = w->height() * 0.5f;
    // Corners run from the top left to top right, bottom right and bottom left. The texture
    // coordinates and the indices further down rely on this order.
    const Vec3 local[4] = {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
    SDL_FPoint corner[4];
    for (int i = 0; i < 4; ++i) {
      const Vec3 s = camera.worldToScreenPoint(t.transformPoint(local[i]));
      corner[i] = {s.x, screenHeight_ - s.y};
    }
    Color color = w->color;
    color.a = w->finalAlpha();
    // Skipped before the texture lookup, so an invisible widget asks for no picture.
    if (color.a <= 0) continue;

    SDL_Texture* texture = nullptr;
    SDL_FRect uv{0, 0, 1, 1};
    if (auto* sprite = dynamic_cast<SpriteWidget*>(w)) {
      const AtlasSprite* place = sprite->sprite();
      if (!sprite->atlas() || !place) continue;
      const Atlas& atlas = *sprite->atlas();
      const SDL_Rect r{place->x, place->y, place->width, place->height};
      int pageW = 0, pageH = 0;
      if (!atlas.texture() || atlas.texture()->path.empty())
        throw MissingAsset("Atlas " + atlas.name() + " names no packaged page picture to draw its sprites from");
      texture = textures_.picture(atlas.texture()->path, &pageW, &pageH);
      // Guards the divisions below. For a sprite 32 wide at x 64 on a page 256 wide, u runs from
      // 64.5 / 256 to 95.5 / 256.
      if (pageW <= 0 || pageH <= 0) continue;
      // Half a texel in from the region's edges, so filtering never picks up a neighbour.
      uv = {(r.x + 0.5f) / pageW, (r.y + 0.5f) / pageH, (r.w - 1.0f) / pageW, (r.h - 1.0f) / pageH};
    } else if (auto* tw = dynamic_cast<TextureWidget*>(w)) {
      if (!tw->texture()) continue;
      texture = textures_.picture(picturePath(*tw->texture()));
    } else if (auto* label = dynamic_cast<LabelWidget*>(w)) {
      // Text is drawn upright in the rectangle around the projected corners, even if the widget is
      // turned. The font takes 60% of that rectangle's height: 40 pixels high gives size 24.
      const float top = std::min({corner[0].y, corner[1].y, corner[2].y, corner[3].y});
      const float bottom = std::max({corner[0].y, corner[1].y, corner[2].y, corner[3].y});
      const float left = std::min({corner[0].x, corner[1].x, corner[2].x, corner[3].x});
      const float right = std::max({corner[0].x, corner[1].x, corner[2].x, corner[3].x});
      canvas::Rect r{{left, screenHeight_ - bottom}, {right, screenHeight_ - top}};
      drawLabel(label->text(), r, pixelSize((bottom - top) * 0.6f), color, true);
      continue;
    } else {
      continue;
    }
    const SDL_Color c = sdlColor(color);
    SDL_Vertex v[4] = {
        {corner[0], c, {uv.x, uv.y}},
        {corner[1], c, {uv.x + uv.w, uv.y}},
        {corner[2], c, {uv.x + uv.w, uv.y + uv.h}},
        {corner[3], c, {uv.x, uv.y + uv.h}},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    calls_.geometry(texture, v, 4, idx, 6);
  }
}

void Renderer::drawParticles(const World& world, const Camera& camera) {
  // Particles are squares that face the screen. Their size on it is found by projecting a second
  // point, half a particle to the camera's right: if that lands 30 pixels from the centre, the
  // square is 60 wide. The minimum half of 0.5 keeps a distant particle one pixel wide.
  const Vec3 right = camera.transform().rotation().rotate({1, 0, 0});
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (auto* emitter : world.findObjectsOfType<ParticleEmitter>()) {
    if (!emitter->isActiveAndEnabled() || emitter->particles().empty()) continue;
    vertices.clear();
    indices.clear();
    for (const Particle& p : emitter->particles()) {
      const Vec3 centre = camera.worldToScreenPoint(p.position);
      if (!camera.orthographic && centre.z <= 0) continue;
      const Vec3 edge = camera.worldToScreenPoint(p.position + right * (p.size * 0.5f));
      const float half = std::max(0.5f, std::hypot(edge.x - centre.x, edge.y - centre.y));
      const float x = centre.x, y = screenHeight_ - centre.y;
      const SDL_Color c = sdlColor(p.color);
      // All particles of an emitter share one vertex list, so each square's indices start at its
      // own first vertex: 0 for the first, 4 for the second.
      const int base = int(vertices.size());
      vertices.push_back({{x - half, y - half}, c, {0, 0}});
      vertices.push_back({{x + half, y - half}, c, {0, 0}});
      vertices.push_back({{x + half, y + half}, c, {0, 0}});
      vertices.push_back({{x - half, y + half}, c, {0, 0}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (!indices.empty())
      calls_.geometry(nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
  }
}

void Renderer::drawSoftwareCursor() {
  const Cursor::State& cursor = Cursor::current();
  if (cursor.mode != CursorMode::ForceSoftware || !cursor.image) return;
  int w = 0, h = 0;
  SDL_Texture* texture = textures_.picture(picturePath(*cursor.image), &w, &h);
  const Vec2 mouse = Input::mousePosition();
  // Places the image so that its hotspot, counted from the image's top left, lies on the mouse.
  // With the mouse at (500, 300), hotspot (4, 2) and height 1080, the image starts at (496, 778).
  SDL_FRect dst{mouse.x - cursor.hotspot.x, screenHeight_ - mouse.y - cursor.hotspot.y, float(w), float(h)};
  calls_.textureMods(texture, {255, 255, 255, 255});
  calls_.copy(texture, nullptr, dst);
}

// canvas --------------------------------------------------------------------------------------

void Renderer::drawCanvases(const World& world) {
  // Expanded dropdowns are collected during the walk and their lists drawn after it, so that they
  // lie over elements that come later and are not cut by a parent's clip.
  std::vector<canvas::Dropdown*> open;
  canvas::InputField* focusedInput = nullptr;
  SceneObject* focusedControl = nullptr;
  if (auto* d = canvas::EventDispatcher::current())
    if (auto* f = d->focused()) {
      focusedInput = f->getComponent<canvas::InputField>();
      // A focused input field shows its caret, so the ring is kept for other kinds of control.
      if (!focusedInput) focusedControl = f;
    }

  canvas::walkCanvases(world, [&](const canvas::CanvasElement& e) {
    SceneObject& o = *e.object;
    setClip(e.clip);
    const canvas::Rect& rect = e.screenRect;
    const auto space = canvas::elementSpace(o);
    // Screen pixels per canvas unit: the pixel density the element is drawn at.
    const float density = space ? std::fabs(space->toScreen.scale.y) : 1.0f;

    for (auto* image : o.getComponents<canvas::Image>()) {
      if (!image->isActiveAndEnabled()) continue;
      Color tint = image->color;
      for (auto* s : o.getComponents<canvas::Selectable>()) {
        // Only a control on this same object that names this image as its target changes the tint.
        // Being disabled is tested first and halves the alpha; a press darkens the colour to 80%.
        if (s->targetGraphic.get() != image) continue;
        if (!s->isInteractable())
          tint = times(tint, 1, 0.5f);
        else if (s->isPressed())
          tint = times(tint, 0.8f, 1);
      }
      // A texture goes before a sprite name, and an image with neither is a plain filled
      // rectangle. If the texture lookup yields nothing, nothing is drawn, not even the fill.
      if (image->texture) {
        if (auto* t = textures_.canvasTexture(image->texture)) copy(t, nullptr, rect, tint);
      } else if (!image->sprite.empty()) {
        const auto border =
            image->type == canvas::ImageType::Sliced ? textures_.spriteBorder(image->sprite) : TextureLibrary::Border{};
        int w = 0, h = 0;
        float scale = 1;
        SDL_Texture* picture = textures_.sprite(image->sprite, density, &w, &h, &scale);
        if (border.any())
          drawSliced(picture, w, h, scale, border, rect, density, tint);
        else
          copy(picture, nullptr, rect, tint);
      } else {
        fillRect(rect, tint);
      }
    }

    // A control reached with Tab shows a ring, so a person with a keyboard sees where they are.
    if (&o == focusedControl) {
      // The ring is a 24th of the control's height, at least 2 pixels: a height of 96 gives 4. It
      // lies outside the rectangle, and the top and bottom bars take the corners, so the four bars
      // do not overlap.
      const float w = std::max(2.0f, std::round(std::fabs(rect.height()) / 24));
      const Color ring{0.1f, 0.1f, 0.45f, 1};
      fillRect({{rect.min.x - w, rect.max.y}, {rect.max.x + w, rect.max.y + w}}, ring);
      fillRect({{rect.min.x - w, rect.min.y - w}, {rect.max.x + w, rect.min.y}}, ring);
      fillRect({{rect.min.x - w, rect.min.y}, {rect.min.x, rect.max.y}}, ring);
      fillRect({{rect.max.x, rect.min.y}, {rect.max.x + w, rect.max.y}}, ring);
    }

    if (auto* bar = o.getComponent<canvas::Scrollbar>(); bar && bar->isActiveAndEnabled()) {
      const bool vertical = bar->direction == canvas::ScrollbarDirection::BottomToTop ||
                            bar->direction == canvas::ScrollbarDirection::TopToBottom;
      const bool reversed = bar->direction == canvas::ScrollbarDirection::TopToBottom ||
                            bar->direction == canvas::ScrollbarDirection::RightToLeft;
      const float length = vertical ? rect.height() : rect.width();
      const float handle = std::max(length * bar->size(), 4.0f);
      // The handle travels over the length it does not fill itself. With length 200, size 0.25 and
      // value 0.5, it is 50 long and starts at 75. Since y counts upwards, a top-to-bottom bar is
      // a reversed one: its value 0 puts the handle at the top, from 150.
      float start = (length - handle) * (reversed ? 1 - bar->value() : bar->value());
      canvas::Rect h = rect;
      if (vertical) {
        h.min.y = rect.min.y + start;
        h.max.y = h.min.y + handle;
      } else {
        h.min.x = rect.min.x + start;
        h.max.x = h.min.x + handle;
      }
      Color c{0.35f, 0.35f, 0.4f, 1};
      // The target graphic's colour is used unless that graphic sits on the scrollbar's own
      // object, where the handle would take the colour of what lies behind it.
      if (auto* g = bar->targetGraphic.get(); g && g->object().getComponent<canvas::Scrollbar>() != bar) c = g->color;
      fillRect(h, bar->isPressed() ? times(c, 0.8f, 1) : c);
    }

    if (auto* toggle = o.getComponent<canvas::Toggle>();
        toggle && toggle->isActiveAndEnabled() && !toggle->checkmark && toggle->isOn()) {
      // A toggle without a checkmark of its own gets a green block, inset by a fifth of the
      // shorter side.
      const float inset = std::min(rect.width(), rect.height()) * 0.2f;
      fillRect({{rect.min.x + inset, rect.min.y + inset}, {rect.max.x - inset, rect.max.y - inset}},
               {0.2f, 0.6f, 0.25f, 1});
    }

    for (auto* text : o.getComponents<canvas::Text>()) {
      if (!text->isActiveAndEnabled()) continue;
      const float unitScale = density;
      const SDL_FRect caret = drawText(*text, rect, unitScale);
      // The caret shows in the first half of each second of world time. Fingerprints use the same
      // test, so a blink changes them and leads to a new frame.
      if (focusedInput && focusedInput->textComponent.get() == text && focusedInput->isInteractable() &&
          std::fmod(time_, 1.0) < 0.5) {
        SDL_Color c = sdlColor(text->color);
        calls_.drawColor(c.r, c.g, c.b, c.a);
        // Back from the end of the text by what follows the caret.
        const std::string shown = focusedInput->displayText();
        const size_t caretAt = std::min(focusedInput->caretPosition(), canvas::utf8Length(shown));
        size_t byte = 0;
        // Steps over caretAt characters, not bytes: after each first byte it also skips the UTF-8
        // continuation bytes, whose top bits are 10. With "é1" and the caret after one character,
        // byte ends at 2.
        for (size_t n = 0; byte < shown.size() && n < caretAt; ++n)
          for (++byte; byte < shown.size() && (static_cast<unsigned char>(shown[byte]) & 0xC0) == 0x80;) ++byte;
        int after = 0;
        if (byte < shown.size())
          TTF_SizeUTF8(fonts_.font(pixelSize(text->fontSize * unitScale)), shown.c_str() + byte, &after, nullptr);
        SDL_FRect bar{caret.x - after, caret.y, std::max(1.0f, unitScale * 2), caret.h};
        calls_.fillRect(bar);
      }
    }

    if (auto* dropdown = o.getComponent<canvas::Dropdown>();
        dropdown && dropdown->isActiveAndEnabled() && dropdown->isExpanded())
      open.push_back(dropdown);
  });

  calls_.clip(nullptr);
  for (auto* dropdown : open) {
    const canvas::Text* caption = dropdown->captionText.get();
    const Color textColor = caption ? caption->color : Color{0.1f, 0.1f, 0.1f, 1};
    const int options = int(dropdown->options().size());
    for (int i = 0; i < options; ++i) {
      auto r = dropdown->choiceRect(i);
      // An option without a rectangle is not drawn.
      if (!r) continue;
      fillRect(*r, i == dropdown->value() ? Color{0.78f, 0.88f, 1, 1} : Color{1, 1, 1, 1});
      // A line one pixel high along the lower edge separates the options; it must follow the
      // background, which would cover it.
      fillRect({r->min, {r->max.x, r->min.y + 1}}, {0.6f, 0.6f, 0.65f, 1});
      drawLabel(dropdown->options()[i], *r, pixelSize(r->height() * 0.5f), textColor, false);
    }
  }
}

// Draws a picture in nine pieces so that its corners keep their size while the edges and middle
// stretch. The border is multiplied by density for the screen and by scale for the picture: a
// border of 12 with density 2 takes 24 screen pixels, and with scale 2 it takes 24 picture pixels.
void Renderer::drawSliced(SDL_Texture* picture, int width, int height, float scale, const TextureLibrary::Border& b,
                          const canvas::Rect& rect, float density, Color tint) {
  const SDL_FRect box = toSdl(rect);
  float left = b.left * density, right = b.right * density, top = b.top * density, bottom = b.bottom * density;
  // A rectangle smaller than its corners shrinks them together.
  if (left + right > box.w) {
    // With left 30 and right 10 in a box 20 wide, k is 0.5 and they become 15 and 5, so the two
    // cuts meet and do not cross.
    const float k = box.w / (left + right);
    left *= k;
    right *= k;
  }
  if (top + bottom > box.h) {
    const float k = box.h / (top + bottom);
    top *= k;
    bottom *= k;
  }
  // Whole pixels that neighbouring pieces share, so they neither overlap nor leave a seam.
  const float xs[4] = {std::round(box.x), std::round(box.x + left), std::round(box.x + box.w - right),
                       std::round(box.x + box.w)};
  const float ys[4] = {std::round(box.y), std::round(box.y + top), std::round(box.y + box.h - bottom),
                       std::round(box.y + box.h)};
  const int sx[4] = {0, int(std::lround(b.left * scale)), width - int(std::lround(b.right * scale)), width};
  const int sy[4] = {0, int(std::lround(b.top * scale)), height - int(std::lround(b.bottom * scale)), height};
  const SDL_Color c = sdlColor(tint);
  // geometry() takes its colour from the vertices, so the tint goes in there through c and the
  // modulation stays white.
  calls_.textureMods(picture, {255, 255, 255, 255});
  // Texture coordinates half a texel inside the cuts between pieces, so filtering never mixes a
  // corner's colour into the stretched edge beside it.
  // The coordinate of a piece's first (end false) or last edge along one axis.
  auto coordinate = [](const int* cuts, int piece, bool end, int size) {
    // With cuts at 0, 24, 76 and 100, the pieces span 0 to 23.5, 24.5 to 75.5 and 76.5 to 100. The
    // picture's outer edges are not moved inwards.
    const float at = end ? cuts[piece + 1] - (piece < 2 ? 0.5f : 0.0f) : cuts[piece] + (piece > 0 ? 0.5f : 0.0f);
    return std::clamp(at / float(size), 0.0f, 1.0f);
  };
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // A border of 0 leaves its row or column without picture pixels, and a small box may leave
      // the middle without screen pixels. Such pieces are left out.
      if (sx[column + 1] <= sx[column] || sy[row + 1] <= sy[row]) continue;
      if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) continue;
      const int base = int(vertices.size());
      const float u0 = coordinate(sx, column, false, width), u1 = coordinate(sx, column, true, width);
      const float v0 = coordinate(sy, row, false, height), v1 = coordinate(sy, row, true, height);
      vertices.push_back({{xs[column], ys[row]}, c, {u0, v0}});
      vertices.push_back({{xs[column + 1], ys[row]}, c, {u1, v0}});
      vertices.push_back({{xs[column + 1], ys[row + 1]}, c, {u1, v1}});
      vertices.push_back({{xs[column], ys[row + 1]}, c, {u0, v1}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  if (!indices.empty())
    calls_.geometry(picture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

// Returns the string's cached texture, rendering it on first use. The key joins text, size, style
// and colour, with a control character after the text so that digits at its end do not run into
// the size. Alpha is not part of the key: callers apply it as modulation, so fading text keeps
// using one texture. If rendering fails, the entry has no texture, callers must test for that, and
// the next request tries again.
const Renderer::CachedText& Renderer::renderedText(const std::string& text, int pixelSize, bool bold, bool italic,
                                                   Color color) {
  const SDL_Color c = sdlColor(color);
  std::string key = text;
  key += '\x1f';
  key += std::to_string(pixelSize) + (bold ? "b" : "") + (italic ? "i" : "") + "#" + std::to_string(c.r) + "," +
         std::to_string(c.g) + "," + std::to_string(c.b);
  auto& entry = texts_[key];
  entry.lastUsed = frame_;
  if (entry.texture) return entry;
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended(fonts_.font(pixelSize, bold, italic), text.c_str(), {c.r, c.g, c.b, 255});
  if (!surface) return entry;
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  entry.width = surface->w;
  entry.height = surface->h;
  SDL_FreeSurface(surface);
  // DrawCalls asks the texture for its blend mode, so it is set here for the smooth glyph edges to
  // mix with what lies under them.
  if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  return entry;
}

void Renderer::dropUnusedTexts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    // A string last used in frame 100 is freed in frame 221. Only drawn frames count, so time
    // spent with an unchanged picture ages nothing.
    if (frame_ - it->second.lastUsed > 120) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::drawLabel(const std::string& text, const canvas::Rect& rect, int size, Color color, bool centred) {
  if (text.empty()) return;
  const CachedText& t = renderedText(text, size, false, false, color);
  if (!t.texture) return;
  const SDL_FRect box = toSdl(rect);
  // Text that is not centred starts 8 pixels in, or a tenth of the width in a narrow box: 60 wide
  // gives 6. Neither form shrinks the text to fit.
  const float inset = centred ? 0 : std::min(8.0f, box.w * 0.1f);
  SDL_FRect dst{centred ? box.x + (box.w - t.width) / 2 : box.x + inset, box.y + (box.h - t.height) / 2, float(t.width),
                float(t.height)};
  calls_.textureMods(t.texture, {255, 255, 255, channel(color.a)});
  calls_.copy(t.texture, nullptr, dst);
}

// Works in two passes: the first measures words and breaks them into lines, the second places the
// lines by the alignment and draws them. Both are needed, since the start of the first line
// depends on the total height. It returns the caret position at the end of the last line, which
// drawCanvases() moves back as needed.
SDL_FRect Renderer::drawText(const canvas::Text& text, const canvas::Rect& rect, float unitScale) {
  struct Piece {
    int run;
    std::string text;
    int width;
  };
  struct Line {
    std::vector<Piece> pieces;
    int width = 0;
    int ascent = 0;
    int height = 0;
  };
  const std::vector<canvas::TextRun> runs =
      text.richText ? text.runs() : std::vector<canvas::TextRun>{{text.text, text.color, false, false, text.fontSize}};
  auto runFont = [&](const canvas::TextRun& r) {
    return fonts_.font(pixelSize((r.fontSize > 0 ? r.fontSize : text.fontSize) * unitScale), r.bold, r.italic);
  };

  const float maxWidth = rect.width();
  std::vector<Line> lines(1);
  // A line takes the largest ascent and line height among its fonts, so that runs of different
  // sizes fit and share a baseline.
  auto account = [&](Line& line, TTF_Font* font) {
    line.ascent = std::max(line.ascent, TTF_FontAscent(font));
    line.height = std::max(line.height, TTF_FontLineSkip(font));
  };
  for (int i = 0; i < int(runs.size()); ++i) {
    TTF_Font* font = runFont(runs[i]);
    for (const std::string& word : words(runs[i].text)) {
      if (word == "\n") {
        // Counted before the break, so that an empty line still takes the height of the run's
        // font.
        account(lines.back(), font);
        lines.emplace_back();
        continue;
      }
      int w = 0, h = 0;
      TTF_SizeUTF8(font, word.c_str(), &w, &h);
      // With a maximum of 100, a line at 70 and a word of 35, the word moves to a new line. A word
      // wider than the rectangle stays whole on its own line, because an empty line is never
      // broken.
      if (text.wrap && !lines.back().pieces.empty() && lines.back().width + w > maxWidth) lines.emplace_back();
      Line& line = lines.back();
      line.pieces.push_back({i, word, w});
      line.width += w;
      account(line, font);
    }
  }
  TTF_Font* baseFont = fonts_.font(pixelSize(text.fontSize * unitScale));
  // Empty text, or a break at the very end, leaves a line no font was counted for. It gets the
  // base font's height, so the caret has a height there.
  for (Line& line : lines)
    if (line.height == 0) account(line, baseFont);

  int total = 0;
  for (const Line& line : lines) total += line.height;
  const SDL_FRect box = toSdl(rect);
  // The alignment's number is read as row * 3 + column, so the enum's order matters: 5 gives
  // column 2 and row 1, which is right and middle.
  const int column = int(text.alignment) % 3;  // left, centre, right
  const int row = int(text.alignment) / 3;     // upper, middle, lower
  float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - total) / 2 : box.y + box.h - total;

  SDL_FRect caret{box.x, y, 1, float(lines.front().height)};
  for (const Line& line : lines) {
    float x = column == 0 ? box.x : column == 1 ? box.x + (box.w - line.width) / 2 : box.x + box.w - line.width;
    caret = {x, y, 1, float(line.height)};
    for (size_t p = 0; p < line.pieces.size();) {
      // Neighbouring words of one run become one texture.
      const int run = line.pieces[p].run;
      std::string segment;
      int width = 0;
      for (; p < line.pieces.size() && line.pieces[p].run == run; ++p) {
        segment += line.pieces[p].text;
        width += line.pieces[p].width;
      }
      const canvas::TextRun& r = runs[run];
      TTF_Font* font = runFont(r);
      const CachedText& t = renderedText(segment, pixelSize((r.fontSize > 0 ? r.fontSize : text.fontSize) * unitScale),
                                         r.bold, r.italic, r.color);
      if (t.texture) {
        // Moves smaller fonts down to the shared baseline: with a line ascent of 30 and a font
        // ascent of 20, the piece starts 10 pixels lower.
        SDL_FRect dst{x, y + line.ascent - TTF_FontAscent(font), float(t.width), float(t.height)};
        calls_.textureMods(t.texture, {255, 255, 255, channel(r.color.a)});
        calls_.copy(t.texture, nullptr, dst);
      }
      // Advances by the widths measured for wrapping, not by the texture's, so the line fills
      // exactly the width it was aligned with. It does so even when the piece could not be
      // rendered.
      x += width;
    }
    caret.x = x;
    y += line.height;
  }
  return caret;
}

}  // namespace engine::sdl
