#include "GuardedScripts.h"

#include "GuardedFiles.h"
#include "InputLimits.h"
#include "NumberText.h"

#include <OgreException.h>
#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreParticleSystem.h>
#include <OgreResourceGroupManager.h>
#include <Overlay/OgreOverlay.h>
#include <OgreMaterialManager.h>
#include <OgreMovableObject.h>
#include <OgreParticleSystemManager.h>
#include <Overlay/OgreOverlayManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRoot.h>
#include <OgreScriptCompiler.h>
#include <OgreStringConverter.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

namespace
{
const char* const SCRIPTS_SOURCE = "GuardedScripts";

using InputLimits::LARGEST_SCRIPT_NUMBER;
const double ANY = LARGEST_SCRIPT_NUMBER;

// Files the engine's script compiler reads, by extension.
const std::set<Ogre::String> SCRIPT_EXTENSIONS = {"material", "program", "particle", "overlay",
                                                  "fontdef", "compositor"};

// Keys whose values are text shown to the user, never numbers.
const std::set<Ogre::String> TEXT_KEYS = {"caption"};

// The range the engine accepts for a key of one kind of script object.
// Values outside it trip an assertion, make the engine read past the
// values given, or multiply its work (see InputLimits.h).
struct Range
{
    const char* object;    // the object's kind: particle_system, emitter, pass, ...
    const char* key;
    size_t      count;     // values the key must have; 0: any number of them
    size_t      first;     // the values the range applies to, counted from 0
    size_t      last;
    double      least;
    double      most;
    bool        aboveLeast; // least itself is refused too
    bool        belowMost;  // most itself is refused too
    bool        zeroToo;    // 0 is accepted besides the range (the engine's "unset")
};

const size_t ALL = std::numeric_limits<size_t>::max();

// Texture coordinate sets of a pass (the engine's OGRE_MAX_TEXTURE_COORD_SETS).
const double LAST_TEXTURE_COORD_SET = 7;
// The engine's highest overlay z-order.
const double LARGEST_OVERLAY_ZORDER = 650;
// Frames along one edge of a particle texture sheet: the engine keeps them in a byte.
const double LARGEST_TEXTURE_SHEET_EDGE = 255;

const Range RANGES[] = {
    // object            key                         count first last  least  most     above  below  zero
    {"particle_system", "particle_width",            0, 0, ALL, 0, ANY, false, false, false},
    {"particle_system", "particle_height",           0, 0, ALL, 0, ANY, false, false, false},
    {"particle_system", "quota",                     0, 0, ALL, 0, double(InputLimits::LARGEST_PARTICLE_QUOTA), false, false, false},
    {"particle_system", "emit_emitter_quota",        0, 0, ALL, 0, double(InputLimits::LARGEST_PARTICLE_QUOTA), false, false, false},
    {"particle_system", "iteration_interval",        0, 0, ALL, InputLimits::SMALLEST_ITERATION_INTERVAL, ANY, false, false, true},
    {"particle_system", "nonvisible_update_timeout", 0, 0, ALL, 0, ANY, false, false, false},
    {"particle_system", "texture_sheet_size",        2, 0, ALL, 1, LARGEST_TEXTURE_SHEET_EDGE, false, false, false},
    {"emitter",         "time_to_live",              0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "time_to_live_min",          0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "time_to_live_max",          0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "duration",                  0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "duration_min",              0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "duration_max",              0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "repeat_delay",              0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "repeat_delay_min",          0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "repeat_delay_max",          0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "emission_rate",             0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "width",                     0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "height",                    0, 0, ALL, 0, ANY, false, false, false},
    {"emitter",         "depth",                     0, 0, ALL, 0, ANY, false, false, false},
    // Hollow ellipsoid and ring: the hole as a fraction of the whole.
    {"emitter",         "inner_width",               0, 0, ALL, 0, 1, true, true, false},
    {"emitter",         "inner_height",              0, 0, ALL, 0, 1, true, true, false},
    {"emitter",         "inner_depth",               0, 0, ALL, 0, 1, true, true, false},
    {"pass",            "iteration",                 0, 0, ALL, 1, InputLimits::LARGEST_PASS_ITERATIONS, false, false, false},
    {"texture_unit",    "tex_coord_set",             0, 0, ALL, 0, LAST_TEXTURE_COORD_SET, false, false, false},
    {"overlay",         "zorder",                    0, 0, ALL, 0, LARGEST_OVERLAY_ZORDER, false, false, false},
    // A panel's tiling: the texture layer, then the tiles across and down.
    {"overlay_element", "tiling",                    3, 0, 0, 0, LAST_TEXTURE_COORD_SET, false, false, false},
    {"overlay_element", "tiling",                    3, 1, 2, 0, ANY, true, false, false},
    {"overlay_element", "uv_coords",                 4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_size",               4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_left_uv",            4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_right_uv",           4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_top_uv",             4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_bottom_uv",          4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_topleft_uv",         4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_topright_uv",        4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_bottomleft_uv",      4, 0, ALL, -ANY, ANY, false, false, false},
    {"overlay_element", "border_bottomright_uv",     4, 0, ALL, -ANY, ANY, false, false, false},
    {"font",            "size",                      0, 0, ALL, 0, InputLimits::LARGEST_FONT_SIZE, true, false, false},
    {"font",            "resolution",                0, 0, ALL, 1, InputLimits::LARGEST_FONT_RESOLUTION, false, false, false},
};

// The points per inch of a font's size, and the engine's resolution when none is given.
const double POINTS_PER_INCH = 72;

[[noreturn]] void refuseAt(const Ogre::String& file, unsigned line, const Ogre::String& problem)
{
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, file + " line " + std::to_string(line) + ": " + problem, SCRIPTS_SOURCE);
}

