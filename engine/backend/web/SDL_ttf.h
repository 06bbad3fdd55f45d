#pragma once

// The part of SDL_ttf's interface the window's renderer uses, for the browser build, where
// SDL_ttf and FreeType are not available: the same calls drawn with stb_truetype (BrowserFonts.cpp).
#include <SDL.h>

#define TTF_STYLE_NORMAL 0x00
#define TTF_STYLE_BOLD 0x01
#define TTF_STYLE_ITALIC 0x02

struct TTF_Font;

int TTF_Init(void);
int TTF_WasInit(void);
void TTF_Quit(void);
const char* TTF_GetError(void);
// ptsize is the em size in pixels, as SDL_ttf's at 72 dots per inch.
TTF_Font* TTF_OpenFont(const char* file, int ptsize);
void TTF_CloseFont(TTF_Font* font);
void TTF_SetFontStyle(TTF_Font* font, int style);
int TTF_FontAscent(const TTF_Font* font);
int TTF_FontLineSkip(const TTF_Font* font);
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h);
SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color color);
