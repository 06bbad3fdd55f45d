#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

namespace test_pictures {

// A PNG as RGBA32; null when it cannot be read.
SDL_Surface* loadRgba(const std::filesystem::path& file);

// The frame against the committed reference: a few pixels may differ (fonts, filtering), not a
// region. VUM_UPDATE_PICTURES=1 writes the references instead.
void expectLikeReference(const std::filesystem::path& shot, const std::string& name);

// A window's picture against the reference frame scaled whole into `frame` (window pixels) with
// smooth filtering, and black bars around it.
void expectWindowShowsReference(const std::filesystem::path& windowShot, const std::string& name, SDL_Rect frame);

}  // namespace test_pictures
