#include "Generators.h"

#include "Canvas.h"
#include "Noise.h"
#include "ShipLayout.h"

#include <cmath>

namespace mediagen
{

namespace
{
    using Ogre::ColourValue;

    const int hullSize = 512;
    const int canopySize = 128;
    const std::uint32_t hullSeed = 5101;

    const ColourValue hullGrey(0.74f, 0.76f, 0.79f);
    const ColourValue panelLine(0.36f, 0.38f, 0.42f);
    const ColourValue markingRed(0.72f, 0.13f, 0.10f);
    const ColourValue markingOrange(0.95f, 0.55f, 0.12f);
    const ColourValue darkGrey(0.26f, 0.28f, 0.31f);
    const ColourValue plainMetal(0.45f, 0.46f, 0.48f);

    // Panels differ a little in shade, as plates of one hull do.
    void paintPanels(Canvas& c, int x0, int y0, int x1, int y1, const int* columns, int columnCount,
                     const int* rows, int rowCount)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                int panelX = 0, panelY = 0;
                while (panelX < columnCount && x >= columns[panelX])
                    ++panelX;
                while (panelY < rowCount && y >= rows[panelY])
                    ++panelY;
                const float shade = 0.96f + 0.06f * unitHash(panelX, panelY + 31 * x0, hullSeed)
                                  + 0.025f * fractalNoise(x / 40.0f, y / 40.0f, 4, hullSeed + 1u);
                c.at(x, y) = hullGrey * shade;
            }
        for (int i = 0; i < columnCount; ++i)
            c.fillRect(columns[i], y0, columns[i] + 2, y1, panelLine, 0.8f);
        for (int i = 0; i < rowCount; ++i)
            c.fillRect(x0, rows[i], x1, rows[i] + 2, panelLine, 0.8f);
        // Rivet rows beside every seam.
        for (int i = 0; i < rowCount; ++i)
            for (int x = x0 + 3; x < x1; x += 6)
                c.blend(x, rows[i] + 4, panelLine, 0.45f);
    }

    int fuselageRow(float z)
    {
        return static_cast<int>((ship::noseZ - z) / ship::hullTextureLength * hullSize);
    }

    // Left half: the fuselage unrolled, keel at both side edges, the top
    // along the middle (x = 128), its left side at x = 64, its right at 192.
    void paintFuselage(Canvas& c)
    {
        const int columns[] = {32, 96, 160, 224};
        const int rows[] = {fuselageRow(12.0f), fuselageRow(9.5f), fuselageRow(6.8f), fuselageRow(3.0f),
                            fuselageRow(-0.5f), fuselageRow(-4.0f), fuselageRow(-6.5f)};
        paintPanels(c, 0, 0, 256, hullSize, columns, 4, rows, 7);

        // Dark radome on the nose.
        c.fillRect(0, 0, 256, fuselageRow(13.2f), darkGrey);
        c.fillRect(0, fuselageRow(13.2f), 256, fuselageRow(13.2f) + 3, panelLine);

        // A red spine stripe behind the canopy, edged in orange.
        const int spineTop = fuselageRow(1.4f);
        const int spineEnd = fuselageRow(ship::tailZ);
        c.fillRect(121, spineTop, 135, spineEnd, markingRed);
        c.fillRect(117, spineTop, 120, spineEnd, markingOrange);
        c.fillRect(136, spineTop, 139, spineEnd, markingOrange);

        // Walkway marks and a warning chevron band around the rear.
        for (int y = fuselageRow(-6.9f); y < fuselageRow(-7.6f); ++y)
            for (int x = 0; x < 256; ++x)
                if (((x + y) / 6) % 2 == 0)
                    c.blend(x, y, ColourValue(0.92f, 0.78f, 0.15f), 0.9f);
                else
                    c.blend(x, y, darkGrey, 0.9f);

        // The ship's name along both flanks, above the wing roots, upright
        // as seen from each side.
        const int nameTop = fuselageRow(3.0f);
        c.text(72, nameTop, "VLN-002", 4, darkGrey, Canvas::Turn::clockwise);
        c.text(256 - 72 - 28, nameTop, "VLN-002", 4, darkGrey, Canvas::Turn::anticlockwise);
    }

    // Top right quarter: both wings seen from above, |x| across, z down.
    void paintWings(Canvas& c)
    {
        auto columnOf = [](float absX) {
            return 256 + static_cast<int>((absX - ship::wingTextureInnerX) / ship::wingTextureWidth * 256.0f);
        };
        auto rowOf = [](float z) {
            return static_cast<int>((ship::wingTextureFrontZ - z) / ship::wingTextureDepth * 256.0f);
        };
        const int columns[] = {columnOf(3.6f), columnOf(5.6f), columnOf(7.4f), columnOf(9.4f)};
        const int rows[] = {rowOf(0.0f), rowOf(-3.0f), rowOf(-6.0f)};
        paintPanels(c, 256, 0, 512, 256, columns, 4, rows, 3);

        for (int y = 0; y < 256; ++y)
            for (int x = 256; x < 512; ++x)
            {
                const float absX = ship::wingTextureInnerX + (x - 256) / 256.0f * ship::wingTextureWidth;
                const float z = ship::wingTextureFrontZ - y / 256.0f * ship::wingTextureDepth;
                const float span = (absX - ship::wingRootX) / ship::wingSpan;
                const float leading = 2.5f + (-4.6f - 2.5f) * span;
                // A darker leading edge, a red band and a red tip.
                if (leading - z < 0.45f)
                    c.blend(x, y, darkGrey, 0.85f);
                if (absX > 7.3f && absX < 8.1f)
                    c.blend(x, y, markingRed, 1.0f);
                if (absX > 8.1f && absX < 8.35f)
                    c.blend(x, y, markingOrange, 1.0f);
                if (absX > 9.9f)
                    c.blend(x, y, markingRed, 1.0f);
                // A round emblem on each wing.
                const float dx = absX - 5.0f, dz = z + 3.9f;
                const float r = std::sqrt(dx * dx + dz * dz);
                if (r < 0.95f)
                    c.blend(x, y, r > 0.7f ? markingOrange : (r > 0.45f ? hullGrey : markingRed), 1.0f);
            }
    }

    // Bottom right quarter: the fins, chord across and span up, and the
    // plain metal strip along the bottom edge.
    void paintFins(Canvas& c)
    {
        const int columns[] = {340, 430};
        const int rows[] = {330, 400};
        paintPanels(c, 256, 256, 512, 486, columns, 2, rows, 2);
        c.fillRect(256, 256, 512, 290, markingRed);
        c.fillRect(256, 290, 512, 295, markingOrange);
        // A symmetric emblem, since the fins are seen from both sides.
        for (int y = 310; y < 420; ++y)
            for (int x = 330; x < 450; ++x)
            {
                const float dx = (x - 390) / 40.0f, dy = (y - 362) / 40.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                if (r < 1.0f)
                {
                    const bool vee = std::fabs(std::fabs(dx) - (0.6f - dy) * 0.45f) < 0.14f && dy > -0.6f && dy < 0.6f;
                    c.blend(x, y, vee ? hullGrey : (r > 0.85f ? markingOrange : darkGrey), 1.0f);
                }
            }
        c.fillRect(256, 486, 512, 512, plainMetal);
    }

    void writeHull(const std::string& path)
    {
        Canvas c(hullSize, hullSize, hullGrey);
        paintFuselage(c);
        paintWings(c);
        paintFins(c);
        c.saveDds(path, Canvas::Mipmaps::all);
    }

    // Tinted glass that mirrors a bright sky along its crown, with frames.
    void writeCanopy(const std::string& path)
    {
        Canvas c(canopySize, canopySize);
        for (int y = 0; y < canopySize; ++y)
            for (int x = 0; x < canopySize; ++x)
            {
                const float across = (x + 0.5f) / canopySize;   // 0 and 1 at the sills, 0.5 on the crown
                const float along = (y + 0.5f) / canopySize;    // 0 at the front, 1 at the back
                const float crown = std::pow(std::sin(3.14159265f * across), 6.0f);
                ColourValue glass = ColourValue(0.05f, 0.09f, 0.16f) + ColourValue(0.30f, 0.42f, 0.55f) * crown * (1.0f - 0.5f * along);
                c.at(x, y) = glass;
            }
        const ColourValue frame(0.30f, 0.31f, 0.33f);
        c.fillRect(0, 30, canopySize, 35, frame);
        c.fillRect(0, 70, canopySize, 75, frame);
        c.fillRect(0, 0, 6, canopySize, frame);
        c.fillRect(canopySize - 6, 0, canopySize, canopySize, frame);
        c.saveDds(path, Canvas::Mipmaps::all);
    }
}

void writeShipTextures(const std::string& folder)
{
    writeHull(folder + "/vorlan_hull.dds");
    writeCanopy(folder + "/vorlan_canopy.dds");
}

}