[[noreturn]] void refuse(const Ogre::AbstractNode& node, const Ogre::String& problem)
{
    refuseAt(node.file, node.line, problem);
}

Ogre::String shown(double value)
{
    return Ogre::StringConverter::toString(value, 12);
}

// The number a script's word stands for, read as the engine reads it: the
// longest prefix that makes a number, decimal or hexadecimal. A word that
// starts with a letter is a number only whole ("nan", "inf", "infinity"):
// the name "infinity_pool" is no number.
bool numberIn(const Ogre::String& word, double& value)
{
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    const char* digits = begin;
    bool negative = false;
    if (digits != end && (*digits == '+' || *digits == '-'))
    {
        negative = *digits == '-';
        ++digits;
    }
    if (digits == end)
        return false;
    const bool hexadecimal = end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (hexadecimal)
        digits += 2;
    const char* stop = digits;
    const numberText::Result read = numberText::read(digits, end, value, stop, hexadecimal);
    if (read == numberText::Result::OutOfRange)
        value = std::numeric_limits<double>::infinity();
    else if (read != numberText::Result::Read)
        return false;
    if (std::isalpha(static_cast<unsigned char>(*digits)) && stop != end)
        return false;
    if (negative)
        value = -value;
    return true;
}

struct Number
{
    const Ogre::AtomAbstractNode* atom;
    double                        value;
};

// The numbers among a key's values, with their places.
std::vector<std::pair<size_t, Number>> numbersOf(const Ogre::PropertyAbstractNode& key)
{
    std::vector<std::pair<size_t, Number>> numbers;
    size_t place = 0;
    for (const Ogre::AbstractNodePtr& node : key.values)
    {
        double value = 0;
        if (node->type == Ogre::ANT_ATOM)
        {
            const auto* atom = static_cast<const Ogre::AtomAbstractNode*>(node.get());
            if (numberIn(atom->value, value))
                numbers.push_back({place, {atom, value}});
        }
        ++place;
    }
    return numbers;
}

// Elements, containers and templates of an overlay are all overlay elements.
Ogre::String kindOf(const Ogre::ObjectAbstractNode& object)
{
    if (object.cls == "element" || object.cls == "container" || object.cls == "template")
        return "overlay_element";
    return object.cls;
}

// "Type(Name)" names Name, the old form of overlay elements; any other
// word names itself.
Ogre::String nameInParentheses(const Ogre::String& word)
{
    const auto open = word.find('(');
    if (open == Ogre::String::npos || word.back() != ')')
        return word;
    return word.substr(open + 1, word.size() - open - 2);
}

// The name the engine keeps an object by. Of the old overlay forms, the
// name is in the parentheses: "element Panel(Name)", and in "template
// container Panel(Name)" the engine takes "container" for the object's
// name and the word after it for a value.
Ogre::String definedName(const Ogre::ObjectAbstractNode& object)
{
    if (object.cls == "template")
        for (const Ogre::AbstractNodePtr& value : object.values)
            if (value->type == Ogre::ANT_ATOM)
                return nameInParentheses(value->getValue());
    if (object.cls == "element" || object.cls == "container")
        return nameInParentheses(object.name);
    return object.name;
}

Ogre::String described(const Ogre::String& kind, const Ogre::ObjectAbstractNode& object)
{
    return object.name.empty() ? kind : kind + " " + GuardedFiles::quoted(object.name);
}

void requireFinite(const Ogre::PropertyAbstractNode& key, const Number& number, bool modest = true)
{
    // The engine computes in single precision: beyond its largest float a
    // value is infinite there.
    if (!std::isfinite(number.value) || std::fabs(number.value) > std::numeric_limits<float>::max())
        refuse(*number.atom, key.name + " " + GuardedFiles::quoted(number.atom->value) + " is not a finite number");
    if (modest && std::fabs(number.value) > LARGEST_SCRIPT_NUMBER)
        refuse(*number.atom, key.name + " " + GuardedFiles::quoted(number.atom->value) +
                                 " is beyond the largest number a script may give, " + shown(LARGEST_SCRIPT_NUMBER));
}

