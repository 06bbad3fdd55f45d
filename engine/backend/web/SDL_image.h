#pragma once

// The part of SDL_image's interface the window's backend uses, for the browser build: pictures
// read with stb_image (BrowserImages.cpp). Writing pictures is not part of it.
#include <SDL.h>

#define IMG_INIT_PNG 0x00000002

int IMG_Init(int flags);
void IMG_Quit(void);
SDL_Surface* IMG_Load(const char* file);
#define IMG_GetError SDL_GetError

// How many pictures IMG_Load has decoded since the page started: the page's frame times name the
// frames that had to decode one.
int vum_pictures_decoded(void);
