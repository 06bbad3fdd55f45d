// Draws and sounds every packaged picture and clip of the app from the asset catalog: the
// pictures rasterized from the SVG drawings of the art folder, the instruments rendered from the
// soundfont, the animal voices synthesized; the same bytes on every run and with any number of
// threads. The build runs it into the resources folder next to the executable.
//
//   vumplay_assets OUTPUT_FOLDER ART_FOLDER SOUNDFONT
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AssetCatalog.h"
#include "app/assets/SoundDesign.h"
#include "app/assets/VectorArt.h"
#include "engine/audio/SoundClip.h"

namespace fs = std::filesystem;
using namespace app::assets;

namespace {

// Cells of a figure's drawing: its frames side by side.
constexpr int kFigureCell = kFigureSize;
// Cells of a note shape's drawing: its five forms side by side, 240 units apart.
constexpr int kShapeCell = 240;

bool writePicture(const fs::path& folder, const std::string& name, const fs::path& svg, int width, int height) {
  for (int scale : {1, 2}) {
    auto p = rasterize(svg, 0, 0, width, height, scale, true);
    if (!p || !writePng(folder / (name + (scale == 1 ? ".png" : "@2x.png")), *p)) return false;
  }
  return true;
}

// Runs the jobs on every core; each writes its own file, so the order does not matter.
bool runAll(const std::vector<std::function<bool()>>& jobs) {
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs.size();) {
        try {
          if (!jobs[j]()) ok = false;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "vumplay_assets: %s\n", e.what());
          ok = false;
        }
      }
    });
  for (auto& t : pool) t.join();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vumplay_assets OUTPUT_FOLDER ART_FOLDER SOUNDFONT\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path art = argv[2];
  const fs::path soundFont = argv[3];
  std::error_code ec;
  for (const char* sub : {"Atlases", "Sprites", "Textures", "Sounds"}) {
    fs::create_directories(out / sub, ec);
    if (ec) {
      std::fprintf(stderr, "vumplay_assets: cannot make %s: %s\n", (out / sub).c_str(), ec.message().c_str());
      return 1;
    }
  }

  std::vector<std::function<bool()>> jobs;
  jobs.push_back([&] {
    AtlasBuilder figures;
    for (const auto& f : kFigures) {
      const auto sheet = art / "figures" / (std::string(f.name) + ".svg");
      for (int i = 0; i < kFigureFrames; ++i)
        figures.add(figureSprite(f.name, i), kFigureSize, kFigureSize,
                    {sheet, static_cast<double>(i * kFigureCell), 0});
      figures.add(figureRecordingSprite(f.name), kFigureSize, kFigureSize,
                  {sheet, static_cast<double>(kFigureFrames * kFigureCell), 0});
    }
    return figures.write(out / "Atlases", "Figures");
  });
  jobs.push_back([&] {
    AtlasBuilder shapes;
    for (const auto& s : kShapes)
      for (size_t i = 0; i < kForms.size(); ++i)
        shapes.add(std::string(s.name) + std::string(kForms[i].suffix), kForms[i].width, kForms[i].height,
                   {art / "shapes" / (std::string(s.name) + ".svg"), static_cast<double>(i * kShapeCell), 0});
    return shapes.write(out / "Atlases", "Shapes");
  });
  jobs.push_back([&] {
    AtlasBuilder controls;
    for (const auto& c : kControls)
      controls.add(std::string(c.name), c.width, c.height,
                   {art / "controls" / (std::string(c.name) + ".svg"), 0, 0, true});
    return controls.write(out / "Atlases", "Controls");
  });
  for (const auto& c : kUiSprites)
    jobs.push_back([&, c] {
      return writePicture(out / "Sprites", std::string(c.name), art / "ui" / (std::string(c.name) + ".svg"), c.width,
                          c.height);
    });
  // The rounded frames are drawn sliced: their corners keep their size.
  jobs.push_back([&out] {
    std::string borders;
    const std::string b = std::to_string(kFrameBorder);
    for (const char* frame : {"PanelBackground", "ButtonBackground", "InputBackground"})
      borders += std::string(frame) + " " + b + " " + b + " " + b + " " + b + "\n";
    return static_cast<bool>(std::ofstream(out / "Sprites" / "Borders.txt") << borders);
  });
  for (const auto& c : kTextures)
    jobs.push_back([&, c] {
      return writePicture(out / "Textures", std::string(c.name), art / "textures" / (std::string(c.name) + ".svg"),
                          c.width, c.height);
    });
  for (auto& clip : soundJobs(soundFont))
    jobs.push_back([&out, clip] {
      auto samples = clip.make();
      auto c = engine::SoundClip::fromSamples(clip.name, 1, kSoundRate, std::move(samples));
      return c && c->saveWav(out / "Sounds" / (clip.name + ".wav"));
    });

  if (!runAll(jobs)) {
    std::fprintf(stderr, "vumplay_assets: some assets could not be made in %s\n", out.c_str());
    return 1;
  }
  return 0;
}
