#ifndef INPUT_LIMITS_H
#define INPUT_LIMITS_H

#include <cstddef>
#include <cstdint>

// How large anything the program reads may be. The demo's own files stay
// far below every limit; a damaged or hostile file beyond one is refused
// with a message that names the file, the value and the limit, before it
// costs memory or time. Each limit gives its reason and what the demo uses.
namespace InputLimits
{
    // ---- Files
    // Configuration files and scripts: plugins.cfg, resources.cfg, ogre.cfg,
    // terrain.cfg, materials, overlays, particles, shaders. Each is read
    // whole into memory; ours are all under 4 KB.
    const std::uintmax_t LARGEST_TEXT_FILE   = 1u << 20;          // 1 MiB
    // Any other media file: images, meshes, heightmaps, fonts. Ours are at
    // most 1.6 MB (the terrain's texture); a 4097 x 4097 16-bit heightmap,
    // the largest terrain allowed below, is 32 MB.
    const std::uintmax_t LARGEST_MEDIA_FILE  = 64u << 20;         // 64 MiB
    // A terrain's prepared data (".prepared"): two floats a vertex,
    // compressed, and a little more; the largest terrain's needs at most
    // 130 MB, the demo's about 1 MB.
    const std::uintmax_t LARGEST_PREPARED_TERRAIN_FILE = 160u << 20; // 160 MiB

    // ---- Images, checked from their headers before they are decoded
    // An edge that every OpenGL 3 implementation still takes as a texture
    // (the software renderer takes 16384); ours are at most 1024.
    const std::uint32_t  LARGEST_IMAGE_EDGE  = 8192;
    // Pixels of one image, depth and faces included: 64 MB decoded as RGBA,
    // 85 MB with its mipmaps. Ours are at most 1024 x 1024.
    const std::uint64_t  LARGEST_IMAGE_PIXELS = 4096ull * 4096;

    // ---- Terrain (terrain.cfg)
    // Vertices along the page's edge. The demo's terrain has 513; the
    // Terrain component keeps several floats a vertex, and without prepared
    // data derives its level-of-detail data at start-up, work that grows
    // faster than the vertices: 4097 (64 times the vertices) takes about
    // 0.7 GB and, unprepared, minutes to start.
    const long           LARGEST_TERRAIN_PAGE = 4097;
    // Page edge and greatest height in world units. Positions are single
    // precision: at 100000 units from the origin they still resolve 1/128
    // of a unit, fine for a 25-unit ship. The demo uses 5000 and 700.
    const double         LARGEST_WORLD_SIZE  = 100000;
    // Below a unit the page is smaller than the ship's smallest part.
    const double         SMALLEST_WORLD_SIZE = 1;
    // Repeats of the detail texture across one tile; the demo uses 4.
    // Beyond 1000 the grain is finer than any pixel shows.
    const double         LARGEST_DETAIL_TILE = 1000;
    // Screen error in pixels allowed by the level of detail; the demo uses
    // 10. Beyond 1000 every tile is at its coarsest anyway; below 0.01 the
    // finest level is drawn everywhere already.
    const double         LARGEST_PIXEL_ERROR  = 1000;
    const double         SMALLEST_PIXEL_ERROR = 0.01;

    // ---- Particles
    // Particles of one system; the renderer reserves vertices for all of
    // them. The ship's jet uses 160.
    const std::size_t    LARGEST_PARTICLE_QUOTA = 100000;