void requireInRange(const Ogre::PropertyAbstractNode& key, const Number& number, const Range& range)
{
    // As the engine holds it, in single precision: 0.999999999 is 1 there,
    // and 1e-320 is 0.
    const double value = static_cast<float>(number.value);
    if (range.zeroToo && value == 0)
        return;
    const bool low = range.aboveLeast ? value <= range.least : value < range.least;
    const bool high = range.belowMost ? value >= range.most : value > range.most;
    if (!low && !high)
        return;
    Ogre::String accepted = (range.aboveLeast ? "above " : "from ") + shown(range.least) +
                            (range.belowMost ? " and below " : range.aboveLeast ? " and at most " : " to ") +
                            shown(range.most);
    if (range.zeroToo)
        accepted = "0, or " + accepted;
    refuse(*number.atom, key.name + " " + GuardedFiles::quoted(number.atom->value) + ": must be " + accepted);
}

// Code points of a font: ranges "first-last", each counted whole.
void requireFewCodePoints(const Ogre::PropertyAbstractNode& key)
{
    double total = 0;
    for (const Ogre::AbstractNodePtr& node : key.values)
    {
        if (node->type != Ogre::ANT_ATOM)
            continue;
        const Ogre::StringVector ends = Ogre::StringUtil::split(node->getValue(), "-");
        if (ends.size() != 2)
            continue;
        const double first = static_cast<double>(std::strtoull(ends[0].c_str(), nullptr, 0));
        const double last = static_cast<double>(std::strtoull(ends[1].c_str(), nullptr, 0));
        // The engine would make a font without a single glyph, and fail
        // only when the font is first shown, naming no file.
        if (last < first)
            refuse(*node, key.name + " " + GuardedFiles::quoted(node->getValue()) +
                              ": the range is reversed, its first code point above its last");
        total += last - first + 1;
        if (total > InputLimits::LARGEST_FONT_CODE_POINTS)
            refuse(*node, key.name + " " + GuardedFiles::quoted(node->getValue()) + " bring the font to " +
                              shown(total) + " characters, more than " +
                              shown(InputLimits::LARGEST_FONT_CODE_POINTS));
    }
}

// anim_texture NAME FRAMES DURATION, or anim_texture NAME... DURATION.
void requireFewFrames(const Ogre::PropertyAbstractNode& key)
{
    using InputLimits::LARGEST_ANIMATION_FRAMES;
    const bool counted = key.values.size() == 3;
    double frames = counted ? 0 : static_cast<double>(key.values.size()) - 1;
    const Ogre::AbstractNode& at = key.values.size() > 1 ? **std::next(key.values.begin())
                                                         : static_cast<const Ogre::AbstractNode&>(key);
    if (counted && !numberIn(at.getValue(), frames))
        return;
    if (frames < 1 || frames > LARGEST_ANIMATION_FRAMES)
        refuse(at, key.name + " of " + shown(frames) + " frames: from 1 to " + shown(LARGEST_ANIMATION_FRAMES) +
                       " are allowed");
}

const Ogre::PropertyAbstractNode* keyOf(const Ogre::ObjectAbstractNode& object, const char* name)
{
    const Ogre::PropertyAbstractNode* found = nullptr;
    for (const Ogre::AbstractNodePtr& node : object.children)
        if (node->type == Ogre::ANT_PROPERTY && static_cast<const Ogre::PropertyAbstractNode*>(node.get())->name == name)
            found = static_cast<const Ogre::PropertyAbstractNode*>(node.get());
    return found;
}

double firstNumberOf(const Ogre::PropertyAbstractNode* key, double otherwise)
{
    if (!key)
        return otherwise;
    const auto numbers = numbersOf(*key);
    return numbers.empty() ? otherwise : numbers.front().second.value;
}

// A TrueType font's glyphs in pixels: its size in points at its resolution.
void requireReadableGlyphs(const Ogre::ObjectAbstractNode& font)
{
    const Ogre::PropertyAbstractNode* size = keyOf(font, "size");
    if (!size)
        return;
    const double resolution = firstNumberOf(keyOf(font, "resolution"), POINTS_PER_INCH);
    const double pixels = firstNumberOf(size, 0) * resolution / POINTS_PER_INCH;
    if (pixels < InputLimits::SMALLEST_GLYPH_PIXELS || pixels > InputLimits::LARGEST_GLYPH_PIXELS)
        refuse(*size, described("font", font) + ": size " + shown(firstNumberOf(size, 0)) +
                          " at resolution " + shown(resolution) + " makes glyphs of " + shown(pixels) +
                          " pixels; from " + shown(InputLimits::SMALLEST_GLYPH_PIXELS) + " to " +
                          shown(InputLimits::LARGEST_GLYPH_PIXELS) + " are allowed");
}

// Is `text` UTF-8, as the engine decodes text it shows? Overlong forms,
// surrogates and code points beyond Unicode are refused too.
bool isUtf8(const Ogre::String& text)
{
    for (size_t at = 0; at < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        std::uint32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t i = 1; i < length; ++i)
        {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3f);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        at += length;
    }
    return true;
}

