// The whole SV_ kit: drawing surface and palette, text, mouse and keyboard.
#pragma once

#include "draw/mouse.h"
#include "draw/svga.h"
#include "draw/text.h"