    // ---- Scripts (materials, particles, overlays, fonts, compositors)
    // Blocks inside blocks. The engine's script compiler descends one call
    // a level, so a few thousand levels overflow its stack; ours nest at
    // most four deep (a texture unit in a pass in a technique in a material).
    const int            DEEPEST_SCRIPT_NESTING = 64;
    // Variables ("set $name value") expanded where they are used: the
    // engine descends one call for each variable used in the value of
    // another, without end where a value uses its own variable, and copies
    // every word, so that values using the one before twice double at each
    // level. Ours use none.
    const int            DEEPEST_VARIABLE_EXPANSION = 64;     // levels
    const double         LARGEST_VARIABLE_EXPANSION = 65536;  // words, all uses in a script together
    // Words of a script once its objects have taken in copies of the
    // objects they inherit ("material b : a"), each with what it inherited
    // in turn: two bases that inherit from the one before double it at each
    // level. The engine keeps a few hundred bytes a word; a 1 MiB script
    // holds about 200000 as written. Ours inherit nothing.
    const double         LARGEST_INHERITED_SCRIPT = 1 << 19;
    // Levels of bases an object inherits through ("material b : a", an
    // overlay element made from a template), across scripts. Each object
    // is a copy of its base with all the base took in, so that a chain
    // costs memory with the square of its length: 400 overlay templates
    // each adding one child to the one before took 430 MB. Ours inherit
    // nothing.
    const int            DEEPEST_INHERITANCE = 32;
    // Techniques of a material and passes of a technique: the engine tries
    // each technique in turn and draws every pass of the one it chose over
    // every object using it. Ours have one technique of one pass. Texture
    // units of a pass are held to what the render system reports it can
    // bind at once (eight to thirty-two, commonly).
    const size_t         LARGEST_TECHNIQUES = 16;
    const size_t         LARGEST_PASSES     = 16;
    // Scripts imported by one script, directly or through others. The
    // engine reads each import, and what it imports, one call a level
    // before it notes it as read, so that imports in a loop never end.
    // Ours import none.
    const std::size_t    LARGEST_SCRIPT_IMPORTS = 64;
    // Any number a script gives. The engine computes in single precision
    // and asserts on what turns infinite or not a number, such as a
    // particle's bounding box; products of a few numbers up to a million
    // stay far inside it. Ours stay below a thousand.
    const double         LARGEST_SCRIPT_NUMBER = 1e6;
    // Below this interval in seconds between a particle system's updates,
    // one frame costs more updates than a frame's time allows: a second's
    // frame, a thousand. Zero, the engine's default, updates once a frame.
    const double         SMALLEST_ITERATION_INTERVAL = 0.001;
    // A pass drawn this many times over; each iteration is a draw call of
    // every object using it. Ours draw each pass once.
    const double         LARGEST_PASS_ITERATIONS = 64;
    // Frames of an animated texture: the engine keeps a name and a texture
    // for each one. Ours are not animated.
    const double         LARGEST_ANIMATION_FRAMES = 256;
    // Fonts are rendered into one texture when first used: its edge grows
    // with the glyphs' pixel size (size in points times resolution in dpi
    // over 72) and with the root of their number. At the limits below the
    // texture is 8192 x 4096 at most (64 MB); ours are 18 points at 96 dpi
    // with 95 characters, 256 x 256.
    const double         LARGEST_FONT_SIZE = 96;         // points
    const double         LARGEST_FONT_RESOLUTION = 192;  // dots per inch
    const double         LARGEST_GLYPH_PIXELS = 128;     // size x resolution / 72
    // A glyph of fewer pixels shows nothing, and the texture of a font
    // whose glyphs are all empty has no pixels at all.
    const double         SMALLEST_GLYPH_PIXELS = 4;
    // Characters of one font: each is rendered at start-up. Latin with
    // its accents and Greek fit; ours have 95.
    const double         LARGEST_FONT_CODE_POINTS = 512;

    // ---- Flight files (docs/flight-files.md)
    // A minute of flight takes about 150 KB, an hour 9 MB; 16 MiB hold
    // more than an hour and a half. The recorder goes on in a new file
    // before one grows beyond this. The file is read whole, and its
    // shortest event line (7 bytes) takes 20 bytes in memory: at most
    // about 60 MB for the largest file.
    const std::uintmax_t LARGEST_FLIGHT_FILE  = 16u << 20;
    // The longest line the program writes has about 120 characters.
    const std::size_t    LONGEST_FLIGHT_LINE  = 256;
    // A frame's time step in seconds: a stalled machine or a dragged window
    // gives a few seconds; a frame of more than a minute is no flight's.
    const double         LONGEST_TIME_STEP    = 60;
    // Where the ship and its camera may be, in world units from the origin
    // along each axis: ten times the largest terrain; beyond it positions in
    // single precision resolve less than a unit.
    const double         FARTHEST_POSITION    = 1e6;
    // The keys' or the pad's velocity, units a second: ours is at most 283.
    const double         FASTEST_VELOCITY     = 1e5;
    // Mouse motion in one event, in the mouse's own units: more than a
    // sweep across the largest window.
    const int            LARGEST_MOUSE_MOTION = 65536;
    // Numbers of keys (the input library's key codes), mouse buttons, and
    // a pad's axes and buttons.
    const int            LARGEST_KEY_CODE     = 255;
    const int            LARGEST_MOUSE_BUTTON = 7;
    const int            LARGEST_PAD_AXIS     = 63;
    const int            LARGEST_PAD_BUTTON   = 127;

    // ---- Video modes
    // The smallest window the loading screen and the flight can be shown
    // in; the largest edge the X server and OpenGL make a window of.
    const unsigned       SMALLEST_WINDOW_WIDTH  = 320;
    const unsigned       SMALLEST_WINDOW_HEIGHT = 240;
    const unsigned       LARGEST_WINDOW_EDGE    = 16384;
    // A window resized later, by the user or the window manager, is kept
    // within the screen: its buffers (and a screenshot of it) grow with
    // its pixels, 2.2 GB at 16000 x 16000, and no screen shows more. This
    // edge applies where the window system cannot tell the screen's size;
    // it is a little beyond a 4K screen's.
    const unsigned       LARGEST_RENDER_EDGE    = 4096;
}

#endif
