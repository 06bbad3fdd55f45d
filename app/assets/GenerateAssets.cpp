// Draws and sounds every packaged picture and clip of the app from the asset catalog, the same
// bytes on every run: the build runs it into the resources folder next to the executable.
//
//   vumplay_assets OUTPUT_FOLDER
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/AssetCatalog.h"
#include "engine/audio/SoundClip.h"

namespace fs = std::filesystem;
using app::assets::Rgb;

namespace {

constexpr int kSoundRate = 22050;
constexpr double kPi = std::numbers::pi;

struct Picture {
  int width;
  int height;
  std::vector<unsigned char> rgba;
  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  void set(int x, int y, Rgb c, unsigned char a = 255) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = a;
  }
  // Fills where inside(u, v) holds, u and v running from -1 to 1 across the given box.
  void fill(int x0, int y0, int w, int h, Rgb c, const std::function<bool(double, double)>& inside) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double u = (x + 0.5) / w * 2 - 1;
        double v = 1 - (y + 0.5) / h * 2;
        if (inside(u, v)) set(x0 + x, y0 + y, c);
      }
  }
  void blit(const Picture& from, int x0, int y0) {
    for (int y = 0; y < from.height; ++y)
      for (int x = 0; x < from.width; ++x) {
        const unsigned char* s = &from.rgba[(static_cast<size_t>(y) * from.width + x) * 4];
        unsigned char* d = &rgba[(static_cast<size_t>(y0 + y) * width + x0 + x) * 4];
        for (int i = 0; i < 4; ++i) d[i] = s[i];
      }
  }
};

Rgb darker(Rgb c) {
  return {static_cast<unsigned char>(c.r / 2), static_cast<unsigned char>(c.g / 2),
          static_cast<unsigned char>(c.b / 2)};
}
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kInk{33, 33, 33};