void checkKey(const Ogre::String& kind, const Ogre::PropertyAbstractNode& key)
{
    if (TEXT_KEYS.count(key.name))
    {
        for (const Ogre::AbstractNodePtr& value : key.values)
            if (value->type == Ogre::ANT_ATOM && !isUtf8(value->getValue()))
            {
                // Shown as text that the error box can show: bytes beyond ASCII as '?'.
                Ogre::String shownText = GuardedFiles::quoted(value->getValue());
                for (char& c : shownText)
                    if (static_cast<unsigned char>(c) >= 0x80)
                        c = '?';
                refuse(*value, key.name + " " + shownText + " is not UTF-8 text");
            }
        return;
    }
    const auto numbers = numbersOf(key);
    for (const Range& range : RANGES)
    {
        if (kind != range.object || key.name != range.key)
            continue;
        if (range.count && key.values.size() != range.count)
            refuse(key, key.name + " needs " + std::to_string(range.count) + " values, not " +
                            std::to_string(key.values.size()));
        for (const auto& number : numbers)
            if (number.first >= range.first && number.first <= range.last)
            {
                requireFinite(key, number.second, false);
                requireInRange(key, number.second, range);
            }
    }
    if (kind == "font" && key.name == "code_points")
        requireFewCodePoints(key);
    if (kind == "texture_unit" && key.name == "anim_texture")
        requireFewFrames(key);
    for (const auto& number : numbers)
        requireFinite(key, number.second);
}

// Is an overlay element a text area: "overlay_element Name TextArea", or
// "element TextArea(Name)", or "template element TextArea(Name)"?
bool isTextArea(const Ogre::ObjectAbstractNode& element)
{
    const auto named = [](const Ogre::String& word) {
        return word == "TextArea" || Ogre::StringUtil::startsWith(word, "TextArea(", false);
    };
    if (named(element.name))
        return true;
    for (const Ogre::AbstractNodePtr& value : element.values)
        if (value->type == Ogre::ANT_ATOM && named(value->getValue()))
            return true;
    return false;
}

// Texture units one pass may have: as many as the render system can bind
// at once. Beyond them the renderer indexes its own tables out of bounds at
// the first frame. Before a render system has started, the engine's own
// bound.
size_t largestTextureUnits()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr;
    const Ogre::RenderSystemCapabilities* capabilities = renderSystem ? renderSystem->getCapabilities() : nullptr;
    return capabilities ? capabilities->getNumTextureUnits() : OGRE_MAX_TEXTURE_LAYERS;
}

// Fails, at the object's line, when it has more children of kind `child`
// than `most`.
void requireFewChildren(const Ogre::ObjectAbstractNode& object, const char* child, size_t most, const Ogre::String& why)
{
    size_t count = 0;
    for (const Ogre::AbstractNodePtr& node : object.children)
        if (node->type == Ogre::ANT_OBJECT && static_cast<const Ogre::ObjectAbstractNode&>(*node).cls == child)
            ++count;
    if (count > most)
        refuse(object, described(object.cls, object) + " has " + std::to_string(count) + " " + child +
                           " blocks, more than " + std::to_string(most) + ", " + why);
}

// Nesting is bounded by requireShallowNesting before the engine parses.
void checkObject(const Ogre::ObjectAbstractNode& object)
{
    const Ogre::String kind = kindOf(object);
    if (kind == "material")
        requireFewChildren(object, "technique", InputLimits::LARGEST_TECHNIQUES, "the most a material may have");
    if (kind == "technique")
        requireFewChildren(object, "pass", InputLimits::LARGEST_PASSES, "the most a technique may have");
    if (kind == "pass")
        requireFewChildren(object, "texture_unit", largestTextureUnits(),
                           "the most the render system can bind at once");
    for (const Ogre::AbstractNodePtr& node : object.children)
    {
        if (node->type == Ogre::ANT_PROPERTY)
            checkKey(kind, static_cast<const Ogre::PropertyAbstractNode&>(*node));
        else if (node->type == Ogre::ANT_OBJECT)
            checkObject(static_cast<const Ogre::ObjectAbstractNode&>(*node));
    }
    if (kind == "font")
        requireReadableGlyphs(object);
    // The engine reads a text area's font back when it copies the area
    // (from a template, say), and one without a font crashes it there.
    if (kind == "overlay_element" && isTextArea(object) && !keyOf(object, "font_name"))
        refuse(object, described("text area", object) + " gives no font_name");
}

// A name the engine keeps one of: a second definition fails in the engine
// with the name alone, and the box would send the user to the file read
// last. The first file is the engine's record of where it came from, or
// for overlay elements, which keep none, ours.
class SecondDefinitions
{
public:
    void check(const Ogre::AbstractNodeList& nodes, const Ogre::String& group)
    {
        std::map<std::pair<Ogre::String, Ogre::String>, unsigned> here;   // kind and name, line
        for (const Ogre::AbstractNodePtr& node : nodes)
            if (node->type == Ogre::ANT_OBJECT)
                checkObject(static_cast<const Ogre::ObjectAbstractNode&>(*node), group, here);
    }

private:
    void checkObject(const Ogre::ObjectAbstractNode& object, const Ogre::String& group,
                     std::map<std::pair<Ogre::String, Ogre::String>, unsigned>& here)
    {
        const Ogre::String kind = kindOf(object);
        const Ogre::String key = kind == "overlay_element" && object.cls == "template" ? "template" : kind;
        const Ogre::String name = definedName(object);
        const Ogre::String what = key == "template" ? "overlay template"
                                  : kind == "overlay_element" ? "overlay element" : kind;
        const Ogre::String named = what + " " + GuardedFiles::quoted(name);
        const bool kept = key == "material" || key == "particle_system" || key == "overlay" ||
                          kind == "overlay_element" || Ogre::StringUtil::endsWith(key, "_program", false);
        if (kept && !object.abstract && !name.empty())
        {
            const auto seen = here.emplace(std::make_pair(key, name), object.line);
            if (!seen.second)
                refuse(object, "the " + named + " is defined a second time in this script, first on line " +
                                   std::to_string(seen.first->second));
            const Ogre::String* first = firstFileOf(key, name, group);
            if (first)
                refuse(object, "the " + named + " is defined a second time; the first definition is in " +
                                   (first->empty() ? Ogre::String("another script") : GuardedFiles::locatedFile(*first)));
            if (kind == "overlay_element")
                elementFiles[{key, name}] = object.file;
        }
        if (kind == "overlay" || kind == "overlay_element")
            for (const Ogre::AbstractNodePtr& node : object.children)
                if (node->type == Ogre::ANT_OBJECT)
                    checkObject(static_cast<const Ogre::ObjectAbstractNode&>(*node), group, here);
    }

