// retrovga for new programs: one include for the library's procedures
// (modes, drawing, sprites, text, the mouse, off-screen images, image and
// font files, the platform services a program may call) and the rv:: layer
// above them (frame pacing, input as state and events, colours, pictures in
// memory, a clip rectangle, plain-argument forms). docs/api.md lists both.
#pragma once

#include "gfx/library_procs.h"
#include "gfx/mode_report.h"
#include "gfx/mode_select.h"
#include "gfx/rotated_sprites.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/bmp_writer.h"
#include "imagefiles/dac.h"
#include "imagefiles/font_file.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/xms.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/timer.h"
#include "video/font.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"
#include "video/text.h"
#include "video/triangles.h"

#include "retrovga/colour.h"
#include "retrovga/frame.h"
#include "retrovga/input.h"
#include "retrovga/picture.h"
#include "retrovga/prepared_sprite.h"
#include "retrovga/plain_args.h"
