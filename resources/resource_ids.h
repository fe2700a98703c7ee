// Identifiers shared by the resource script and the code.
#pragma once

#define IDI_GLINT 1
#define IDR_TILE_GIF 101
#define IDR_BANNER_BMP 102
#define IDR_SHUTTER_WAV 103