    // The file that defined `name` as a `kind` already (empty when the
    // engine holds one but no file is known), or null when none did.
    const Ogre::String* firstFileOf(const Ogre::String& kind, const Ogre::String& name, const Ogre::String& group)
    {
        if (kind == "material")
        {
            const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, group);
            return material ? &(found = material->getOrigin()) : nullptr;
        }
        if (kind == "particle_system")
        {
            const Ogre::ParticleSystem* system = Ogre::ParticleSystemManager::getSingleton().getTemplate(name);
            return system ? &(found = system->getOrigin()) : nullptr;
        }
        if (kind == "overlay")
        {
            const Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(name);
            return overlay ? &(found = overlay->getOrigin()) : nullptr;
        }
        if (kind == "overlay_element" || kind == "template")
        {
            if (!Ogre::OverlayManager::getSingleton().hasOverlayElement(name, kind == "template"))
                return nullptr;
            const auto file = elementFiles.find({kind, name});
            return &(found = file == elementFiles.end() ? "" : file->second);
        }
        // A program, low-level or high-level.
        Ogre::ResourcePtr program = Ogre::GpuProgramManager::getSingleton().getResourceByName(name, group);
        if (!program)
            program = Ogre::HighLevelGpuProgramManager::getSingleton().getResourceByName(name, group);
        return program ? &(found = program->getOrigin()) : nullptr;
    }

    Ogre::String                          found;         // what firstFileOf points to
    std::map<std::pair<Ogre::String, Ogre::String>, Ogre::String> elementFiles;  // overlay element's kind and name, its script
};

// The engine makes a statement an object when it ends in a block, "{ }";
// one with a block before its end becomes a property, and the objects in
// that block then have a property for their parent, which the engine's
// lookup of variables takes for an object and reads beyond.
void requireBlocksLast(const Ogre::ConcreteNodeList& nodes)
{
    for (const Ogre::ConcreteNodePtr& node : nodes)
    {
        const Ogre::ConcreteNodeList& parts = node->children;
        size_t place = 0;
        for (const Ogre::ConcreteNodePtr& part : parts)
        {
            const bool ends = place + 2 == parts.size() && parts.back()->type == Ogre::CNT_RBRACE;
            if (part->type == Ogre::CNT_LBRACE && !ends)
                refuseAt(part->file, part->line,
                         "the block opened here does not end its statement " + GuardedFiles::quoted(node->token));
            ++place;
        }
        requireBlocksLast(parts);
    }
}

// Variables of a script, "set $name value", are expanded where they are
// used, variables in the value included: the engine descends one call a
// level, without end where a value uses its own variable, and copies every
// word, so that each level that uses the one before twice doubles them.
class VariableGuard
{
public:
    explicit VariableGuard(const Ogre::ConcreteNodeList& nodes) { collect(nodes); }

    // Fails at the first use or value that expands too deep or too wide.
    void check()
    {
        double words = 0;
        for (const Ogre::ConcreteNode* use : uses)
        {
            words += wordsOf(use->token, *use, 1);
            if (words > InputLimits::LARGEST_VARIABLE_EXPANSION)
                refuseAt(use->file, use->line,
                         "variables used up to here expand to more than " +
                             shown(InputLimits::LARGEST_VARIABLE_EXPANSION) + " words");
        }
    }

private:
    void collect(const Ogre::ConcreteNodeList& nodes)
    {
        for (const Ogre::ConcreteNodePtr& node : nodes)
        {
            if (node->type == Ogre::CNT_VARIABLE_ASSIGN && node->children.size() == 2)
                values[node->children.front()->token].push_back(node->children.back().get());
            else if (node->type == Ogre::CNT_VARIABLE)
                uses.push_back(node.get());
            else
                collect(node->children);
        }
    }