bool writePng(const fs::path& file, const Picture& p) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "vumplay_assets: cannot write %s\n", file.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::fprintf(stderr, "vumplay_assets: libpng failed on %s\n", file.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&p.rgba[static_cast<size_t>(y) * p.width * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// Shelf packing into a page 1024 wide; the table lists every sprite as "<name> <x> <y> <w> <h>".
class AtlasBuilder {
 public:
  void add(std::string name, Picture picture) { items_.push_back({std::move(name), std::move(picture)}); }
  bool write(const fs::path& folder, const std::string& atlasName) const {
    constexpr int kPage = 1024;
    constexpr int kGap = 2;
    struct Place {
      int x, y;
    };
    std::vector<Place> places;
    int x = 0, y = 0, shelf = 0;
    for (auto& it : items_) {
      if (x + it.picture.width > kPage) {
        x = 0;
        y += shelf + kGap;
        shelf = 0;
      }
      places.push_back({x, y});
      x += it.picture.width + kGap;
      shelf = std::max(shelf, it.picture.height);
    }
    Picture page(kPage, y + shelf);
    std::string table = "# size " + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    for (size_t i = 0; i < items_.size(); ++i) {
      page.blit(items_[i].picture, places[i].x, places[i].y);
      table += items_[i].name + " " + std::to_string(places[i].x) + " " + std::to_string(places[i].y) + " " +
               std::to_string(items_[i].picture.width) + " " + std::to_string(items_[i].picture.height) + "\n";
    }
    if (!writePng(folder / (atlasName + ".png"), page)) return false;
    FILE* f = std::fopen((folder / (atlasName + ".txt")).c_str(), "wb");
    if (!f) return false;
    std::fwrite(table.data(), 1, table.size(), f);
    return std::fclose(f) == 0;
  }

 private:
  struct Item {
    std::string name;
    Picture picture;
  };
  std::vector<Item> items_;
};

// --- pictures --------------------------------------------------------------------------------

Picture figureFrame(const app::assets::Figure& fig, int frame) {
  const int s = app::assets::kFigureSize;
  Picture p(s, s);
  const double bounce = 0.06 * std::sin(frame * kPi / 2);
  const double mouth = 0.08 + 0.06 * (frame % 2);
  p.fill(0, 0, s, s, darker(fig.color), [&](double u, double v) { return u * u + (v - bounce) * (v - bounce) < 0.88; });
  p.fill(0, 0, s, s, fig.color, [&](double u, double v) { return u * u + (v - bounce) * (v - bounce) < 0.78; });
  for (double ex : {-0.35, 0.35}) {
    p.fill(0, 0, s, s, kWhite, [&](double u, double v) {
      double dv = v - 0.25 - bounce;
      return (u - ex) * (u - ex) + dv * dv < 0.04;
    });
    p.fill(0, 0, s, s, kInk, [&](double u, double v) {
      double dv = v - 0.22 - bounce;
      return (u - ex - 0.04) * (u - ex - 0.04) + dv * dv < 0.012;
    });
  }
  p.fill(0, 0, s, s, kInk, [&](double u, double v) {
    double dv = (v + 0.3 - bounce) / (mouth * 2.5);
    return u * u / 0.12 + dv * dv < 1;
  });
  return p;
}

bool insideShape(std::string_view name, double u, double v) {
  double r = std::sqrt(u * u + v * v);
  double a = std::atan2(v, u);
  if (name == "Circle") return r < 1;
  if (name == "Square") return std::abs(u) < 0.9 && std::abs(v) < 0.9;
  if (name == "Triangle") return v > -0.85 && std::abs(u) < (0.9 - v) * 0.55;
  if (name == "Star") return r < 0.45 + 0.5 * std::pow(std::abs(std::cos(2.5 * (a - kPi / 2))), 3);
  if (name == "Heart") {
    double x = u * 1.2, y = v * 1.2 + 0.2;
    double q = x * x + y * y - 1;
    return q * q * q - x * x * y * y * y < 0;
  }
  if (name == "Diamond") return std::abs(u) + std::abs(v) < 1;
  if (name == "Moon") return r < 1 && (u - 0.45) * (u - 0.45) + (v - 0.2) * (v - 0.2) > 0.55;
  if (name == "Drop")
    return (v < 0.1 && u * u + (v + 0.3) * (v + 0.3) < 0.5) || (v >= 0.1 && std::abs(u) < (1 - v) * 0.62);
  return r < 1;
}

Picture shapeForm(const app::assets::NoteShape& shape, const app::assets::ShapeForm& form) {
  Picture p(form.width, form.height);
  p.fill(0, 0, form.width, form.height, darker(shape.color),
         [&](double u, double v) { return insideShape(shape.name, u, v); });
  p.fill(0, 0, form.width, form.height, shape.color,
         [&](double u, double v) { return insideShape(shape.name, u / 0.86, v / 0.86); });
  p.fill(0, 0, form.width, form.height, kWhite,
         [&](double u, double v) { return (u + 0.3) * (u + 0.3) + (v - 0.35) * (v - 0.35) < 0.02; });
  return p;
}

// A rounded, outlined plate with a simple white symbol that tells the control apart without text.
Picture control(const app::assets::ControlSprite& c) {
  Picture p(c.width, c.height);
  std::string_view n = c.name;
  auto rounded = [](double k) {
    return [k](double u, double v) {
      double du = std::max(std::abs(u) - (1 - k), 0.0), dv = std::max(std::abs(v) - (1 - k), 0.0);
      return du * du + dv * dv < k * k;
    };
  };
  if (n == "Playhead" || n == "SliderBack" || n == "SliderFront") {
    p.fill(0, 0, c.width, c.height, c.color, [](double, double) { return true; });
    return p;
  }
  if (n == "Cross") {
    p.fill(0, 0, c.width, c.height, kWhite,
           [](double u, double v) { return std::abs(u - v) < 0.25 || std::abs(u + v) < 0.25; });
    return p;
  }
  if (n == "Target") {
    p.fill(0, 0, c.width, c.height, kWhite, [](double u, double v) {
      double r = std::sqrt(u * u + v * v);
      return r < 1 && r > 0.85;
    });
    return p;
  }
  p.fill(0, 0, c.width, c.height, darker(c.color), rounded(0.35));
  p.fill(0, 0, c.width, c.height, c.color, [&](double u, double v) { return rounded(0.35)(u / 0.9, v / 0.9); });
  std::function<bool(double, double)> symbol;
  if (n == "Play" || n == "ModePlayback")
    symbol = [](double u, double v) { return u > -0.35 && std::abs(v) < (0.45 - u) * 0.7; };
  else if (n == "Back")
    symbol = [](double u, double v) { return u < 0.35 && std::abs(v) < (u + 0.45) * 0.7; };
  else if (n == "Reset")
    symbol = [](double u, double v) {
      double r = std::sqrt(u * u + v * v);
      return r < 0.5 && r > 0.3 && !(u > 0 && v > 0);
    };
  else if (n == "ScrollUp")
    symbol = [](double u, double v) { return v > -0.4 && std::abs(u) < (0.5 - v) * 0.6; };
  else if (n == "ScrollDown")
    symbol = [](double u, double v) { return v < 0.4 && std::abs(u) < (0.5 + v) * 0.6; };
  else if (n == "ModeRecord" || n == "RecordButton")
    symbol = [](double u, double v) { return u * u + v * v < 0.2; };
  else if (n == "ModeNormal")
    symbol = [](double u, double v) {
      return u * u + (v + 0.25) * (v + 0.25) < 0.06 || (std::abs(u - 0.2) < 0.06 && v > -0.25 && v < 0.5);
    };
  else if (n == "ModeOrchestra")
    symbol = [](double u, double v) {
      return (u + 0.3) * (u + 0.3) + (v + 0.3) * (v + 0.3) < 0.05 ||
             (u - 0.3) * (u - 0.3) + (v + 0.2) * (v + 0.2) < 0.05 || (v > 0.3 && v < 0.45 && std::abs(u) < 0.4);
    };
  else if (n == "FormHigh")
    symbol = [](double u, double v) { return std::abs(u) < 0.2 && std::abs(v) < 0.6; };
  else if (n == "FormLow")
    symbol = [](double u, double v) { return std::abs(u) < 0.6 && std::abs(v) < 0.2; };
  else if (n == "FormShort")
    symbol = [](double u, double v) { return std::abs(u) < 0.15 && std::abs(v) < 0.35; };
  else if (n == "FormLong")
    symbol = [](double u, double v) { return std::abs(u) < 0.7 && std::abs(v) < 0.3; };
  else if (n == "FormNormal")
    symbol = [](double u, double v) { return std::abs(u) < 0.4 && std::abs(v) < 0.4; };
  else if (n == "MenuSounds")
    symbol = [](double u, double v) {
      double d = (v - 0.1);
      return u * u + d * d < 0.25 && !(u * u + d * d < 0.1 && v > 0.1);
    };
  else if (n == "MenuSequencer")
    symbol = [](double u, double v) {
      return (std::abs(v + 0.2) < 0.06 && std::abs(u) < 0.7) ||
             (std::abs(u + 0.4) < 0.15 && std::abs(v - 0.1) < 0.15) ||
             (std::abs(u - 0.3) < 0.15 && std::abs(v - 0.3) < 0.15);
    };
  else if (n == "MoreApps")  // four little app tiles
    symbol = [](double u, double v) {
      auto tile = [](double a) { return std::abs(std::abs(a) - 0.25) < 0.17; };
      return tile(u) && tile(v);
    };
  if (symbol) p.fill(0, 0, c.width, c.height, kWhite, symbol);
  return p;
}

Picture uiSprite(const app::assets::ControlSprite& c) {
  Picture p(c.width, c.height);
  std::string_view n = c.name;
  if (n == "AccessIcon") {
    p.fill(0, 0, c.width, c.height, c.color, [](double u, double v) {
      double r = std::sqrt(u * u + v * v);
      return r < 0.95 && r > 0.6 && !(u > 0 && v > 0);
    });
    return p;
  }
  if (n == "SplashLogo" || n == "AppIcon") {
    p.fill(0, 0, c.width, c.height, c.color, [](double u, double v) { return u * u + v * v < 0.9; });
    p.fill(0, 0, c.width, c.height, kWhite, [](double u, double v) {
      return std::abs(v + 0.1) < (0.5 - std::abs(u)) && v > -0.6 && u * u + v * v < 0.35;
    });
    return p;
  }
  p.fill(0, 0, c.width, c.height, c.color, [](double u, double v) {
    double du = std::max(std::abs(u) - 0.7, 0.0), dv = std::max(std::abs(v) - 0.7, 0.0);
    return du * du + dv * dv < 0.09;
  });
  return p;
}

Picture texturePicture(const app::assets::ControlSprite& c) {
  Picture p(c.width, c.height);
  std::string_view n = c.name;
  if (n.starts_with("Cursor")) {
    p.fill(0, 0, c.width, c.height, kInk,
           [](double u, double v) { return v < 1 - (u + 1) && u > -1 && v > -0.2 - u * 0.2; });
    p.fill(0, 0, c.width, c.height, c.color,
           [](double u, double v) { return (u + 0.6) * (u + 0.6) + (v - 0.5) * (v - 0.5) < 0.12; });
    return p;
  }
  // The instruction pictures: a hand-like dot with an arrow showing the gesture.
  const Rgb hand{255, 204, 128};
  p.fill(0, 0, c.width, c.height, Rgb{38, 50, 56}, [](double u, double v) {
    double du = std::max(std::abs(u) - 0.85, 0.0), dv = std::max(std::abs(v) - 0.85, 0.0);
    return du * du + dv * dv < 0.0225;
  });
  if (n == "Instructions") {
    p.fill(0, 0, c.width, c.height, kWhite,
           [](double u, double v) { return std::abs(v) < 0.08 && u > -0.6 && u < 0.4; });
    p.fill(0, 0, c.width, c.height, kWhite,
           [](double u, double v) { return u >= 0.4 && u < 0.7 && std::abs(v) < (0.7 - u) * 1.6; });
    p.fill(0, 0, c.width, c.height, hand,
           [](double u, double v) { return (u - 0.6) * (u - 0.6) * 4 + (v + 0.4) * (v + 0.4) < 0.12; });
  } else if (n == "InstructionsVolume") {
    p.fill(0, 0, c.width, c.height, kWhite,
           [](double u, double v) { return std::abs(u) < 0.08 && v > -0.6 && v < 0.4; });
    p.fill(0, 0, c.width, c.height, kWhite,
           [](double u, double v) { return v >= 0.4 && v < 0.75 && std::abs(u) < (0.75 - v) * 1.4; });
  } else {
    p.fill(0, 0, c.width, c.height, kWhite, [](double u, double v) {
      double r = std::sqrt(u * u * 0.4 + v * v);
      return r < 0.6 && r > 0.45;
    });
    p.fill(0, 0, c.width, c.height, hand, [](double u, double v) { return u * u * 0.4 + v * v < 0.06; });
  }
  return p;
}

// --- sounds ----------------------------------------------------------------------------------

double envelope(double t, double seconds) {
  double attack = std::min(0.02, seconds / 4);
  double a = t < attack ? t / attack : 1.0;
  double r = std::max(0.0, 1 - t / seconds);
  return a * r * r;
}

bool writeClip(const fs::path& folder, const std::string& name, double seconds,
               const std::function<double(double)>& wave) {
  auto clip = engine::SoundClip::generate(name, 1, kSoundRate, seconds, [&](double t, int) {
    return static_cast<float>(0.6 * envelope(t, seconds) * wave(t));
  });
  return clip && clip->saveWav(folder / (name + ".wav"));
}

double sine(double hz, double t) { return std::sin(2 * kPi * hz * t); }

// A small deterministic noise for the drum and the recorded samples.
double noise(double t) {
  auto n = static_cast<uint32_t>(t * kSoundRate);
  n = (n << 13) ^ n;
  n = n * (n * n * 15731u + 789221u) + 1376312589u;
  return 1.0 - static_cast<double>(n & 0x7fffffffu) / 1073741824.0;
}

bool figureSounds(const fs::path& folder, const app::assets::Figure& f) {
  const double hz = f.baseHz;
  bool ok = writeClip(folder, app::assets::figureSound(f.name, "normal"), f.normalSeconds, [&](double t) {
    return 0.7 * sine(hz, t) + 0.3 * sine(hz * 2, t) + (f.name == "Drum" ? 0.6 * noise(t) * std::exp(-t * 12) : 0);
  });
  ok &= writeClip(folder, app::assets::figureSound(f.name, "orchestral"), f.orchestralSeconds, [&](double t) {
    // A major chord with a slow vibrato.
    double vib = 1 + 0.004 * sine(5, t);
    return 0.4 * sine(hz * vib, t) + 0.3 * sine(hz * 1.26 * vib, t) + 0.3 * sine(hz * 1.5 * vib, t);
  });
  ok &= writeClip(folder, app::assets::figureSound(f.name, "sample"), f.sampleSeconds, [&](double t) {
    // A babbling voice-like sample: pitch glides and a little breath.
    double glide = hz * (1 + 0.3 * sine(3, t));
    return 0.8 * sine(glide, t) + 0.15 * noise(t);
  });
  return ok;
}

bool shapeSounds(const fs::path& folder, const app::assets::NoteShape& s) {
  bool ok = true;
  for (const auto& form : app::assets::kForms) {
    double hz = s.hz * form.pitch;
    ok &= writeClip(folder, std::string(s.name) + std::string(form.suffix), form.seconds,
                    [&](double t) { return 0.75 * sine(hz, t) + 0.25 * sine(hz * 3, t) * std::exp(-t * 6); });
  }
  return ok;
}

bool uiSounds(const fs::path& folder) {
  struct Sweep {
    std::string_view name;
    double seconds;
    double from, to;
  };
  const Sweep sweeps[] = {{"PanelShow", 0.25, 440, 880},    {"PanelHide", 0.25, 880, 440},
                          {"AlertProgress", 0.3, 600, 600}, {"AlertSuccess", 0.4, 523, 1046},
                          {"AlertError", 0.45, 300, 180},   {"AlertNone", 0.1, 500, 500},
                          {"KeyClick", 0.04, 2000, 1500},   {"ButtonClick", 0.08, 1200, 900},
                          {"SplashWipe", 0.6, 200, 1200},   {"SplashTitle", 0.8, 660, 660}};
  bool ok = true;
  for (const auto& sp : sweeps) {
    ok &= writeClip(folder, std::string(sp.name), sp.seconds, [&](double t) {
      // The phase of a linear sweep.
      double phase = 2 * kPi * (sp.from * t + (sp.to - sp.from) * t * t / (2 * sp.seconds));
      return std::sin(phase);
    });
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vumplay_assets OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code ec;
  for (const char* sub : {"Atlases", "Sprites", "Textures", "Sounds"}) {
    fs::create_directories(out / sub, ec);
    if (ec) {
      std::fprintf(stderr, "vumplay_assets: cannot make %s: %s\n", (out / sub).c_str(), ec.message().c_str());
      return 1;
    }
  }
  bool ok = true;

  AtlasBuilder figures;
  for (const auto& f : app::assets::kFigures)
    for (int i = 0; i < app::assets::kFigureFrames; ++i)
      figures.add(app::assets::figureSprite(f.name, i), figureFrame(f, i));
  ok &= figures.write(out / "Atlases", "Figures");

  AtlasBuilder shapes;
  for (const auto& s : app::assets::kShapes)
    for (const auto& form : app::assets::kForms)
      shapes.add(std::string(s.name) + std::string(form.suffix), shapeForm(s, form));
  ok &= shapes.write(out / "Atlases", "Shapes");

  AtlasBuilder controls;
  for (const auto& c : app::assets::kControls) controls.add(std::string(c.name), control(c));
  ok &= controls.write(out / "Atlases", "Controls");

  for (const auto& c : app::assets::kUiSprites)
    ok &= writePng(out / "Sprites" / (std::string(c.name) + ".png"), uiSprite(c));
  for (const auto& c : app::assets::kTextures)
    ok &= writePng(out / "Textures" / (std::string(c.name) + ".png"), texturePicture(c));

  for (const auto& f : app::assets::kFigures) ok &= figureSounds(out / "Sounds", f);
  for (const auto& s : app::assets::kShapes) ok &= shapeSounds(out / "Sounds", s);
  ok &= uiSounds(out / "Sounds");

  if (!ok) {
    std::fprintf(stderr, "vumplay_assets: some assets could not be written to %s\n", out.c_str());
    return 1;
  }
  return 0;
}