    // Words that variable `name` expands to, used at `where`, `depth` levels down.
    double wordsOf(const Ogre::String& name, const Ogre::ConcreteNode& where, int depth)
    {
        const auto found = values.find(name);
        if (found == values.end())
            return 1;               // the engine reports it undefined
        if (expanding.count(name))
            refuseAt(where.file, where.line, "variable " + GuardedFiles::quoted(name) + " is used in its own value");
        if (depth > InputLimits::DEEPEST_VARIABLE_EXPANSION)
            refuseAt(where.file, where.line, "variables are used in values of variables deeper than " +
                                                 std::to_string(InputLimits::DEEPEST_VARIABLE_EXPANSION) + " levels");
        const auto known = words.find(name);
        if (known != words.end())
            return known->second;
        expanding.insert(name);
        double most = 0;
        for (const Ogre::ConcreteNode* value : found->second)
        {
            double total = 0;
            for (const Ogre::String& word : Ogre::StringUtil::split(value->token))
                total += word[0] == '$' ? wordsOf(word, *value, depth + 1) : 1;
            most = std::max(most, total);
        }
        expanding.erase(name);
        return words[name] = most;
    }

    std::map<Ogre::String, std::vector<const Ogre::ConcreteNode*>> values;  // each variable's, in every scope
    std::vector<const Ogre::ConcreteNode*> uses;                            // outside values
    std::map<Ogre::String, double>         words;                           // expanded so far
    std::set<Ogre::String>                 expanding;                       // now, one inside the next
};

// Objects take in copies of the blocks of the objects they inherit
// ("material b : a"), with what those inherited in turn: an object of two
// bases that each inherit from the one before doubles the script at each
// level, and a long chain grows it with the square of its length. Counted
// here in words, as the engine would copy them, before it does.
class InheritanceGuard
{
public:
    explicit InheritanceGuard(const Ogre::ConcreteNodeList& nodes) : nodes(nodes) {}

    // Fails at the object whose bases bring the script beyond the limit.
    void check()
    {
        // Bases are found among the script's top-level objects, the last of
        // a name; one not yet reached is taken in as written.
        std::vector<double> written;
        for (const Ogre::ConcreteNodePtr& node : nodes)
        {
            written.push_back(blockOf(*node));
            if (const Ogre::ConcreteNode* name = nameOf(*node))
                last[name->token] = written.size() - 1;
        }
        double total = 0;
        for (const Ogre::ConcreteNodePtr& node : nodes)
        {
            double block = 0;
            total += wordsOf(*node, block, written);
            blocks.push_back(block);
            if (total > InputLimits::LARGEST_INHERITED_SCRIPT)
                refuseAt(node->file, node->line,
                         "objects inherit so much that the script grows beyond " +
                             shown(InputLimits::LARGEST_INHERITED_SCRIPT) + " words");
        }
    }

private:
    // The name of an object: after its kind, or after "abstract" and its kind.
    static const Ogre::ConcreteNode* nameOf(const Ogre::ConcreteNode& node)
    {
        auto child = node.children.begin();
        if (node.token == "abstract" && child != node.children.end())
            ++child;
        if (child == node.children.end() || ((*child)->type != Ogre::CNT_WORD && (*child)->type != Ogre::CNT_QUOTE))
            return nullptr;
        return child->get();
    }

    // Words of an object's block as written.
    static double blockOf(const Ogre::ConcreteNode& node)
    {
        for (const Ogre::ConcreteNodePtr& child : node.children)
            if (child->type == Ogre::CNT_LBRACE)
                return wordsIn(*child) - 1;   // what the braces hold
        return 0;
    }

    static double wordsIn(const Ogre::ConcreteNode& node)
    {
        double words = 1;
        for (const Ogre::ConcreteNodePtr& child : node.children)
            words += wordsIn(*child);
        return words;
    }

    // Words of `node` once its objects have taken in their bases' blocks;
    // `block`, those of its own block.
    double wordsOf(const Ogre::ConcreteNode& node, double& block, const std::vector<double>& written) const
    {
        double words = 1, inherited = 0;
        block = 0;
        for (const Ogre::ConcreteNodePtr& child : node.children)
        {
            double inner = 0;
            const double childWords = wordsOf(*child, inner, written);
            words += childWords;
            if (child->type == Ogre::CNT_LBRACE)
                block = childWords - 1;
            if (child->type == Ogre::CNT_COLON)
                for (const Ogre::ConcreteNodePtr& base : child->children)
                {
                    const auto found = last.find(base->token);
                    if (found == last.end())
                        continue;   // imported, or missing: the engine reports that
                    inherited += found->second < blocks.size() ? blocks[found->second] : written[found->second];
                }
        }
        block += inherited;
        return words + inherited;
    }

    const Ogre::ConcreteNodeList&  nodes;
    std::map<Ogre::String, size_t> last;     // the index of the last top-level object of each name
    std::vector<double>            blocks;   // words of each top-level object's block, bases taken in
};

// Each object that inherits from another ("material b : a", "overlay_element
// b Panel : a") is made as a copy of its base and all the base took in
// from its own bases: an overlay element even copies the base's children
// anew for every copy. A chain of objects, each inheriting from the one
// before, costs memory with the square of its length; it is bounded here,
// across scripts too, since overlay templates and imported materials are
// found by name in every script read later.
class InheritanceDepth
{
public:
    // Fails at the first object whose bases reach deeper than the limit.
    void check(const Ogre::ConcreteNodeList& nodes)
    {
        for (const Ogre::ConcreteNodePtr& node : nodes)
        {
            const int depth = depthOf(*node);
            if (const Ogre::ConcreteNode* name = nameOf(*node))
                depths[nameInParentheses(name->token)] = depth;
        }
    }

private:
    // The object's name: after its kind (and after "abstract"); of the old
    // overlay forms "element Type(Name)" and "template element Type(Name)",
    // the word with the parentheses.
    static const Ogre::ConcreteNode* nameOf(const Ogre::ConcreteNode& node)
    {
        const Ogre::ConcreteNode* first = nullptr;
        for (const Ogre::ConcreteNodePtr& child : node.children)
        {
            if (child->type != Ogre::CNT_WORD && child->type != Ogre::CNT_QUOTE)
                break;
            if (child->token.find('(') != Ogre::String::npos)
                return child.get();
            if (!first && !(node.token == "abstract" && child == node.children.front()))
                first = child.get();
        }
        return first;
    }

    // Levels of bases under `node`, its children's included; fails beyond the limit.
    int depthOf(const Ogre::ConcreteNode& node)
    {
        int depth = 0;
        for (const Ogre::ConcreteNodePtr& child : node.children)
        {
            if (child->type == Ogre::CNT_COLON)
                for (const Ogre::ConcreteNodePtr& base : child->children)
                {
                    const auto found = depths.find(nameInParentheses(base->token));
                    depth = std::max(depth, 1 + (found == depths.end() ? 0 : found->second));
                }
            else if (child->type == Ogre::CNT_LBRACE)
                for (const Ogre::ConcreteNodePtr& inner : child->children)
                    depthOf(*inner);
        }
        if (depth > InputLimits::DEEPEST_INHERITANCE)
        {
            const Ogre::ConcreteNode* name = nameOf(node);
            refuseAt(node.file, node.line,
                     (name ? GuardedFiles::quoted(nameInParentheses(name->token)) : GuardedFiles::quoted(node.token)) +
                         " inherits through more than " + std::to_string(InputLimits::DEEPEST_INHERITANCE) +
                         " levels of bases");
        }
        return depth;
    }

    std::map<Ogre::String, int> depths;   // levels of bases of every top-level object read so far, by name
};

// GLSL programs take their parameters by name only: the engine sets up no
// index for them, and asserts on a parameter given by index.
const std::set<Ogre::String> NAMED_PARAMETER_LANGUAGES = {"glsl", "glsles", "glslang"};

// A program's language: given in this script, or of a program made before.
Ogre::String languageOf(const Ogre::String& program, const std::map<Ogre::String, Ogre::String>& inScript)
{
    const auto found = inScript.find(program);
    if (found != inScript.end())
        return found->second;
    Ogre::GpuProgramManager* programs = Ogre::GpuProgramManager::getSingletonPtr();
    const Ogre::GpuProgramPtr made = programs ? programs->getByName(program, Ogre::RGN_AUTODETECT) : nullptr;
    return made ? made->getLanguage() : "";
}

// Fails at the first parameter given by index to a program that takes them
// by name, in its defaults or in a pass's reference to it.
void requireNamedParameters(const Ogre::AbstractNodeList& nodes, const std::map<Ogre::String, Ogre::String>& languages,
                            const Ogre::String& program)
{
    for (const Ogre::AbstractNodePtr& node : nodes)
    {
        if (node->type == Ogre::ANT_PROPERTY)
        {
            const auto& key = static_cast<const Ogre::PropertyAbstractNode&>(*node);
            if (!program.empty() && key.name == "param_indexed" &&
                NAMED_PARAMETER_LANGUAGES.count(languageOf(program, languages)))
                refuse(key, key.name + ": the program " + GuardedFiles::quoted(program) +
                                " is in GLSL, whose parameters are given by name (param_named)");
            continue;
        }
        if (node->type != Ogre::ANT_OBJECT)
            continue;
        const auto& object = static_cast<const Ogre::ObjectAbstractNode&>(*node);
        const bool isProgram = Ogre::StringUtil::endsWith(object.cls, "_program", false) ||
                               Ogre::StringUtil::endsWith(object.cls, "_program_ref", false);
        requireNamedParameters(object.children, languages, isProgram ? object.name : program);
    }
}

// Sees each script after parsing, inheritance and variables, before the
// engine applies it; and, before those, the variables it uses and the
// scripts it imports.
class ValueGuard : public Ogre::ScriptCompilerListener
{
public:
    void preConversion(Ogre::ScriptCompiler*, Ogre::ConcreteNodeListPtr nodes) override
    {
        imported.clear();
        importedAt.clear();
        script.clear();
        for (const Ogre::ConcreteNodePtr& node : *nodes)
        {
            script = node->file;
            if (node->type == Ogre::CNT_IMPORT && !node->children.empty())
                importedAt[node->children.back()->token] = node->line;
        }
        requireBlocksLast(*nodes);
        VariableGuard(*nodes).check();
        inheritanceDepth.check(*nodes);
        InheritanceGuard(*nodes).check();
    }

    // The engine reads an imported script, and the scripts that one
    // imports, before it notes it as read: a script that imports itself, or
    // one that imports it, is read again without end.
    Ogre::ConcreteNodeListPtr importFile(Ogre::ScriptCompiler*, const Ogre::String& name) override
    {
        const auto at = importedAt.find(name);
        const Ogre::String where = at == importedAt.end() ? script : script + " line " + std::to_string(at->second);
        if (!imported.insert(name).second)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        where + ": the import of " + GuardedFiles::quoted(name) + " comes back to a script importing it",
                        SCRIPTS_SOURCE);
        if (imported.size() > InputLimits::LARGEST_SCRIPT_IMPORTS)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        where + ": imports reach more than " + std::to_string(InputLimits::LARGEST_SCRIPT_IMPORTS) +
                            " scripts, the last " + GuardedFiles::quoted(name),
                        SCRIPTS_SOURCE);
        return nullptr;   // the engine reads it
    }

    bool postConversion(Ogre::ScriptCompiler* compiler, const Ogre::AbstractNodeListPtr& nodes) override
    {
        std::map<Ogre::String, Ogre::String> languages;   // of the programs this script makes
        for (const Ogre::AbstractNodePtr& node : *nodes)
            if (node->type == Ogre::ANT_OBJECT)
            {
                const auto& object = static_cast<const Ogre::ObjectAbstractNode&>(*node);
                checkObject(object);
                if (Ogre::StringUtil::endsWith(object.cls, "_program", false) && !object.values.empty())
                    languages[object.name] = object.values.front()->getValue();
            }
        requireNamedParameters(*nodes, languages, "");
        secondDefinitions.check(*nodes, compiler ? compiler->getResourceGroup() : Ogre::String());
        return true;
    }

private:
    Ogre::String                   script;      // compiled now
    std::set<Ogre::String>         imported;    // by it, directly or not
    std::map<Ogre::String, unsigned> importedAt; // the lines of its own imports
    InheritanceDepth               inheritanceDepth; // of every script read so far
    SecondDefinitions              secondDefinitions; // names the engine keeps one of
};
}

bool GuardedScripts::isScript(const Ogre::String& file)
{
    Ogre::String base, extension;
    Ogre::StringUtil::splitBaseFilename(file, base, extension);
    Ogre::StringUtil::toLowerCase(extension);
    return SCRIPT_EXTENSIONS.count(extension) > 0;
}

void GuardedScripts::requireShallowNesting(const Ogre::String& file, const Ogre::String& text)
{
    // Braces count as the engine's lexer counts them: not in comments, not
    // in quotes.
    enum { CODE, LINE_COMMENT, BLOCK_COMMENT, QUOTE } state = CODE;
    int depth = 0;
    unsigned line = 1;
    char last = 0;   // the character before, unless it opened or closed a comment
    for (const char c : text)
    {
        char before = last;
        last = c;
        if (c == '\n')
            ++line;
        switch (state)
        {
        case CODE:
            if (c == '{' && ++depth > InputLimits::DEEPEST_SCRIPT_NESTING)
                OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                            file + " line " + std::to_string(line) + ": blocks nest deeper than " +
                                std::to_string(InputLimits::DEEPEST_SCRIPT_NESTING) + " levels",
                            SCRIPTS_SOURCE);
            else if (c == '}' && depth > 0)
                --depth;
            else if (c == '"')
                state = QUOTE;
            else if (before == '/' && (c == '/' || c == '*'))
            {
                state = c == '/' ? LINE_COMMENT : BLOCK_COMMENT;
                last = 0;
            }
            break;
        case LINE_COMMENT:
            if (c == '\n')
                state = CODE;
            break;
        case BLOCK_COMMENT:
            if (c == '/' && before == '*')
            {
                state = CODE;
                last = 0;
            }
            break;
        case QUOTE:
            if (c == '"' && before != '\\')
                state = CODE;
            break;
        }
    }
}

void GuardedScripts::guardScriptValues()
{
    static ValueGuard guard;
    Ogre::ScriptCompilerManager::getSingleton().setListener(&guard);
}

void GuardedScripts::requireDefined(Defined kind, const Ogre::String& name, const Ogre::String& file)
{
    bool defined = false;
    const char* what = "";
    switch (kind)
    {
    case Defined::PARTICLE_TEMPLATE:
        defined = Ogre::ParticleSystemManager::getSingleton().getTemplate(name) != nullptr;
        what = "particle system template";
        break;
    case Defined::MATERIAL:
        defined = Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_AUTODETECT);
        what = "material";
        break;
    case Defined::OVERLAY:
        defined = Ogre::OverlayManager::getSingleton().getByName(name) != nullptr;
        what = "overlay";
        break;
    case Defined::OVERLAY_ELEMENT:
        defined = Ogre::OverlayManager::getSingleton().hasOverlayElement(name);
        what = "overlay element";
        break;
    }
    if (!defined)
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                    Ogre::String("The ") + what + " " + GuardedFiles::quoted(name) +
                        " is defined by no script: the program needs it from " + file +
                        ", which is missing or does not define it",
                    SCRIPTS_SOURCE);
}

